#pragma once
// The `vorla` program: command line, start-up, and the headless and windowed runs.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/registry.h"

namespace vorla {

class Runtime;
class InputState;
namespace render {
class RenderBackend;
}

using RegisterComponents = std::function<void(ComponentRegistry&)>;

struct RunConfig {
    bool headless = false;
    double dt = 1.0 / 60.0;
    std::optional<double> seconds;
    std::optional<int64_t> frames;
    std::optional<uint64_t> seed;
    std::filesystem::path dataDir;
    std::optional<Date> date;
    std::string scriptFile;
    std::string traceFile;  // "-" for stdout
    std::filesystem::path assetsDir;
    std::filesystem::path mapsDir;  // empty: assetsDir / "maps"
    std::string ads;  // ready, none or script; empty: ready in a window, none headless
    std::string remoteConfig;
    // For tools that play the session themselves (the sim): the trace's lines kept in memory,
    // and a step added to the Input phase after the script's.
    bool keepTrace = false;
    std::vector<std::string> keepTraceKinds;  // with keepTrace: only lines of these; empty: all
    std::function<void(Runtime&, InputState&)> drive;
    // A headless run draws only when given a back end (`vorla shot`); a window always draws.
    std::function<std::unique_ptr<render::RenderBackend>()> renderer;
    // After the last headless frame, while the session still stands.
    std::function<void(Runtime&)> finish;
};

// The XDG data directory of the game: $XDG_DATA_HOME/vorla or ~/.local/share/vorla.
std::filesystem::path DefaultDataDir();
std::filesystem::path DefaultAssetsDir();

// Parses the command line and runs; returns the exit status (0 ok, 1 failure, 2 bad usage).
int RunApp(int argc, char** argv, const RegisterComponents& registerGame);
// Runs the game with a parsed configuration.
int RunGame(const RunConfig& config, const RegisterComponents& registerGame);

// Why `text` is not a seed (a whole number from 0 to 2^64 - 1), or empty when it is. The
// command line checks seeds with it: CLI11 would wrap a negative number into a huge seed.
std::string SeedTextProblem(const std::string& text);

}  // namespace vorla
