/*
 * Picks the content folder from an environment value or from where the running program sits; a
 * failed file lookup moves the choice on instead of throwing.
 */
#include "host/platform/content_paths.h"

#include <cstdlib>
#include <system_error>

#include "host/platform/app.h"

namespace vorla {

namespace fs = std::filesystem;

fs::path ProgramDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

fs::path FindAssetsDir(const char* env, const fs::path& programDir) {
    if (env != nullptr && *env != '\0') return env;
    // Relative to the current folder when the program's own place is unknown.
    const fs::path installed = (programDir.empty() ? fs::path(".") : programDir) / "../share/vorla";
    const fs::path developer = programDir / "assets";
    std::error_code ec;
    // The folder alone is not enough, settings.json must be in it. For a program in /usr/bin this
    // returns /usr/share/vorla.
    if (fs::is_regular_file(installed / "settings.json", ec)) return installed.lexically_normal();
    // With an empty programDir, "assets" would mean the current folder's, so it is skipped.
    if (!programDir.empty() && fs::is_directory(developer, ec)) return developer;
    return installed.lexically_normal();
}

fs::path DefaultAssetsDir() {
    return FindAssetsDir(std::getenv("VORLA_ASSETS"), ProgramDir());
}

}  // namespace vorla
