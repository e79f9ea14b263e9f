#pragma once
// What the game sees of the engine: time, objects, scenes, templates, sequences, timers,
// the seeded generator, the log, the clock and the app. The host implements it; the game
// reaches it through Engine::Get() and the helpers on Component.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "core/math.h"
#include "core/sequence.h"
#include "core/services.h"
#include "core/template_ref.h"

namespace vorla {

class Clock;
class Component;
class Input;
class Random;
class Scene;
class SceneObject;
class Trace;

enum class LoadMode { Replace, Additive };

// A scene load running in the background. With activation held, progress stops at 0.9 and
// the scene is not built until activation is allowed; it is then built on a later frame.
class AsyncSceneLoad {
public:
    virtual ~AsyncSceneLoad() = default;
    virtual float Progress() const = 0;
    virtual bool IsDone() const = 0;
    virtual bool AllowActivation() const = 0;
    virtual void SetAllowActivation(bool allow) = 0;
};

class Engine {
public:
    virtual ~Engine() = default;

    // The running engine. Exactly one exists while the game runs.
    static Engine& Get();
    static bool Exists();

    // Game time of the current frame (seconds since the first frame) and its duration.
    virtual double Time() const = 0;
    virtual float DeltaTime() const = 0;
    virtual int64_t FrameCount() const = 0;

    // Objects. New objects go to the scene that was loaded last.
    virtual SceneObject* CreateObject(std::string name) = 0;
    // A copy of a template; OnCreate of its components runs inside this call. Null (with an
    // error line) when the template does not exist.
    virtual SceneObject* Instantiate(const TemplateRef& tpl, Vec3 position, Quat rotation,
                                     SceneObject* parent = nullptr) = 0;
    // Every reference to the object reads empty at once; it is removed at the frame's end.
    virtual void Destroy(SceneObject* object) = 0;
    // The object (a root) survives the loads of other scenes.
    virtual void KeepAcrossLoads(SceneObject* object) = 0;

    // The first live component of a type, in the host's object order.
    template <class T>
    T* FindFirst(bool includeInactive = false) {
        static constexpr char kind = 0;  // one address per type
        return dynamic_cast<T*>(FindFirstOfKind(
            &kind, [](Component& c) { return dynamic_cast<T*>(&c) != nullptr; }, includeInactive));
    }
    virtual Component* FindFirstMatching(const std::function<bool(Component&)>& match,
                                         bool includeInactive) = 0;
    // Each live object that has a component (only the active ones unless includeInactive), in
    // the order FindFirstMatching meets them.
    virtual void ForEachObject(const std::function<void(SceneObject&)>& visit,
                               bool includeInactive);
    // The active ones of those, in the same order: for a look over the scene every frame,
    // without a call through a std::function for each object. Good until the next call, and
    // to be read before anything is made, switched on or off, or destroyed.
    virtual const std::vector<SceneObject*>& ActiveObjects();
    // FindFirstMatching for a test that depends on nothing but the component, named by
    // `kind`, so that a host may keep the answer while no object changed.
    virtual Component* FindFirstOfKind(const void* kind, bool (*match)(Component&),
                                       bool includeInactive) {
        (void)kind;
        return FindFirstMatching(match, includeInactive);
    }

    // Scenes. A load asked for during a frame takes effect at the start of a later one.
    virtual void LoadScene(std::string_view name, LoadMode mode) = 0;
    virtual std::shared_ptr<AsyncSceneLoad> LoadSceneAsync(std::string_view name,
                                                           LoadMode mode) = 0;
    virtual bool SceneExists(std::string_view name) const = 0;

    // Sequences and timers, owned by a component.
    virtual void StartSequence(Component& owner, Sequence sequence) = 0;
    virtual void StopSequences(Component& owner) = 0;
    // interval < 0: once. interval >= 0: repeating (0 means every frame).
    // The name is copied into a timer kept from an earlier one where there is one, so a
    // timer scheduled again and again allocates nothing for its name.
    virtual void Schedule(Component& owner, std::string_view name, double delay, double interval,
                          std::function<void()> method) = 0;
    virtual void Cancel(Component& owner, std::string_view name) = 0;
    virtual bool IsScheduled(const Component& owner, std::string_view name) const = 0;

    // A service of core/services.h: the host's back end, or the null one when it installed
    // none.
    template <GameService S>
    S& Service() const {
        S* installed = Installed<S>();
        return installed != nullptr ? *installed : NullService<S>();
    }
    // What the host installed for a service, or null: for the engine's own parts, which bind
    // to a back end once and must not bind to the null one.
    template <class S>
    S* Installed() const {
        if constexpr (GameService<S>) {
            return static_cast<S*>(game_services_[GameServices::IndexOf<S>]);
        } else {
            return static_cast<S*>(FindService(typeid(S)));
        }
    }
    virtual void* FindService(std::type_index type) const = 0;

    virtual Random& Rng() = 0;
    virtual Clock& GetClock() = 0;
    virtual Input& GetInput() = 0;
    virtual Trace& GetTrace() = 0;
    virtual void Log(std::string_view text) = 0;
    virtual void LogError(std::string_view text) = 0;

    // The app.
    virtual void Quit() = 0;
    virtual void OpenURL(std::string_view url) = 0;
    virtual std::string PackageId() const = 0;

protected:
    static void SetCurrent(Engine* engine);
    // What the host installed for each game service, by its place in GameServices; the host
    // keeps it equal to what FindService answers for those types.
    std::array<void*, GameServices::kCount> game_services_{};
    std::vector<SceneObject*> active_objects_;  // ActiveObjects' answer
};

// Shorthands for the game's log lines.
void Log(std::string_view text);
void LogError(std::string_view text);

}  // namespace vorla
