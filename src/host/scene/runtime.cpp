#include "host/scene/runtime.h"

#include <algorithm>

#include "core/host_access.h"
#include "core/scene_object.h"

namespace vorla {

namespace {
const char* ModeName(LoadMode mode) {
    return mode == LoadMode::Replace ? "replace" : "additive";
}
// Grows by doubling, as push_back would, so that many small adoptions stay cheap.
template <class T>
void RoomFor(std::vector<T>& v, size_t n) {
    if (v.capacity() < n) v.reserve(std::max(n, 2 * v.capacity()));
}
}  // namespace

// Progress is simulated on game frames rather than measured on a loader thread: content is
// checked and held in memory from start-up, and frame-based progress keeps headless runs
// repeatable. The load reaches 0.9 on the first frame after it was asked for.
class Runtime::AsyncLoad final : public AsyncSceneLoad {
public:
    float Progress() const override { return progress; }
    bool IsDone() const override { return done; }
    bool AllowActivation() const override { return allow; }
    void SetAllowActivation(bool value) override {
        if (value && !allow) allowedInFrame = frameNow ? *frameNow : 0;
        allow = value;
    }

    float progress = 0;
    bool done = false;
    bool allow = true;
    int64_t allowedInFrame = -1;
    const int64_t* frameNow = nullptr;
};

Runtime::Runtime(const ContentLibrary& content, Trace& trace, Clock& clock, Input& input,
                 RuntimeOptions options)
    : content_(content),
      trace_(trace),
      clock_(clock),
      input_(input),
      options_(options),
      random_(options.seed) {
    scenes_.push_back(std::make_unique<Scene>("KeptAcrossLoads", /*persistent=*/true));
    found_first_.reserve(16);  // the kinds the game looks for, so no match frame adds one
    const uint8_t settled[] = {ObjectHost::kAllStarted, ObjectHost::kNoTick,
                               ObjectHost::kNoLateTick, 0};
    for (size_t i = 0; i < lists_.size(); ++i) {
        lists_[i].bit = static_cast<uint8_t>(1u << i);
        lists_[i].settled = settled[i];
    }
    destroying_.reserve(16);
    SetCurrent(this);
}

Runtime::~Runtime() {
    // Components may read the engine while they are torn down.
    for (auto& list : lists_)
        list.entries.clear();
    objects_.clear();
    ++objects_epoch_;
    SetCurrent(nullptr);
}

void Runtime::Start() {
    LoadScene(content_.Settings().startScene, LoadMode::Replace);
}

// The order of one frame. Everything else in the host serves one of these steps.
bool Runtime::RunFrame(double dt) {
    if (quit_ || fatal_) return false;
    ++frame_;
    if (options_.fixedStep) {
        host_time_ = static_cast<double>(frame_ - 1) * options_.dt;
        time_ = static_cast<double>(game_frames_) * options_.dt;
    } else {
        host_time_ += host_dt_;
        time_ += dt_;
    }
    host_dt_ = dt;
    dt_ = dt;
    scheduler_.BeginFrame(frame_, time_);
    hooks.Run(FramePhase::Input);
    if (GameWaits()) {
        dt_ = 0;
        hooks.Run(FramePhase::Render);
        hooks.Run(FramePhase::Release);
        RemoveDestroyed();
        scheduler_.DropDead();
        hooks.Run(FramePhase::Commit);
        return !quit_ && !fatal_;
    }
    ++game_frames_;

    // 1. Pending scene loads finish; new components get OnFirstFrame before their first Tick.
    FinishPendingLoads();
    if (fatal_) return false;
    StartNewComponents();
    // 2. Physics: trigger contacts and their callbacks.
    hooks.Run(FramePhase::Physics);
    // 3. Every active component's Tick.
    TickAll(false);
    // 4. Named timers that are due.
    scheduler_.RunTimers();
    // 5. Sequences waiting for a frame or for seconds.
    scheduler_.ResumeFrameAndSeconds();
    // 6. Animation controllers advance and fire their events.
    hooks.Run(FramePhase::Animation);
    // 7. Navigation agents move their objects.
    hooks.Run(FramePhase::Navigation);
    // 8. Every LateTick.
    TickAll(true);
    // 9. Render, then the sequences waiting for the end of the frame.
    hooks.Run(FramePhase::Render);
    hooks.Run(FramePhase::Release);
    scheduler_.ResumeEndOfFrame();
    // 10. Destroyed objects go; the frame's preference writes are committed.
    RemoveDestroyed();
    scheduler_.DropDead();
    hooks.Run(FramePhase::Commit);
    return !quit_ && !fatal_;
}

void Runtime::Fatal(std::string line) {
    if (fatal_) return;
    // The trace shows why the run stopped; the runner prints the same line and exits.
    trace_.Emit("error", {{"text", line}});
    fatal_ = std::move(line);
}

void Runtime::FinishPendingLoads() {
    // Loads asked for in this step wait for a later frame.
    std::vector<PendingLoad> now;
    std::vector<PendingLoad> later;
    for (auto& p : pending_) {
        if (p.askedInFrame >= frame_) {
            later.push_back(std::move(p));
            continue;
        }
        if (p.async) {
            p.async->progress = std::max(p.async->progress, 0.9f);
            bool released = p.async->allow && p.async->allowedInFrame < frame_;
            if (!released) {
                later.push_back(std::move(p));
                continue;
            }
        }
        now.push_back(std::move(p));
    }
    pending_ = std::move(later);
    for (auto& p : now) {
        PerformLoad(p.name, p.mode, p.async != nullptr);
        if (p.async) {
            p.async->progress = 1.0f;
            p.async->done = true;
        }
        if (fatal_) return;
    }
}

void Runtime::PerformLoad(const std::string& name, LoadMode mode, bool async) {
    const Blueprint* bp = content_.Scene(name);
    if (bp == nullptr) {
        LogError("Scene '" + name + "' does not exist");
        return;
    }
    BuiltObjects built;
    if (auto error = content_.Build(*bp, built)) {
        Fatal(error->Line());
        return;
    }
    if (mode == LoadMode::Replace) {
        for (auto& scene : scenes_) {
            if (!scene->Persistent()) UnloadScene(*scene);
        }
        RemoveDestroyed();
        std::erase_if(scenes_, [](const auto& s) { return !s->Persistent(); });
        active_scene_ = nullptr;
    }
    for (const auto& prepare : beforeSceneBuild)
        prepare(name);
    scenes_.push_back(std::make_unique<Scene>(name));
    Scene& scene = *scenes_.back();
    if (active_scene_ == nullptr) active_scene_ = &scene;
    trace_.Emit("scene_load", {{"name", name}, {"mode", ModeName(mode)}, {"async", async}});
    Adopt(built, scene);
}

void Runtime::UnloadScene(Scene& scene) {
    SceneHost::MarkUnloading(scene);
    trace_.Emit("scene_unload", {{"name", scene.name}});
    // Every object of the scene, not only its listed roots: game code may have unparented one.
    for (auto& obj : objects_) {
        if (obj->GetScene() == &scene) Destroy(obj.get());
    }
}

std::vector<SceneObject*> Runtime::Adopt(BuiltObjects& built, Scene& scene) {
    std::vector<SceneObject*> order;
    order.reserve(built.owned.size());
    for (auto& obj : built.owned) {
        order.push_back(obj.get());
        ObjectHost::Adopt(*obj, this, next_order_++);
        objects_.push_back(std::move(obj));
    }
    ++objects_epoch_;
    // Built objects had no watcher yet: each joins the lists now, in the host's order. The
    // lists get room for every object, so that waking one in a match frame allocates nothing.
    for (FrameList& list : lists_)
        RoomFor(list.entries, objects_.size() + 16);
    for (SceneObject* obj : order) {
        if (obj->ActiveInHierarchy()) Wakes(*obj);
    }
    for (SceneObject* root : built.roots) {
        ObjectHost::SetScene(*root, &scene);
        SceneHost::Roots(scene).push_back(root);
    }
    for (SceneObject* obj : order) {
        for (size_t i = 0; i < obj->Components().size(); ++i) {
            Component& c = *obj->Components()[i];
            if (obj->IsDestroyed() || ComponentHost::Created(c)) continue;
            ComponentHost::MarkCreated(c);
            c.OnCreate();
            if (obj->ActiveInHierarchy() && !obj->IsDestroyed()) c.OnActivated();
        }
    }
    return order;
}

void Runtime::Wakes(SceneObject& object) {
    if (object.IsDestroyed() || object.Components().empty()) return;
    for (FrameList& list : lists_) {
        if (!ObjectHost::Listed(object, list.bit) &&
            (list.settled == 0 ||
             !ObjectHost::IsSettled(object, static_cast<ObjectHost::Settled>(list.settled))))
            Enlist(list, object);
    }
}

void Runtime::Enlist(FrameList& list, SceneObject& object) {
    const uint64_t order = ObjectHost::Order(object);
    ObjectHost::SetListed(object, list.bit, true);
    auto& entries = list.entries;
    // Nearly always the newest object, or one woken that sits near the end.
    if (entries.empty() || entries.back().order < order) {
        entries.push_back({order, &object});
    } else {
        auto at =
            std::upper_bound(entries.begin(), entries.end(), order,
                             [](uint64_t o, const FrameList::Entry& e) { return o < e.order; });
        entries.insert(at, {order, &object});
    }
    ++list.insertions;
}

template <class Visit>
void Runtime::Walk(FrameList& list, Visit visit) {
    // Objects born during the walk wait for the next one, as they would in a snapshot.
    const uint64_t end = next_order_;
    ++list.walking;
    uint64_t after = 0;
    size_t i = 0;
    uint64_t insertions = list.insertions;
    for (;;) {
        auto& entries = list.entries;
        if (list.insertions != insertions) {
            // Something woke during a visit: find the walk's place again.
            insertions = list.insertions;
            i = static_cast<size_t>(std::upper_bound(entries.begin(), entries.end(), after,
                                                     [](uint64_t o, const FrameList::Entry& e) {
                                                         return o < e.order;
                                                     }) -
                                    entries.begin());
        }
        if (i >= entries.size() || entries[i].order >= end) break;
        FrameList::Entry& entry = entries[i];
        after = entry.order;
        SceneObject* obj = entry.object;
        ++i;
        if (obj == nullptr) continue;
        if (!visit(*obj) && ObjectHost::Listed(*obj, list.bit)) {
            ObjectHost::SetListed(*obj, list.bit, false);
            // A visit may have moved the entries (a wake) or left one behind (a walk inside it).
            auto at =
                std::lower_bound(list.entries.begin(), list.entries.end(), after,
                                 [](const FrameList::Entry& e, uint64_t o) { return e.order < o; });
            while (at->object != obj)
                ++at;
            at->object = nullptr;
        }
    }
    if (--list.walking == 0)
        std::erase_if(list.entries, [](const FrameList::Entry& e) { return e.object == nullptr; });
}

void Runtime::StartNewComponents() {
    Walk(ListFor(kStartList), [](SceneObject& obj) {
        if (ObjectHost::IsSettled(obj, ObjectHost::kAllStarted)) return false;
        if (obj.IsDestroyed() || !obj.ActiveInHierarchy()) return false;
        bool allStarted = true;
        for (size_t i = 0; i < obj.Components().size(); ++i) {
            Component& c = *obj.Components()[i];
            if (ComponentHost::Created(c) && !ComponentHost::Started(c) && c.IsActiveAndEnabled()) {
                ComponentHost::MarkStarted(c);
                c.OnFirstFrame();
            }
            if (!ComponentHost::Started(c)) allStarted = false;
        }
        // Components an OnFirstFrame added were in the loop too.
        if (allStarted) ObjectHost::MarkSettled(obj, ObjectHost::kAllStarted);
        return !allStarted && !obj.IsDestroyed() && obj.ActiveInHierarchy();
    });
}

void Runtime::TickAll(bool late) {
    // Objects made during this pass start next frame, after their OnFirstFrame.
    const auto none = late ? ObjectHost::kNoLateTick : ObjectHost::kNoTick;
    Walk(ListFor(late ? kLateTickList : kTickList), [late, none](SceneObject& obj) {
        // Most objects (walls, widgets) have nothing to run in a frame: found so once, they
        // leave the list and cost the frame nothing.
        if (ObjectHost::IsSettled(obj, none)) return false;
        bool quiet = true;
        bool whole = true;
        for (size_t i = 0; i < obj.Components().size(); ++i) {
            if (obj.IsDestroyed() || !obj.ActiveInHierarchy()) {
                whole = false;
                break;
            }
            Component& c = *obj.Components()[i];
            if (!ComponentHost::Ticks(c, late)) continue;
            if (!ComponentHost::Started(c) || !c.enabled || !c.Life()->alive) {
                quiet = false;
                continue;
            }
            if (late) {
                c.LateTick();
            } else {
                c.Tick();
            }
            if (ComponentHost::Ticks(c, late)) quiet = false;
        }
        if (whole && quiet) {
            ObjectHost::MarkSettled(obj, none);
            return false;
        }
        return !obj.IsDestroyed() && obj.ActiveInHierarchy();
    });
}

void Runtime::RemoveDestroyed() {
    if (!has_destroyed_) return;
    has_destroyed_ = false;
    for (auto& obj : objects_) {
        if (!obj->IsDestroyed()) continue;
        if (SceneObject* parent = obj->Parent(); parent != nullptr && !parent->IsDestroyed()) {
            obj->SetParent(nullptr, false);
        }
        if (Scene* scene = obj->GetScene(); scene != nullptr && obj->Parent() == nullptr) {
            auto& roots = SceneHost::Roots(*scene);
            std::erase(roots, obj.get());
        }
    }
    for (FrameList& list : lists_) {
        for (FrameList::Entry& e : list.entries) {
            if (e.object != nullptr && e.object->IsDestroyed()) e.object = nullptr;
        }
        if (list.walking == 0)
            std::erase_if(list.entries,
                          [](const FrameList::Entry& e) { return e.object == nullptr; });
    }
    // Children die with their parents, so freeing every dead object at once leaves no
    // dangling child or parent pointer among the living.
    std::erase_if(objects_, [](const auto& o) { return o->IsDestroyed(); });
    ++objects_epoch_;
}

SceneObject* Runtime::CreateObject(std::string name) {
    BuiltObjects built;
    auto obj = std::make_unique<SceneObject>(std::move(name));
    SceneObject* raw = obj.get();
    built.owned.push_back(std::move(obj));
    built.roots.push_back(raw);
    Scene* scene = active_scene_ != nullptr ? active_scene_ : scenes_.front().get();
    Adopt(built, *scene);
    return raw;
}

SceneObject* Runtime::Instantiate(const TemplateRef& tpl, Vec3 position, Quat rotation,
                                  SceneObject* parent) {
    const Blueprint* bp = content_.Template(tpl.name);
    if (bp == nullptr) {
        LogError("Template '" + tpl.name + "' does not exist");
        return nullptr;
    }
    BuiltObjects built;
    if (auto error = content_.Build(*bp, built)) {
        Fatal(error->Line());
        return nullptr;
    }
    SceneObject* root = built.roots.front();
    if (parent != nullptr && !parent->IsDestroyed()) root->SetParent(parent, false);
    root->SetPositionAndRotation(position, rotation);
    Scene* scene = parent != nullptr && parent->GetScene() != nullptr ? parent->GetScene()
                   : active_scene_ != nullptr                         ? active_scene_
                                                                      : scenes_.front().get();
    if (parent != nullptr) built.roots.clear();  // a child is not a root of the scene
    Adopt(built, *scene);
    if (parent != nullptr) ObjectHost::SetScene(*root, scene);
    return root;
}

void Runtime::Destroy(SceneObject* object) {
    if (object == nullptr || object->IsDestroyed()) return;
    // The walk's list is kept between calls: a pickup taken in a match destroys without
    // allocating.
    std::vector<SceneObject*> stack = std::move(destroying_);
    stack.assign(1, object);
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        ObjectHost::MarkDead(*o);
        for (SceneObject* child : o->Children())
            stack.push_back(child);
    }
    destroying_ = std::move(stack);
    has_destroyed_ = true;
}

void Runtime::KeepAcrossLoads(SceneObject* object) {
    if (object == nullptr || object->IsDestroyed()) return;
    SceneObject* root = object;
    while (root->Parent() != nullptr)
        root = root->Parent();
    Scene* from = root->GetScene();
    Scene& kept = *scenes_.front();
    if (from == &kept) return;
    if (from != nullptr) std::erase(SceneHost::Roots(*from), root);
    SceneHost::Roots(kept).push_back(root);
    ObjectHost::SetScene(*root, &kept);
}

Component* Runtime::FindFirstMatching(const std::function<bool(Component&)>& match,
                                      bool includeInactive) {
    for (auto& obj : objects_) {
        if (obj->IsDestroyed() || (!includeInactive && !obj->ActiveInHierarchy())) continue;
        for (auto& c : obj->Components()) {
            if (match(*c)) return c.get();
        }
    }
    return nullptr;
}

void Runtime::ForEachObject(const std::function<void(SceneObject&)>& visit, bool includeInactive) {
    if (!includeInactive) {
        // The autopilot looks over the active objects every frame: pools' sleeping objects
        // and a hidden screen's widgets are not among them.
        Walk(ListFor(kObservedList), [&visit](SceneObject& obj) {
            if (obj.IsDestroyed() || !obj.ActiveInHierarchy()) return false;
            visit(obj);
            return true;
        });
        return;
    }
    for (auto& obj : objects_) {
        if (obj->IsDestroyed()) continue;
        if (!obj->Components().empty()) visit(*obj);
    }
}

const std::vector<SceneObject*>& Runtime::ActiveObjects() {
    const uint64_t structure = SceneObject::StructureEpoch();
    if (active_known_ && active_structure_ == structure && active_objects_epoch_ == objects_epoch_)
        return active_objects_;
    std::vector<SceneObject*>& out = active_objects_;
    out.clear();
    RoomFor(out, objects_.size());
    Walk(ListFor(kObservedList), [&out](SceneObject& obj) {
        if (obj.IsDestroyed() || !obj.ActiveInHierarchy()) return false;
        out.push_back(&obj);
        return true;
    });
    active_known_ = true;
    active_structure_ = structure;
    active_objects_epoch_ = objects_epoch_;
    return out;
}

Component* Runtime::FindFirstOfKind(const void* kind, bool (*match)(Component&),
                                    bool includeInactive) {
    const uint64_t structure = SceneObject::StructureEpoch();
    FoundFirst* entry = nullptr;
    for (FoundFirst& f : found_first_) {
        if (f.kind == kind && f.includeInactive == includeInactive) entry = &f;
    }
    if (entry != nullptr && entry->structureEpoch == structure &&
        entry->objectsEpoch == objects_epoch_)
        return entry->found;
    Component* found = nullptr;
    for (auto& obj : objects_) {
        if (obj->IsDestroyed() || (!includeInactive && !obj->ActiveInHierarchy())) continue;
        for (auto& c : obj->Components()) {
            if (match(*c)) {
                found = c.get();
                break;
            }
        }
        if (found != nullptr) break;
    }
    if (entry == nullptr) entry = &found_first_.emplace_back();
    *entry = {kind, includeInactive, structure, objects_epoch_, found};
    return found;
}

void Runtime::LoadScene(std::string_view name, LoadMode mode) {
    pending_.push_back({std::string(name), mode, frame_, nullptr});
}

std::shared_ptr<AsyncSceneLoad> Runtime::LoadSceneAsync(std::string_view name, LoadMode mode) {
    auto load = std::make_shared<AsyncLoad>();
    load->frameNow = &frame_;
    pending_.push_back({std::string(name), mode, frame_, load});
    return load;
}

bool Runtime::SceneExists(std::string_view name) const {
    return content_.Scene(name) != nullptr;
}

Scene* Runtime::FindScene(std::string_view name) const {
    for (const auto& s : scenes_) {
        if (s->name == name && !s->Unloading()) return s.get();
    }
    return nullptr;
}

void Runtime::StartSequence(Component& owner, Sequence sequence) {
    scheduler_.Start(owner, std::move(sequence));
}

void Runtime::StopSequences(Component& owner) {
    scheduler_.StopAll(owner);
}

void Runtime::Schedule(Component& owner, std::string_view name, double delay, double interval,
                       std::function<void()> method) {
    scheduler_.Schedule(owner, name, delay, interval, std::move(method));
}

void Runtime::Cancel(Component& owner, std::string_view name) {
    scheduler_.Cancel(owner, name);
}

bool Runtime::IsScheduled(const Component& owner, std::string_view name) const {
    return scheduler_.IsScheduled(owner, name);
}

void Runtime::Log(std::string_view text) {
    // A line nobody reads costs no allocation: the sound manager logs in the middle of a match.
    if (trace_.Wants("log")) trace_.Emit("log", {{"text", text}});
    if (logSink) logSink(false, text);
}

void Runtime::LogError(std::string_view text) {
    trace_.Emit("error", {{"text", text}});
    if (logSink) logSink(true, text);
}

void Runtime::Quit() {
    if (quit_) return;
    quit_ = true;
    trace_.Emit("quit");
}

void Runtime::OpenURL(std::string_view url) {
    trace_.Emit("open_url", {{"url", url}});
    if (openUrl) openUrl(url);
}

void Runtime::SetAppPaused(bool paused) {
    away_ = paused;
    NotifyAppPause(paused);
}

void Runtime::NotifyAppPause(bool paused) {
    trace_.Emit("app_pause", {{"paused", paused}});
    for (const auto& step : onAppPause)
        step(paused);
    frame_list_.clear();
    for (auto& obj : objects_)
        frame_list_.push_back(obj.get());
    for (SceneObject* obj : frame_list_) {
        if (obj->IsDestroyed() || !obj->ActiveInHierarchy()) continue;
        for (size_t i = 0; i < obj->Components().size(); ++i) {
            Component& c = *obj->Components()[i];
            if (ComponentHost::Created(c) && c.IsActiveAndEnabled()) c.OnAppPause(paused);
        }
    }
}

}  // namespace vorla
