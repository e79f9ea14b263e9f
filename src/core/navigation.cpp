/*
 * Passes an agent's calls on to a back end attached through the installed navigation service, with
 * plain fallback answers while there is none. Creation and the commands go through Backend(),
 * which attaches on demand. The const queries read backend_ as it stands, so they never attach
 * one.
 */
#include "core/navigation.h"

#include "core/engine.h"
#include "core/fields.h"
#include "core/scene_object.h"

namespace vorla {

// Gives an area index, not a mask: "Jump" gives 2, and its mask bit is 1 << 2 = 4. Test for -1
// before shifting; as a mask, -1 would equal kAllAreas.
int NavAreaFromName(std::string_view name) {
    if (name == "Walkable") return kAreaWalkable;
    if (name == "Not Walkable") return kAreaNotWalkable;
    if (name == "Jump") return kAreaJump;
    return -1;
}

void NavMeshAgent::Describe(Fields<NavMeshAgent>& f) {
    f.Add("speed", &NavMeshAgent::speed);
    f.Add("angularSpeed", &NavMeshAgent::angularSpeed);
    f.Add("acceleration", &NavMeshAgent::acceleration);
    f.Add("stoppingDistance", &NavMeshAgent::stoppingDistance);
    f.Add("radius", &NavMeshAgent::radius);
    f.Add("height", &NavMeshAgent::height);
    f.Add("updateRotation", &NavMeshAgent::updateRotation);
    f.Add("areaMask", &NavMeshAgent::areaMask);
}

NavMeshAgent::~NavMeshAgent() = default;

void NavMeshAgent::OnCreate() {
    Backend();
}

NavAgentBackend* NavMeshAgent::Backend() {
    // Late, too: an agent made before the service was installed still finds it.
    if (backend_ == nullptr && Engine::Exists()) {
        // AttachAgent may return null; backend_ then stays empty and the next call tries again.
        if (auto* nav = Engine::Get().Installed<Navigation>()) backend_ = nav->AttachAgent(*this);
    }
    return backend_.get();
}

bool NavMeshAgent::SetDestination(Vec3 target) {
    NavAgentBackend* b = Backend();
    return b != nullptr && b->SetDestination(target);
}

Vec3 NavMeshAgent::destination() const {
    return backend_ ? backend_->Destination() : Vec3{};
}

float NavMeshAgent::remainingDistance() const {
    return backend_ ? backend_->RemainingDistance() : 0.0f;
}

bool NavMeshAgent::hasPath() const {
    return backend_ && backend_->HasPath();
}

Vec3 NavMeshAgent::velocity() const {
    return backend_ ? backend_->Velocity() : Vec3{};
}

void NavMeshAgent::Warp(Vec3 position) {
    if (NavAgentBackend* b = Backend()) {
        b->Warp(position);
    } else {
        // With no back end the object goes exactly to position, with no snapping to a mesh.
        Object().SetPosition(position);
    }
}

void NavMeshAgent::ResetPath() {
    if (NavAgentBackend* b = Backend()) b->ResetPath();
}

}  // namespace vorla
