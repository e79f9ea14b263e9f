/*
 * Steps a small controller through whole runtime frames to check which state it reaches and when
 * its clip events arrive, then checks the messages for malformed controllers. The fixture parses
 * the controller, builds a scene with an Animator and a Listener on one object, and hands both to
 * the test after one frame. A test sets parameters, runs frames, and reads the current state and
 * the listener's log. A parameter takes effect when a later frame steps, so frames have to run
 * between setting it and checking the state.
 */
#include <gtest/gtest.h>

#include "core/animation.h"
#include "core/engine.h"
#include "host/anim/animation_system.h"
#include "host/scene/runtime_fixture.h"

namespace vorla {
namespace {

// Event times are seconds from the clip's start, not fractions of it: Step in the 0.5 s run clip
// is due at 0.25 s, then at 0.75 s. Run leaves out loop and still repeats; Attack turns it off.
const char* kSeeker = R"({
  "parameters": {"IsMove": "bool", "Attack": "trigger"},
  "defaultState": "Idle",
  "states": [
    {"name": "Idle", "length": 1.0},
    {"name": "Run", "length": 0.5, "events": [{"time": 0.25, "name": "Step"}]},
    {"name": "Attack", "length": 1.0, "loop": false,
     "events": [{"time": 0.4, "name": "TakeDamage"}, {"time": 0.9, "name": "AttackFinish"}]}
  ],
  "transitions": [
    {"from": "Idle", "to": "Run", "when": {"IsMove": true}},
    {"from": "Run", "to": "Idle", "when": {"IsMove": false}},
    {"from": "Any", "to": "Attack", "when": {"Attack": true}},
    {"from": "Attack", "to": "Idle", "exitTime": 1.0}
  ]
})";

// Notes the animation events it receives with the game time.
class Listener : public Component, public AnimationEventHandler {
public:
    std::vector<std::pair<std::string, double>> heard;
    void OnAnimationEvent(std::string_view event) override {
        heard.emplace_back(std::string(event), Engine::Get().Time());
    }
};

class AnimationTest : public ::testing::Test {
protected:
    void Start(double dt) {
        ASSERT_FALSE(library.Add("Seeker", "Seeker.json", kSeeker));
        // The registry has to know these types before f.Make reads a scene that names them.
        RegisterAnimationComponents(f.registry);
        f.registry.Register<Listener>("Listener");
        RuntimeOptions o;
        o.dt = dt;
        f.Make({{"S", R"({"objects": [{"name": "Vorla", "components": [
                   {"type": "Animator", "fields": {"controller": "Seeker"}},
                   {"type": "Listener"}]}]})"}},
               {}, o);
        system = InstallAnimation(*f.rt, library);
        f.Frames(1);
        animator = f.rt->FindFirst<Animator>();
        listener = f.rt->FindFirst<Listener>();
        ASSERT_NE(animator, nullptr);
    }
    testing::RuntimeFixture f;
    AnimationLibrary library;
    // Declared after f and library, so it is destroyed before them. The two pointers below are
    // borrowed from the running scene.
    std::unique_ptr<AnimationSystem> system;
    Animator* animator = nullptr;
    Listener* listener = nullptr;
};

TEST_F(AnimationTest, AttackFiresItsEventsAtTheirTimesThenReturnsToIdle) {
    Start(0.1);
    EXPECT_EQ(animator->CurrentState(), "Idle");
    animator->SetTrigger("Attack");  // at t = 0.0, after frame 1
    // Frames 2 to 13 cover t = 0.1 to 1.2, which passes the attack's end at 1.0 and leaves room
    // for the exit transition to Idle.
    f.Frames(12);
    ASSERT_EQ(listener->heard.size(), 2u);
    // The attack starts on frame 2 (t = 0.1) and its clip time counts from that frame's step.
    EXPECT_EQ(listener->heard[0].first, "TakeDamage");
    EXPECT_NEAR(listener->heard[0].second, 0.4, 1e-9);
    EXPECT_EQ(listener->heard[1].first, "AttackFinish");
    EXPECT_NEAR(listener->heard[1].second, 0.9, 1e-9);
    EXPECT_EQ(animator->CurrentState(), "Idle");
}

TEST_F(AnimationTest, BoolsSwitchStatesAndLoopingEventsFireOncePerCycle) {
    Start(0.05);
    animator->SetBool("IsMove", true);
    EXPECT_TRUE(animator->GetBool("IsMove"));
    f.Frames(20);  // one second of running: two cycles of 0.5 s
    EXPECT_EQ(animator->CurrentState(), "Run");
    EXPECT_EQ(listener->heard.size(), 2u);
    animator->SetBool("IsMove", false);
    f.Frames(1);
    EXPECT_EQ(animator->CurrentState(), "Idle");
}

TEST_F(AnimationTest, ALongFrameStillFiresEveryCrossedEventOnce) {
    Start(1.3);  // more than two cycles of the run clip in one frame
    animator->SetBool("IsMove", true);
    f.Frames(1);
    EXPECT_EQ(listener->heard.size(), 3u);  // at 0.25, 0.75 and 1.25 of 1.3 s
}

TEST_F(AnimationTest, UnknownParameterIsOneErrorAndChangesNothing) {
    Start(0.1);
    animator->SetBool("IsRunning", true);
    animator->SetBool("IsRunning", true);
    animator->SetTrigger("Nope");
    f.Frames(2);
    // Three bad calls with two different names give one error line in total, so the report is
    // neither per call nor per name.
    EXPECT_EQ(f.Kind("error").size(), 1u);
    EXPECT_EQ(animator->CurrentState(), "Idle");
}

TEST(AnimationLibrary, BadControllersNameWhereAndWhy) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {R"({"states": []})", "c.json: states: expected a non-empty array of states"},
        {R"({"states": [{"name": "A", "length": 0}]})",
         "c.json: states[0].length: must be more than 0"},
        {R"({"states": [{"name": "A"}, {"name": "A"}]})",
         "c.json: states[1].name: a second state named \"A\""},
        {R"({"states": [{"name": "A", "events": [{"time": 2, "name": "Hit"}]}]})",
         "c.json: states[0].events[0].time: after the end of the clip"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "exitTime": 1}]})",
         "c.json: transitions[0].to: no state named \"B\""},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "when": {"Go": true}}]})",
         "c.json: transitions[0].when.Go: no parameter named \"Go\""},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "Any", "to": "A"}]})",
         "c.json: transitions[0]: a transition needs a condition (when) or an exitTime"},
        {R"({"parameters": {"X": "int"}, "states": [{"name": "A"}]})",
         "c.json: parameters.X: expected \"bool\" or \"trigger\""},
        {R"({"states": [{"name": "A", "lenght": 1}]})", "c.json: states[0].lenght: unknown key"},
        {"{\"states\": [\n  {\"name\": }]}", "c.json: 2:12: invalid JSON"},
    };
    for (const auto& c : cases) {
        AnimationLibrary lib;
        auto e = lib.Add("c", "c.json", c.text);
        ASSERT_TRUE(e) << c.text;
        // A prefix match: the message may go on after the expected text but has to begin with it.
        EXPECT_EQ(e->Line().rfind(c.error, 0), 0u) << e->Line();
    }
}

}  // namespace
}  // namespace vorla
