#pragma once
// Colliders, the character mover and the physics queries, as the game sees them. The host
// puts a collision world behind Physics; there is no rigid-body motion, only shapes that
// follow their objects, trigger contacts, queries and the mover's sweep.
//
// Layers are indexes into the content's layer list ("Default" is 0); a LayerMask has bit i
// set for layer i, and a collider is on its object's layer.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "core/component.h"
#include "core/fields.h"
#include "core/math.h"
#include "core/tracked.h"

namespace vorla {

using LayerMask = uint32_t;
constexpr LayerMask kAllLayers = 0xFFFFFFFFu;

// A world axis-aligned box.
struct Bounds {
    Vec3 center;
    Vec3 extents;  // half the size along each axis
    Vec3 Min() const { return center - extents; }
    Vec3 Max() const { return center + extents; }
    bool Contains(Vec3 p) const;
};

struct RaycastHit {
    Collider* collider = nullptr;
    Vec3 point;
    Vec3 normal;
    float distance = 0;
};

// Whether queries see trigger colliders. The game expects them to, unless it says otherwise.
enum class QueryTriggers { Collide, Ignore };

enum class ShapeKind : uint8_t { Box, Sphere, Capsule };

// A collider's shape in its object's space, as the content set it.
struct ShapeParams {
    ShapeKind kind = ShapeKind::Box;
    Vec3 center;
    Vec3 size;  // Box: the full size; Sphere: (radius, 0, 0); Capsule: (radius, height, 0)
    bool trigger = false;
    friend bool operator==(const ShapeParams&, const ShapeParams&) = default;
};

// The same shape placed in the world: scale folded into the dimensions, never negative.
struct WorldShape {
    ShapeKind kind = ShapeKind::Box;
    Vec3 position;          // the shape's centre
    Quat rotation;          // unit length
    Vec3 halfExtents;       // Box
    float radius = 0;       // Sphere, Capsule
    float halfSegment = 0;  // Capsule: half the distance between the centres of its two caps
    Bounds GetBounds() const;
};

// Lossy scale: a box scales per axis, a sphere by its largest axis, a capsule's radius by the
// larger of x and z and its height by y, so every shape stays a box, sphere or capsule.
WorldShape PlaceShape(const ShapeParams& params, Vec3 position, Quat rotation, Vec3 scale);

class CharacterMover;
class Physics;

class Collider : public Component {
public:
    ~Collider() override;

    // The fields that shape a collider are tracked, so that the collision world moves only
    // what changed instead of comparing every collider before every query.
    Tracked<bool> isTrigger = false;
    Tracked<Vec3> center;  // offset from the object's origin, in its local space

    virtual ShapeParams Params() const = 0;
    Bounds GetBounds() const;
    WorldShape GetWorldShape() const;

    // Registration with the physics service, if the running host has one.
    void OnCreate() override;
    void OnActivated() override;

private:
    friend class Physics;
    friend class CharacterMover;
    void Enlist();
    Physics* physics_ = nullptr;
};

class BoxCollider : public Collider {
public:
    Tracked<Vec3> size = Vec3{1, 1, 1};
    ShapeParams Params() const override { return {ShapeKind::Box, center, size, isTrigger}; }
    static void Describe(Fields<BoxCollider>& f);
};

class SphereCollider : public Collider {
public:
    Tracked<float> radius = 0.5f;
    ShapeParams Params() const override {
        return {ShapeKind::Sphere, center, {radius, 0, 0}, isTrigger};
    }
    static void Describe(Fields<SphereCollider>& f);
};

// Upright along the object's local y; `height` is the whole length, caps included, so a
// height below twice the radius leaves a sphere.
class CapsuleCollider : public Collider {
public:
    Tracked<float> radius = 0.5f;
    Tracked<float> height = 2.0f;
    ShapeParams Params() const override {
        return {ShapeKind::Capsule, center, {radius, height, 0}, isTrigger};
    }
    static void Describe(Fields<CapsuleCollider>& f);
};

// What the player's characters walk with: a solid capsule that slides along solid colliders
// and never passes through them. It is itself a collider, so queries see it on its object's
// layer and triggers it walks into report it; it is never a trigger itself. Colliders on its
// own object and below it move with it and never block it.
class CharacterMover : public Collider {
public:
    CharacterMover() { center = {0, 1, 0}; }

    Tracked<float> radius = 0.5f;
    Tracked<float> height = 2.0f;
    float skinWidth = 0.02f;  // the gap kept to what it slides along

    // Moves the object by displacement, stopping at and sliding along solid colliders of any
    // layer. Without a physics service the object moves freely; an inactive or disabled mover,
    // or a displacement that is not finite, does not move at all.
    void Move(Vec3 displacement);

    ShapeParams Params() const override {
        return {ShapeKind::Capsule, center, {radius, height, 0}, false};
    }
    static void Describe(Fields<CharacterMover>& f);
};

// The physics service (Engine::Get().Service<Physics>()). Queries see only enabled colliders
// on active objects, where their objects are at the moment of the query. Degenerate input (a
// zero or non-finite direction or length, a box with a negative or non-finite half extent or
// none above zero, a non-finite point) finds nothing.
class Physics {
public:
    virtual ~Physics() = default;

    virtual int NameToLayer(std::string_view name) const = 0;  // -1 when unknown
    // The layers named; unknown names add nothing.
    LayerMask GetMask(std::initializer_list<std::string_view> names) const;

    // The first hit from start toward end. `hit` may be null; without a hit it is reset.
    bool Linecast(Vec3 start, Vec3 end, RaycastHit* hit, LayerMask mask = kAllLayers,
                  QueryTriggers triggers = QueryTriggers::Collide);
    // A Linecast from `start` to each of `ends`, answered as one query: hits[i] is what
    // Linecast(start, ends[i], &hits[i], mask, triggers) would give at this moment, with a
    // null collider where nothing is hit. A fan of lines, such as a vision cone casts every
    // frame, then costs one pass over the world rather than one per line. Ends beyond the
    // size of `hits` are not cast.
    void LinecastFan(Vec3 start, std::span<const Vec3> ends, std::span<RaycastHit> hits,
                     LayerMask mask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);
    // The first hit along direction (any length but zero) up to maxDistance (may be infinite).
    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit,
                 LayerMask mask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);
    // Every collider along the ray, nearest first (equal distances in registration order).
    // A ray that starts inside a collider does not see that collider.
    std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                       LayerMask mask = kAllLayers,
                                       QueryTriggers triggers = QueryTriggers::Collide);
    // RaycastAll and OverlapBox into a caller's buffer (emptied first), so that a query asked
    // every frame reuses its storage instead of allocating.
    void RaycastAllInto(Vec3 origin, Vec3 direction, float maxDistance,
                        std::vector<RaycastHit>& out, LayerMask mask = kAllLayers,
                        QueryTriggers triggers = QueryTriggers::Collide);
    void OverlapBoxInto(Vec3 center, Vec3 halfExtents, Quat orientation,
                        std::vector<Collider*>& out, LayerMask mask = kAllLayers,
                        QueryTriggers triggers = QueryTriggers::Collide);
    // Does any collider touch the oriented box? A box may be flat (one or two half extents 0).
    bool CheckBox(Vec3 center, Vec3 halfExtents, Quat orientation, LayerMask mask = kAllLayers,
                  QueryTriggers triggers = QueryTriggers::Collide);
    // Every collider touching the oriented box, each once, in registration order.
    std::vector<Collider*> OverlapBox(Vec3 center, Vec3 halfExtents, Quat orientation,
                                      LayerMask mask = kAllLayers,
                                      QueryTriggers triggers = QueryTriggers::Collide);

protected:
    // The back end's side. Input is already checked: direction is unit length, maxDistance is
    // above zero (possibly infinite), half extents are finite and not negative with at least
    // one above zero, orientation is unit length.
    virtual bool CastRay(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit,
                         LayerMask mask, QueryTriggers triggers) = 0;
    virtual void CastRayAll(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask,
                            QueryTriggers triggers, std::vector<RaycastHit>& out) = 0;
    // Lines of a fan, checked as CastRay's input is; each hit is already reset.
    struct FanLine {
        Vec3 direction;
        float length = 0;
        RaycastHit* hit = nullptr;
    };
    // By default one CastRay per line.
    virtual void CastFan(Vec3 origin, std::span<const FanLine> lines, LayerMask mask,
                         QueryTriggers triggers);
    virtual bool AnyInBox(Vec3 center, Vec3 halfExtents, Quat orientation, LayerMask mask,
                          QueryTriggers triggers) = 0;
    virtual void AllInBox(Vec3 center, Vec3 halfExtents, Quat orientation, LayerMask mask,
                          QueryTriggers triggers, std::vector<Collider*>& out) = 0;

    // For a back end going away before its colliders: they stop reporting to it.
    static void Forget(Collider& c) { c.physics_ = nullptr; }

private:
    friend class Collider;
    friend class CharacterMover;
    // Colliders report here while this service is theirs. Register may be called again for a
    // collider that is already known; Unregister runs from the collider's destructor.
    virtual void Register(Collider& c) = 0;
    virtual void Unregister(Collider& c) = 0;
    virtual void MoveCharacter(CharacterMover& mover, Vec3 displacement) = 0;
};

}  // namespace vorla
