#pragma once
// Where the game's content is, wherever the program was installed or built.
#include <filesystem>

namespace vorla {

// The folder of the running program, from /proc/self/exe; empty when it cannot be read.
std::filesystem::path ProgramDir();

// The content folder, first of: `env` ($VORLA_ASSETS) when set, `../share/vorla` beside the
// program (an installed game), `assets` beside it (a developer build links the source tree's
// there). When none is there, the installed place, so the error names where it belongs.
std::filesystem::path FindAssetsDir(const char* env, const std::filesystem::path& programDir);

}  // namespace vorla
