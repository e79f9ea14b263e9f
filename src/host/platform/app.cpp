#include "host/platform/app.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/callables.h"
#include "host/anim/animation_system.h"
#include "host/input/input_state.h"
#include "host/maps/map_loader.h"
#include "host/nav/detour_navigation.h"
#include "host/physics/bullet_physics.h"
#include "host/platform/clocks.h"
#include "host/platform/jsonl_trace.h"
#include "host/platform/maps_command.h"
#include "host/platform/prefs_command.h"
#include "host/platform/script.h"
#include "host/platform/sim_command.h"
#include "host/platform/window.h"
#include "host/pool/object_pools.h"
#include "host/prefs/pref_store.h"
#include "host/scene/content.h"
#include "host/scene/runtime.h"
#include "host/sdk/local_sdk.h"

#ifndef VORLA_VERSION
#define VORLA_VERSION "0.0.0"
#endif

namespace vorla {

namespace fs = std::filesystem;

fs::path DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && *xdg == '/') return fs::path(xdg) / "vorla";
    const char* home = std::getenv("HOME");
    return fs::path(home != nullptr && *home != '\0' ? home : ".") / ".local/share/vorla";
}

fs::path DefaultAssetsDir() {
    if (const char* env = std::getenv("VORLA_ASSETS"); env != nullptr && *env != '\0') return env;
#ifdef VORLA_ASSETS_DIR
    return VORLA_ASSETS_DIR;
#else
    return "assets";
#endif
}

namespace {

// Everything one run of the game owns, wired together.
struct Session {
    ComponentRegistry registry;
    std::unique_ptr<ContentLibrary> content;
    std::FILE* traceOut = nullptr;
    bool closeTrace = false;
    std::unique_ptr<JsonlTrace> trace;
    InputState input;
    std::unique_ptr<Clock> clock;
    std::unique_ptr<Runtime> runtime;
    std::unique_ptr<ScriptPlayer> script;
    std::unique_ptr<LocalSdk> sdk;
    std::unique_ptr<PrefStore> prefs;
    std::unique_ptr<BulletPhysics> physics;
    std::unique_ptr<DetourNavigation> navigation;
    MapLibrary maps;
    AnimationLibrary animations;
    std::unique_ptr<AnimationSystem> animation;
    PoolSpecs poolSpecs;
    std::unique_ptr<HostObjectPools> pools;
    double scriptEnd = 0;

    ~Session() {
        runtime.reset();
        if (closeTrace && traceOut != nullptr) std::fclose(traceOut);
    }
};

// At the end of every frame, and once more when the run ends: a pause or a quit comes in
// a frame whose own end commits, and one frame's writes go to disk together.
void CommitPrefs(Session& s) {
    if (!s.prefs) return;
    if (auto error = s.prefs->Commit()) s.runtime->LogError(*error);
}

void ApplyScriptEvent(Session& s, const ScriptEvent& ev) {
    std::visit(
        [&](const auto& in) {
            using T = std::decay_t<decltype(in)>;
            if constexpr (std::is_same_v<T, ScriptStick>) {
                s.input.SetStick(in.name, in.x, in.y);
            } else if constexpr (std::is_same_v<T, ScriptKey>) {
                s.input.PressKey(in.key);
            } else if constexpr (std::is_same_v<T, ScriptPause>) {
                s.runtime->SetAppPaused(in.paused);
            } else if constexpr (std::is_same_v<T, ScriptQuit>) {
                s.runtime->Quit();
            } else if constexpr (std::is_same_v<T, ScriptTap>) {
                s.runtime->LogError("script line " + std::to_string(ev.line) +
                                    ": nothing to tap at \"" + in.target + "\"");
            } else if constexpr (std::is_same_v<T, ScriptCall>) {
                if (Callables::Global().Call(in.target) != Callables::Result::Done) {
                    s.runtime->LogError("script line " + std::to_string(ev.line) + ": no " +
                                        in.target.substr(0, in.target.find('.')) + " for call \"" +
                                        in.target + "\"");
                }
            } else if constexpr (std::is_same_v<T, ScriptAd>) {
                auto result = s.sdk ? s.sdk->ApplyScriptAd(in.action, in.ok, in.unit)
                                    : LocalSdk::ScriptResult::NothingWaiting;
                if (result == LocalSdk::ScriptResult::NotScripted) {
                    s.runtime->LogError("script line " + std::to_string(ev.line) +
                                        ": ad outcomes need --ads script");
                } else if (result == LocalSdk::ScriptResult::NothingWaiting) {
                    s.runtime->LogError("script line " + std::to_string(ev.line) +
                                        ": no ad is waiting for an outcome");
                }
            }
        },
        ev.input);
}

// Builds the session; on failure prints one line and returns the exit status.
int Prepare(const RunConfig& config, const RegisterComponents& registerGame, Session& s) {
    std::error_code ec;
    fs::create_directories(config.dataDir, ec);
    if (ec) {
        std::fprintf(stderr, "vorla: cannot create the data directory %s: %s\n",
                     config.dataDir.c_str(), ec.message().c_str());
        return 1;
    }
    RegisterPhysicsComponents(s.registry);
    RegisterNavComponents(s.registry);
    RegisterAnimationComponents(s.registry);
    if (registerGame) registerGame(s.registry);
    s.content = std::make_unique<ContentLibrary>(s.registry);
    if (auto error = s.content->LoadDirectory(config.assetsDir)) {
        std::fprintf(stderr, "%s\n", error->Line().c_str());
        return 1;
    }
    {
        // Every map is read and checked at start-up, as the scene files are; an assets folder
        // without maps is fine unless --maps named one.
        fs::path mapsDir = MapsFolder(config.mapsDir, config.assetsDir);
        std::error_code mapsEc;
        if (!config.mapsDir.empty() || fs::is_directory(mapsDir, mapsEc)) {
            auto error = s.maps.LoadDirectory(mapsDir, s.registry, s.content->Settings());
            if (!error) error = s.maps.AddScenesTo(*s.content);
            if (error) {
                std::fprintf(stderr, "%s\n", error->c_str());
                return 1;
            }
        }
    }
    if (auto error = s.animations.LoadDirectory(config.assetsDir / "animators")) {
        std::fprintf(stderr, "%s\n", error->Line().c_str());
        return 1;
    }
    if (auto error = LoadPoolSpecs(config.assetsDir / "pools.json", *s.content, s.poolSpecs)) {
        std::fprintf(stderr, "%s\n", error->Line().c_str());
        return 1;
    }
    std::optional<SdkSettings> sdkSettings;
    if (auto error = LoadSdkSettings(config.assetsDir, sdkSettings)) {
        std::fprintf(stderr, "%s\n", error->c_str());
        return 1;
    }

    std::vector<ScriptEvent> events;
    if (!config.scriptFile.empty()) {
        std::string problem;
        auto text = ReadFile(config.scriptFile, &problem);
        if (!text) {
            std::fprintf(stderr, "%s: %s\n", config.scriptFile.c_str(), problem.c_str());
            return 1;
        }
        if (auto error = ParseScript(config.scriptFile, *text, events)) {
            std::fprintf(stderr, "%s\n", error->c_str());
            return 1;
        }
        if (!events.empty()) s.scriptEnd = events.back().t;
    }
    s.script = std::make_unique<ScriptPlayer>(std::move(events));

    if (config.traceFile == "-") {
        s.traceOut = stdout;
    } else if (!config.traceFile.empty()) {
        s.traceOut = std::fopen(config.traceFile.c_str(), "w");
        if (s.traceOut == nullptr) {
            std::fprintf(stderr, "vorla: cannot write the trace %s\n", config.traceFile.c_str());
            return 1;
        }
        s.closeTrace = true;
    }
    s.trace = std::make_unique<JsonlTrace>(s.traceOut, config.keepTrace, config.keepTraceKinds);

    Date date = config.date ? *config.date : TodayLocal();
    uint64_t seed =
        config.seed ? *config.seed
        : config.headless
            ? 0
            : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    RuntimeOptions options;
    options.dt = config.dt;
    options.fixedStep = config.headless;
    options.seed = seed;

    if (config.headless) {
        Session* session = &s;
        s.clock = std::make_unique<GameTimeClock>(
            date, [session] { return session->runtime ? session->runtime->Time() : 0.0; });
    } else {
        s.clock = std::make_unique<SystemClock>(config.date ? &*config.date : nullptr);
    }
    s.runtime = std::make_unique<Runtime>(*s.content, *s.trace, *s.clock, s.input, options);
    s.trace->Bind(s.runtime.get());
    Runtime& rt = *s.runtime;
    s.runtime->logSink = [headless = config.headless](bool error, std::string_view text) {
        // Headless runs keep normal lines in the trace only; errors always reach stderr.
        if (error || !headless) {
            std::fprintf(stderr, "%s%.*s\n", error ? "error: " : "", static_cast<int>(text.size()),
                         text.data());
        }
    };
    s.runtime->hooks.Add(FramePhase::Input, [&s, &rt] {
        s.input.NewFrame();
        s.script->Advance(rt.Time(), [&s](const ScriptEvent& ev) { ApplyScriptEvent(s, ev); });
    });
    if (config.drive) config.drive(rt, s.input);
    s.trace->Emit("run", {{"seed", seed},
                          {"dt", config.dt},
                          {"date", date.ToString()},
                          {"headless", config.headless}});
    auto opened = PrefStore::Open(PrefStoreFile(config.dataDir), PrefStore::Mode::Game,
                                  s.clock->NowSeconds());
    s.prefs = std::move(opened.store);
    s.prefs->SetTrace(s.trace.get());
    rt.AddService<Prefs>(s.prefs.get());
    if (!opened.error.empty()) rt.LogError(opened.error);
    rt.hooks.Add(FramePhase::Commit, [&s] { CommitPrefs(s); });
    s.physics = InstallPhysics(rt, s.content->Settings());
    s.navigation = InstallNavigation(rt);
    InstallMaps(rt, s.maps, *s.navigation);
    s.animation = InstallAnimation(rt, s.animations);
    s.pools = InstallPools(rt, s.poolSpecs);
    if (sdkSettings) {
        // After the script's step in the Input phase, so scripted ad outcomes land that frame.
        SdkOptions sdk;
        sdk.ads = config.headless ? AdProviderChoice::None : AdProviderChoice::Ready;
        if (!config.ads.empty()) AdProviderFromName(config.ads, &sdk.ads);
        sdk.remoteConfigFile = config.remoteConfig;
        sdk.eventFile = config.dataDir / "events.jsonl";
        s.sdk = std::make_unique<LocalSdk>(*sdkSettings, sdk, rt);
    }
    s.runtime->Start();
    s.pools->Preload();
    return 0;
}

int RunHeadless(const RunConfig& config, Session& s) {
    int64_t limit = 0;
    if (config.frames) {
        limit = *config.frames;
    } else {
        // Without a limit, a run lasts a minute or until a second after the script's last input.
        double seconds = config.seconds ? *config.seconds : std::max(60.0, s.scriptEnd + 1.0);
        limit = static_cast<int64_t>(std::ceil(seconds / config.dt - 1e-9));
    }
    for (int64_t i = 0; i < limit; ++i) {
        if (!s.runtime->RunFrame()) break;
    }
    CommitPrefs(s);
    if (s.traceOut != nullptr) std::fflush(s.traceOut);
    if (const auto& fatal = s.runtime->FatalError()) {
        std::fprintf(stderr, "%s\n", fatal->c_str());
        return 1;
    }
    if (s.trace->WriteFailed() || (s.traceOut != nullptr && std::ferror(s.traceOut))) {
        std::fprintf(stderr, "vorla: writing the trace %s failed\n", config.traceFile.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int RunGame(const RunConfig& config, const RegisterComponents& registerGame) {
    Session s;
    if (int status = Prepare(config, registerGame, s); status != 0) return status;
    if (config.headless) return RunHeadless(config, s);
    WindowRun window{*s.runtime, s.input};
    int status = RunWindow(window);
    CommitPrefs(s);
    if (s.traceOut != nullptr) std::fflush(s.traceOut);
    if (const auto& fatal = s.runtime->FatalError()) {
        std::fprintf(stderr, "%s\n", fatal->c_str());
        return 1;
    }
    return status;
}

namespace {

// CLI11's ranges let NaN through, as every comparison with it is false, and take a number too
// big for its type as that type's largest; these read the text themselves.
CLI::Validator NumberIn(double lo, double hi, bool aboveLo, const char* range) {
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            double v = 0;
            const char* end = text.data() + text.size();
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
            auto [at, ec] = std::from_chars(text.data(), end, v);
            if (ec == std::errc() && at == end && v >= lo) return "";
            return "expected a whole number from " + std::to_string(lo) + " to " +
                   std::to_string(INT64_MAX) + ", got \"" + Printable(text) + "\"";
        },
        name);
}

}  // namespace

std::string SeedTextProblem(const std::string& text) {
    bool digits = !text.empty() && text.size() <= 20 &&
                  text.find_first_not_of("0123456789") == std::string::npos;
    // 20 digits may still exceed 2^64 - 1; compare as text.
    bool fits = text.size() < 20 || text <= "18446744073709551615";
    return digits && fits ? ""
                          : "expected a whole number from 0 to 2^64 - 1, got " + Printable(text);
}

int RunApp(int argc, char** argv, const RegisterComponents& registerGame) {
    CLI::App app{
        "Vorla: a 3D hide-and-seek game. Plays in a window; --headless runs the same game "
        "without window or sound, driven by a script, for tests and balancing.",
        "vorla"};
    app.set_version_flag("--version", std::string("vorla ") + VORLA_VERSION);
    RunConfig config;
    config.dataDir = DefaultDataDir();
    config.assetsDir = DefaultAssetsDir();
    std::string date;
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
    seconds->excludes(frames);
    auto* seedOpt =
        app.add_option("--seed", seed, "Seed of the random generator (headless default 0)")
            ->check(CLI::Validator([](std::string& v) { return SeedTextProblem(v); }, "UINT"));
    app.add_option("--data-dir", config.dataDir, "Where progress and logs are kept")
        ->capture_default_str();
    app.add_option("--date", date, "The local date the game sees, YYYY-MM-DD");
    app.add_option("--script", config.scriptFile, "Timed inputs for a headless run (JSON lines)")
        ->check(CLI::ExistingFile);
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
    PrefsCommand prefs(app, &config.dataDir);
    MapsCommand maps(app, &config.mapsDir, &config.assetsDir);
    SimCommand sim(app, &config.mapsDir, &config.assetsDir);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
        std::fprintf(stderr, "vorla: %s (see vorla --help)\n", e.what());
        return 2;
    }
    if (prefs.Chosen()) return prefs.Run();
    if (maps.Chosen()) return maps.Run();
    if (sim.Chosen()) return sim.Run(registerGame);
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
    if (!config.headless && (config.seconds || config.frames)) {
        std::fprintf(stderr, "vorla: --seconds and --frames need --headless\n");
        return 2;
    }
    return RunGame(config, registerGame);
}

}  // namespace vorla
