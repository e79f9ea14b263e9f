// A skeleton file: any text is a skeleton or one error line, and every clip of an accepted
// one plays through a view, events and all, to turns and fades that are numbers. (Positions
// may overflow under a chain of huge scales; that draws off screen, which is fine.)
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/scene_object.h"
#include "core/widget_skeleton.h"
#include "fuzz_support.h"
#include "host/anim/skeleton_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vorla::SkeletonData skeleton;
    if (vorla::ParseSkeleton("s", "s.json", vorla::fuzz::Text(data, size), skeleton)) return 0;
    vorla::SceneObject object("Fuzz");
    auto* view = object.AddComponent<vorla::SkeletonView>();
    view->SetData(&skeleton);
    std::vector<vorla::BoneTransform> pose;
    for (const vorla::SkeletonClip& clip : skeleton.clips) {
        for (bool loop : {false, true}) {
            view->SetAnimation(0, clip.name, loop);
            for (float dt : {0.0f, 0.016f, 0.3f, 7.0f}) {
                view->Advance(dt);
                view->Pose(pose);
                for (const vorla::BoneTransform& t : pose) {
                    if (std::isnan(t.rotation) || std::isnan(t.alpha) || t.alpha < 0 || t.alpha > 1)
                        std::abort();
                }
            }
        }
    }
    return 0;
}
