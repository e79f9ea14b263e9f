#include "host/platform/app.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "core/callables.h"
#include "host/anim/animation_system.h"
#include "host/anim/skeleton_file.h"
#include "host/audio/host_audio.h"
#include "host/input/host_controls.h"
#include "host/input/input_queue.h"
#include "host/input/input_state.h"
#include "host/maps/map_loader.h"
#include "host/nav/detour_navigation.h"
#include "host/physics/bullet_physics.h"
#include "host/platform/clocks.h"
#include "host/platform/log_file.h"
#include "host/platform/screenshot.h"
#include "host/platform/window.h"
#include "host/pool/object_pools.h"
#include "host/prefs/pref_store.h"
#include "host/render/game_looks.h"
#include "host/render/gl_backend.h"
#include "host/render/render_backend.h"
#include "host/replay/jsonl_trace.h"
#include "host/replay/recorder.h"
#include "host/replay/script.h"
#include "host/scene/content.h"
#include "host/scene/runtime.h"
#include "host/sdk/local_sdk.h"
#include "host/widgets/demo_ad_painter.h"
#include "host/widgets/demo_ads.h"
#include "host/widgets/runtime_widgets.h"
#include "host/widgets/toast.h"
#include "host/widgets/widget_drawer.h"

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

// Everything a run makes of the content files, in the order it is made: the content library
// refers to the registry, the maps were checked against both.
struct ContentParts {
    ComponentRegistry registry;
    std::unique_ptr<ContentLibrary> content;
    MapLibrary maps;
    AnimationLibrary animations;
    SkeletonLibrary skeletons;
    PoolSpecs poolSpecs;
    SoundBank sounds;
    std::optional<SdkSettings> sdkSettings;
};

struct LoadedContent {
    std::shared_ptr<ContentParts> parts;  // null until a run has read the files
    fs::path assetsDir;
    fs::path mapsDir;
};

std::shared_ptr<LoadedContent> NewLoadedContent() {
    return std::make_shared<LoadedContent>();
}

int MapMeshBuilds(const LoadedContent& loaded) {
    return loaded.parts ? loaded.parts->maps.NavBuilds() : 0;
}

namespace {

// Everything one run of the game owns, wired together.
struct Session {
    // What the content files made; shared with later runs when the caller keeps it.
    std::shared_ptr<ContentParts> parts;
    ComponentRegistry* registry = nullptr;
    ContentLibrary* content = nullptr;
    MapLibrary* maps = nullptr;
    const AnimationLibrary* animations = nullptr;
    SkeletonLibrary* skeletons = nullptr;
    const PoolSpecs* poolSpecs = nullptr;
    const SoundBank* sounds = nullptr;
    std::FILE* traceOut = nullptr;
    bool closeTrace = false;
    std::unique_ptr<JsonlTrace> trace;
    InputState input;
    InputQueue queue{input};
    std::unique_ptr<Clock> clock;
    std::unique_ptr<Runtime> runtime;
    std::unique_ptr<ScriptPlayer> script;
    std::unique_ptr<Recorder> recorder;
    Recording replay;
    bool replaying = false;
    std::unique_ptr<LocalSdk> sdk;
    DemoAds* demoAds = nullptr;  // owned by sdk under --ads ready
    std::unique_ptr<PrefStore> prefs;
    std::unique_ptr<HostControls> controls;
    std::unique_ptr<BulletPhysics> physics;
    std::unique_ptr<DetourNavigation> navigation;
    std::unique_ptr<AnimationSystem> animation;
    std::unique_ptr<HostObjectPools> pools;
    std::unique_ptr<HostAudio> audio;
    render::GameLooks looks;
    std::unique_ptr<WidgetDrawer> widgetDrawer;
    std::unique_ptr<RuntimeWidgets> widgets;
    double scriptEnd = 0;
    // The device step of the Input phase: the window's, or a test's stand-in for it.
    std::function<void()> pollDevices;
    double frameSeconds = 0;  // the frame time handed to the frame being run (window runs)
    bool recordFrameTimes = false;
    std::unique_ptr<LogFile> log;  // window runs
    uint64_t seed = 0;
    std::string glRenderer;  // once the window's GL is up

    ~Session() {
        // The renderer unpublishes itself from the runtime as it goes, so it must go first;
        // the runtime's objects then find no renderer to hand their meshes back to.
        looks.pictures.reset();
        looks.graphics.reset();
        runtime.reset();
        widgets.reset();
        widgetDrawer.reset();
        if (closeTrace && traceOut != nullptr) std::fclose(traceOut);
    }
};

// At the end of every frame, and once more when the run ends: a pause or a quit comes in
// a frame whose own end commits, and one frame's writes go to disk together.
void CommitPrefs(Session& s) {
    if (!s.prefs) return;
    if (auto error = s.prefs->Commit()) s.runtime->LogError(*error);
}

void Record(Session& s, ScriptEvent ev) {
    if (!s.recorder) return;
    ev.t = s.runtime->HostTime();
    ev.frame = s.runtime->FrameCount();
    s.recorder->Write(ev);
}

void ApplyLifecycle(Session& s, const InputEvent& in) {
    if (in.kind == InputEvent::Kind::Pause) {
        s.runtime->SetAppPaused(in.paused);
    } else {
        s.runtime->Quit();
    }
}

// Inputs go into the queue; the script's other lines act at once, after the inputs before
// them in the file, so a frame's lines take effect in file order.
void ApplyScriptEvent(Session& s, const ScriptEvent& ev) {
    if (const auto* in = std::get_if<InputEvent>(&ev.input)) {
        s.queue.Push(*in);
        return;
    }
    if (!std::holds_alternative<ScriptTap>(ev.input) &&
        !std::holds_alternative<ScriptCall>(ev.input) &&
        !std::holds_alternative<ScriptAd>(ev.input))
        return;
    s.queue.Apply();
    ScriptEvent recorded = ev;
    recorded.sourceLine = ev.ErrorLine();
    Record(s, recorded);
    const std::string where = "script line " + std::to_string(ev.ErrorLine());
    std::visit(
        [&](const auto& in) {
            using T = std::decay_t<decltype(in)>;
            if constexpr (std::is_same_v<T, ScriptTap>) {
                // The demo ads' buttons first; while one covers the screen, nothing of the
                // screens under it is pressed.
                if (DemoAds::IsTarget(in.target)) {
                    if (!s.demoAds || !s.demoAds->Tap(in.target))
                        s.runtime->LogError(where + ": nothing to tap at \"" + in.target +
                                            "\" (not on screen)");
                    return;
                }
                std::string problem;
                if (!s.widgets) {
                    problem = "nothing to tap at \"" + in.target + "\"";
                } else if (s.demoAds && s.demoAds->Covering()) {
                    if (SceneObject* under = s.widgets->Resolve(in.target, &problem)) {
                        if (s.widgets->Layer().onTap) s.widgets->Layer().onTap(under, false);
                    } else {
                        problem = "nothing to tap at \"" + in.target + "\" (" + problem + ")";
                    }
                } else {
                    s.widgets->ScriptTap(in.target, &problem);
                }
                if (!problem.empty()) s.runtime->LogError(where + ": " + problem);
            } else if constexpr (std::is_same_v<T, ScriptCall>) {
                if (Callables::Global().Call(in.target) != Callables::Result::Done) {
                    s.runtime->LogError(where + ": no " + in.target.substr(0, in.target.find('.')) +
                                        " for call \"" + in.target + "\"");
                }
            } else if constexpr (std::is_same_v<T, ScriptAd>) {
                auto result = s.sdk ? s.sdk->ApplyScriptAd(in.action, in.ok, in.unit)
                                    : LocalSdk::ScriptResult::NothingWaiting;
                if (result == LocalSdk::ScriptResult::NotScripted) {
                    s.runtime->LogError(where + ": ad outcomes need --ads script");
                } else if (result == LocalSdk::ScriptResult::NothingWaiting) {
                    s.runtime->LogError(where + ": no ad is waiting for an outcome");
                }
            }
        },
        ev.input);
}

std::optional<std::string> ReadScriptFile(const char* what, const std::string& file,
                                          std::string* text) {
    std::string problem;
    auto read = ReadFile(file, &problem);
    if (!read && problem == kNoSuchFile)
        return std::string("vorla: cannot read the ") + what + " " + file;
    if (!read) return file + ": " + problem;
    *text = std::move(*read);
    return std::nullopt;
}

// A failure before the runtime exists: on stderr, and in the log where a window run keeps one.
void ReportError(Session& s, const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    if (s.log) s.log->Write(false, line);
}

// The window run's log file in the data directory; a run that cannot keep one still plays.
void OpenRunLog(const RunConfig& config, Session& s) {
    if (config.headless) return;
    std::string error;
    s.log = LogFile::Open(config.dataDir, &error);
    if (!s.log) std::fprintf(stderr, "vorla: %s\n", error.c_str());
}

// The log's first line names what the run is and what it plays on.
std::string RunHeader(const Session& s) {
    std::string line = std::string("vorla ") + VORLA_VERSION + ", seed " + std::to_string(s.seed);
    line += s.glRenderer.empty() ? ", no GL renderer" : ", GL renderer " + s.glRenderer;
    const std::string device = s.audio ? s.audio->Backend().DeviceName() : std::string();
    line += device.empty() ? ", no audio device" : ", audio device " + device;
    return line;
}

// The header waits for the end of the first frame, where the sound device has been opened.
void InstallLogHeader(Session& s) {
    if (!s.log) return;
    s.runtime->hooks.Add(FramePhase::Commit, [&s] {
        if (!s.log->Begun()) s.log->Begin(RunHeader(s));
    });
}

// Content: scenes and templates, maps, animators, pools. On failure prints one line.
bool ReadContent(const RunConfig& config, const RegisterComponents& registerGame,
                 ContentParts& c, Session& s) {
    RegisterPhysicsComponents(c.registry);
    RegisterNavComponents(c.registry);
    RegisterAnimationComponents(c.registry);
    RegisterAudioComponents(c.registry);
    if (registerGame) registerGame(c.registry);
    c.content = std::make_unique<ContentLibrary>(c.registry);
    if (auto error = c.content->LoadDirectory(config.assetsDir)) {
        ReportError(s, error->Line());
        return false;
    }
    {
        // Every map is read and checked at start-up, as the scene files are; an assets folder
        // without maps is fine unless --maps named one.
        fs::path mapsDir = MapsFolder(config.mapsDir, config.assetsDir);
        std::error_code mapsEc;
        if (!config.mapsDir.empty() || fs::is_directory(mapsDir, mapsEc)) {
            auto legend = std::make_shared<MapLegend>();
            auto error = LoadMapLegend(MapLegendFile(config.assetsDir), *legend);
            if (!error)
                error = c.maps.LoadDirectory(mapsDir, legend, c.registry, c.content->Settings());
            if (!error) error = c.maps.AddScenesTo(*c.content);
            if (error) {
                ReportError(s, *error);
                return false;
            }
        }
    }
    if (auto error = c.animations.LoadDirectory(config.assetsDir / "animators")) {
        ReportError(s, error->Line());
        return false;
    }
    if (auto error = LoadSkeletons(config.assetsDir / "skeletons", c.skeletons)) {
        ReportError(s, error->Line());
        return false;
    }
    if (auto error = LoadPoolSpecs(config.assetsDir / "pools.json", *c.content, c.poolSpecs)) {
        ReportError(s, error->Line());
        return false;
    }
    if (auto error = c.sounds.Load(config.assetsDir)) {
        ReportError(s, error->Line());
        return false;
    }
    if (auto error = LoadSdkSettings(config.assetsDir, c.sdkSettings)) {
        ReportError(s, *error);
        return false;
    }
    return true;
}

// The run's content: what an earlier run kept, else read now (and kept, when the caller
// asked). A failed read keeps nothing, so the next run reads again. On failure prints one
// line.
bool LoadContent(const RunConfig& config, const RegisterComponents& registerGame, Session& s) {
    LoadedContent* kept = config.content.get();
    if (kept != nullptr && kept->parts) {
        const fs::path keptMaps = MapsFolder(kept->mapsDir, kept->assetsDir);
        const fs::path maps = MapsFolder(config.mapsDir, config.assetsDir);
        if (kept->assetsDir != config.assetsDir || keptMaps != maps) {
            std::fprintf(stderr,
                         "vorla: content kept from %s and %s cannot serve a run of %s and %s\n",
                         kept->assetsDir.c_str(), keptMaps.c_str(), config.assetsDir.c_str(),
                         maps.c_str());
            return false;
        }
        s.parts = kept->parts;
    } else {
        auto parts = std::make_shared<ContentParts>();
        if (!ReadContent(config, registerGame, *parts, s)) return false;
        s.parts = parts;
        if (kept != nullptr) {
            kept->parts = std::move(parts);
            kept->assetsDir = config.assetsDir;
            kept->mapsDir = config.mapsDir;
        }
    }
    ContentParts& c = *s.parts;
    s.registry = &c.registry;
    s.content = c.content.get();
    s.maps = &c.maps;
    s.animations = &c.animations;
    s.skeletons = &c.skeletons;
    s.poolSpecs = &c.poolSpecs;
    s.sounds = &c.sounds;
    return true;
}

// The script or the recording to play. On failure prints one line.
bool LoadInputs(const RunConfig& config, Session& s) {
    std::vector<ScriptEvent> events;
    std::string text;
    if (!config.replayFile.empty()) {
        if (auto error = ReadScriptFile("recording", config.replayFile, &text)) {
            std::fprintf(stderr, "%s\n", error->c_str());
            return false;
        }
        if (auto error = ParseRecording(config.replayFile, text, s.replay)) {
            std::fprintf(stderr, "%s\n", error->c_str());
            return false;
        }
        s.replaying = true;
        events = std::move(s.replay.events);
    } else if (!config.scriptFile.empty()) {
        if (auto error = ReadScriptFile("script", config.scriptFile, &text)) {
            std::fprintf(stderr, "%s\n", error->c_str());
            return false;
        }
        if (auto error = ParseScript(config.scriptFile, text, events)) {
            std::fprintf(stderr, "%s\n", error->c_str());
            return false;
        }
        if (!events.empty()) s.scriptEnd = events.back().t;
    }
    s.script = std::make_unique<ScriptPlayer>(std::move(events));
    return true;
}

bool OpenTrace(const RunConfig& config, Session& s) {
    if (config.traceFile == "-") {
        s.traceOut = stdout;
    } else if (!config.traceFile.empty()) {
        s.traceOut = std::fopen(config.traceFile.c_str(), "w");
        if (s.traceOut == nullptr) {
            std::fprintf(stderr, "vorla: cannot write the trace %s\n", config.traceFile.c_str());
            return false;
        }
        s.closeTrace = true;
    }
    s.trace = std::make_unique<JsonlTrace>(s.traceOut, config.keepTrace, config.keepTraceKinds);
    return true;
}

// The Input phase: the script's inputs, the tool's driver, the devices, then the queue
// applies them all; the SDK's notices come after, in their own step.
void InstallInput(const RunConfig& config, Session& s) {
    Runtime& rt = *s.runtime;
    s.queue.lifecycle = [&s](const InputEvent& in) { ApplyLifecycle(s, in); };
    if (s.recorder) {
        s.queue.observer = [&s](const InputEvent& in) {
            ScriptEvent ev;
            ev.input = in;
            Record(s, ev);
        };
    }
    rt.hooks.Add(FramePhase::Input, [&s, &rt] {
        if (s.recordFrameTimes) {
            ScriptEvent frame;
            frame.input = ScriptFrame{s.frameSeconds};
            Record(s, frame);
        }
        s.input.NewFrame();
        s.script->Advance(rt.FrameCount(), rt.HostTime(),
                          [&s](const ScriptEvent& ev) { ApplyScriptEvent(s, ev); });
    });
    if (config.drive) config.drive(rt, s.queue);
    rt.hooks.Add(FramePhase::Input, [&s] {
        if (s.pollDevices) s.pollDevices();
        s.queue.Apply();
    });
}

// What makes a run what it is besides content and inputs; a replay takes it from its
// recording.
struct RunSetup {
    uint64_t seed = 0;
    Date date;
    double dt = 1.0 / 60.0;
    bool windowFrames = false;  // frames of measured length rather than of dt
    std::string ads;
    std::optional<double> intoDay;  // a game-time clock starting this far into `date`
};

RunSetup ResolveRun(const RunConfig& config, const Session& s) {
    RunSetup r;
    if (s.replaying) {
        const ScriptRun& recorded = s.replay.run;
        r.seed = recorded.seed;
        Date::Parse(recorded.date, &r.date);
        r.dt = recorded.dt;
        r.windowFrames = !recorded.headless;
        r.ads = recorded.ads;
        r.intoDay = recorded.clock;
    } else {
        r.date = config.date ? *config.date : TodayLocal();
        r.seed = config.seed ? *config.seed
                 : config.headless
                     ? 0
                     : static_cast<uint64_t>(
                           std::chrono::steady_clock::now().time_since_epoch().count());
        r.dt = config.dt;
        r.windowFrames = !config.headless;
        r.ads = config.ads;
        // A window run being recorded keeps time by the game's clock from the moment it
        // began, so that its replay sees the same clock.
        if (!config.headless && !config.recordFile.empty()) r.intoDay = SecondsIntoToday();
    }
    if (r.ads.empty()) r.ads = config.headless ? "none" : "ready";
    return r;
}

void InstallClock(const RunConfig& config, const RunSetup& run, Session& s) {
    if (config.headless || run.intoDay) {
        Session* session = &s;
        s.clock = std::make_unique<GameTimeClock>(
            run.date, [session] { return session->runtime ? session->runtime->HostTime() : 0.0; },
            run.intoDay.value_or(0.0));
    } else {
        s.clock = std::make_unique<SystemClock>(config.date ? &*config.date : nullptr);
    }
}

bool OpenRecorder(const RunConfig& config, const RunSetup& run, Session& s) {
    if (config.recordFile.empty()) return true;
    std::string error;
    s.recorder = Recorder::Open(config.recordFile, &error);
    if (!s.recorder) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    s.recordFrameTimes = run.windowFrames;
    return true;
}

void MakeRuntime(const RunConfig& config, const RunSetup& run, Session& s) {
    RuntimeOptions options;
    options.dt = run.dt;
    options.fixedStep = !run.windowFrames;
    options.seed = run.seed;
    s.runtime = std::make_unique<Runtime>(*s.content, *s.trace, *s.clock, s.input, options);
    s.trace->Bind(s.runtime.get());
    s.runtime->AddService<InputEvents>(&s.queue);
    s.runtime->logSink = [headless = config.headless, log = s.log.get()](bool error,
                                                                         std::string_view text) {
        // Headless runs keep normal lines in the trace only; errors always reach stderr.
        if (error || !headless) {
            std::fprintf(stderr, "%s%.*s\n", error ? "error: " : "", static_cast<int>(text.size()),
                         text.data());
        }
        if (log) log->Write(error, text);
    };
}

// The stored progress, or for a replay the recorded one in memory: a replay never touches
// the player's own. A recording starts with what the run starts from.
void OpenProgress(const RunConfig& config, const RunSetup& run, Session& s) {
    if (s.replaying) {
        s.prefs = PrefStore::InMemory();
        for (const auto& [key, value] : s.replay.prefs.values)
            s.prefs->Set(key, value);
    } else if (config.progressInMemory) {
        s.prefs = PrefStore::InMemory();
        config.progressInMemory(*s.prefs);
    } else {
        auto opened = PrefStore::Open(PrefStoreFile(config.dataDir), PrefStore::Mode::Game,
                                      s.clock->NowSeconds());
        s.prefs = std::move(opened.store);
        if (!opened.error.empty()) s.runtime->LogError(opened.error);
    }
    if (!s.recorder) return;
    ScriptEvent header;
    header.input =
        ScriptRun{run.seed, run.date.ToString(), run.dt, !run.windowFrames, run.ads, run.intoDay};
    s.recorder->Write(header);
    ScriptPrefs values;
    for (auto& [key, value] : s.prefs->Sorted())
        values.values.push_back({key, value});
    ScriptEvent prefs;
    prefs.input = std::move(values);
    s.recorder->Write(prefs);
}

// ---- The demo ads of --ads ready: above everything, first to hear the input. ----
// They are the ready provider, so the SDK answers the game with what the player does to
// them; they take the input of the frames they cover (the recorder still sees it, so a
// replay closes them in the same frame); a script taps their buttons by name.
void InstallDemoAds(Session& s, SdkOptions& sdk) {
    Runtime* rt = s.runtime.get();
    sdk.readyProvider = [&s, rt](const ReadyAdSettings& settings) {
        auto ads = std::make_unique<DemoAds>(settings, [rt] { return rt->HostTime(); });
        ads->onCover = [rt](bool paused) { rt->NotifyAppPause(paused); };
        rt->holdGame = [raw = ads.get()] { return raw->HoldsGame(); };
        s.demoAds = ads.get();
        return std::unique_ptr<AdProvider>(std::move(ads));
    };
    s.queue.capture = [&s](const InputEvent& e) { return s.demoAds && s.demoAds->Capture(e); };
}

// Over the screens: the banner's strip is kept clear of them, and the ads are painted last
// in the screens' own draw list, so they cover everything.
void ShowDemoAdsOnScreens(Session& s) {
    DemoAds* ads = s.demoAds;
    if (ads == nullptr || !s.widgets) return;
    RuntimeWidgets* widgets = s.widgets.get();
    widgets->SetSafeArea([ads](Vec2 window) { return ads->InsetsFor(window); });
    ads->onBanner = [widgets] { widgets->SafeAreaChanged(); };
    if (auto* drawer = dynamic_cast<ImGuiWidgetDrawer*>(s.widgetDrawer.get())) {
        drawer->overlay = [ads](ImDrawList& dl, const FontFaces& faces) {
            const DemoAdView view = ads->Layout();
            if (view.banner || view.screen != DemoAdView::Screen::None)
                PaintDemoAds(view, dl, faces);
        };
    }
}

// The player's bindings and switches from their file, or for a replay the recorded ones in
// memory. A recording made before they were kept plays with the defaults.
void OpenControls(const RunConfig& config, Session& s) {
    if (s.replaying) {
        Bindings recorded;
        if (s.replay.controls) ParseControls(s.replay.controls->json, recorded);
        s.controls = std::make_unique<HostControls>(recorded);
    } else {
        std::string problem;
        const fs::path file = config.dataDir / "controls.json";
        Bindings loaded = LoadControlsFile(file, &problem);
        if (!problem.empty()) s.runtime->LogError(problem);
        s.controls = std::make_unique<HostControls>(loaded, file);
        Runtime* rt = s.runtime.get();
        s.controls->onError = [rt](const std::string& line) { rt->LogError(line); };
    }
    s.queue.controls = s.controls.get();
    s.runtime->AddService<Controls>(s.controls.get());
    if (!s.recorder) return;
    ScriptEvent controls;
    controls.input = ScriptControls{ControlsJson(s.controls->Current())};
    s.recorder->Write(controls);
}

void InstallSdk(const RunConfig& config, const RunSetup& run,
                const std::optional<SdkSettings>& settings, Session& s) {
    if (!settings) return;
    SdkOptions sdk;
    AdProviderFromName(run.ads, &sdk.ads);
    sdk.remoteConfigFile = config.remoteConfig;
    sdk.eventFile = s.replaying ? fs::path() : config.dataDir / "events.jsonl";
    if (sdk.ads == AdProviderChoice::Ready) InstallDemoAds(s, sdk);
    s.sdk = std::make_unique<LocalSdk>(*settings, sdk, *s.runtime);
}

// The screens over the running game: laid out for the window, fed by the input queue before
// the match, drawn after the 3D frame by `drawer` (nothing when headless).
void InstallScreens(const RunConfig& config, Session& s, std::unique_ptr<WidgetDrawer> drawer,
                    bool window) {
    s.widgetDrawer = std::move(drawer);
    WidgetsOptions options;
    options.window =
        Vec2(static_cast<float>(config.screenWidth), static_cast<float>(config.screenHeight));
    // The HUD's ring and knob, which follow the steering finger.
    options.joystick = "UIManager.Joystick";
    s.widgets = std::make_unique<RuntimeWidgets>(*s.runtime, *s.widgetDrawer, s.registry,
                                                 &s.queue.Devices(), options);
    s.queue.screens = [w = s.widgets.get()](const InputEvent& e) { return w->Take(e); };
    s.queue.screensHoldKeys = [w = s.widgets.get()] { return w->HoldsKeys(); };
    // A size other than the usual goes into a recording as its first input, so the replay
    // lays the screens out the same; a window tells its own size as it polls.
    const WidgetsOptions usual;
    if (!window && !s.replaying &&
        (options.window.x != usual.window.x || options.window.y != usual.window.y)) {
        InputEvent size;
        size.kind = InputEvent::Kind::Resize;
        size.x = options.window.x;
        size.y = options.window.y;
        s.queue.Push(size);
    }
    ShowDemoAdsOnScreens(s);
}

// The screens drawn through ImGui into the GL context current now, on top of the 3D frame;
// without GL they are laid out and tapped all the same, with one line saying why.
std::unique_ptr<WidgetDrawer> GlScreens(int width, int height) {
    auto drawer = std::make_unique<ImGuiWidgetDrawer>();
    std::string error;
    if (drawer->UseCurrentContext(width, height, error)) return drawer;
    std::fprintf(stderr, "vorla: the screens cannot be drawn: %s\n", error.c_str());
    return std::make_unique<NullWidgetDrawer>();
}

// The screens over the current GL context with the skins' pictures: drawn before the screens
// in each frame, so the shop's preview shows this frame's turn, and shown under their sprite
// names. Without them the cards show plain panels, with one line saying why.
std::unique_ptr<WidgetDrawer> PicturedScreens(Session& s, int width, int height) {
    std::unique_ptr<WidgetDrawer> screens = GlScreens(width, height);
    auto* drawer = dynamic_cast<ImGuiWidgetDrawer*>(screens.get());
    auto shown = [drawer](const std::string& sprite, uint32_t texture) {
        if (drawer == nullptr) return;
        drawer->Painter().SetTextureSprite(
            sprite, reinterpret_cast<void*>(static_cast<intptr_t>(texture)), {0, 1}, {1, 0});
    };
    if (auto e = render::InstallSkinPictures(*s.runtime, s.looks, shown))
        std::fprintf(stderr, "vorla: the skins' pictures cannot be drawn: %s\n", e->c_str());
    return screens;
}

// Builds the session; on failure prints one line and returns the exit status. The order of
// the installs is the order of their steps within a frame phase.
int Prepare(const RunConfig& config, const RegisterComponents& registerGame, Session& s) {
    std::error_code ec;
    fs::create_directories(config.dataDir, ec);
    if (ec) {
        std::fprintf(stderr, "vorla: cannot create the data directory %s: %s\n",
                     config.dataDir.c_str(), ec.message().c_str());
        return 1;
    }
    OpenRunLog(config, s);
    if (!LoadContent(config, registerGame, s)) return 1;
    const std::optional<SdkSettings>& sdkSettings = s.parts->sdkSettings;
    if (!LoadInputs(config, s)) return 1;
    if (!OpenTrace(config, s)) return 1;
    const RunSetup run = ResolveRun(config, s);
    s.seed = run.seed;
    InstallClock(config, run, s);
    if (!OpenRecorder(config, run, s)) return 1;
    MakeRuntime(config, run, s);
    Runtime& rt = *s.runtime;

    InstallInput(config, s);
    InstallLogHeader(s);
    s.trace->Emit("run", {{"seed", run.seed},
                          {"dt", run.dt},
                          {"date", run.date.ToString()},
                          {"headless", config.headless}});
    OpenProgress(config, run, s);
    OpenControls(config, s);
    InstallPrefs(rt, *s.prefs, *s.trace);
    rt.hooks.Add(FramePhase::Commit, [&s] { CommitPrefs(s); });
    s.physics = InstallPhysics(rt, s.content->Settings());
    s.navigation = InstallNavigation(rt);
    InstallMaps(rt, *s.maps, *s.navigation);
    s.animation = InstallAnimation(rt, *s.animations);
    rt.AddService<SkeletonLibrary>(s.skeletons);
    s.pools = InstallPools(rt, *s.poolSpecs);
    // A test's stand-in for the window has no sound card behind it either.
    const bool device = !config.headless && !config.devices;
    s.audio =
        InstallAudio(rt, *s.sounds, device ? AudioOutput::Device : AudioOutput::Silent, run.seed);
    // After the input steps of the Input phase, so scripted ad outcomes land that frame.
    InstallSdk(config, run, sdkSettings, s);
    if (config.renderer) {
        if (auto error = render::InstallGameLooks(rt, config.assetsDir, *s.maps, config.renderer(),
                                                  s.looks)) {
            std::fprintf(stderr, "%s\n", error->c_str());
            return 1;
        }
    }
    // A window run installs its screens once its window is open.
    if (config.headless) {
        InstallScreens(config, s,
                       config.renderer
                           ? PicturedScreens(s, config.screenWidth, config.screenHeight)
                           : std::make_unique<NullWidgetDrawer>(),
                       false);
    }
    rt.Start();
    s.pools->Preload();
    return 0;
}

// What every run does once its frames are done.
int Finish(const RunConfig& config, Session& s, int status) {
    CommitPrefs(s);
    if (s.recorder) {
        ScriptEvent end;
        end.input = ScriptEnd{};
        Record(s, end);
        if (!s.recorder->Close()) {
            std::fprintf(stderr, "vorla: writing the recording %s failed\n",
                         s.recorder->File().c_str());
            status = 1;
        }
    }
    if (s.traceOut != nullptr) std::fflush(s.traceOut);
    if (const auto& fatal = s.runtime->FatalError()) {
        ReportError(s, *fatal);
        return 1;
    }
    if (s.trace->WriteFailed() || (s.traceOut != nullptr && std::ferror(s.traceOut))) {
        std::fprintf(stderr, "vorla: writing the trace %s failed\n", config.traceFile.c_str());
        return 1;
    }
    return status;
}

int RunHeadless(const RunConfig& config, Session& s) {
    if (s.replaying) {
        const auto& times = s.replay.frameTimes;
        for (int64_t i = 0; i < s.replay.frames; ++i) {
            const double dt = times.empty() ? s.replay.run.dt : times[static_cast<size_t>(i)];
            s.frameSeconds = dt;  // a replay recorded again keeps its frame times
            if (!s.runtime->RunFrame(dt)) break;
        }
        return Finish(config, s, 0);
    }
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
    if (config.finish) config.finish(*s.runtime);
    return Finish(config, s, 0);
}

// F12 or the gamepad's Guide or Share: the frame as drawn, saved before the toast that says
// so goes over it.
void InstallScreenshotKey(Session& s, Window& window) {
    auto toast = std::make_shared<Toast>();
    s.runtime->hooks.Add(FramePhase::Render, [&s, &window, toast] {
        Runtime& rt = *s.runtime;
        if (window.TakeScreenshotRequest()) {
            std::vector<uint8_t> rgba;
            int w = 0;
            int h = 0;
            window.ReadFrame(rgba, w, h);
            const SavedShot shot =
                SaveScreenshot(ScreenshotDir(), std::time(nullptr), w, h, std::move(rgba));
            if (shot.error) {
                rt.LogError("screenshot: " + *shot.error);
                toast->Show("Cannot save the screenshot (see vorla.log)", ToastKind::Failed);
            } else {
                rt.Log("screenshot: saved " + shot.file.string());
                toast->Show("Saved screenshot " + shot.file.filename().string(), ToastKind::Done);
            }
        }
        const auto [w, h] = window.DrawableSize();
        if (auto problem = toast->Draw(w, h, s.frameSeconds)) rt.LogError(*problem);
    });
}

// A window run: frames at the display's pace, each with the time the last one took.
int RunWindowed(const RunConfig& config, Session& s) {
    Runtime& rt = *s.runtime;
    if (config.devices) {
        InstallScreens(config, s, std::make_unique<NullWidgetDrawer>(), false);
        s.pollDevices = [&s, &config] { config.devices(s.runtime->FrameCount(), s.queue); };
        for (double dt : config.frameTimes) {
            s.frameSeconds = dt;
            if (!rt.RunFrame(dt)) break;
        }
        return Finish(config, s, 0);
    }
    std::unique_ptr<Window> window = Window::Open(config.dataDir / "window.txt");
    if (!window) return Finish(config, s, 1);
    // The renderer draws at the drawable size, which a resize or another screen changes.
    std::string error;
    auto backend = render::GlBackend::Create(&error);
    render::GlBackend* gl = backend.get();
    if (!backend) {
        ReportError(s, "vorla: " + error);
        return Finish(config, s, 1);
    }
    s.glRenderer = window->GlRenderer();
    rt.hooks.Add(FramePhase::Render, [gl, w = window.get()] {
        const auto [width, height] = w->DrawableSize();
        gl->SetTarget(0, width, height);
    });
    if (auto e =
            render::InstallGameLooks(rt, config.assetsDir, *s.maps, std::move(backend), s.looks)) {
        ReportError(s, *e);
        return Finish(config, s, 1);
    }
    {
        const auto [width, height] = window->DrawableSize();
        InstallScreens(config, s, PicturedScreens(s, width, height), true);
    }
    s.pollDevices = [&s, w = window.get()] { w->Poll(s.queue); };
    InstallScreenshotKey(s, *window);
    rt.hooks.Add(FramePhase::Render, [w = window.get()] { w->Present(); });
    rt.openUrl = [&rt, w = window.get()](std::string_view url) {
        if (auto problem = w->OpenUrl(url)) rt.Log(*problem);
    };
    s.frameSeconds = 1.0 / 60.0;
    while (rt.RunFrame(s.frameSeconds))
        s.frameSeconds = window->TakeFrameSeconds();
    rt.hooks.Clear(FramePhase::Render);
    rt.openUrl = nullptr;
    s.pollDevices = nullptr;
    int status = Finish(config, s, 0);
    // Its GL objects go while the context they live in is still there.
    s.looks.pictures.reset();
    s.looks.graphics.reset();
    s.queue.screens = nullptr;
    s.queue.screensHoldKeys = nullptr;
    if (s.demoAds) s.demoAds->onBanner = nullptr;
    s.widgets.reset();
    s.widgetDrawer.reset();
    window.reset();
    return status;
}

}  // namespace

int RunGame(const RunConfig& config, const RegisterComponents& registerGame) {
    Session s;
    int status = Prepare(config, registerGame, s);
    if (status == 0) status = config.headless ? RunHeadless(config, s) : RunWindowed(config, s);
    // A run that never finished a frame still names itself at the top of its log.
    if (s.log) s.log->Begin(RunHeader(s));
    return status;
}

}  // namespace vorla
