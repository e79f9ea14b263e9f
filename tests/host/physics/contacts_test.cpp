#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/engine.h"
#include "host/physics/physics_fixture.h"

namespace vorla {
namespace {

using testing::PhysicsWorld;

const Vec3 kFar{100, 0, 0};

TEST(Contacts, BeginStayAndEndOnBothSidesExactlyOnce) {
    PhysicsWorld w;
    BoxCollider* pad = w.Box("Pad", {0, 0, 0}, {2, 2, 2}, 0, /*trigger=*/true);
    BoxCollider* crate = w.Box("Crate", kFar, {1, 1, 1});
    w.Listen(&pad->Object());
    w.Listen(&crate->Object());
    w.f.Frames(2);
    EXPECT_TRUE(w.log.empty());

    crate->Object().SetLocalPosition({1.2f, 0, 0});  // overlapping the pad's edge
    w.f.Frames(3);
    crate->Object().SetLocalPosition(kFar);
    w.f.Frames(2);
    EXPECT_EQ(w.log, (std::vector<std::string>{
                         "Pad begin Crate", "Crate begin Pad", "Pad stay Crate", "Crate stay Pad",
                         "Pad stay Crate", "Crate stay Pad", "Pad end Crate", "Crate end Pad"}));
}

TEST(Contacts, WhoTouchesWhom) {
    struct Case {
        bool firstTrigger, secondTrigger;
        bool sameObject;
        bool touches;
    };
    for (const Case& c : {Case{true, false, false, true}, Case{true, true, false, true},
                          Case{false, false, false, false},   // two solids never report
                          Case{true, false, true, false}}) {  // nor does an object with itself
        PhysicsWorld w;
        BoxCollider* a = w.Box("A", {0, 0, 0}, {2, 2, 2}, 0, c.firstTrigger);
        SceneObject* other = c.sameObject ? &a->Object() : w.Object("B", {0.5f, 0, 0});
        other->AddComponent<SphereCollider>()->isTrigger = c.secondTrigger;
        w.Listen(&a->Object());
        w.f.Frames(1);
        EXPECT_EQ(!w.log.empty(), c.touches) << c.firstTrigger << c.secondTrigger << c.sameObject;
    }
}

// An "Enemy" hider standing in a trigger for 2.5 s at 60 frames per second: 150 steps in
// contact.
TEST(Contacts, CountsOverALongContact) {
    PhysicsWorld w;
    SceneObject* hider = &w.Capsule("Hider", kFar, w.P().NameToLayer("Enemy"))->Object();
    BoxCollider* zone = w.Box("Zone", {0, 0, 0}, {4, 4, 4}, 0, /*trigger=*/true);
    w.Listen(hider);
    w.Listen(&zone->Object());
    w.f.Frames(1);
    hider->SetLocalPosition({0, 0, 0});
    w.f.Frames(150);
    hider->SetLocalPosition(kFar);
    w.f.Frames(5);
    for (const char* side : {"Hider", "Zone"}) {
        std::string other = std::string(side) == "Hider" ? "Zone" : "Hider";
        EXPECT_EQ(w.Count(std::string(side) + " begin " + other), 1);
        EXPECT_EQ(w.Count(std::string(side) + " stay " + other), 149);
        EXPECT_EQ(w.Count(std::string(side) + " end " + other), 1);
    }
}

// Pairs begin between pairs that go on and end among them; every step still delivers each
// pair once, in the order of its registration numbers, with no begin or end of its own.
TEST(Contacts, PairsBeginAndEndAmongOthersInTheirOrder) {
    PhysicsWorld w;
    std::vector<SceneObject*> crates;
    for (int i = 1; i <= 4; ++i) {
        const Vec3 at{10.0f * i, 0, 0};
        w.Listen(&w.Box("Pad" + std::to_string(i), at, {2, 2, 2}, 0, /*trigger=*/true)->Object());
    }
    for (int i = 1; i <= 4; ++i)
        crates.push_back(&w.Box("Crate" + std::to_string(i), kFar, {1, 1, 1})->Object());
    auto onPad = [&](int i) { crates[i - 1]->SetLocalPosition({10.0f * i, 0, 0}); };
    w.f.Frames(1);
    onPad(2);
    onPad(4);
    w.f.Frames(1);
    onPad(1);
    onPad(3);
    w.f.Frames(1);
    crates[1]->SetLocalPosition(kFar);
    w.f.Frames(2);
    EXPECT_EQ(w.log, (std::vector<std::string>{
                         "Pad2 begin Crate2", "Pad4 begin Crate4",  // two pairs begin
                         "Pad1 begin Crate1", "Pad2 stay Crate2",   // two more between them
                         "Pad3 begin Crate3", "Pad4 stay Crate4",   //
                         "Pad1 stay Crate1", "Pad2 end Crate2",     // one ends among them
                         "Pad3 stay Crate3", "Pad4 stay Crate4",    //
                         "Pad1 stay Crate1", "Pad3 stay Crate3", "Pad4 stay Crate4"}));
}

TEST(Contacts, DeactivatingOrDisablingEndsTheContact) {
    for (bool deactivate : {true, false}) {
        PhysicsWorld w;
        w.Listen(&w.Box("Pad", {0, 0, 0}, {2, 2, 2}, 0, /*trigger=*/true)->Object());
        BoxCollider* crate = w.Box("Crate", {0, 0, 0}, {1, 1, 1});
        w.Listen(&crate->Object());
        w.f.Frames(2);
        if (deactivate) {
            crate->Object().SetActive(false);
        } else {
            crate->enabled = false;
        }
        w.f.Frames(3);
        // Both sides hear of it, the switched-off one included, and only once.
        EXPECT_EQ(w.Count("Pad end Crate"), 1);
        EXPECT_EQ(w.Count("Crate end Pad"), 1);
        EXPECT_EQ(w.Count("Pad stay Crate"), 1);

        if (deactivate) {
            crate->Object().SetActive(true);
        } else {
            crate->enabled = true;
        }
        w.f.Frames(1);
        EXPECT_EQ(w.Count("Pad begin Crate"), 2);
    }
}

// Records what the survivor's end saw of the destroyed side.
class EndProbe : public Component {
public:
    int ends = 0;
    Collider* other = nullptr;
    std::string otherName, otherTag;
    bool otherDestroyed = false;
    int64_t frame = 0;
    void OnTouchEnd(Collider& c) override {
        ++ends;
        other = &c;
        otherName = c.Object().name;
        otherTag = c.Object().tag;
        otherDestroyed = c.Object().IsDestroyed();
        frame = Engine::Get().FrameCount();
    }
};

// Destroys its object in one of the frame's steps, on request.
class Destroyer : public Component {
public:
    enum class When { Never, Tick, EndOfFrame } when = When::Never;
    void Tick() override {
        if (when == When::Tick) Engine::Get().Destroy(&Object());
        if (when == When::EndOfFrame) StartSequence(AtEnd());
        when = When::Never;
    }
    Sequence AtEnd() {
        co_await WaitEndOfFrame();
        Engine::Get().Destroy(&Object());
    }
};

TEST(Contacts, DestroyingEndsTheContactForTheSurvivorOnly) {
    enum class How { BetweenFrames, InTick, AtEndOfFrame, BySceneLoad };
    for (How how : {How::BetweenFrames, How::InTick, How::AtEndOfFrame, How::BySceneLoad}) {
        SCOPED_TRACE(static_cast<int>(how));
        PhysicsWorld w;
        BoxCollider* pad = w.Box("Pad", {0, 0, 0}, {2, 2, 2}, 0, /*trigger=*/true);
        pad->Object().tag = "Teleport";
        w.Listen(&pad->Object());
        auto* destroyer = pad->Object().AddComponent<Destroyer>();
        CharacterMover* player = w.Object("Player", {0, -1, 0})->AddComponent<CharacterMover>();
        auto* probe = player->Object().AddComponent<EndProbe>();
        w.f.rt->KeepAcrossLoads(&player->Object());
        w.f.Frames(2);
        ASSERT_EQ(w.Count("Pad begin Player"), 1);

        int64_t destroyedIn = w.f.rt->FrameCount() + 1;
        switch (how) {
            case How::BetweenFrames:
                w.f.rt->Destroy(&pad->Object());
                break;
            case How::InTick:
                destroyer->when = Destroyer::When::Tick;
                break;
            case How::AtEndOfFrame:
                destroyer->when = Destroyer::When::EndOfFrame;
                break;
            case How::BySceneLoad:
                w.f.rt->LoadScene("S", LoadMode::Replace);
                break;
        }
        w.f.Frames(3);
        EXPECT_EQ(probe->ends, 1);
        EXPECT_EQ(probe->otherName, "Pad");
        EXPECT_EQ(probe->otherTag, "Teleport");
        EXPECT_TRUE(probe->otherDestroyed);
        // Within the frame it went, or in the next physics step at the latest.
        EXPECT_LE(probe->frame, destroyedIn + 1);
        if (how == How::BetweenFrames || how == How::InTick) {
            EXPECT_EQ(probe->other, pad);  // the collider itself, still in memory
        }
        EXPECT_EQ(w.Count("Pad end Player"), 0);  // the destroyed side hears nothing
    }
}

// A coin pickup destroys itself when touched; the player touches two at once.
class Pickup : public Component {
public:
    void OnTouchBegin(Collider&) override { Engine::Get().Destroy(&Object()); }
};

// The first time it is touched, switches off another object and adds a collider.
class Meddler : public Component {
public:
    SceneObject* victim = nullptr;
    void OnTouchBegin(Collider&) override {
        if (victim == nullptr) return;
        victim->SetActive(false);
        victim = nullptr;
        Object().AddComponent<SphereCollider>()->isTrigger = true;
    }
};

// A trigger that lies still keeps what it knew of its neighbours between steps; every change
// around it still has to reach it: a neighbour that stays, one added beside it, one that
// shrinks away and grows back, one switched off and on, one destroyed.
TEST(Contacts, AStillTriggerHearsOfEveryChangeAroundIt) {
    PhysicsWorld w;
    BoxCollider* pad = w.Box("Pad", {0, 0, 0}, {2, 2, 2}, 0, /*trigger=*/true);
    w.Listen(&pad->Object());
    BoxCollider* wall = w.Box("Wall", {1.5f, 0, 0}, {1, 4, 4});  // overlapping the pad's edge
    w.f.Frames(5);
    BoxCollider* crate = w.Box("Crate", {-1.2f, 0, 0}, {1, 1, 1});
    w.f.Frames(2);
    crate->size = {0.2f, 0.2f, 0.2f};  // clear of the pad now
    w.f.Frames(2);
    crate->size = {1, 1, 1};
    w.f.Frames(1);
    wall->enabled = false;
    w.f.Frames(2);
    wall->enabled = true;
    w.f.Frames(1);
    w.f.rt->Destroy(&crate->Object());
    w.f.Frames(2);

    const std::vector<std::string> expected = {
        "Pad begin Wall", "Pad stay Wall",  "Pad stay Wall",   "Pad stay Wall",
        "Pad stay Wall",  "Pad stay Wall",  "Pad begin Crate",                   // added
        "Pad stay Wall",  "Pad stay Crate", "Pad stay Wall",   "Pad end Crate",  // shrunk
        "Pad stay Wall",  "Pad stay Wall",  "Pad begin Crate",                   // grown back
        "Pad end Wall",                                                          // off
        "Pad stay Crate", "Pad stay Crate", "Pad begin Wall",                    // on
        "Pad stay Crate", "Pad end Crate",                                       // destroyed
        "Pad stay Wall",  "Pad stay Wall"};
    EXPECT_EQ(w.log, expected);
}

// A crowd walking past a still trigger: with many bodies changed in one step the trigger looks
// only at those that share its part of the ground, and must still hear of each exactly while
// it touches.
TEST(Contacts, AStillTriggerAmongACrowdHearsOfEachWhileItTouches) {
    PhysicsWorld w;
    BoxCollider* pad = w.Box("Pad", {0, 0, 0}, {2, 2, 2}, 0, /*trigger=*/true);
    w.Listen(&pad->Object());
    w.f.Frames(2);
    constexpr int kCrowd = 48;
    constexpr float kRadius = 0.25f;
    std::vector<SphereCollider*> crowd;
    for (int i = 0; i < kCrowd; ++i) {
        // Rows across the pad's edge and beyond it; one wide walker stretches the reach.
        float z = -11.9f + 0.5f * static_cast<float>(i);
        crowd.push_back(w.Sphere("S" + std::to_string(i), {-5.05f - 0.3f * (i % 3), 0, z},
                                 i == 0 ? 3.0f : kRadius));
    }
    auto touching = [&](const SphereCollider& s) {
        const Vec3 p = s.Object().Position();
        const float dx = std::max(std::fabs(p.x) - 1, 0.0f);
        const float dz = std::max(std::fabs(p.z) - 1, 0.0f);
        return dx * dx + dz * dz <= s.radius * s.radius;
    };
    std::vector<int> inside(kCrowd, 0);
    int touches = 0;
    for (int frame = 0; frame < 24; ++frame) {
        for (SphereCollider* s : crowd)
            s->Object().SetLocalPosition(s->Object().LocalPosition() + Vec3(0.5f, 0, 0));
        w.log.clear();
        w.f.Frames(1);
        for (int i = 0; i < kCrowd; ++i) {
            const std::string name = "S" + std::to_string(i);
            for (const auto& line : w.log) {
                if (line == "Pad begin " + name) inside[i] = 1;
                if (line == "Pad end " + name) inside[i] = 0;
            }
            EXPECT_EQ(inside[i] == 1, touching(*crowd[i])) << name << " frame " << frame;
            touches += inside[i];
        }
    }
    EXPECT_GT(touches, 0);
}

// A trigger on the move keeps the neighbours it gathered round itself until it leaves that
// room, then stops and lies still. Whatever it comes to touch meanwhile has to reach it: a
// post it walks past, a crowd crossing its way (enough of them to be looked up by where they
// are), a slab wider than that look-up files, a post switched off while it touches, and
// crates dropped just ahead of it that then lie still.
TEST(Contacts, AMovingTriggerHearsOfEverythingItComesToTouch) {
    PhysicsWorld w;
    constexpr float kPad = 0.5f;
    SphereCollider* pad = w.Sphere("Pad", {-3, 0, 0}, kPad, 0, /*trigger=*/true);
    w.Listen(&pad->Object());
    BoxCollider* post = w.Box("Post", {0, 0, 0}, {0.4f, 2, 0.4f});
    BoxCollider* far = w.Box("Far", {2.4f, 0, 0.3f}, {0.4f, 2, 0.4f});
    BoxCollider* slab = w.Box("Slab", {0, 0, 2.03f}, {40, 0.2f, 0.2f});
    constexpr int kCrowd = 40;
    constexpr float kRadius = 0.25f;
    std::vector<SphereCollider*> crowd;
    for (int i = 0; i < kCrowd; ++i) {
        crowd.push_back(w.Sphere(
            "S" + std::to_string(i),
            {-3.07f + 0.15f * static_cast<float>(i), 0, 3.01f + 0.1f * static_cast<float>(i)},
            kRadius));
    }
    std::vector<BoxCollider*> crates;
    for (int i = 0; i < 3; ++i)
        crates.push_back(w.Box("Crate" + std::to_string(i), kFar, {0.4f, 2, 0.4f}));
    w.f.Frames(2);

    // How far the pad's centre lies from a box, and whether that is a touch beyond doubt.
    auto boxGap = [&](const BoxCollider& b) {
        const Vec3 p = pad->Object().Position() - b.Object().Position();
        const Vec3 h = b.size * 0.5f;
        const float dx = std::max(std::fabs(p.x) - h.x, 0.0f);
        const float dy = std::max(std::fabs(p.y) - h.y, 0.0f);
        const float dz = std::max(std::fabs(p.z) - h.z, 0.0f);
        return std::sqrt(dx * dx + dy * dy + dz * dz) - kPad;
    };
    struct Watched {
        std::string name;
        std::function<float()> gap;  // below zero: touching
        std::function<bool()> on;
        int inside = 0;
    };
    std::vector<Watched> watched;
    watched.push_back({"Post", [&] { return boxGap(*post); }, [&] { return post->enabled; }});
    watched.push_back({"Far", [&] { return boxGap(*far); }, [] { return true; }});
    watched.push_back({"Slab", [&] { return boxGap(*slab); }, [] { return true; }});
    for (SphereCollider* s : crowd) {
        watched.push_back({s->Object().name,
                           [s, pad] {
                               return Vec3::Distance(s->Object().Position(),
                                                     pad->Object().Position()) -
                                      kPad - kRadius;
                           },
                           [] { return true; }});
    }
    for (BoxCollider* c : crates)
        watched.push_back({c->Object().name, [&, c] { return boxGap(*c); }, [] { return true; }});
    std::vector<int> touched(watched.size(), 0);
    for (int frame = 0; frame < 45; ++frame) {
        if (frame < 36) {
            pad->Object().SetLocalPosition(pad->Object().LocalPosition() + Vec3(0.15f, 0, 0));
        }
        for (SphereCollider* s : crowd)
            s->Object().SetLocalPosition(s->Object().LocalPosition() + Vec3(0, 0, -0.2f));
        slab->Object().SetLocalPosition(slab->Object().LocalPosition() + Vec3(0, 0, -0.1f));
        if (frame == 22) post->enabled = false;
        if (frame >= 3 && frame < 6) {
            // Clear of the pad's bounds, but where its next step takes it.
            crates[static_cast<size_t>(frame - 3)]->Object().SetLocalPosition(
                pad->Object().Position() + Vec3(kPad + 0.31f, 0, 0.1f * static_cast<float>(frame)));
        }
        w.log.clear();
        w.f.Frames(1);
        for (size_t i = 0; i < watched.size(); ++i) {
            Watched& x = watched[i];
            for (const auto& line : w.log) {
                if (line == "Pad begin " + x.name) x.inside = 1;
                if (line == "Pad end " + x.name) x.inside = 0;
            }
            const float gap = x.gap();
            if (std::fabs(gap) < 1e-3f) continue;  // too close to call in floats
            EXPECT_EQ(x.inside == 1, x.on() && gap < 0) << x.name << " frame " << frame;
            touched[i] += x.inside;
        }
    }
    const size_t crowdAt = 3;
    for (size_t i = 0; i < watched.size(); ++i) {
        if (i < crowdAt || i >= crowdAt + kCrowd) {
            EXPECT_GT(touched[i], 0) << watched[i].name;
        }
    }
    EXPECT_GT(std::count_if(touched.begin() + crowdAt, touched.begin() + crowdAt + kCrowd,
                            [](int n) { return n > 0; }),
              3);
}

// A moving trigger switched off hears nothing of what moves meanwhile; switched on again
// within the room it had gathered its neighbours for, it must not trust that room.
TEST(Contacts, AMovingTriggerSwitchedOffGathersItsNeighboursAfresh) {
    PhysicsWorld w;
    SphereCollider* pad = w.Sphere("Pad", {0, 0, 0}, 0.5f, 0, /*trigger=*/true);
    w.Listen(&pad->Object());
    BoxCollider* crate = w.Box("Crate", kFar, {0.4f, 2, 0.4f});
    w.f.Frames(1);
    for (int i = 0; i < 2; ++i) {
        pad->Object().SetLocalPosition(pad->Object().LocalPosition() + Vec3(0.05f, 0, 0));
        w.f.Frames(1);
    }
    pad->enabled = false;
    w.f.Frames(1);
    crate->Object().SetLocalPosition({0.85f, 0, 0});  // 0.05 clear of the pad
    w.f.Frames(1);
    pad->enabled = true;
    pad->Object().SetLocalPosition(pad->Object().LocalPosition() + Vec3(0.1f, 0, 0));
    w.f.Frames(1);
    EXPECT_EQ(w.log, std::vector<std::string>{"Pad begin Crate"});
}

TEST(Contacts, CallbacksMayDestroyDeactivateAndAdd) {
    PhysicsWorld w;
    // The player stands across both coins; the bystander touches the second coin only.
    for (auto [name, x] : {std::pair{"Coin1", -0.6f}, {"Coin2", 0.6f}}) {
        BoxCollider* coin = w.Box(name, {x, 0, 0}, {1, 1, 1}, 0, /*trigger=*/true);
        coin->Object().AddComponent<Pickup>();
    }
    SceneObject* bystander = &w.Box("Bystander", {1, 0, 0}, {0.5f, 0.5f, 0.5f})->Object();
    w.Listen(bystander);
    SceneObject* player = &w.Capsule("Player", {0, 0, 0})->Object();
    w.Listen(player);
    player->AddComponent<Meddler>()->victim = bystander;
    w.f.Frames(4);

    // Each coin went in its own begin; the player heard of both, begin and end once each.
    EXPECT_EQ(w.log, (std::vector<std::string>{"Player begin Coin1", "Player begin Coin2",
                                               "Player end Coin1", "Player end Coin2"}));
    // The bystander was switched off before its contact was delivered: it never began.
    EXPECT_EQ(w.Count("Bystander begin Coin2"), 0);
    // The collider added on the way is a collider like any other.
    ASSERT_EQ(player->Components().size(), 4u);
    EXPECT_EQ(w.P().OverlapBox({0, 0, 0}, {0.1f, 0.1f, 0.1f}, Quat()).size(), 2u);
}

}  // namespace
}  // namespace vorla
