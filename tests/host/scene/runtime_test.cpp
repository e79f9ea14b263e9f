/*
 * Steps the runtime frame by frame over small scenes written as JSON text and checks what runs, in
 * which order and at what game time. Probe components report through Note into one log that the
 * test fixture owns; a test clears it, runs some frames and compares the result. Types named in
 * scene or template text are registered before Make, while those added with AddComponent need no
 * registration. The start scene is built by the first frame and not by Make, so many tests run one
 * frame before they look at anything.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/engine.h"
#include "core/scene.h"
#include "host/scene/runtime_fixture.h"

namespace vorla {
namespace {

using testing::RuntimeFixture;

// Set for the length of one test only. Components outlive TearDown, as the runtime goes with the
// fixture afterwards, and whatever they might note then is dropped.
std::vector<std::string>* g_log = nullptr;
void Note(const std::string& what) {
    if (g_log != nullptr) g_log->push_back(what);
}

// Notes every callback with its object's name.
class Recorder : public Component {
public:
    // Filled from the "label" field of the scene or template text. While it is empty the object's
    // name is used instead, so two objects of one name can still be told apart by label.
    std::string label;
    static void Describe(Fields<Recorder>& f) { f.Add("label", &Recorder::label); }
    std::string Id() const { return label.empty() ? Object().name : label; }
    void OnCreate() override { Note(Id() + ".OnCreate"); }
    void OnActivated() override { Note(Id() + ".OnActivated"); }
    void OnFirstFrame() override { Note(Id() + ".OnFirstFrame"); }
    void Tick() override { Note(Id() + ".Tick"); }
    void LateTick() override { Note(Id() + ".LateTick"); }
};

class RuntimeTest : public ::testing::Test {
protected:
    // The registry belongs to the fixture and starts empty for each test, so Recorder has to be
    // registered here, before a test body calls Make with text that names it.
    void SetUp() override {
        g_log = &log;
        f.registry.Register<Recorder>("Recorder");
    }
    void TearDown() override { g_log = nullptr; }
    // Declared before the runtime fixture and therefore destroyed after it.
    std::vector<std::string> log;
    RuntimeFixture f;
};

// It has no label, so its callbacks are noted under the object's name, as in "A.Tick".
const char* kOneRecorder = R"({"objects": [{"name": "A", "components": [{"type": "Recorder"}]}]})";
const char* kEmpty = R"({"objects": []})";

// Sits in a scene and drives one frame's worth of sequences and timers.
class PhaseProbe : public Component {
public:
    // Both sequences run to their first wait inside these calls and note nothing yet. The timer
    // has a delay and a period of 0, which means once in each frame and not an endless loop within
    // one.
    void OnFirstFrame() override {
        StartSequence(Frames());
        StartSequence(Ends());
        InvokeRepeating("Timer", 0, 0, [] { Note("timer"); });
    }
    void Tick() override { Note("tick"); }
    void LateTick() override { Note("late"); }
    Sequence Frames() {
        // The loop has no exit: the sequence lasts as long as its component, and each wait gives
        // the frame back to the runtime.
        for (;;) {
            co_await WaitFrame();
            Note("sequence");
        }
    }
    Sequence Ends() {
        for (;;) {
            co_await WaitEndOfFrame();
            Note("end-of-frame");
        }
    }
};

TEST_F(RuntimeTest, FramePhasesRunInOrder) {
    f.registry.Register<PhaseProbe>("PhaseProbe");
    f.Make({{"S", R"({"objects": [{"name": "P", "components": [{"type": "PhaseProbe"}]}]})"}});
    // The first pair spells out its type and the others take theirs from it. Ticks, timers and
    // sequences get no step here because PhaseProbe notes those itself.
    for (auto [phase, name] : {std::pair{FramePhase::Input, "input"},
                               {FramePhase::Physics, "physics"},
                               {FramePhase::Animation, "animation"},
                               {FramePhase::Navigation, "navigation"},
                               {FramePhase::Render, "render"},
                               {FramePhase::Release, "release"},
                               {FramePhase::Commit, "commit"}}) {
        f.rt->hooks.Add(phase, [name = std::string(name)] { Note(name); });
    }
    // Two frames get the scene build and the first-frame callbacks out of the way, so that the
    // third shows a frame in which each wait and timer is already running.
    f.Frames(2);
    log.clear();
    f.Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"input", "physics", "tick", "timer", "sequence",
                                             "animation", "navigation", "late", "render", "release",
                                             "end-of-frame", "commit"}));
}

TEST_F(RuntimeTest, AStepAddedOrClearedDuringItsPhaseWaitsForTheNextFrame) {
    f.Make({{"S", R"({"objects": []})"}});
    int added = 0;
    // In the one frame that runs both steps, the first adds a third step and the second clears the
    // list, the new step included. That is why the added step stays at 0 runs even after another
    // frame.
    f.rt->hooks.Add(FramePhase::Input, [&] {
        Note("first");
        f.rt->hooks.Add(FramePhase::Input, [&] { ++added; });
    });
    f.rt->hooks.Add(FramePhase::Input, [&] {
        Note("second");
        // This empties the very list that is being run, so the runtime must not depend on that
        // list staying intact during the phase.
        f.rt->hooks.Clear(FramePhase::Input);
    });
    f.Frames(1);
    // The cleared list still ran whole, and the step it gained did not run in that frame.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(added, 0);
    // Nothing is left in the phase, so the log stays at two entries.
    f.Frames(1);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(RuntimeTest, CallbacksOfANewSceneAndItsFirstFrame) {
    f.Make({{"S", R"({"objects": [
        {"name": "A", "components": [{"type": "Recorder"}]},
        {"name": "B", "active": false, "components": [{"type": "Recorder"}]}]})"}});
    // The first frame builds the scene and runs OnFirstFrame, Tick and LateTick for A; the second
    // only ticks it, so OnFirstFrame must not show up again.
    f.Frames(2);
    // Inactive objects are created but neither activated nor ticked.
    EXPECT_EQ(log, (std::vector<std::string>{"A.OnCreate", "A.OnActivated", "B.OnCreate",
                                             "A.OnFirstFrame", "A.Tick", "A.LateTick", "A.Tick",
                                             "A.LateTick"}));
    log.clear();
    // Roots keep the order of the scene text, so index 1 is B. It was created earlier and so gets
    // no second OnCreate; its first-frame callback comes before the ticks of the whole frame, A's
    // among them.
    f.rt->FindScene("S")->Roots()[1]->SetActive(true);
    f.Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"B.OnActivated", "B.OnFirstFrame", "A.Tick", "B.Tick",
                                             "A.LateTick", "B.LateTick"}));
}

// Waits, then notes the game time at which it woke.
class Sleeper : public Component {
public:
    double seconds = 1;
    // Ends up with three times: when the sequence started, when the timed wait ended and when the
    // wait of 0 ended.
    std::vector<double> woke;
    void OnFirstFrame() override { StartSequence(Run()); }
    Sequence Run() {
        woke.push_back(Engine::Get().Time());
        co_await WaitSeconds(seconds);
        woke.push_back(Engine::Get().Time());
        co_await WaitSeconds(0);
        woke.push_back(Engine::Get().Time());
    }
};

TEST_F(RuntimeTest, WaitForSecondsResumesOnTheFirstFrameAtOrAfterTheTime) {
    struct Case {
        double dt;
        double seconds;
        double expectWake;
    };
    // The expected wake counts from the start of the wait. With a step of 0.3 the frames fall 0.3,
    // 0.6, 0.9 and 1.2 after it, so a wait of 1.0 ends at 1.2; a wait of 0.05 with a step of 0.1
    // ends at the next frame.
    for (Case c : {Case{1.0 / 60, 1.0, 1.0}, Case{0.3, 1.0, 1.2}, Case{0.25, 1.0, 1.0},
                   Case{0.1, 0.05, 0.1}}) {
        RuntimeFixture rf;
        RuntimeOptions o;
        o.dt = c.dt;
        rf.Make({{"S", kEmpty}}, {}, o);
        // This frame is at time 0. The component made after it starts in the next one, at one
        // step, which is why a step is added to each expected wake: 1.2 becomes 1.5 for the step
        // of 0.3.
        rf.Frames(1);
        auto* s = rf.rt->CreateObject("s")->AddComponent<Sleeper>();
        s->seconds = c.seconds;
        // Even at 1/60 this covers more than three seconds, well past the longest wait.
        rf.Frames(200);
        ASSERT_EQ(s->woke.size(), 3u) << "dt " << c.dt;
        // Started in frame 2 (its OnFirstFrame); a wait of 0 still lasts one frame.
        EXPECT_NEAR(s->woke[0], c.dt, 1e-6) << "dt " << c.dt;
        EXPECT_NEAR(s->woke[1], c.expectWake + c.dt, 1e-5) << "dt " << c.dt;
        EXPECT_NEAR(s->woke[2] - s->woke[1], c.dt, 1e-5) << "dt " << c.dt;
    }
}

TEST_F(RuntimeTest, SequenceStartsInsideTheCallThatStartsIt) {
    f.Make({{"S", kEmpty}});
    f.Frames(1);
    auto* c = f.rt->CreateObject("s")->AddComponent<Sleeper>();
    // Started by hand and not through OnFirstFrame. No frame runs afterwards, so the single entry
    // can only come from the part before the first wait, which ran inside this call.
    c->StartSequence(c->Run());
    ASSERT_EQ(c->woke.size(), 1u);
    EXPECT_EQ(c->woke[0], f.rt->Time());
}

class Beeper : public Component {
public:
    std::vector<double> beeps;
    // Called from timers, so each entry is the game time at which one fired. Tests push negative
    // numbers into the same list as markers that cannot be mistaken for a time.
    void Beep() { beeps.push_back(Engine::Get().Time()); }
};

TEST_F(RuntimeTest, RepeatingTimerKeepsItsCadenceUntilCancelled) {
    RuntimeOptions o;
    // A power of two, so the times add up without rounding and can be compared exactly.
    o.dt = 0.125;
    f.Make({{"S", kEmpty}}, {}, o);
    f.Frames(1);  // t = 0
    auto* b = f.rt->CreateObject("b")->AddComponent<Beeper>();
    b->InvokeRepeating("Beep", 0.5, 0.25, [b] { b->Beep(); });
    // Due at 0.25, before the first beep at 0.5, so the marker must come first in the list. It
    // also shows that a single timer is no longer pending once it has fired.
    b->Invoke("Once", 0.25, [b] { b->beeps.push_back(-1); });
    EXPECT_TRUE(b->IsInvoking("Beep"));
    f.Frames(10);  // up to t = 1.25
    EXPECT_EQ(b->beeps, (std::vector<double>{-1, 0.5, 0.75, 1.0, 1.25}));
    EXPECT_FALSE(b->IsInvoking("Once"));
    b->CancelInvoke("Beep");
    EXPECT_FALSE(b->IsInvoking("Beep"));
    f.Frames(10);
    // The marker and four beeps, unchanged after ten more frames: cancelling ends the repetition
    // for good.
    EXPECT_EQ(b->beeps.size(), 5u);
}

// The app away in the background, or held under a full-screen ad: the frames go on with their
// inputs, their drawing and their commit, but nothing of the game's own runs and its clock
// stands still, so that it comes back exactly as it was left. The run's clock goes on.
TEST_F(RuntimeTest, WhileTheGameWaitsNothingOfItsOwnRunsAndItsClockStandsStill) {
    // The two causes of waiting are separate switches in the runtime but must have the same
    // effect, so the whole test runs once for each.
    for (const bool byHold : {false, true}) {
        SCOPED_TRACE(byHold ? "held by an ad" : "the app in the background");
        RuntimeFixture rf;
        rf.registry.Register<PhaseProbe>("PhaseProbe");
        RuntimeOptions o;
        o.dt = 0.25;
        rf.Make({{"S", R"({"objects": [{"name": "P", "components": [{"type": "PhaseProbe"}]}]})"},
                 {"Map 1", kEmpty}},
                {}, o);
        bool held = false;
        rf.rt->holdGame = [&held] { return held; };
        auto wait = [&](bool on) {
            if (byHold) {
                held = on;
            } else {
                rf.rt->SetAppPaused(on);
            }
        };
        for (auto [phase, name] : {std::pair{FramePhase::Input, "input"},
                                   {FramePhase::Physics, "physics"},
                                   {FramePhase::Render, "render"},
                                   {FramePhase::Commit, "commit"}}) {
            rf.rt->hooks.Add(phase, [name = std::string(name)] { Note(name); });
        }
        // Two frames bring game time to 0.25. The timer set next is due 0.5 later, at 0.75.
        rf.Frames(2);
        auto* b = rf.rt->CreateObject("b")->AddComponent<Beeper>();
        b->Invoke("Once", 0.5, [b] { b->Beep(); });  // due at game time 0.75
        // Asked for just before the wait, so it is still pending when the game stops and must stay
        // pending until the game goes on.
        rf.rt->LoadScene("Map 1", LoadMode::Additive);
        const double left = rf.rt->Time();
        wait(true);
        log.clear();
        rf.Frames(4);
        // Physics has a step here too, yet it is absent from all four waiting frames, as are the
        // probe's tick, timer and sequences.
        EXPECT_EQ(log, (std::vector<std::string>{"input", "render", "commit", "input", "render",
                                                 "commit", "input", "render", "commit", "input",
                                                 "render", "commit"}));
        EXPECT_EQ(rf.rt->FindScene("Map 1"), nullptr);
        EXPECT_EQ(rf.rt->DeltaTime(), 0.0f);
        EXPECT_DOUBLE_EQ(rf.rt->Time(), left + 0.25);  // the frame that began before the wait
        // Game time stops at 0.5 while the run's clock reaches 1.25 over the four waiting frames.
        EXPECT_DOUBLE_EQ(rf.rt->HostTime(), left + 4 * 0.25);

        wait(false);
        log.clear();
        rf.Frames(1);
        EXPECT_EQ(log.front(), "input");
        EXPECT_NE(std::find(log.begin(), log.end(), "tick"), log.end());
        EXPECT_NE(rf.rt->FindScene("Map 1"), nullptr);
        // The frame that resumes has game time 0.5, the value the clock stood at, with a normal
        // step of 0.25. The time spent waiting is not made up, so the timer due at 0.75 does not
        // fire yet.
        EXPECT_DOUBLE_EQ(rf.rt->Time(), left + 0.25);
        EXPECT_EQ(rf.rt->DeltaTime(), 0.25f);
        EXPECT_TRUE(b->beeps.empty());
        rf.Frames(2);
        EXPECT_EQ(b->beeps, (std::vector<double>{0.75}));
        // Each frame's trace line still carries the run's own clock.
        EXPECT_EQ(rf.Events("scene_load", {{"name", "Map 1"}})[0]["t"].get<double>(),
                  left + 5 * 0.25);
    }
}

TEST_F(RuntimeTest, CancellingByNameLeavesOtherTimersAndOwners) {
    f.Make({{"S", kEmpty}});
    f.Frames(1);
    auto* a = f.rt->CreateObject("a")->AddComponent<Beeper>();
    auto* b = f.rt->CreateObject("b")->AddComponent<Beeper>();
    a->Invoke("Go", 0.1, [a] { a->Beep(); });
    a->Invoke("Other", 0.1, [a] { a->Beep(); });
    b->Invoke("Go", 0.1, [b] { b->Beep(); });
    // A name counts only within the component it was scheduled on. The timer of the same name on
    // the other component must still fire, and so must this component's timer of another name.
    a->CancelInvoke("Go");
    f.Frames(20);
    EXPECT_EQ(a->beeps.size(), 1u);
    EXPECT_EQ(b->beeps.size(), 1u);
}

// Timers are kept for reuse once dropped; what a dropped one held must still go with it, even
// when letting go schedules another.
TEST_F(RuntimeTest, ADroppedTimerLetsGoOfItsMethodAndItsPlaceIsReused) {
    f.Make({{"S", kEmpty}});
    f.Frames(1);
    auto* b = f.rt->CreateObject("b")->AddComponent<Beeper>();
    // Its destructor runs when the last reference goes, which here is the one held by a cancelled
    // timer. The scheduler therefore gets a new timer while it is busy dropping an old one.
    struct Rescheduler {
        Beeper* b;
        ~Rescheduler() {
            // Copies the pointer instead of capturing this, as the object is gone by the time the
            // timer fires.
            if (b != nullptr) b->Invoke("Again", 0.1, [b = b] { b->beeps.push_back(-2); });
        }
    };
    // The count is 2 while the timer holds its copy and must be back to 1 once the timer has
    // fired, although the timer itself is kept for reuse.
    auto held = std::make_shared<int>(0);
    auto rescheduler = std::make_shared<Rescheduler>(b);
    b->Invoke("Once", 0.1, [b, held] { b->Beep(); });
    b->Invoke("Cancelled", 0.1, [b, rescheduler] { b->Beep(); });
    // Without this the local reference would keep the object alive and cancelling would not run
    // its destructor.
    rescheduler.reset();
    b->CancelInvoke("Cancelled");
    f.Frames(20);
    EXPECT_EQ(held.use_count(), 1);
    // One beep from "Once" and the marker from "Again"; the cancelled timer adds none.
    EXPECT_EQ(b->beeps.size(), 2u);
    EXPECT_EQ(b->beeps.back(), -2);
    EXPECT_FALSE(b->IsInvoking("Again"));
}

TEST_F(RuntimeTest, SequencesAndTimersDieWithTheirObject) {
    f.Make({{"S", kEmpty}});
    f.Frames(1);
    SceneObject* obj = f.rt->CreateObject("owner");
    auto* s = obj->AddComponent<Sleeper>();
    auto* b = obj->AddComponent<Beeper>();
    // Longer than the two frames run below, so the sequence is still in its first wait when the
    // owner is destroyed.
    s->seconds = 0.5;
    b->InvokeRepeating("Beep", 0, 0.1, [b] { b->Beep(); });
    f.Frames(2);
    ASSERT_EQ(s->woke.size(), 1u);
    size_t beeps = b->beeps.size();
    // The owner goes while its sequence waits and its timer repeats: neither runs again,
    // and neither touches the freed component afterwards (asan would see it).
    f.rt->Destroy(obj);
    f.Frames(60);
    // Beyond not running again, the entries must leave the scheduler, or it would grow with each
    // object destroyed.
    EXPECT_EQ(f.rt->GetScheduler().SequenceCount(), 0u);
    EXPECT_EQ(f.rt->GetScheduler().TimerCount(), 0u);
    (void)beeps;
}

TEST_F(RuntimeTest, DestroyedObjectReadsEmptyAtOnceAndIsGoneAtFrameEnd) {
    f.Make({{"S", kOneRecorder}});
    f.Frames(1);
    SceneObject* parent = f.rt->CreateObject("parent");
    SceneObject* child = f.rt->CreateObject("child");
    // Only the parent is destroyed below; the child and its component must go with it.
    child->SetParent(parent);
    auto* rec = child->AddComponent<Recorder>();
    Ref<SceneObject> parentRef(parent);
    Ref<SceneObject> childRef(child);
    Ref<Recorder> recRef(rec);
    size_t before = f.rt->ObjectCount();
    f.rt->Destroy(parent);
    // The references turn empty inside the call, although the objects still take up their place
    // until the frame ends.
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(recRef);
    EXPECT_EQ(f.rt->ObjectCount(), before);  // still there until the frame ends
    log.clear();
    f.Frames(1);
    EXPECT_EQ(f.rt->ObjectCount(), before - 2);
    for (const auto& l : log)
        EXPECT_EQ(l.rfind("child.", 0), std::string::npos) << l;
}

TEST_F(RuntimeTest, DestroyDuringTickStopsTheRestOfThatObjectsFrame) {
    struct Killer : Component {
        // The object is destroyed from inside its own component's tick. That works because it is
        // only marked here and freed at the end of the frame.
        void Tick() override { Engine::Get().Destroy(&Object()); }
    };
    f.Make({{"S", kEmpty}});
    f.Frames(1);
    SceneObject* o = f.rt->CreateObject("victim");
    // Added before the Recorder because components tick in the order they were added; the other
    // way round the Recorder would tick first and the test would fail.
    o->AddComponent<Killer>();
    o->AddComponent<Recorder>();
    f.Frames(1);  // first frame of both: OnFirstFrame, then Killer destroys before Recorder ticks
    EXPECT_EQ(std::count(log.begin(), log.end(), "victim.Tick"), 0);
}

TEST_F(RuntimeTest, ReplaceLoadUnloadsEverythingButSurvivors) {
    f.Make({{"First", R"({"objects": [{"name": "Keep", "components": [{"type": "Recorder"}]},
                                      {"name": "Drop", "components": [{"type": "Recorder"}]}]})"},
            {"Second", R"({"objects": [{"name": "New", "components": [{"type": "Recorder"}]}]})"}});
    f.Frames(1);
    Scene* first = f.rt->FindScene("First");
    SceneObject* keep = first->Roots()[0];
    Ref<SceneObject> drop(first->Roots()[1]);
    // Without this the object would go with its scene, as its neighbour does. It must outlive that
    // scene, since the scene itself can no longer be found after the load.
    f.rt->KeepAcrossLoads(keep);
    Ref<SceneObject> keepRef(keep);
    f.rt->LoadScene("Second", LoadMode::Replace);
    EXPECT_TRUE(drop);  // a load takes effect at the start of a later frame
    f.Frames(1);
    EXPECT_FALSE(drop);
    EXPECT_TRUE(keepRef);
    EXPECT_EQ(f.rt->FindScene("First"), nullptr);
    ASSERT_NE(f.rt->FindScene("Second"), nullptr);
    EXPECT_EQ(f.Kind("scene_unload").size(), 1u);
    // The survivor keeps ticking across the load.
    log.clear();
    f.Frames(1);
    EXPECT_NE(std::find(log.begin(), log.end(), "Keep.Tick"), log.end());
}

TEST_F(RuntimeTest, ServicesPrepareASceneBeforeItsObjectsExist) {
    f.Make({{"Main", kEmpty}, {"Map 1", kOneRecorder}});
    // Added after Make has started the runtime, and still in time for the start scene, because
    // that scene is only built in the first frame.
    f.rt->beforeSceneBuild.push_back(
        [&](const std::string& scene) { log.push_back("prepare " + scene); });
    f.Frames(1);
    f.rt->LoadScene("Map 1", LoadMode::Additive);
    f.Frames(1);
    ASSERT_GE(log.size(), 3u);
    // Main is empty and so adds no callbacks between the two preparations.
    EXPECT_EQ(log[0], "prepare Main");
    EXPECT_EQ(log[1], "prepare Map 1");
    EXPECT_EQ(log[2], "A.OnCreate");
}

TEST_F(RuntimeTest, AdditiveLoadKeepsTheLoadedScenes) {
    f.Make({{"Main", kOneRecorder}, {"Map 1", R"({"objects": [{"name": "Wall"}]})"}});
    f.Frames(1);
    f.rt->LoadScene("Map 1", LoadMode::Additive);
    f.Frames(1);
    EXPECT_NE(f.rt->FindScene("Main"), nullptr);
    EXPECT_NE(f.rt->FindScene("Map 1"), nullptr);
    // A replace load takes both away.
    f.rt->LoadScene("Main", LoadMode::Replace);
    f.Frames(1);
    EXPECT_EQ(f.rt->FindScene("Map 1"), nullptr);
    // Main was loaded when it was asked for again. The old Main and Map 1 are both unloaded, and a
    // fresh Main takes their place.
    EXPECT_EQ(f.Kind("scene_unload").size(), 2u);
}

TEST_F(RuntimeTest, AsyncLoadWithHeldActivationStopsAtNineTenths) {
    f.Make({{"Loading", kEmpty}, {"MainScene", kOneRecorder}});
    f.Frames(1);
    auto load = f.rt->LoadSceneAsync("MainScene", LoadMode::Replace);
    // Set before a frame has run, since an unheld load finishes on the very next one. While held,
    // the old scene stays and the new one is not built, however many frames pass.
    load->SetAllowActivation(false);
    f.Frames(30);
    EXPECT_FLOAT_EQ(load->Progress(), 0.9f);
    EXPECT_FALSE(load->IsDone());
    EXPECT_NE(f.rt->FindScene("Loading"), nullptr);
    EXPECT_EQ(f.rt->FindScene("MainScene"), nullptr);
    load->SetAllowActivation(true);
    EXPECT_FALSE(load->IsDone());  // finishes on a later frame, never inside the call
    // One frame does the whole exchange: the load is done, the old scene is gone and the new one
    // is there.
    f.Frames(1);
    EXPECT_TRUE(load->IsDone());
    EXPECT_FLOAT_EQ(load->Progress(), 1.0f);
    EXPECT_EQ(f.rt->FindScene("Loading"), nullptr);
    EXPECT_NE(f.rt->FindScene("MainScene"), nullptr);
}

TEST_F(RuntimeTest, AsyncLoadWithoutHoldFinishesOnTheNextFrame) {
    f.Make({{"Loading", kEmpty}, {"MainScene", kOneRecorder}});
    f.Frames(1);
    auto load = f.rt->LoadSceneAsync("MainScene", LoadMode::Additive);
    // Asking for the load does no work in the call, so progress is still 0 until a frame runs.
    EXPECT_FLOAT_EQ(load->Progress(), 0.0f);
    f.Frames(1);
    EXPECT_TRUE(load->IsDone());
    EXPECT_NE(f.rt->FindScene("Loading"), nullptr);
}

TEST_F(RuntimeTest, LoadOfAnUnknownSceneLogsAnErrorAndChangesNothing) {
    f.Make({{"Main", kOneRecorder}});
    f.Frames(1);
    // A replace load would unload Main if the name were known. The unknown name has to be caught
    // before anything is unloaded.
    f.rt->LoadScene("Nowhere", LoadMode::Replace);
    f.Frames(1);
    EXPECT_NE(f.rt->FindScene("Main"), nullptr);
    ASSERT_EQ(f.Kind("error").size(), 1u);
    EXPECT_NE(f.Kind("error")[0].find("Nowhere"), std::string::npos);
}

TEST_F(RuntimeTest, InstantiateRunsOnCreateInsideTheCall) {
    f.Make({{"Main", kEmpty}},
           {{"Coin",
             R"({"name": "Coin", "components": [{"type": "Recorder", "fields": {"label": "coin"}}],
                        "children": [{"name": "Glow"}]})"}});
    f.Frames(1);
    log.clear();
    // No parent is given, so the position is the place in the world. The child has no offset of
    // its own and so sits at the same point whatever the rotation.
    SceneObject* coin = f.rt->Instantiate({"Coin"}, Vec3(1, 2, 3), Quat::Euler(0, 90, 0), nullptr);
    ASSERT_NE(coin, nullptr);
    // The names read "coin" and not "Coin", which shows that the fields of the template are set
    // before OnCreate runs.
    EXPECT_EQ(log, (std::vector<std::string>{"coin.OnCreate", "coin.OnActivated"}));
    EXPECT_EQ(coin->Position(), Vec3(1, 2, 3));
    ASSERT_NE(coin->FindChild("Glow"), nullptr);
    EXPECT_EQ(coin->FindChild("Glow")->Position(), Vec3(1, 2, 3));
    // An unknown template gives null and one error line in the trace, so callers have to check the
    // result.
    EXPECT_EQ(f.rt->Instantiate({"Nope"}, Vec3(), Quat(), nullptr), nullptr);
    EXPECT_EQ(f.Kind("error").size(), 1u);
}

// Switches another object on from inside its own activation, as a pooled effect's handler may.
class SwitchesOn : public Component {
public:
    SceneObject* other = nullptr;
    void OnActivated() override {
        // Noted before the other object is switched on, so the log shows the outer activation
        // first and the inner one nested in it.
        Note(Object().name + ".OnActivated");
        if (other != nullptr) other->SetActive(true);
    }
};

TEST_F(RuntimeTest, AnActivationInsideAnActivationReachesBothSubtreesOnce) {
    // These objects stand alone, without a runtime: SetActive calls the activation callbacks
    // itself, so no frame is needed to see them.
    SceneObject a("A"), a1("A1"), b("B"), b1("B1");
    a1.SetParent(&a);
    b1.SetParent(&b);
    a.SetActive(false);
    b.SetActive(false);
    // Both trees are off while the components are added, so nothing is activated until the call
    // under test.
    a.AddComponent<SwitchesOn>()->other = &b;
    a1.AddComponent<Recorder>();
    b.AddComponent<Recorder>();
    b1.AddComponent<Recorder>();
    log.clear();
    a.SetActive(true);
    // A's callback switches B on, B and B1 are both reached inside that call, and only then does
    // the outer walk go on to A1. State shared by the two walks could lose A1 or visit it twice.
    EXPECT_EQ(log, (std::vector<std::string>{"A.OnActivated", "B.OnActivated", "B1.OnActivated",
                                             "A1.OnActivated"}));
}

TEST_F(RuntimeTest, FindFirstFollowsObjectOrderAndSkipsInactive) {
    f.Make({{"Main", R"({"objects": [
        {"name": "Off", "active": false, "components": [{"type": "Recorder"}]},
        {"name": "On1", "components": [{"type": "Recorder"}]},
        {"name": "On2", "components": [{"type": "Recorder"}]}]})"}});
    f.Frames(1);
    EXPECT_EQ(f.rt->FindFirst<Recorder>()->Object().name, "On1");
    EXPECT_EQ(f.rt->FindFirst<Recorder>(true)->Object().name, "Off");
    // No frame runs between this and the next search: a destroyed object must drop out of the
    // answer at once.
    f.rt->Destroy(&f.rt->FindFirst<Recorder>()->Object());
    EXPECT_EQ(f.rt->FindFirst<Recorder>()->Object().name, "On2");
}

// The search by type keeps its answer between changes; every change that can move the answer
// must show at once, as the plain search over every object sees it.
TEST_F(RuntimeTest, FindFirstFollowsEveryChangeThatCanMoveItsAnswer) {
    struct Plain : Component {};
    f.Make({{"Main", R"({"objects": [
        {"name": "Bare"},
        {"name": "Holder", "children": [{"name": "Inner", "components": [{"type": "Recorder"}]}]},
        {"name": "Last", "components": [{"type": "Recorder"}]}]})"}});
    f.Frames(1);
    // The yardstick: it asks each object through a predicate and depends on no remembered answer.
    auto plain = [&](bool includeInactive) -> std::string {
        Component* c = f.rt->FindFirstMatching(
            [](Component& x) { return dynamic_cast<Recorder*>(&x) != nullptr; }, includeInactive);
        return c == nullptr ? "none" : c->Object().name;
    };
    auto cached = [&](bool includeInactive) -> std::string {
        Recorder* r = f.rt->FindFirst<Recorder>(includeInactive);
        return r == nullptr ? "none" : r->Object().name;
    };
    SceneObject* inner = nullptr;
    SceneObject* last = nullptr;
    // Inactive objects are included so that the lookup does not depend on the state of the scene.
    f.rt->ForEachObject(
        [&](SceneObject& o) {
            if (o.name == "Inner") inner = &o;
            if (o.name == "Last") last = &o;
        },
        true);
    ASSERT_NE(inner, nullptr);
    ASSERT_NE(last, nullptr);
    SceneObject* holder = inner->Parent();
    SceneObject* bare = holder->GetScene()->Roots().front();
    ASSERT_EQ(bare->name, "Bare");
    struct Step {
        const char* what;
        std::function<void()> change;
        const char* active;  // the answer for active objects only
        const char* any;     // and with inactive ones too
    };
    // Each step works on the state left by the ones before it, so the order matters. With the
    // parent off, Inner is inactive through it and the active answer moves on to Last, while the
    // search that includes inactive objects still gives Inner. Detached, Inner is active again and
    // still comes before Last.
    const std::vector<Step> steps = {
        {"as built", [] {}, "Inner", "Inner"},
        {"a parent turned off", [&] { holder->SetActive(false); }, "Last", "Inner"},
        {"an object gains one", [&] { bare->AddComponent<Plain>(); }, "Last", "Inner"},
        {"an earlier object gains one", [&] { bare->AddComponent<Recorder>(); }, "Bare", "Bare"},
        {"it dies", [&] { f.rt->Destroy(bare); }, "Last", "Inner"},
        {"the frame ends", [&] { f.Frames(1); }, "Last", "Inner"},
        {"taken from under the parent that is off", [&] { inner->SetParent(nullptr); }, "Inner",
         "Inner"},
        {"back under it", [&] { inner->SetParent(holder); }, "Last", "Inner"},
        {"a new object", [&] { f.rt->CreateObject("Late")->AddComponent<Recorder>(); }, "Last",
         "Inner"},
        {"the parent on again", [&] { holder->SetActive(true); }, "Inner", "Inner"},
        {"the first dies with its parent", [&] { f.rt->Destroy(holder); }, "Last", "Last"},
        {"and the next", [&] { f.rt->Destroy(last); }, "Late", "Late"},
    };
    for (const Step& step : steps) {
        step.change();
        // Checked after each change, so an answer remembered from the step before would show. The
        // comparison with the plain search finds a stale answer, and the fixed names below find a
        // mistake that both searches share.
        EXPECT_EQ(cached(false), plain(false)) << step.what;
        EXPECT_EQ(cached(true), plain(true)) << step.what;
        EXPECT_EQ(cached(false), step.active) << step.what;
        EXPECT_EQ(cached(true), step.any) << step.what;
    }
}

// A component that does nothing in a frame is left out of it from then on; the others on its
// object still tick, each frame, in order.
TEST_F(RuntimeTest, AComponentWithoutTicksLeavesItsNeighboursTicking) {
    struct Plain : Component {};
    f.Make({{"S", kEmpty}});
    // Made before the first frame, so three frames give exactly three ticks: the first-frame
    // callback and the first tick share a frame.
    SceneObject* o = f.rt->CreateObject("A");
    // Placed ahead of the Recorder, so leaving it out must not shift or skip the component after
    // it.
    o->AddComponent<Plain>();
    o->AddComponent<Recorder>();
    log.clear();
    f.Frames(3);
    EXPECT_EQ(std::count(log.begin(), log.end(), "A.Tick"), 3);
    EXPECT_EQ(std::count(log.begin(), log.end(), "A.LateTick"), 3);
}

// The frame passes over objects with nothing to run, yet every change made during a pass
// reaches it as a walk over all objects would see it: an object switched on ahead of the walk
// ticks in the same pass, one behind it waits for the next frame, as does an object made
// during the pass; an object switched off ahead is passed over, and one that had gone quiet
// ticks again once it gains a component.
TEST_F(RuntimeTest, ChangesDuringATickPassReachItAsAWalkOverEveryObjectWould) {
    struct Plain : Component {};
    struct Switcher : Component {
        SceneObject* behind = nullptr;
        SceneObject* ahead = nullptr;
        SceneObject* offAhead = nullptr;
        SceneObject* quiet = nullptr;
        bool armed = false;
        void Tick() override {
            Note(Object().name + ".Tick");
            if (!armed) return;
            // Cleared before the changes are made, so they happen in one tick only.
            armed = false;
            behind->SetActive(true);
            ahead->SetActive(true);
            offAhead->SetActive(false);
            quiet->AddComponent<Recorder>();
            Engine::Get().CreateObject("Born")->AddComponent<Recorder>();
        }
    };
    f.Make({{"S", kEmpty}});
    // Objects are walked in the order they are made here. Seen from A, whose tick makes the
    // changes, Behind has already been passed and the other three are still ahead.
    SceneObject* behind = f.rt->CreateObject("Behind");
    SceneObject* a = f.rt->CreateObject("A");
    SceneObject* offAhead = f.rt->CreateObject("OffAhead");
    SceneObject* ahead = f.rt->CreateObject("Ahead");
    SceneObject* quiet = f.rt->CreateObject("Quiet");
    behind->AddComponent<Recorder>();
    auto* sw = a->AddComponent<Switcher>();
    offAhead->AddComponent<Recorder>();
    ahead->AddComponent<Recorder>();
    quiet->AddComponent<Plain>();
    sw->behind = behind;
    sw->ahead = ahead;
    sw->offAhead = offAhead;
    sw->quiet = quiet;
    f.Frames(2);  // everything started, Quiet found to have nothing to run
    log.clear();
    behind->SetActive(false);
    ahead->SetActive(false);
    f.Frames(1);
    auto ticks = [&] {
        std::vector<std::string> out;
        for (const auto& line : log) {
            // The dot matters: "A.LateTick" ends with "Tick" but not with ".Tick", so late ticks
            // are left out.
            if (line.ends_with(".Tick") || line.ends_with(".OnFirstFrame")) out.push_back(line);
        }
        log.clear();
        return out;
    };
    EXPECT_EQ(ticks(), (std::vector<std::string>{"A.Tick", "OffAhead.Tick"}));
    sw->armed = true;
    f.Frames(1);
    // Ahead was started in an earlier frame, so it ticks in the pass that switched it on. Behind
    // has been passed already, OffAhead is now off, and the new components on Quiet and Born have
    // not had their first frame.
    EXPECT_EQ(ticks(), (std::vector<std::string>{"A.Tick", "Ahead.Tick"}));
    f.Frames(1);
    // The first-frame callbacks come before all the ticks, and Behind gets none because it had its
    // own long ago. The ticks then follow the order of creation, with Born last.
    EXPECT_EQ(ticks(),
              (std::vector<std::string>{"Quiet.OnFirstFrame", "Born.OnFirstFrame", "Behind.Tick",
                                        "A.Tick", "Ahead.Tick", "Quiet.Tick", "Born.Tick"}));
    // The autopilot's look over the active objects follows the same changes.
    std::vector<std::string> seen;
    f.rt->ForEachObject([&seen](SceneObject& o) { seen.push_back(o.name); }, false);
    EXPECT_EQ(seen, (std::vector<std::string>{"Behind", "A", "Ahead", "Quiet", "Born"}));
    f.rt->Destroy(quiet);
    // Switched on again, it returns to its old place between A and Ahead and not to the end, and
    // the destroyed Quiet is gone from the walk without waiting for the frame to end.
    offAhead->SetActive(true);
    seen.clear();
    f.rt->ForEachObject([&seen](SceneObject& o) { seen.push_back(o.name); }, false);
    EXPECT_EQ(seen, (std::vector<std::string>{"Behind", "A", "OffAhead", "Ahead", "Born"}));
}

TEST_F(RuntimeTest, SameInputsGiveTheSameTraceBytes) {
    auto run = [&] {
        // Each run has its own registry, content and runtime, so nothing carries over from the
        // first run to the second.
        RuntimeFixture rf;
        rf.registry.Register<Recorder>("Recorder");
        rf.Make({{"Main", kOneRecorder}, {"Map 1", kEmpty}});
        rf.Frames(1);
        for (int i = 0; i < 50; ++i) {
            // The draw decides which frames write a line, so a generator that started differently
            // or was used in another order would change the trace.
            if (rf.rt->Rng().Range(0, 4) == 0) rf.rt->Log("draw " + std::to_string(i));
            rf.rt->RunFrame();
        }
        rf.rt->LoadScene("Map 1", LoadMode::Additive);
        rf.Frames(2);
        std::string all;
        for (const auto& l : rf.trace.Lines())
            all += l + "\n";
        return all;
    };
    std::string a = run();
    EXPECT_EQ(a, run());
    // Makes sure at least one draw did write a line; otherwise two equal traces would say nothing
    // about the generator.
    EXPECT_NE(a.find("\"kind\":\"log\""), std::string::npos);
}

}  // namespace
}  // namespace vorla
