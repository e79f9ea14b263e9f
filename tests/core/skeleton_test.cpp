/*
 * Tests skeletal animation in two layers: the pose maths on plain data, then the component that
 * plays a clip over time. Both use the same three-bone arm, whose numbers are small enough to work
 * out by hand. WorldPose turns a clip and a time into one world transform per bone, while
 * SkeletonView keeps its own time, moves it with Advance and reports the clip events it crosses to
 * the handler component and to its listener. The view is given the address of the skeleton data,
 * so each test declares the data before the object that uses it.
 */
#include "core/skeleton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/animation.h"
#include "core/scene_object.h"
#include "core/widget_skeleton.h"

namespace vorla {
namespace {

// A root that turns a quarter over the clip, an arm that stretches to twice its length on
// the way, and a hand that blinks on at three quarters.
SkeletonData Arm() {
    SkeletonData s;
    s.name = "arm";
    // Each bone names its parent by index, with -1 for the root, and its position is relative to
    // that parent. At rest the hand is therefore at x = 100 + 20 + 10 = 130.
    s.bones = {{"root", -1, {{100, 50}, 0, {1, 1}, 1}},
               {"arm", 0, {{20, 0}, 0, {1, 1}, 1}},
               {"hand", 1, {{10, 0}, 0, {1, 1}, 1}}};
    SkeletonClip wave;
    wave.name = "wave";
    wave.duration = 1;
    // An ease belongs to the key it leads up to. The arm's scale at 0.25 is halfway to its second
    // key, and Ease::In turns 0.5 into 0.25, so x is 1.25 and not 1.5.
    wave.tracks = {
        {0, BoneChannel::Rotate, {{0, {0, 0}}, {1, {90, 0}}}},
        {1, BoneChannel::Scale, {{0, {1, 1}}, {0.5f, {2, 1}, Ease::In}}},
        {2, BoneChannel::Alpha, {{0.25f, {0, 0}}, {0.75f, {1, 0}, Ease::Step}}},
    };
    wave.events = {{0, "start"}, {0.5f, "opened"}};
    s.clips = {wave};
    return s;
}

TEST(Skeleton, PosesCarryParentsMovesTurnsAndScalesToTheirChildren) {
    const SkeletonData s = Arm();
    struct Case {
        const char* bone;
        float time;
        Vec2 position;
        float rotation;
        Vec2 scale;
        float alpha;
    };
    const float d = 14.1421356f;  // 20 at 45 degrees
    // Worked example for the hand at 0.5: the root has turned 45 degrees and the arm's scale of 2
    // doubles the hand's offset from 10 to 20. Arm and hand each add 20 along the diagonal, which
    // gives 2 * d on both axes. At time 1 the turn is 90 degrees, so both offsets go into y: 50 +
    // 20 + 20 = 90.
    const std::vector<Case> cases = {
        {"root", 0, {100, 50}, 0, {1, 1}, 1},
        {"arm", 0, {120, 50}, 0, {1, 1}, 1},
        {"hand", 0, {130, 50}, 0, {1, 1}, 0},  // before its first key: the first key's value
        {"root", 0.25f, {100, 50}, 22.5f, {1, 1}, 1},
        {"arm", 0.25f, {100 + 20 * 0.9238795f, 50 + 20 * 0.3826834f}, 22.5f, {1.25f, 1}, 1},
        {"arm", 0.5f, {100 + d, 50 + d}, 45, {2, 1}, 1},
        {"hand", 0.5f, {100 + 2 * d, 50 + 2 * d}, 45, {2, 1}, 0},  // a step holds till its key
        {"hand", 0.75f, {0, 0}, 67.5f, {2, 1}, 1},
        {"hand", 1, {100, 90}, 90, {2, 1}, 1},
        {"hand", 5, {100, 90}, 90, {2, 1}, 1},  // past the end: the last keys
    };
    std::vector<BoneTransform> pose;
    for (const Case& c : cases) {
        s.WorldPose(s.FindClip("wave"), c.time, pose);
        const BoneTransform& t = pose[static_cast<size_t>(s.BoneIndex(c.bone))];
        const std::string at = std::string(c.bone) + " at " + std::to_string(c.time);
        // A position of {0, 0} marks a row whose position is not checked, as for the hand at 0.75;
        // its rotation, scale and alpha still are.
        if (!(c.position == Vec2{0, 0})) {
            EXPECT_NEAR(t.position.x, c.position.x, 1e-3f) << at;
            EXPECT_NEAR(t.position.y, c.position.y, 1e-3f) << at;
        }
        EXPECT_NEAR(t.rotation, c.rotation, 1e-4f) << at;
        EXPECT_NEAR(t.scale.x, c.scale.x, 1e-5f) << at;
        EXPECT_NEAR(t.scale.y, c.scale.y, 1e-5f) << at;
        EXPECT_FLOAT_EQ(t.alpha, c.alpha) << at;
    }
    s.WorldPose(nullptr, 0.5f, pose);
    EXPECT_FLOAT_EQ(pose[2].position.x, 130) << "no clip: the rest pose";
}

TEST(Skeleton, EasesStartAndEndOnTheirKeys) {
    for (Ease e : {Ease::Linear, Ease::In, Ease::Out, Ease::InOut, Ease::Back, Ease::Step}) {
        EXPECT_FLOAT_EQ(ApplyEase(e, 0), 0.0f);
        EXPECT_NEAR(ApplyEase(e, 1), 1.0f, 1e-6f);
    }
    // The expected values follow from squares: In gives 0.5 * 0.5 = 0.25, Out mirrors it as 1 -
    // 0.25 = 0.75, and InOut at 0.25 gives 2 * 0.0625 = 0.125.
    EXPECT_FLOAT_EQ(ApplyEase(Ease::In, 0.5f), 0.25f);
    EXPECT_FLOAT_EQ(ApplyEase(Ease::Out, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(ApplyEase(Ease::InOut, 0.25f), 0.125f);
    EXPECT_FLOAT_EQ(ApplyEase(Ease::Step, 0.99f), 0.0f);
    EXPECT_GT(ApplyEase(Ease::Back, 0.6f), 1.05f) << "back overshoots before it settles";
}

// Sits on the same object as the view and receives its events through the handler interface. It
// stores each name as its own string, because a string_view does not keep its text alive. The
// optional callback runs after the name is stored, so an event that restarts the clip is already
// in the list.
struct Heard final : Component, AnimationEventHandler {
    std::vector<std::string> events;
    std::function<void(std::string_view)> also;
    void OnAnimationEvent(std::string_view event) override {
        events.emplace_back(event);
        if (also) also(event);
    }
};

TEST(SkeletonView, AClipThatDoesNotLoopFiresEachEventOnceAndHoldsItsLastPose) {
    const SkeletonData s = Arm();
    SceneObject o("Chest");
    auto* heard = o.AddComponent<Heard>();
    auto* view = o.AddComponent<SkeletonView>();
    std::vector<std::string> listened;
    view->onEvent = [&](std::string_view e) { listened.emplace_back(e); };
    view->SetData(&s);
    // A refused call must leave no animation behind, which the empty name below confirms.
    EXPECT_FALSE(view->SetAnimation(0, "dance", false)) << "no such clip";
    EXPECT_FALSE(view->SetAnimation(1, "wave", false)) << "only track 0";
    EXPECT_EQ(view->CurrentAnimation(), "");
    ASSERT_TRUE(view->SetAnimation(0, "wave", false));
    view->Advance(0.3f);
    EXPECT_EQ(heard->events, (std::vector<std::string>{"start"}));
    // Thirty more steps bring the total to 3.3 s, over three times the clip's length, so an event
    // that fired again after the end would show up here.
    for (int i = 0; i < 30; ++i)
        view->Advance(0.1f);
    EXPECT_EQ(heard->events, (std::vector<std::string>{"start", "opened"}));
    EXPECT_EQ(listened, heard->events) << "the listener hears what the handlers hear";
    EXPECT_TRUE(view->Finished());
    EXPECT_FLOAT_EQ(view->Time(), 1.0f);
    std::vector<BoneTransform> pose;
    view->Pose(pose);
    EXPECT_NEAR(pose[2].rotation, 90, 1e-4f);
    // Clips run forwards only: a broken or negative time scale holds the pose.
    for (float scale : {-1.0f, std::nanf(""), INFINITY}) {
        view->timeScale = scale;
        // The earlier run left the time at 1, so the clip is restarted for each scale; a time of 0
        // afterwards then shows that Advance added nothing.
        view->SetAnimation(0, "wave", false);
        view->Advance(0.3f);
        EXPECT_EQ(view->Time(), 0.0f) << scale;
    }
    // The scale survives SetAnimation, so it has to be put back by hand before the clip can run
    // again.
    view->timeScale = 1;
    heard->events.clear();
    listened.clear();
    // Starting it again plays it again from the top.
    view->SetAnimation(0, "wave", false);
    view->Advance(0.6f);
    EXPECT_EQ(heard->events, (std::vector<std::string>{"start", "opened"}));
}

TEST(SkeletonView, ALoopFiresPerPassAndAHandlerMayStartAnotherClip) {
    const SkeletonData s = Arm();
    SceneObject o("Chest");
    auto* heard = o.AddComponent<Heard>();
    auto* view = o.AddComponent<SkeletonView>();
    view->SetData(&s);
    view->SetAnimation(0, "wave", true);
    for (int i = 0; i < 22; ++i)
        view->Advance(0.1f);  // 2.2 s: three starts, two openings
    EXPECT_EQ(std::count(heard->events.begin(), heard->events.end(), "start"), 3);
    EXPECT_EQ(std::count(heard->events.begin(), heard->events.end(), "opened"), 2);
    std::vector<BoneTransform> pose;
    view->Pose(pose);
    // 2.2 s wraps to 0.2 s into the third pass, where the root has turned 0.2 * 90 = 18 degrees.
    // The wide tolerance leaves room for the rounding of 22 added steps.
    EXPECT_NEAR(pose[0].rotation, 0.2f * 90, 1e-2f) << "the pose wraps with the loop";

    // The handler of "start" restarts the clip without a loop: the rest of the old pass's
    // events are dropped, and the new clip begins at its own time 0.
    heard->events.clear();
    // The Looping() test ends the restarts: the new clip has a "start" event too, and by then the
    // view no longer loops, so the handler leaves it alone.
    heard->also = [&](std::string_view e) {
        if (e == "start" && view->Looping()) view->SetAnimation(0, "wave", false);
    };
    view->Advance(0.85f);  // crosses 2.5 (opened) and 3.0 (start)
    EXPECT_EQ(heard->events, (std::vector<std::string>{"opened", "start"}));
    EXPECT_FALSE(view->Looping());
    // Counted from the new clip's time 0, 0.6 s passes the events at 0 and 0.5, which is why
    // "start" is heard twice in a row.
    view->Advance(0.6f);
    EXPECT_EQ(heard->events, (std::vector<std::string>{"opened", "start", "start", "opened"}));
}

}  // namespace
}  // namespace vorla
