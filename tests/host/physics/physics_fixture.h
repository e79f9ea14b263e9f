/*
 * Builds a small world for physics tests: the constructor makes a runtime with one empty scene,
 * installs Bullet on it and runs a frame. Tests then add colliders through the shape helpers,
 * which all go through Object, and either query P() directly or run frames. Components added by
 * Listen write contacts to the shared log, which Count reads.
 */
#pragma once
// A runtime with the Bullet physics service installed, and helpers to put colliders in it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/physics.h"
#include "core/scene_object.h"
#include "host/physics/bullet_physics.h"
#include "host/scene/runtime_fixture.h"

namespace vorla::testing {

// Notes every contact call as "<object> <begin|stay|end> <other's object>".
class TouchLog : public Component {
public:
    std::vector<std::string>* lines = nullptr;
    void OnTouchBegin(Collider& other) override { Note("begin", other); }
    void OnTouchStay(Collider& other) override { Note("stay", other); }
    void OnTouchEnd(Collider& other) override { Note("end", other); }

private:
    void Note(const char* what, Collider& other) {
        // A log added without Listen has no target and stays silent.
        if (lines != nullptr)
            lines->push_back(Object().name + " " + what + " " + other.Object().name);
    }
};

struct PhysicsWorld {
    std::vector<std::string> log;  // first, so that it outlives every component writing to it
    RuntimeFixture f;
    // Declared after f, so by default it is destroyed before the runtime.
    std::unique_ptr<BulletPhysics> physics;

    explicit PhysicsWorld(std::vector<std::string> layers = {"Default", "Enemy", "Player"}) {
        f.Make({{"S", R"({"objects": []})"}});
        // Must precede InstallPhysics, which is handed these settings. A name's index is its layer
        // number: "Enemy" is layer 1, mask bit 2.
        f.content->MutableSettings().layers = std::move(layers);
        physics = InstallPhysics(*f.rt, f.content->Settings());
        f.Frames(1);  // the start scene is loaded: new objects go into it
    }

    Physics& P() { return *physics; }

    SceneObject* Object(const std::string& name, Vec3 position, int layer = 0) {
        SceneObject* o = f.rt->CreateObject(name);
        o->SetLocalPosition(position);
        o->layer = layer;
        return o;
    }
    BoxCollider* Box(const std::string& name, Vec3 position, Vec3 size, int layer = 0,
                     bool trigger = false) {
        auto* c = Object(name, position, layer)->AddComponent<BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        return c;
    }
    SphereCollider* Sphere(const std::string& name, Vec3 position, float radius, int layer = 0,
                           bool trigger = false) {
        auto* c = Object(name, position, layer)->AddComponent<SphereCollider>();
        c->radius = radius;
        c->isTrigger = trigger;
        return c;
    }
    // Radius and height keep the component's defaults; callers set them on the returned collider.
    CapsuleCollider* Capsule(const std::string& name, Vec3 position, int layer = 0) {
        return Object(name, position, layer)->AddComponent<CapsuleCollider>();
    }
    TouchLog* Listen(SceneObject* o) {
        auto* l = o->AddComponent<TouchLog>();
        l->lines = &log;
        return l;
    }
    // Matches whole lines, such as "Crate begin Pad", over everything logged since construction
    // unless a test clears the log.
    int Count(const std::string& line) const {
        int n = 0;
        for (const auto& l : log)
            n += l == line ? 1 : 0;
        return n;
    }
};

}  // namespace vorla::testing
