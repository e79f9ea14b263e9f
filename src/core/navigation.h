#pragma once
// Navigation as the game sees it: areas by index and name, area masks as bit sets of area
// indices (bit i lets area i through), the queries of the map's navigation mesh, and the agent
// component that walks an object along the mesh. The host builds and loads the mesh; the game
// reaches it through Engine::Get().Service<Navigation>(), a null back end when there is none.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/component.h"
#include "core/math.h"

namespace vorla {

template <class C>
class Fields;

inline constexpr int kAreaWalkable = 0;
inline constexpr int kAreaNotWalkable = 1;
inline constexpr int kAreaJump = 2;
inline constexpr int kAllAreas = -1;

// "Walkable" 0, "Not Walkable" 1, "Jump" 2; -1 for any other name.
int NavAreaFromName(std::string_view name);

struct NavMeshHit {
    Vec3 position;
    Vec3 normal;
    float distance = 0;
    int mask = 0;  // the area bit of the polygon the point lies on
    bool hit = false;
};

class NavMeshAgent;

// The host's half of one agent. Only NavMeshAgent talks to it.
class NavAgentBackend {
public:
    virtual ~NavAgentBackend() = default;
    virtual bool SetDestination(Vec3 target) = 0;
    virtual Vec3 Destination() const = 0;
    virtual float RemainingDistance() const = 0;
    virtual bool HasPath() const = 0;
    virtual Vec3 Velocity() const = 0;
    virtual void Warp(Vec3 position) = 0;
    virtual void ResetPath() = 0;
};

class Navigation {
public:
    virtual ~Navigation() = default;

    // The nearest point of the mesh within maxDistance of source (straight 3D distance) on a
    // polygon whose area is in areaMask. False, with hit->hit false, when there is none.
    virtual bool SamplePosition(Vec3 source, NavMeshHit* hit, float maxDistance, int areaMask) = 0;
    // Walks the mesh surface from the nearest mesh point of source toward target. True when
    // the walk is blocked before target, by the mesh edge or by a polygon whose area is not
    // in areaMask; hit->position is then where it stopped, otherwise the mesh point at target.
    // A source with no mesh near it counts as blocked where it stands.
    virtual bool Raycast(Vec3 source, Vec3 target, NavMeshHit* hit, int areaMask) = 0;
    virtual int GetAreaFromName(std::string_view name) const = 0;
    // The corners of the straight path, from the mesh point of `from` to the mesh point of
    // `to` (or the closest reachable point when `to` cannot be reached). False when either
    // end has no mesh near it.
    virtual bool CalculatePath(Vec3 from, Vec3 to, int areaMask, std::vector<Vec3>* corners) = 0;
    virtual bool HasMesh() const = 0;
    // Names the mesh loaded: within one process, two services showing the same number hold
    // the same mesh and answer every query on it alike, so what a caller worked out from one
    // holds for the other. Zero promises nothing.
    virtual uint64_t MeshKey() const { return 0; }

    // Called by NavMeshAgent when it is created; the agent owns what comes back.
    virtual std::unique_ptr<NavAgentBackend> AttachAgent(NavMeshAgent& agent) = 0;
};

// Walks its object along the navigation mesh toward a destination, in the navigation step
// of the frame, while it is enabled and its object is active. Paths are found at once, so a
// path is never pending. Disabling the agent leaves the object where it is and drops the
// path; enabling it again puts the object on the nearest mesh point.
class NavMeshAgent : public Component {
public:
    static void Describe(Fields<NavMeshAgent>& f);
    ~NavMeshAgent() override;

    float speed = 3.5f;        // units per second
    float angularSpeed = 120;  // degrees per second, about the vertical axis
    float acceleration = 8;    // units per second squared, speeding up and braking
    float stoppingDistance = 0;
    float radius = 0.5f;
    float height = 2;
    bool updateRotation = true;
    int areaMask = kAllAreas;
    bool isStopped = false;

    void OnCreate() override;

    // False when the agent is not on the mesh or no path leads toward target.
    bool SetDestination(Vec3 target);
    Vec3 destination() const;
    // Along the path; 0 when there is none.
    float remainingDistance() const;
    bool hasPath() const;
    bool pathPending() const { return false; }
    Vec3 velocity() const;
    // Moves the object to the mesh point nearest position and drops the path.
    void Warp(Vec3 position);
    void ResetPath();

private:
    NavAgentBackend* Backend();
    std::unique_ptr<NavAgentBackend> backend_;
};

}  // namespace vorla
