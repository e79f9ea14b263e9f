#pragma once
// Screenshots of the game window: where they go, what they are called, how they are written.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vorla {

// The player's pictures folder with Vorla/ below it: $XDG_PICTURES_DIR, else the one named in
// $XDG_CONFIG_HOME/user-dirs.dirs (~/.config/user-dirs.dirs), else ~/Pictures.
std::filesystem::path ScreenshotDir();
// The same from given values, for tests; `userDirsFile` may not exist.
std::filesystem::path ScreenshotDir(const char* picturesEnv,
                                    const std::filesystem::path& userDirsFile,
                                    const std::filesystem::path& home);

// "Vorla 2026-12-24 21-05-09.png" for that local time, with " (2)" and on when the name is
// taken, so two shots in one second both stay.
std::filesystem::path ScreenshotFile(const std::filesystem::path& dir, std::time_t when);

struct SavedShot {
    std::filesystem::path file;  // where it went, or was meant to go
    std::optional<std::string> error;
};

// Writes RGBA rows from the top as an opaque PNG into `dir`, made if missing.
SavedShot SaveScreenshot(const std::filesystem::path& dir, std::time_t when, int width, int height,
                         std::vector<uint8_t> rgba);

}  // namespace vorla
