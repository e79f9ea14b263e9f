/*
 * Reads pool descriptions from JSON and keeps reusable copies of templates, so a spawn can take an
 * inactive copy instead of instantiating one. Parsed specs go through InstallPools into a
 * HostObjectPools, which is registered as the runtime's ObjectPools service. Each copy has a slot
 * recording its pool, its item and whether it is out; Spawn takes a parked slot or makes a new
 * one, and Despawn parks it again under a shared root object. The slots hold references that can
 * go empty when a copy dies elsewhere, so lookups and counts must allow for that.
 */
#include "host/pool/object_pools.h"

#include <nlohmann/json.hpp>

#include "core/scene_object.h"
#include "host/scene/content.h"

namespace vorla {

using nlohmann::json;

// Fills a local table and moves it to `out` only at the end, so an error leaves the caller's specs
// as they were. The first problem found stops the parse.
std::optional<ContentError> ParsePoolSpecs(const std::string& file, const std::string& text,
                                           const ContentLibrary& content, PoolSpecs& out) {
    json j;
    if (auto e = ParseJsonText(file, text, j)) return e;
    if (!j.is_object()) return ContentError{file, "", "expected an object of pools"};
    PoolSpecs specs;
    for (const auto& [pool, items] : j.items()) {
        if (!items.is_object()) return ContentError{file, pool, "expected an object of items"};
        for (const auto& [item, spec] : items.items()) {
            // Errors name the spot by dotted path: a bad preload on item "b" of pool "a" is
            // reported at "a.b.preload".
            std::string at = pool + "." + item;
            if (!spec.is_object()) return ContentError{file, at, "expected {\"template\": NAME}"};
            PoolItemSpec s;
            for (const auto& [key, value] : spec.items()) {
                if (key == "template" && value.is_string()) {
                    // A count of 1000 passes; 1001 falls to the error branch, which words a bad
                    // value of a known key differently from an unknown key.
                    s.templateName = value;
                } else if (key == "preload" && value.is_number_integer() && value.get<int>() >= 0 &&
                           value.get<int>() <= 1000) {
                    s.preload = value;
                } else {
                    return ContentError{file, at + "." + key,
                                        key == "template" || key == "preload"
                                            ? "expected a template name / a count from 0 to 1000"
                                            : "unknown key"};
                }
            }
            if (s.templateName.empty()) return ContentError{file, at, "needs a \"template\""};
            // Checked here so a misspelt name is reported with its place in the file, not at the
            // first spawn.
            if (content.Template(s.templateName) == nullptr) {
                return ContentError{file, at + ".template",
                                    "no template named \"" + s.templateName + "\""};
            }
            // A pool gets its entry with its first item, so a pool written as {} leaves none and
            // later counts as unknown.
            specs[pool][item] = s;
        }
    }
    out = std::move(specs);
    return std::nullopt;
}

std::optional<ContentError> LoadPoolSpecs(const std::filesystem::path& file,
                                          const ContentLibrary& content, PoolSpecs& out) {
    std::error_code ec;
    // Pools are optional: a missing file means none, and clears whatever `out` held.
    if (!std::filesystem::exists(file, ec)) {
        out.clear();
        return std::nullopt;
    }
    std::string problem;
    const std::optional<std::string> text = ReadFile(file, &problem);
    if (!text) return ContentError{file.string(), "", problem};
    return ParsePoolSpecs(file.string(), *text, content, out);
}

// Made on first use and kept across scene loads, so parked copies outlive the scene; made anew if
// the reference has gone empty.
SceneObject* HostObjectPools::Root() {
    if (!root_) {
        SceneObject* root = rt_.CreateObject("Pools");
        rt_.KeepAcrossLoads(root);
        root_ = Ref<SceneObject>(root);
    }
    return root_.get();
}

// Adds the new slot at the end, marked as parked; Spawn relies on that position. The caller sets
// the active state.
SceneObject* HostObjectPools::Make(const std::string& pool, const std::string& item,
                                   const PoolItemSpec& spec) {
    SceneObject* obj = rt_.Instantiate({spec.templateName}, Vec3(), Quat(), Root());
    if (obj == nullptr) return nullptr;
    slots_.push_back({Ref<SceneObject>(obj), pool, item, false});
    return obj;
}

void HostObjectPools::Preload() {
    for (const auto& [pool, items] : specs_) {
        for (const auto& [item, spec] : items) {
            for (int i = 0; i < spec.preload; ++i) {
                if (SceneObject* obj = Make(pool, item, spec)) obj->SetActive(false);
            }
        }
    }
}

// Reuses the earliest-made parked copy, else grows the pool: with a preload of 2, a third spawn
// while both are out makes a third copy. The preload is no upper limit.
SceneObject* HostObjectPools::Spawn(std::string_view pool, std::string_view item, Vec3 position,
                                    Quat rotation, SceneObject* parent) {
    auto p = specs_.find(pool);
    const PoolItemSpec* spec = nullptr;
    if (p != specs_.end()) {
        auto it = p->second.find(item);
        if (it != p->second.end()) spec = &it->second;
    }
    if (spec == nullptr) {
        rt_.LogError("Pool '" + std::string(pool) + "' has no item '" + std::string(item) + "'");
        return nullptr;
    }
    // Copies die with a parent they were spawned under; forget those.
    std::erase_if(slots_, [](const Slot& s) { return !s.object; });
    for (Slot& s : slots_) {
        if (s.spawned || s.pool != pool || s.item != item) continue;
        SceneObject* obj = s.object.get();
        s.spawned = true;
        // Only parent, placement and active state are set again; anything else the copy changed in
        // its last use stays. Activation comes last, so the copy is already in place.
        obj->SetParent(parent != nullptr ? parent : Root(), false);
        obj->SetPositionAndRotation(position, rotation);
        obj->SetActive(true);
        return obj;
    }
    SceneObject* obj = Make(std::string(pool), std::string(item), *spec);
    if (obj == nullptr) return nullptr;
    slots_.back().spawned = true;
    if (parent != nullptr) obj->SetParent(parent, false);
    obj->SetPositionAndRotation(position, rotation);
    obj->SetActive(true);
    return obj;
}

HostObjectPools::Slot* HostObjectPools::Find(const SceneObject* object) {
    for (Slot& s : slots_) {
        // The null test keeps a null argument from matching a slot whose reference is empty.
        if (s.object.get() == object && object != nullptr) return &s;
    }
    return nullptr;
}

const HostObjectPools::Slot* HostObjectPools::Find(const SceneObject* object) const {
    return const_cast<HostObjectPools*>(this)->Find(object);
}

void HostObjectPools::Despawn(SceneObject* object) {
    if (object == nullptr || object->IsDestroyed()) return;
    Slot* s = Find(object);
    // An object no slot knows is destroyed, so callers may pass ones made outside the pools.
    if (s == nullptr) {
        rt_.Destroy(object);
        return;
    }
    // A second despawn of a parked copy does nothing.
    if (!s->spawned) return;
    s->spawned = false;
    object->SetActive(false);
    object->SetParent(Root(), false);
}

// A wrong pool name is only logged; the object is still despawned through its own slot, or
// destroyed if it has none.
void HostObjectPools::Despawn(std::string_view pool, SceneObject* object) {
    if (object == nullptr || object->IsDestroyed()) return;
    const Slot* s = Find(object);
    if (specs_.find(pool) == specs_.end()) {
        rt_.LogError("Pool '" + std::string(pool) + "' does not exist");
    } else if (s == nullptr || s->pool != pool) {
        rt_.LogError("Pool '" + std::string(pool) + "' did not spawn '" + object->name + "'");
    }
    Despawn(object);
}

bool HostObjectPools::IsSpawned(const SceneObject* object) const {
    const Slot* s = Find(object);
    return s != nullptr && s->spawned;
}

size_t HostObjectPools::Parked(std::string_view pool, std::string_view item) const {
    size_t n = 0;
    // Dead copies keep their slots until the next Spawn clears them, hence the test of the
    // reference.
    for (const Slot& s : slots_)
        n += s.object && !s.spawned && s.pool == pool && s.item == item;
    return n;
}

// The runtime gets a bare pointer while the caller owns the pools, so the result must be kept for
// as long as the service is used. Preloading is a separate call.
std::unique_ptr<HostObjectPools> InstallPools(Runtime& rt, PoolSpecs specs) {
    auto pools = std::make_unique<HostObjectPools>(rt, std::move(specs));
    rt.AddService<ObjectPools>(pools.get());
    return pools;
}

}  // namespace vorla
