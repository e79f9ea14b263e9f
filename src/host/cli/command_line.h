#pragma once
// The `vorla` command line: the top-level options and the verbs.
#include <string>

#include "core/match_player.h"
#include "host/platform/app.h"

namespace vorla {

// Parses the command line and runs; returns the exit status (0 ok, 1 failure, 2 bad usage).
int RunApp(int argc, char** argv, const RegisterComponents& registerGame,
           const MakeMatchPlayer& makeMatchPlayer);

// Why `text` is not a seed (a whole number from 0 to 2^64 - 1), or empty when it is. The
// command line checks seeds with it: CLI11 would wrap a negative number into a huge seed.
std::string SeedTextProblem(const std::string& text);

}  // namespace vorla
