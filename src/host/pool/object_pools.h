#pragma once
// Pools are content: assets/pools.json names each pool's items and the template behind each,
// e.g. {"Effect": {"CoinCollect": {"template": "CoinCollect", "preload": 4}}}. Parked copies
// live under a root that survives scene loads, so pools fill once per run.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/pool.h"
#include "core/ref.h"
#include "host/scene/content.h"
#include "host/scene/runtime.h"

namespace vorla {

struct PoolItemSpec {
    std::string templateName;
    int preload = 0;
};
using PoolSpecs =
    std::map<std::string, std::map<std::string, PoolItemSpec, std::less<>>, std::less<>>;

// Reads pools.json; a missing file means no pools. Template names are checked against content.
std::optional<ContentError> LoadPoolSpecs(const std::filesystem::path& file,
                                          const ContentLibrary& content, PoolSpecs& out);
std::optional<ContentError> ParsePoolSpecs(const std::string& file, const std::string& text,
                                           const ContentLibrary& content, PoolSpecs& out);

class HostObjectPools final : public ObjectPools {
public:
    HostObjectPools(Runtime& rt, PoolSpecs specs) : rt_(rt), specs_(std::move(specs)) {}
    SceneObject* Spawn(std::string_view pool, std::string_view item, Vec3 position, Quat rotation,
                       SceneObject* parent) override;
    void Despawn(SceneObject* object) override;
    void Despawn(std::string_view pool, SceneObject* object) override;
    bool IsSpawned(const SceneObject* object) const override;
    // Makes the preloaded copies; call once the first scene is up.
    void Preload();
    size_t Parked(std::string_view pool, std::string_view item) const;

private:
    struct Slot {
        Ref<SceneObject> object;
        std::string pool;
        std::string item;
        bool spawned = false;
    };
    SceneObject* Root();
    SceneObject* Make(const std::string& pool, const std::string& item, const PoolItemSpec& spec);
    Slot* Find(const SceneObject* object);
    const Slot* Find(const SceneObject* object) const;

    Runtime& rt_;
    PoolSpecs specs_;
    Ref<SceneObject> root_;
    std::vector<Slot> slots_;  // every copy made, in creation order
};

std::unique_ptr<HostObjectPools> InstallPools(Runtime& rt, PoolSpecs specs);

}  // namespace vorla
