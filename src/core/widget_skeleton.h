#pragma once
// A 2D skeleton shown in a widget rect: one clip at a time, advanced by game time each frame
// (so headless runs see the same poses and events as a window), its events passed to the
// object's animation event handlers and to `onEvent`. The host draws its bones' sprites.
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/component.h"
#include "core/fields.h"
#include "core/skeleton.h"

namespace vorla {

class SkeletonView final : public Component {
public:
    // A file name under assets/skeletons, without ".json".
    std::string skeleton;
    // The clip it plays from creation; empty shows the rest pose.
    std::string animation;
    bool loop = true;
    float timeScale = 1;
    // Hears every event of the clips, after the object's handlers.
    std::function<void(std::string_view)> onEvent;

    static void Describe(Fields<SkeletonView>& f) {
        f.Add("skeleton", &SkeletonView::skeleton);
        f.Add("animation", &SkeletonView::animation);
        f.Add("loop", &SkeletonView::loop);
        f.Add("timeScale", &SkeletonView::timeScale);
    }

    void OnCreate() override;
    void Tick() override;

    // Binds the skeleton by hand (tools, tests); creation finds it by name otherwise.
    void SetData(const SkeletonData* data);
    const SkeletonData* Data() const { return data_; }

    // Starts the named clip from its beginning on the given track. Only track 0 exists; an
    // unknown clip or track changes nothing and says so once in the log.
    bool SetAnimation(int track, std::string_view name, bool looping);
    std::string_view CurrentAnimation() const;
    bool Looping() const { return looping_; }
    // Seconds into the current clip, before wrapping.
    float Time() const { return time_; }
    // A clip that does not loop has reached its end and holds its last pose.
    bool Finished() const;

    // Moves the clip on by dt seconds (scaled by timeScale) and fires the events it passes.
    void Advance(float dt);
    // Every bone relative to the skeleton's origin, as the clip stands now.
    void Pose(std::vector<BoneTransform>& out) const;

private:
    void Warn(const std::string& what);
    bool Fire(float from, float to, bool withFrom);

    const SkeletonData* data_ = nullptr;
    const SkeletonClip* clip_ = nullptr;
    bool looping_ = false;
    bool fresh_ = false;  // the clip's time 0 has not been passed yet
    float time_ = 0;
    unsigned generation_ = 0;  // bumped by every SetAnimation, so a handler may start another
    std::set<std::string, std::less<>> warned_;
};

}  // namespace vorla
