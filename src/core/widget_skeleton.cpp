#include "core/widget_skeleton.h"

#include <cmath>

#include "core/animation.h"
#include "core/engine.h"
#include "core/scene_object.h"

namespace vorla {

void SkeletonView::OnCreate() {
    if (data_ == nullptr && !skeleton.empty() && Engine::Exists()) {
        // Without a library (a test that builds no skeletons) the view quietly shows nothing.
        const auto* library = Engine::Get().Installed<SkeletonLibrary>();
        if (library == nullptr) return;
        data_ = library->Find(skeleton);
        if (data_ == nullptr) {
            Warn("SkeletonView on '" + Object().name + "': no skeleton named '" + skeleton + "'");
            return;
        }
    }
    if (!animation.empty()) SetAnimation(0, animation, loop);
}

void SkeletonView::Tick() {
    Advance(Engine::Get().DeltaTime());
}

void SkeletonView::SetData(const SkeletonData* data) {
    data_ = data;
    clip_ = nullptr;
    time_ = 0;
    ++generation_;
}

void SkeletonView::Warn(const std::string& what) {
    if (warned_.contains(what)) return;
    warned_.insert(what);
    if (Engine::Exists()) LogError(what);
}

bool SkeletonView::SetAnimation(int track, std::string_view name, bool looping) {
    if (data_ == nullptr) return false;
    if (track != 0) {
        Warn("SkeletonView on '" + Object().name + "': no track " + std::to_string(track));
        return false;
    }
    const SkeletonClip* clip = data_->FindClip(name);
    if (clip == nullptr) {
        Warn("SkeletonView on '" + Object().name + "': skeleton '" + data_->name +
             "' has no clip '" + std::string(name) + "'");
        return false;
    }
    clip_ = clip;
    looping_ = looping;
    time_ = 0;
    fresh_ = true;
    ++generation_;
    return true;
}

std::string_view SkeletonView::CurrentAnimation() const {
    return clip_ != nullptr ? std::string_view(clip_->name) : std::string_view();
}

bool SkeletonView::Finished() const {
    return clip_ != nullptr && !looping_ && time_ >= clip_->duration;
}

// Events in (from, to], or [from, to] when withFrom; false when a handler started another
// clip, which ends this one's events.
bool SkeletonView::Fire(float from, float to, bool withFrom) {
    const unsigned generation = generation_;
    const SkeletonClip* clip = clip_;
    for (const SkeletonEvent& ev : clip->events) {
        if (!(withFrom ? ev.time >= from : ev.time > from) || ev.time > to) continue;
        SceneObject& obj = Object();
        for (size_t i = 0; i < obj.Components().size(); ++i) {
            if (obj.IsDestroyed()) return false;
            Component* c = obj.Components()[i].get();
            auto* handler = dynamic_cast<AnimationEventHandler*>(c);
            if (handler != nullptr && c->enabled) handler->OnAnimationEvent(ev.name);
        }
        if (onEvent) onEvent(ev.name);
        if (generation != generation_) return false;
    }
    return true;
}

void SkeletonView::Advance(float dt) {
    if (clip_ == nullptr || !(dt >= 0) || !std::isfinite(dt)) return;
    // Clips only run forwards: a negative or broken time scale holds the pose.
    float step = dt * timeScale;
    if (!std::isfinite(step) || step < 0) step = 0;
    const float duration = clip_->duration;
    const float from = time_;
    const bool withFrom = fresh_;
    fresh_ = false;
    if (!looping_) {
        if (from >= duration && !withFrom) return;
        time_ = std::min(duration, from + step);
        Fire(from, time_, withFrom);
        return;
    }
    // A looping clip fires each event once per pass; time keeps counting, the pose wraps.
    time_ = from + step;
    float a = from;
    bool withA = withFrom;
    // A frame longer than many passes still fires each event at most a few times.
    for (int pass = 0; a < time_ && pass < 8; ++pass) {
        const float start = std::floor(a / duration) * duration;
        const float end = start + duration;
        const float b = std::min(time_, end);
        if (!Fire(a - start, b - start, withA)) return;
        a = b;
        withA = b >= end;
    }
}

void SkeletonView::Pose(std::vector<BoneTransform>& out) const {
    if (data_ == nullptr) {
        out.clear();
        return;
    }
    float t = time_;
    if (clip_ != nullptr && looping_ && clip_->duration > 0) t = std::fmod(time_, clip_->duration);
    data_->WorldPose(clip_, t, out);
}

}  // namespace vorla
