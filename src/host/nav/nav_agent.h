#pragma once
// The host's half of a NavMeshAgent: a Detour path corridor per agent, with our own steering.
//
// Why corridors and not DetourCrowd: our agents must do exactly what their fields say (reach
// the destination or stop at the stopping distance, speed up and brake at their acceleration,
// turn at their angular speed), and do it the same way in every run. The crowd steers every
// agent from its neighbours (separation, velocity sampling for avoidance), so one agent's
// motion depends on where the others are and in which slot they sit; it has no stopping
// distance or turning of its own, and a fixed capacity set up front. Our actors do not need to
// avoid each other: seekers walk into hiders to catch them and the maps are roomy. So each
// agent keeps its own corridor, walks along the straight path of that corridor by the
// distance its speed allows, and never leaves the mesh because every move goes through the
// corridor's surface walk.
#include <DetourPathCorridor.h>

#include <cstdint>

#include "core/navigation.h"

namespace vorla {

class DetourNavigation;

class DetourAgent final : public NavAgentBackend {
public:
    DetourAgent(DetourNavigation& nav, NavMeshAgent& agent);

    bool SetDestination(Vec3 target) override;
    Vec3 Destination() const override { return destination_; }
    float RemainingDistance() const override;
    bool HasPath() const override { return hasPath_; }
    Vec3 Velocity() const override { return velocity_; }
    void Warp(Vec3 position) override;
    void ResetPath() override;

    void Step(float dt);

private:
    // Puts the agent on the mesh where its object stands, if it is not there already: after
    // being enabled, after something else moved the object, or after a new mesh was loaded.
    bool EnsurePlaced();
    bool Plan(Vec3 target);
    void DropPath();
    void WritePosition(Vec3 p);
    // Detour's filter sets all of its area costs when made, and the mask seldom changes.
    const dtQueryFilter& Filter();
    // The straight path from the agent's position along its corridor, up to max corners.
    int Corners(float* verts, unsigned char* flags, int max) const;

    DetourNavigation& nav_;
    NavMeshAgent& agent_;
    dtPathCorridor corridor_;
    dtQueryFilter filter_;
    int filterMask_ = 0;
    bool filterMade_ = false;
    bool placed_ = false;
    bool wasActive_ = false;
    bool warned_ = false;
    bool hasPath_ = false;
    uint64_t generation_ = 0;
    Vec3 written_;      // where we last put the object; anything else means it was moved
    Vec3 target_;       // the asked-for target, planned for again after a move
    Vec3 destination_;  // the mesh point nearest it
    Vec3 velocity_;
    float currentSpeed_ = 0;
};

}  // namespace vorla
