#pragma once
// The navigation service on Detour: one loaded mesh, the queries the game asks of it, and
// the agents that walk on it (see nav_agent.h). Masks become Detour include flags: every
// polygon carries the flag 1 << its area, so a mask lets a polygon through when its area's
// bit is set.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/navigation.h"
#include "core/ref.h"
#include "core/registry.h"
#include "host/scene/runtime.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;
typedef unsigned int dtPolyRef;

namespace vorla {

class DetourAgent;

class DetourNavigation final : public Navigation {
public:
    // The longest path, in polygons, that a query or an agent's corridor holds.
    static constexpr int kMaxPathPolys = 256;

    DetourNavigation();
    ~DetourNavigation() override;
    DetourNavigation(const DetourNavigation&) = delete;
    DetourNavigation& operator=(const DetourNavigation&) = delete;

    // Loads a blob made by BuildNavMesh, replacing the current mesh. A blob that is not a
    // whole Detour mesh is refused with one line in *error and the current mesh stays.
    // `key` is the blob's name from NewNavMeshKey, for MeshKey; 0 when it has none.
    bool LoadMesh(const std::vector<unsigned char>& navMeshData, std::string* error,
                  uint64_t key = 0);
    void Clear();

    bool SamplePosition(Vec3 source, NavMeshHit* hit, float maxDistance, int areaMask) override;
    bool Raycast(Vec3 source, Vec3 target, NavMeshHit* hit, int areaMask) override;
    int GetAreaFromName(std::string_view name) const override { return NavAreaFromName(name); }
    bool CalculatePath(Vec3 from, Vec3 to, int areaMask, std::vector<Vec3>* corners) override;
    bool HasMesh() const override { return mesh_ != nullptr; }
    uint64_t MeshKey() const override { return key_; }
    std::unique_ptr<NavAgentBackend> AttachAgent(NavMeshAgent& agent) override;

    // One navigation step of the frame: every live agent, in the order they were made.
    void StepAgents(float dt);

    // How far from the mesh a point may be and still count as on it, for agents, ray starts
    // and path ends: half extents of the search box.
    Vec3 placeExtents{2.0f, 2.0f, 2.0f};

    // For agents and benchmarks: the loaded mesh, and a count that changes with every load.
    const dtNavMesh* Mesh() const { return mesh_; }
    dtNavMeshQuery* Query() const { return query_; }
    uint64_t Generation() const { return generation_; }
    // The nearest polygon under mask within extents of p, by straight 3D distance; 0 if none.
    dtPolyRef Nearest(Vec3 p, Vec3 extents, const dtQueryFilter& filter, Vec3* nearest) const;
    // The polygons from start toward goal into path (room for kMaxPathPolys), and their count;
    // 0 when there is none. A goal it cannot reach is moved to the point nearest it on the last
    // polygon the path gets to.
    int FindPath(dtPolyRef startRef, const float* start, dtPolyRef endRef, float* goal,
                 const dtQueryFilter& filter, dtPolyRef* path) const;

private:
    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    uint64_t generation_ = 0;
    uint64_t key_ = 0;
    std::vector<std::pair<Ref<NavMeshAgent>, DetourAgent*>> agents_;
};

// A name for a mesh blob that no other blob of the process has had, for whoever keeps the
// blob unchanged from then on.
uint64_t NewNavMeshKey();

// A filter that lets through the polygons whose area is in mask.
dtQueryFilter FilterFor(int areaMask);

// Publishes the service and adds the agents' frame step. The returned service must outlive
// the runtime's frames.
std::unique_ptr<DetourNavigation> InstallNavigation(Runtime& rt);
void RegisterNavComponents(ComponentRegistry& registry);

}  // namespace vorla
