#pragma once
// What the actor tests share: a hider that only remembers what a seeker did to it, hiders
// parked in a row off the map until a test brings them in, the "Effect" pool of bare
// self-returning effects, and running frames until a condition holds.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "actors/auto_destroy.h"
#include "entity/base_entity.h"
#include "flow/game_manager.h"
#include "host/pool/object_pools.h"
#include "host/scene/runtime_fixture.h"

namespace vorla::testing {

// A hit kills it, and death takes it off the registry as a real hider's does.
class FakeHider : public BaseEntity {
public:
    void OnCatchByPlayer() override { ++caught; }
    void OnTakenDamage() override {
        ++hits;
        IsDie = true;
        if (GameManager::instance != nullptr) GameManager::instance->UnRegisterEntity(this);
    }
    int caught = 0;
    int hits = 0;
};

// Scene entries for `count` hiders H0, H1, ... on the "Enemy" layer, each a sphere collider
// and a FakeHider, three apart from (x, 0, z); each entry starts with its comma.
inline std::string ParkedHiders(int count, int x, int z) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += R"(, {"name": "H)" + std::to_string(i) + R"(", "layer": "Enemy", "position": [)" +
               std::to_string(x + 3 * i) + ", 0, " + std::to_string(z) + R"(], "components": [
            {"type": "SphereCollider", "fields": {"center": [0, 0.5, 0]}},
            {"type": "FakeHider"}]})";
    }
    return out;
}

// The parked hiders of `scene`, H0 into out[0] and so on.
template <size_t N>
void FindParkedHiders(Runtime& rt, const std::string& scene, FakeHider* (&out)[N]) {
    for (SceneObject* root : rt.FindScene(scene)->Roots()) {
        if (root->name.size() == 2 && root->name[0] == 'H' && size_t(root->name[1] - '0') < N)
            out[root->name[1] - '0'] = root->GetComponent<FakeHider>();
    }
}

// Templates for RuntimeFixture::Make: each effect a bare object that returns to its pool.
inline std::vector<std::pair<std::string, std::string>> EffectTemplates(
    std::initializer_list<std::string> names) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const std::string& name : names) {
        out.push_back(
            {name, R"({"name": ")" + name + R"(", "components": [{"type": "AutoDestroy"}]})"});
    }
    return out;
}

// The "Effect" pool of those templates; after Make, before the first frame. Null, with the
// test failed, if the pool does not parse.
inline std::unique_ptr<HostObjectPools> InstallEffectPool(
    RuntimeFixture& f, std::initializer_list<std::string> names) {
    std::string effects;
    for (const std::string& name : names) {
        if (!effects.empty()) effects += ", ";
        effects += '"' + name + R"(": {"template": ")" + name + R"("})";
    }
    PoolSpecs specs;
    if (auto e =
            ParsePoolSpecs("pools.json", R"({"Effect": {)" + effects + "}}", *f.content, specs)) {
        ADD_FAILURE() << e->Line();
        return nullptr;
    }
    return InstallPools(*f.rt, specs);
}

// Runs frames until the condition holds, at most `limit`; false if it never did.
template <class F>
bool RunUntil(RuntimeFixture& f, F done, int limit) {
    for (int i = 0; i < limit && !done(); ++i)
        f.Frames(1);
    return done();
}

}  // namespace vorla::testing
