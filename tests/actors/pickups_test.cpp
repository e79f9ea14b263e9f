// Boosters, teleport pads and self-returning effects.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "actors/actors_fixture.h"
#include "actors/auto_destroy.h"
#include "actors/booster_control.h"
#include "actors/teleport.h"
#include "core/physics.h"
#include "core/scene_object.h"
#include "entity/base_entity.h"
#include "host/physics/bullet_physics.h"
#include "host/pool/object_pools.h"
#include "host/scene/runtime_fixture.h"

namespace vorla {
namespace {

// Steps a runtime frame by frame and compares component state and trace lines with what the
// elapsed frames should have brought about. The booster and pool tests choose their own frame
// time, so a frame count there stands for a number of seconds. The teleport tests move characters
// through trigger boxes, and Walker gives them an entity whose IsTeleport flag ends a walk. Traced
// cuts trace lines down to their payload, so whole event sequences can be compared in order.
class Walker : public BaseEntity {};

// The kept trace lines of one kind, each cut down to the part after its kind.
std::vector<std::string> Traced(const testing::RuntimeFixture& f, const std::string& kind) {
    std::vector<std::string> out;
    // The closing quote keeps a kind from matching a longer one that starts the same way, and the
    // comma means that fields must follow it.
    const std::string tag = "\"kind\":\"" + kind + "\",";
    for (const std::string& line : f.trace.Lines()) {
        if (auto at = line.find(tag); at != std::string::npos)
            out.push_back(line.substr(at + tag.size()));
    }
    return out;
}

// A booster lasts 6 s, which is 60 frames of 0.1 s plus the frame that starts the countdown. The
// process value runs from 1 down to 0.
TEST(BoosterControl, TimersFractionsAndExclusion) {
    testing::RuntimeFixture f;
    RuntimeOptions o;
    o.dt = 0.1;
    f.Make({{"S", R"({"objects": []})"}}, {}, o);
    f.Frames(1);
    auto* b = f.rt->CreateObject("hider")->AddComponent<BoosterControl>();
    EXPECT_TRUE(b->IsOffBoosterSpeed());
    b->CollectSpeed();
    EXPECT_FLOAT_EQ(b->GetSpeedProcess(), 1);
    f.Frames(31);  // 3 s of countdown after the frame that starts it
    // 30 counted frames are 3 of the 6 seconds, so half is left. The tolerance is one frame's
    // share, 0.1 / 6, plus a little for rounding.
    EXPECT_NEAR(b->GetSpeedProcess(), 0.5f, 0.1f / 6 + 1e-5f);
    b->CollectSpeedX2();  // the other speed booster turns this one off at once
    EXPECT_TRUE(b->IsOffBoosterSpeed());
    EXPECT_FLOAT_EQ(b->GetSpeedX2Process(), 1);
    // Ghost is no speed booster, so it runs beside the doubled speed, and both run out within the
    // same 61 frames.
    b->CollectGhost();
    f.Frames(61);
    EXPECT_TRUE(b->IsOffBoosterSpeedX2());
    EXPECT_TRUE(b->IsOffBoosterGhoost());
    // A countdown may step slightly past zero in its last frame, so this check allows negative
    // values; a cancelled booster below must read exactly 0.
    EXPECT_LE(b->GetGhostProcess(), 0);
    b->CollectSpeed();
    b->CollectGhost();
    b->ForceCancleAllBooster();
    EXPECT_EQ(b->GetSpeedProcess(), 0);
    EXPECT_EQ(b->GetGhostProcess(), 0);
    // Every start has its end, whether the time ran out, another booster took over or the
    // match cancelled them.
    auto line = [](const char* booster, const char* state) {
        return std::string("\"booster\":\"") + booster + "\",\"state\":\"" + state + "\"}";
    };
    // The order matters: the first speed ends before speed_x2 starts, and where two boosters end
    // together, the speed one is reported before ghost. Five starts are matched by five ends.
    EXPECT_EQ(Traced(f, "booster"),
              (std::vector<std::string>{line("speed", "start"), line("speed", "end"),
                                        line("speed_x2", "start"), line("ghost", "start"),
                                        line("speed_x2", "end"), line("ghost", "end"),
                                        line("speed", "start"), line("ghost", "start"),
                                        line("speed", "end"), line("ghost", "end")}));
}

// Two pads and a player character walking with a mover; the pads are the map's triggers.
class TeleportTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterPhysicsComponents(f.registry);
        f.registry.Register<Teleport>("Teleport");
        f.registry.Register<Walker>("Walker");
        f.Make({{"Map", R"({"objects": [
            {"name": "A", "position": [0, 0, 0], "components": [
                {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [1, 2, 1]}},
                {"type": "Teleport", "fields": {"Target": "B"}}]},
            {"name": "B", "position": [10, 0, 0], "components": [
                {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [1, 2, 1]}},
                {"type": "Teleport", "fields": {"Target": "A"}}]},
            {"name": "Hider", "tag": "Player", "position": [-3, 0, 0], "components": [
                {"type": "CharacterMover"}, {"type": "Walker"}]},
            {"name": "Crate", "position": [0, 0, 5], "components": [
                {"type": "CharacterMover"}, {"type": "Walker"}]}]})"}});
        // Physics needs the runtime that Make built, and it is in place before the first frame
        // runs.
        physics = InstallPhysics(*f.rt, f.content->Settings());
        f.Frames(1);
        // Roots are taken by position, so these indexes follow the order of the objects in the
        // JSON above; a new object belongs at the end.
        auto& roots = f.rt->FindScene("Map")->Roots();
        a = roots[0]->GetComponent<Teleport>();
        b = roots[1]->GetComponent<Teleport>();
        hider = roots[2];
        crate = roots[3];
    }
    // Walks until the frames are up or a pad took the walker: a player's character lets go
    // of the stick while it teleports.
    void Walk(SceneObject* who, Vec3 step, int frames) {
        for (int i = 0; i < frames && !who->GetComponent<Walker>()->IsTeleport; ++i) {
            who->GetComponent<CharacterMover>()->Move(step);
            f.Frames(1);
        }
    }
    testing::RuntimeFixture f;
    // Declared after f, so it is destroyed before the runtime it was installed on.
    std::unique_ptr<BulletPhysics> physics;
    Teleport* a = nullptr;
    Teleport* b = nullptr;
    SceneObject* hider = nullptr;
    SceneObject* crate = nullptr;
};

// Both pads are 1 unit wide, so their triggers reach 0.5 to each side. From x = -3, six steps of
// 0.5 get no further than 0, so standing at x = 10 can only come from the teleport.
TEST_F(TeleportTest, StepOnArriveAtThePairAndReuseOnlyAfterSteppingOff) {
    Walk(hider, Vec3(0.5f, 0, 0), 6);  // onto pad A
    EXPECT_NEAR(hider->Position().x, 10, 1e-4);
    const auto teleports = Traced(f, "teleport");
    ASSERT_EQ(teleports.size(), 1u);
    // Fields ahead of "to" are skipped; only the destination and the traveller are compared.
    EXPECT_EQ(teleports[0].substr(teleports[0].find("\"to\"")),
              "\"to\":[10.0,0.0,0.0],\"who\":\"Hider\"}");
    EXPECT_FALSE(b->IsEnableTele);     // arrived inside B: no bounce back
    // Walk does nothing while IsTeleport is set, so this wait has to be over before the character
    // can step off the pad.
    f.Frames(31);                      // the teleport's half second passes
    Walk(hider, Vec3(0, 0, 0.5f), 6);  // off B
    EXPECT_TRUE(b->IsEnableTele);
    EXPECT_TRUE(a->IsEnableTele);       // A re-enabled when the character left it
    // Six steps took the character up to 3 units off, well clear of the box, and the same number
    // leads back into it. The pad, enabled again, sends it to A at x = 0.
    Walk(hider, Vec3(0, 0, -0.5f), 6);  // back onto B
    EXPECT_NEAR(hider->Position().x, 0, 1e-4);
}

// The crate has the same mover and entity as the hider but no Player tag. Twelve steps of 0.5 take
// it from z = 5 to about -1, through the whole trigger, and the pad must stay enabled.
TEST_F(TeleportTest, OnlyThePlayerTeleports) {
    Walk(crate, Vec3(0, 0, -0.5f), 12);  // straight through pad A
    EXPECT_LT(crate->Position().z, 0);
    EXPECT_NEAR(crate->Position().x, 0, 1e-4);
    EXPECT_TRUE(a->IsEnableTele);
}

TEST(AutoDestroy, ReturnsToItsPoolTwoSecondsAfterEverySpawn) {
    testing::RuntimeFixture f;
    f.registry.Register<AutoDestroy>("AutoDestroy");
    RuntimeOptions o;
    o.dt = 0.25;
    f.Make({{"S", R"({"objects": []})"}}, testing::EffectTemplates({"CoinCollect"}), o);
    auto pools = testing::InstallEffectPool(f, {"CoinCollect"});
    ASSERT_NE(pools, nullptr);
    f.Frames(1);
    // The second round shows that the timer starts afresh with a new spawn, after the object has
    // already been home once.
    for (int round = 0; round < 2; ++round) {
        SceneObject* fx = pools->Spawn("Effect", "CoinCollect", Vec3(), Quat(), nullptr);
        ASSERT_NE(fx, nullptr);
        f.Frames(7);  // 1.75 s later
        EXPECT_TRUE(pools->IsSpawned(fx)) << round;
        f.Frames(1);  // 2 s
        EXPECT_FALSE(pools->IsSpawned(fx)) << round;
        EXPECT_FALSE(fx->ActiveSelf());
    }
    EXPECT_TRUE(f.Kind("error").empty());

    // Sent home early and spawned again, the first spawn's return still comes at its time.
    SceneObject* fx = pools->Spawn("Effect", "CoinCollect", Vec3(), Quat(), nullptr);
    f.Frames(4);  // 1 s
    pools->Despawn(fx);
    f.Frames(2);  // 1.5 s
    // The pool has to hand back the very same object; with another one, the next checks would say
    // nothing about the first spawn's timer.
    ASSERT_EQ(pools->Spawn("Effect", "CoinCollect", Vec3(), Quat(), nullptr), fx);
    f.Frames(2);  // 2 s
    // Only half a second after the second spawn, the timer set by the first one sends the object
    // home. Despawn left that timer running, and the second spawn's own call is still pending on
    // the parked object.
    EXPECT_FALSE(pools->IsSpawned(fx));
    EXPECT_TRUE(fx->GetComponent<AutoDestroy>()->IsInvoking("OnDespawn"));
}

// All three objects come from the pool "Sparks" but name different pools to return to: Spark its
// own, Stray one that exists but didn't spawn it, Lost one that doesn't exist. Each must end up
// parked, and only the last two report an error.
TEST(AutoDestroy, GoesBackToThePoolItNamesAndSaysSoWhenThatPoolDidNotSpawnIt) {
    testing::RuntimeFixture f;
    f.registry.Register<AutoDestroy>("AutoDestroy");
    RuntimeOptions o;
    o.dt = 0.25;
    // Builds a template entry, its name and its JSON text, with an AutoDestroy whose PoolName is
    // the given pool.
    auto item = [](const char* name, const char* pool) {
        return std::pair<std::string, std::string>(
            name, std::string(R"({"name": ")") + name +
                      R"(", "components": [{"type": "AutoDestroy", "fields": {"PoolName": ")" +
                      pool + R"("}}]})");
    };
    f.Make({{"S", R"({"objects": []})"}},
           {item("Spark", "Sparks"),
            item("Stray", "Effect"),
            item("Lost", "Nowhere"),
            {"CoinCollect", testing::EffectTemplates({"CoinCollect"})[0].second}},
           o);
    PoolSpecs specs;
    ASSERT_FALSE(ParsePoolSpecs("pools.json", R"({
        "Effect": {"CoinCollect": {"template": "CoinCollect"}},
        "Sparks": {"Spark": {"template": "Spark"}, "Stray": {"template": "Stray"},
                   "Lost": {"template": "Lost"}}})",
                                *f.content, specs));
    auto pools = InstallPools(*f.rt, specs);
    f.Frames(1);
    SceneObject* spark = pools->Spawn("Sparks", "Spark", Vec3(), Quat(), nullptr);
    SceneObject* stray = pools->Spawn("Sparks", "Stray", Vec3(), Quat(), nullptr);
    SceneObject* lost = pools->Spawn("Sparks", "Lost", Vec3(), Quat(), nullptr);
    f.Frames(8);  // 2 s
    for (SceneObject* fx : {spark, stray, lost}) {
        EXPECT_FALSE(pools->IsSpawned(fx)) << fx->name;
        EXPECT_FALSE(fx->IsDestroyed()) << fx->name;  // parked, not lost
    }
    std::vector<std::string> errors;
    // Error lines are JSON, so only their text is compared and the other fields don't matter.
    for (const std::string& line : f.Kind("error"))
        errors.push_back(nlohmann::json::parse(line)["text"]);
    // Stray was spawned before Lost and is reported first. Its name is read from the object, not
    // written out here.
    EXPECT_EQ(errors, (std::vector<std::string>{"Pool 'Effect' did not spawn '" + stray->name + "'",
                                                "Pool 'Nowhere' does not exist"}));
}

}  // namespace
}  // namespace vorla
