#pragma once
// The engine behind core/engine.h: the objects of the loaded scenes, scene loading, the
// frame loop, sequences and timers. The services that have their own folders (physics,
// navigation, animation, rendering, preferences) plug into the frame through FrameHooks.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "core/clock.h"
#include "core/engine.h"
#include "core/input.h"
#include "core/random.h"
#include "core/scene.h"
#include "core/scene_object.h"
#include "core/trace.h"
#include "host/scene/content.h"
#include "host/scene/scheduler.h"

namespace vorla {

// The service steps of a frame, in frame order. Each phase runs its steps in the order they
// were added.
enum class FramePhase {
    Input,       // before anything else: this frame's inputs (script, devices, SDK notices)
    Physics,     // step 2: trigger contacts and their callbacks
    Animation,   // step 6
    Navigation,  // step 7
    Render,      // step 9, before the end-of-frame sequences
    Release,     // step 9, after rendering: services let go of what destroyed objects held
    Commit,      // step 10, after destroyed objects are gone: preference writes
};
inline constexpr size_t kFramePhaseCount = 7;

class FrameHooks {
public:
    void Add(FramePhase phase, std::function<void()> step) {
        steps_[static_cast<size_t>(phase)].push_back(
            std::make_unique<std::function<void()>>(std::move(step)));
    }
    // A step may add or clear steps while its phase runs; the phase runs the list it began
    // with, as the component walk does. The snapshot keeps its storage between frames, and
    // steps cleared meanwhile live until the phase is over.
    void Run(FramePhase phase) {
        const auto index = static_cast<size_t>(phase);
        auto& snapshot = running_[index];
        const size_t from = snapshot.size();  // a phase run from inside itself stacks its own
        for (const auto& step : steps_[index])
            snapshot.push_back(step.get());
        ++depth_[index];
        for (size_t i = from; i < snapshot.size(); ++i)
            (*snapshot[i])();
        snapshot.resize(from);
        if (--depth_[index] == 0) retired_[index].clear();
    }
    void Clear(FramePhase phase) {
        const auto index = static_cast<size_t>(phase);
        auto& steps = steps_[index];
        if (depth_[index] > 0) {
            for (auto& step : steps)
                retired_[index].push_back(std::move(step));
        }
        steps.clear();
    }

private:
    using Step = std::unique_ptr<std::function<void()>>;
    std::array<std::vector<Step>, kFramePhaseCount> steps_;
    std::array<std::vector<std::function<void()>*>, kFramePhaseCount> running_;
    std::array<std::vector<Step>, kFramePhaseCount> retired_;
    std::array<int, kFramePhaseCount> depth_{};
};

struct RuntimeOptions {
    double dt = 1.0 / 60.0;
    bool fixedStep = true;  // game time is frame × dt, with no drift
    uint64_t seed = 0;
};

class Runtime final : public Engine, private ObjectWatcher {
public:
    Runtime(const ContentLibrary& content, Trace& trace, Clock& clock, Input& input,
            RuntimeOptions options);
    ~Runtime() override;

    // Asks for the start scene; it loads at the start of the first frame.
    void Start();
    // Runs one frame; false once the game asked to quit or hit a fatal content error.
    bool RunFrame(double dt);
    bool RunFrame() { return RunFrame(options_.dt); }
    const std::optional<std::string>& FatalError() const { return fatal_; }
    bool QuitRequested() const { return quit_; }
    // The app went to the background (`paused`) or came back: the window, a script. While
    // it is away the game waits, as a phone app does: see GameWaits.
    void SetAppPaused(bool paused);
    // Only the telling of it (the trace, the services, every component's OnAppPause), for a
    // pause that is not the app's own going away: a full-screen ad over it.
    void NotifyAppPause(bool paused);
    // Something other than the app's going away that holds the game, such as a full-screen
    // ad: asked after each frame's inputs.
    std::function<bool()> holdGame;
    // A frame in which the game waits runs its inputs, the services' notices, the drawing and
    // the commit, and nothing of the game's own steps: no loads finish, nothing ticks, no
    // timer or sequence comes due, and game time and frame time stand still. So a popup's
    // countdown, the match clock and the bots are where they were when it comes back.
    bool GameWaits() const { return away_ || (holdGame && holdGame()); }
    // The run's own clock: frame × dt headless, the measured frames in a window. It keeps
    // running while the game waits, so it times the script, the trace, the outside services
    // and the ads themselves; Time() is the game's.
    double HostTime() const { return host_time_; }

    FrameHooks hooks;
    // Called with a scene's name just before its objects are built (after a replace load has
    // unloaded the others), so services can prepare what the new objects need at creation,
    // such as the navigation mesh of a map.
    std::vector<std::function<void(const std::string& scene)>> beforeSceneBuild;
    // Services that follow the app to the background and back (the sound mutes).
    std::vector<std::function<void(bool paused)>> onAppPause;
    std::function<void(std::string_view url)> openUrl;
    std::function<void(bool error, std::string_view text)> logSink;

    const std::vector<std::unique_ptr<Scene>>& Scenes() const { return scenes_; }
    Scene* FindScene(std::string_view name) const;
    size_t ObjectCount() const { return objects_.size(); }
    // Every object in the host's order, destroyed ones included until they are freed: for
    // host tools that look over the whole scene each frame.
    const std::vector<std::unique_ptr<SceneObject>>& Objects() const { return objects_; }
    const Scheduler& GetScheduler() const { return scheduler_; }
    // Goes up whenever objects join the host or leave it.
    uint64_t ObjectsEpoch() const { return objects_epoch_; }

    // Engine
    double Time() const override { return time_; }
    float DeltaTime() const override { return static_cast<float>(dt_); }
    int64_t FrameCount() const override { return frame_; }
    SceneObject* CreateObject(std::string name) override;
    SceneObject* Instantiate(const TemplateRef& tpl, Vec3 position, Quat rotation,
                             SceneObject* parent) override;
    void Destroy(SceneObject* object) override;
    void KeepAcrossLoads(SceneObject* object) override;
    Component* FindFirstMatching(const std::function<bool(Component&)>& match,
                                 bool includeInactive) override;
    Component* FindFirstOfKind(const void* kind, bool (*match)(Component&),
                               bool includeInactive) override;
    void ForEachObject(const std::function<void(SceneObject&)>& visit,
                       bool includeInactive) override;
    const std::vector<SceneObject*>& ActiveObjects() override;
    void LoadScene(std::string_view name, LoadMode mode) override;
    std::shared_ptr<AsyncSceneLoad> LoadSceneAsync(std::string_view name, LoadMode mode) override;
    bool SceneExists(std::string_view name) const override;
    void StartSequence(Component& owner, Sequence sequence) override;
    void StopSequences(Component& owner) override;
    void Schedule(Component& owner, std::string_view name, double delay, double interval,
                  std::function<void()> method) override;
    void Cancel(Component& owner, std::string_view name) override;
    bool IsScheduled(const Component& owner, std::string_view name) const override;
    void* FindService(std::type_index type) const override {
        auto it = services_.find(type);
        return it == services_.end() ? nullptr : it->second;
    }
    // Publishes a service for Engine::Service<S>(); the runtime does not own it.
    template <class S>
    void AddService(S* service) {
        services_[typeid(S)] = service;
        if constexpr (GameService<S>) game_services_[GameServices::IndexOf<S>] = service;
    }
    Random& Rng() override { return random_; }
    Clock& GetClock() override { return clock_; }
    Input& GetInput() override { return input_; }
    Trace& GetTrace() override { return trace_; }
    void Log(std::string_view text) override;
    void LogError(std::string_view text) override;
    void Quit() override;
    void OpenURL(std::string_view url) override;
    std::string PackageId() const override { return content_.Settings().packageId; }

private:
    class AsyncLoad;
    struct PendingLoad {
        std::string name;
        LoadMode mode;
        int64_t askedInFrame;
        std::shared_ptr<AsyncLoad> async;  // null for a plain load
    };

    void FinishPendingLoads();
    void PerformLoad(const std::string& name, LoadMode mode, bool async);
    void UnloadScene(Scene& scene);
    // Registers built objects with a scene and runs OnCreate/OnActivated in build order.
    std::vector<SceneObject*> Adopt(BuiltObjects& built, Scene& scene);
    void StartNewComponents();
    void TickAll(bool late);
    // ObjectWatcher: an object that woke joins every frame list it is not settled out of.
    void Wakes(SceneObject& object) override;

    // The objects a frame walk may have work on, in the host's order: every live, active
    // object not yet settled out of the walk is in its list (an object found asleep, dead or
    // settled on its turn leaves it, and waking puts it back). An entry left during a walk
    // keeps its place with a null object until the walk ends.
    struct FrameList {
        struct Entry {
            uint64_t order;
            SceneObject* object;
        };
        std::vector<Entry> entries;
        uint64_t insertions = 0;  // tells a walk that the entries moved
        uint8_t bit = 0;          // the list's bit in ObjectHost::Listed
        uint8_t settled = 0;      // the ObjectHost::Settled fact that keeps an object out
        int walking = 0;
    };
    void Enlist(FrameList& list, SceneObject& object);
    // Visits the listed objects that existed when the walk began, in order, including those
    // that wake during it ahead of the walk; `keep` false takes the object off the list.
    template <class Visit>
    void Walk(FrameList& list, Visit visit);
    FrameList& ListFor(int index) { return lists_[static_cast<size_t>(index)]; }
    static constexpr int kStartList = 0;
    static constexpr int kTickList = 1;
    static constexpr int kLateTickList = 2;
    static constexpr int kObservedList = 3;  // ForEachObject over the active ones
    std::array<FrameList, 4> lists_;
    // The epochs ActiveObjects' answer was gathered at: the active objects and their order
    // change only with the objects or the scene's make-up.
    bool active_known_ = false;
    uint64_t active_structure_ = 0;
    uint64_t active_objects_epoch_ = 0;
    uint64_t next_order_ = 1;
    void RemoveDestroyed();
    void Fatal(std::string line);

    const ContentLibrary& content_;
    Trace& trace_;
    Clock& clock_;
    Input& input_;
    RuntimeOptions options_;
    Random random_;
    Scheduler scheduler_;

    int64_t frame_ = 0;
    double time_ = 0;          // game time
    double dt_ = 0;            // game frame time: 0 in a frame the game waits
    int64_t game_frames_ = 0;  // frames the game did not wait in
    double host_time_ = 0;
    double host_dt_ = 0;
    bool away_ = false;
    bool quit_ = false;
    std::optional<std::string> fatal_;

    std::vector<std::unique_ptr<SceneObject>> objects_;  // the host's object order
    uint64_t objects_epoch_ = 0;                         // up with every change of objects_
    // Answers of FindFirstOfKind, good while both epochs stay what they were.
    struct FoundFirst {
        const void* kind = nullptr;
        bool includeInactive = false;
        uint64_t structureEpoch = 0;
        uint64_t objectsEpoch = 0;
        Component* found = nullptr;
    };
    std::vector<FoundFirst> found_first_;
    std::vector<SceneObject*> frame_list_;        // reused snapshot for app pauses
    std::vector<SceneObject*> destroying_;        // Destroy's walk, reused
    std::vector<std::unique_ptr<Scene>> scenes_;  // [0] holds the survivors of loads
    Scene* active_scene_ = nullptr;
    std::vector<PendingLoad> pending_;
    bool has_destroyed_ = false;
    std::map<std::type_index, void*> services_;
};

}  // namespace vorla
