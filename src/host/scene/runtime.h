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
            std::make_shared<std::function<void()>>(std::move(step)));
    }
    // A step may add or clear steps while its phase runs; the phase runs the list it began
    // with, as the component walk does. The snapshot keeps its storage between frames.
    void Run(FramePhase phase) {
        const auto index = static_cast<size_t>(phase);
        auto& snapshot = running_[index];
        snapshot.assign(steps_[index].begin(), steps_[index].end());
        for (const auto& step : snapshot)
            (*step)();
        snapshot.clear();
    }
    void Clear(FramePhase phase) { steps_[static_cast<size_t>(phase)].clear(); }

private:
    using Step = std::shared_ptr<std::function<void()>>;
    std::array<std::vector<Step>, kFramePhaseCount> steps_;
    std::array<std::vector<Step>, kFramePhaseCount> running_;
};

struct RuntimeOptions {
    double dt = 1.0 / 60.0;
    bool fixedStep = true;  // game time is frame × dt, with no drift
    uint64_t seed = 0;
};

class Runtime final : public Engine {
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
    void SetAppPaused(bool paused);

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
    double time_ = 0;
    double dt_ = 0;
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
    std::vector<SceneObject*> frame_list_;               // reused snapshot for Tick passes
    std::vector<SceneObject*> destroying_;               // Destroy's walk, reused
    std::vector<std::unique_ptr<Scene>> scenes_;         // [0] holds the survivors of loads
    Scene* active_scene_ = nullptr;
    std::vector<PendingLoad> pending_;
    bool has_destroyed_ = false;
    std::map<std::type_index, void*> services_;
};

}  // namespace vorla
