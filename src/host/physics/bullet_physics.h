#pragma once
// The physics service on Bullet's collision world: colliders as collision objects, queries as
// Bullet ray, sweep and contact tests, and the trigger contacts of each frame. There is no
// dynamics world: nothing moves unless its object does.
//
// Colliders follow their objects. Each query, the frame's step and each mover's move first
// bring the world up to date: a collider whose object (or an ancestor) has not changed its
// local transform, layer or shape since the last look keeps its collision object as it is.
// Objects report their moves and the fields that shape a collider count their changes, so a
// query after k moves looks at the k colliders those moves carry, and one after none at none.
//
// Contacts: the step (FramePhase::Physics) finds every trigger collider touching another
// collider, objects on both sides active and both colliders enabled, and delivers begin,
// stay and end to every live component of both objects, in the order of the pair's
// registration numbers. Ends of pairs whose side went inactive come in the next step. Ends of
// pairs whose side was destroyed come before the destroyed object is freed, with its real
// collider as argument (FlushDestroyed, in FramePhase::Release); when an object is freed
// before that (a scene replaced, a destroy at the very end of a frame) the survivor gets its
// end in the next step with a stand-in: a collider of the same kind, shape, name, tag and
// layer, on an object that reads as destroyed, alive until that delivery is done.
#include <memory>
#include <string>
#include <vector>

#include "core/physics.h"

namespace vorla {

class Runtime;
struct ContentSettings;
class ComponentRegistry;

class BulletPhysics final : public Physics {
public:
    explicit BulletPhysics(std::vector<std::string> layers);
    ~BulletPhysics() override;
    BulletPhysics(const BulletPhysics&) = delete;
    BulletPhysics& operator=(const BulletPhysics&) = delete;

    int NameToLayer(std::string_view name) const override;

    // The frame's physics step: contacts found and delivered.
    void Step();
    // Ends for pairs whose side has been destroyed but not yet freed.
    void FlushDestroyed();

    // Publishes this service on the runtime and adds its frame steps. The runtime may outlive
    // the service: the steps then do nothing and the service is withdrawn.
    void InstallInto(Runtime& rt);

    struct Impl;

private:
    bool CastRay(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit, LayerMask mask,
                 QueryTriggers triggers) override;
    void CastRayAll(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask,
                    QueryTriggers triggers, std::vector<RaycastHit>& out) override;
    void CastFan(Vec3 origin, std::span<const FanLine> lines, LayerMask mask,
                 QueryTriggers triggers) override;
    bool AnyInBox(Vec3 center, Vec3 halfExtents, Quat orientation, LayerMask mask,
                  QueryTriggers triggers) override;
    void AllInBox(Vec3 center, Vec3 halfExtents, Quat orientation, LayerMask mask,
                  QueryTriggers triggers, std::vector<Collider*>& out) override;
    void Register(Collider& c) override;
    void Unregister(Collider& c) override;
    void MoveCharacter(CharacterMover& mover, Vec3 displacement) override;

    std::unique_ptr<Impl> impl_;
    std::shared_ptr<BulletPhysics*> self_;  // what the runtime's frame steps reach us through
    Runtime* runtime_ = nullptr;
};

// Creates the service for a runtime, publishes it and adds its steps; the caller keeps it for
// as long as the runtime runs frames (install it before the first frame, so that every
// collider the content builds finds it).
std::unique_ptr<BulletPhysics> InstallPhysics(Runtime& rt, const ContentSettings& settings);

// "BoxCollider", "SphereCollider", "CapsuleCollider" and "CharacterMover" for content files.
void RegisterPhysicsComponents(ComponentRegistry& registry);

}  // namespace vorla
