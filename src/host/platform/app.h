#pragma once
// One run of the game: start-up of every service, and the headless and windowed runs.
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
class InputEvents;
class Prefs;
namespace render {
class RenderBackend;
}

using RegisterComponents = std::function<void(ComponentRegistry&)>;

// What a run makes of the content files at start-up: components, scenes and templates, the
// maps with their navigation meshes, animators, pools, sounds. A tool that plays many runs in
// one process hands the same one to each (RunConfig::content): the first run reads the files
// and the later ones reuse what it read, a map's mesh built the first time the map plays.
// Runs sharing one must name the same assets and maps and register the same components.
struct LoadedContent;
std::shared_ptr<LoadedContent> NewLoadedContent();
// How many navigation meshes the kept content has built so far.
int MapMeshBuilds(const LoadedContent& loaded);

struct RunConfig {
    bool headless = false;
    double dt = 1.0 / 60.0;
    std::optional<double> seconds;
    std::optional<int64_t> frames;
    std::optional<uint64_t> seed;
    std::filesystem::path dataDir;
    std::optional<Date> date;
    std::string scriptFile;
    std::string recordFile;  // --record: write the run as a script
    std::string replayFile;  // --replay: play a recording back (headless)
    std::string traceFile;   // "-" for stdout
    std::filesystem::path assetsDir;
    std::filesystem::path mapsDir;  // empty: assetsDir / "maps"
    std::string ads;  // ready, none or script; empty: ready in a window, none headless
    std::string remoteConfig;
    // The window a headless run lays the screens out for, in pixels (--size); a window run
    // takes its own drawable size.
    int screenWidth = 540;
    int screenHeight = 960;
    // For tools that play the session themselves (the sim): the trace's lines kept in memory,
    // and a step added to the Input phase after the script's.
    bool keepTrace = false;
    std::vector<std::string> keepTraceKinds;  // with keepTrace: only these kinds; empty: all
    std::function<void(Runtime&, InputEvents&)> drive;
    // For a run whose data directory is thrown away after it (the sim): the progress is kept
    // in memory only, starting from what this writes, so no store is made on disk and no
    // frame waits for one. Empty: the data directory's store.
    std::function<void(Prefs&)> progressInMemory;
    // Content kept between runs of one process; null: this run reads its own.
    std::shared_ptr<LoadedContent> content;
    // A window run without a window or sound device, for tests: `devices` pushes each frame's
    // device events in place of the window's, and the frames run with these frame times.
    std::function<void(int64_t frame, InputEvents&)> devices;
    std::vector<double> frameTimes;
    // A headless run draws only when given a back end (`vorla shot`); a window always draws.
    std::function<std::unique_ptr<render::RenderBackend>()> renderer;
    // After the last headless frame, while the session still stands.
    std::function<void(Runtime&)> finish;
};

// The XDG data directory of the game: $XDG_DATA_HOME/vorla or ~/.local/share/vorla.
std::filesystem::path DefaultDataDir();
// The content folder: $VORLA_ASSETS, else beside the program (see content_paths.h).
std::filesystem::path DefaultAssetsDir();

// Runs the game with a parsed configuration.
int RunGame(const RunConfig& config, const RegisterComponents& registerGame);

}  // namespace vorla
