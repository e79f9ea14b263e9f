/*
 * Chooses where a picture of the window goes, names it by local time and writes it as a PNG.
 * ScreenshotDir() gathers the environment's values and hands them to the overload that decides.
 * SaveScreenshot makes the folder first, then asks ScreenshotFile for a name in it, and reports a
 * failed folder or write as text in SavedShot.
 */
#include "host/platform/screenshot.h"

#include <cstdlib>
#include <fstream>
#include <string_view>
#include <system_error>

#include "host/render/offscreen.h"

namespace vorla {

namespace fs = std::filesystem;

namespace {

// The value of XDG_PICTURES_DIR in a user-dirs.dirs file: "$HOME/..." or an absolute path,
// the only two forms the file may hold.
std::optional<fs::path> UserDirsPictures(const fs::path& file, const fs::path& home) {
    std::ifstream in(file);
    // A later valid line replaces an earlier one. A file that cannot be opened yields nothing,
    // since the read loop never runs.
    std::optional<fs::path> found;
    for (std::string line; std::getline(in, line);) {
        constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
        if (line.rfind(kKey, 0) != 0) continue;
        std::string value = line.substr(kKey.size());
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
        value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0) {
            const std::string rest = value.substr(5);
            // "$HOMEWORK" is another name, not a folder below home.
            if (!rest.empty() && rest.front() != '/') continue;
            // The leading slash is dropped because joining an absolute path would replace home
            // instead of extending it.
            found = rest.empty() ? home : home / rest.substr(1);
        } else if (!value.empty() && value.front() == '/') {
            found = fs::path(value);
        }
    }
    return found;
}

}  // namespace

fs::path ScreenshotDir(const char* picturesEnv, const fs::path& userDirsFile,
                       const fs::path& home) {
    if (picturesEnv != nullptr && *picturesEnv == '/') return fs::path(picturesEnv) / "Vorla";
    if (auto pictures = UserDirsPictures(userDirsFile, home)) {
        // A user-dirs entry of the bare home means "no pictures folder": keep them apart anyway.
        auto folder = [](const fs::path& p) { return (p / "").lexically_normal(); };
        // Both sides get a trailing slash first, so /home/a and /home/a/ compare equal.
        if (folder(*pictures) != folder(home)) return pictures->lexically_normal() / "Vorla";
    }
    return home / "Pictures/Vorla";
}

fs::path ScreenshotDir() {
    const char* homeEnv = std::getenv("HOME");
    const fs::path home = homeEnv != nullptr && *homeEnv != '\0' ? homeEnv : ".";
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as is a relative pictures folder in the environment.
    const fs::path configDir =
        config != nullptr && *config == '/' ? fs::path(config) : home / ".config";
    return ScreenshotDir(std::getenv("XDG_PICTURES_DIR"), configDir / "user-dirs.dirs", home);
}

fs::path ScreenshotFile(const fs::path& dir, std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H-%M-%S", &local);
    const std::string base = std::string("Vorla ") + stamp;
    fs::path file = dir / (base + ".png");
    std::error_code ec;
    // The plain name counts as the first, so numbering starts at 2; it stops at " (999)" to keep
    // the search bounded.
    for (int n = 2; fs::exists(file, ec) && n < 1000; ++n)
        file = dir / (base + " (" + std::to_string(n) + ").png");
    return file;
}

SavedShot SaveScreenshot(const fs::path& dir, std::time_t when, int width, int height,
                         std::vector<uint8_t> rgba) {
    SavedShot shot;
    std::error_code ec;
    fs::create_directories(dir, ec);
    // A folder that already exists makes create_directories return false without an error, so ec
    // is what tells failure.
    if (ec) {
        shot.file = dir;
        shot.error = "cannot make the folder " + dir.string() + ": " + ec.message();
        return shot;
    }
    shot.file = ScreenshotFile(dir, when);
    // The window's alpha is whatever blending left there; a picture of it is opaque.
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    if (!render::WritePng(shot.file.string(), width, height, rgba))
        shot.error = "cannot write " + shot.file.string();
    return shot;
}

}  // namespace vorla
