/*
 * Declares the command line, parses it and hands control to one verb or to the game. Single option
 * texts are checked while parsing; what depends on the chosen verb or on a replay is checked
 * afterwards in RunApp. Values land in one RunConfig, which the verb commands are given pointers
 * into and RunGame receives. A refusal made here prints a line to stderr and gives exit code 2.
 */
#include "host/cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string_view>

#include "host/audio/audio_command.h"
#include "host/cli/maps_command.h"
#include "host/cli/prefs_command.h"
#include "host/cli/shot_command.h"
#include "host/cli/sim_command.h"
#include "host/scene/content.h"

#ifndef VORLA_VERSION
// Used when the build defines no version.
#define VORLA_VERSION "0.0.0"
#endif

namespace vorla {

std::string SeedTextProblem(const std::string& text) {
    // An empty result means the text is a good seed. The length limit makes the text comparison
    // valid, since digit strings of equal length order as their numbers do; leading zeros count
    // towards the 20.
    bool digits = !text.empty() && text.size() <= 20 &&
                  text.find_first_not_of("0123456789") == std::string::npos;
    // 20 digits may still exceed 2^64 - 1; compare as text.
    bool fits = text.size() < 20 || text <= "18446744073709551615";
    return digits && fits ? ""
                          : "expected a whole number from 0 to 2^64 - 1, got " + Printable(text);
}

namespace {

// CLI11's ranges let NaN through, as every comparison with it is false, and take a number too
// big for its type as that type's largest; these read the text themselves.
CLI::Validator NumberIn(double lo, double hi, bool aboveLo, const char* range) {
    // CLI11 takes an empty string as acceptance and anything else as the error text. The lambda
    // copies the `range` pointer and runs later, during parse, so pass a string literal.
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            double v = 0;
            const char* end = text.data() + text.size();
            // from_chars stops at the first character it cannot use, so `at == end` refuses "5s".
            // With aboveLo the lower bound itself is refused, as 0 is for --seconds, while --dt
            // accepts its 0.0001.
            auto [at, ec] = std::from_chars(text.data(), end, v);
            const bool ok = ec == std::errc() && at == end && std::isfinite(v) &&
                            (aboveLo ? v > lo : v >= lo) && v <= hi;
            if (ok) return "";
            return std::string("expected a number ") + range + ", got \"" + Printable(text) + "\"";
        },
        "FLOAT");
}

CLI::Validator WholeNumberFrom(int64_t lo, const char* name) {
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            int64_t v = 0;
            const char* end = text.data() + text.size();
            // A number past INT64_MAX sets an error code here and is refused, not cut down to the
            // largest value.
            auto [at, ec] = std::from_chars(text.data(), end, v);
            if (ec == std::errc() && at == end && v >= lo) return "";
            return "expected a whole number from " + std::to_string(lo) + " to " +
                   std::to_string(INT64_MAX) + ", got \"" + Printable(text) + "\"";
        },
        name);
}

// Looks at the options of `app` itself, not at those of its subcommands. The first given option
// outside `uses` is named on stderr, and the caller then exits with 2.
bool OnlyOptionsOf(const CLI::App& app, const char* verb,
                   std::initializer_list<std::string_view> uses) {
    for (const CLI::Option* option : app.get_options()) {
        if (option->count() == 0) continue;
        const std::string& name = option->get_name();
        if (std::find(uses.begin(), uses.end(), name) != uses.end()) continue;
        std::fprintf(stderr, "vorla: %s does not go with %s (see vorla %s --help)\n", name.c_str(),
                     verb, verb);
        return false;
    }
    return true;
}

}  // namespace

// The order after parsing matters: prefs, maps, sim and audio leave before date, seed and size are
// read, shot leaves after them, and a plain run goes on to the replay and window checks.
int RunApp(int argc, char** argv, const RegisterComponents& registerGame,
           const MakeMatchPlayer& makeMatchPlayer) {
    CLI::App app{
        "Vorla: a 3D hide-and-seek game. Plays in a window; --headless runs the same game "
        "without window or sound, driven by a script, for tests and balancing.",
        "vorla"};
    app.set_version_flag("--version", std::string("vorla ") + VORLA_VERSION);
    RunConfig config;
    // The defaults are set before the options are added, because capture_default_str copies the
    // current value into the help text.
    config.dataDir = DefaultDataDir();
    config.assetsDir = DefaultAssetsDir();
    std::string date;
    // Kept apart from the config and copied in only when --seed is given, so that config.seed
    // otherwise keeps its initial state.
    uint64_t seed = 0;
    app.add_flag("--headless", config.headless,
                 "Run without window or sound at a fixed frame time");
    app.add_option("--dt", config.dt, "Frame time of a headless run, in seconds (default 1/60)")
        ->check(NumberIn(1e-4, 1.0, false, "from 0.0001 to 1"));
    // A billion seconds is over thirty years of play; more could not be counted in frames.
    auto* seconds = app.add_option("--seconds", config.seconds, "Stop after this much game time")
                        ->check(NumberIn(0, 1e9, true, "above 0, at most 1000000000"));
    auto* frames = app.add_option("--frames", config.frames, "Stop after this many frames")
                       ->check(WholeNumberFrom(1, "INT"));
    // The parser refuses both together, so at most one limit is set.
    seconds->excludes(frames);
    auto* seedOpt =
        app.add_option("--seed", seed, "Seed of the random generator (headless default 0)")
            ->check(CLI::Validator([](std::string& v) { return SeedTextProblem(v); }, "UINT"));
    app.add_option("--data-dir", config.dataDir, "Where progress and logs are kept")
        ->capture_default_str();
    app.add_option("--date", date, "The local date the game sees, YYYY-MM-DD");
    app.add_option("--script", config.scriptFile, "Timed inputs for a headless run (JSON lines)")
        ->check(CLI::ExistingFile);
    auto* replayOpt =
        app.add_option("--replay", config.replayFile,
                       "Play a recording back headless, with its seed, date and frame times")
            ->check(CLI::ExistingFile);
    app.add_option("--record", config.recordFile,
                   "Write the run (windowed or headless) as a script that --replay plays back");
    app.add_option("--trace", config.traceFile,
                   "Write the trace (JSON lines) to FILE, or - for stdout");
    app.add_option("--assets", config.assetsDir, "Content folder (scenes, templates, settings)")
        ->capture_default_str()
        ->check(CLI::ExistingDirectory);
    app.add_option("--ads", config.ads,
                   "What the local ad services do: ready (every ad loads and pays out), none (no "
                   "ad ever loads) or script (the script's ad lines decide); default ready in a "
                   "window, none headless")
        ->check(CLI::IsMember({"ready", "none", "script"}));
    app.add_option("--remote-config", config.remoteConfig,
                   "JSON file the local remote configuration fetches from (default: the one "
                   "named in the assets' sdk.json)");
    app.add_option("--maps", config.mapsDir, "Folder of the level maps (default ASSETS/maps)")
        ->check(CLI::ExistingDirectory);
    std::string screenSize;
    auto* sizeOpt = app.add_option("--size", screenSize,
                                   "The window a headless run lays its screens out for, WxH "
                                   "pixels (default 540x960)");
    // The verb commands are built before parse, so that it knows their verbs, and are given
    // addresses of config fields that parse fills later. `config` therefore has to outlive them.
    PrefsCommand prefs(app, &config.dataDir);
    MapsCommand maps(app, &config.mapsDir, &config.assetsDir);
    SimCommand sim(app, &config.mapsDir, &config.assetsDir);
    AudioCommand audio(app, &config.assetsDir);
    ShotCommand shot(app, &config);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports these as exceptions too, with exit code 0, and app.exit prints their text.
        if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
        std::fprintf(stderr, "vorla: %s (see vorla --help)\n", e.what());
        return 2;
    }
    // Each verb reads only some of the top-level options; any other given is refused, so
    // nobody believes `vorla --seed 5 sim` played seed 5.
    if (prefs.Chosen()) return OnlyOptionsOf(app, "prefs", {"--data-dir"}) ? prefs.Run() : 2;
    if (maps.Chosen()) return OnlyOptionsOf(app, "maps", {"--maps", "--assets"}) ? maps.Run() : 2;
    if (sim.Chosen()) {
        if (!OnlyOptionsOf(app, "sim", {"--maps", "--assets"})) return 2;
        return sim.Run({registerGame, makeMatchPlayer});
    }
    if (audio.Chosen()) return OnlyOptionsOf(app, "audio", {"--assets"}) ? audio.Run() : 2;
    if (!date.empty()) {
        Date d;
        if (!Date::Parse(date, &d)) {
            std::fprintf(stderr, "vorla: --date: expected a calendar date YYYY-MM-DD, got \"%s\"\n",
                         Printable(date).c_str());
            return 2;
        }
        config.date = d;
    }
    if (seedOpt->count() > 0) config.seed = seed;
    if (sizeOpt->count() > 0) {
        int w = 0;
        int h = 0;
        char extra = 0;
        // The trailing %c must match nothing: "540x960" converts 2 values, "540x960p" 3 and "540"
        // 1. At most five characters per number keep it within an int before the range test.
        if (std::sscanf(screenSize.c_str(), "%5dx%5d%c", &w, &h, &extra) != 2 || w < 16 ||
            h < 16 || w > 8192 || h > 8192) {
            std::fprintf(stderr, "vorla: --size: expected WxH from 16x16 to 8192x8192, got \"%s\"\n",
                         Printable(screenSize).c_str());
            return 2;
        }
        if (!config.headless || replayOpt->count() > 0) {
            std::fprintf(stderr, "vorla: --size needs --headless (a window lays out for itself; a "
                                 "replay takes the size from its recording)\n");
            return 2;
        }
        config.screenWidth = w;
        config.screenHeight = h;
    }
    // Placed after the date, seed and size so that the config it points to is complete.
    if (shot.Chosen()) return shot.Run(registerGame, makeMatchPlayer);
    if (replayOpt->count() > 0) {
        if (!config.headless) {
            std::fprintf(stderr, "vorla: --replay needs --headless\n");
            return 2;
        }
        // A recording brings its own values for these, so giving one is refused, not silently
        // ignored. `taken + 2` skips the dashes, making "--seed" read "seed".
        for (const char* taken :
             {"--seed", "--date", "--dt", "--script", "--seconds", "--frames", "--ads"}) {
            if (app.count(taken) > 0) {
                std::fprintf(stderr, "vorla: --replay takes %s from the recording\n", taken + 2);
                return 2;
            }
        }
    }
    if (!config.headless && (config.seconds || config.frames)) {
        std::fprintf(stderr, "vorla: --seconds and --frames need --headless\n");
        return 2;
    }
    // Reached only when no verb was chosen.
    return RunGame(config, registerGame);
}

}  // namespace vorla
