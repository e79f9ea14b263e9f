/*
 * Checks and normalizes spatial queries before handing them to the back end's casts, and turns
 * collider parameters into world shapes. A public query first resets its output, then rejects
 * unusable input, then calls the matching cast with a unit direction or rotation. Colliders enlist
 * with the installed service when created or activated, and keep its pointer until they unregister
 * on destruction.
 */
#include "core/physics.h"

#include <algorithm>
#include <cmath>

#include "core/engine.h"
#include "core/scene_object.h"

namespace vorla {

namespace {

Vec3 Abs(Vec3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// Length in double, so that a tiny but nonzero direction still has one.
bool UnitDirection(Vec3 v, Vec3& unit) {
    if (!IsFinite(v)) return false;
    // A component of 1e-30 squares to 1e-60, which a float would round to 0 but a double holds, so
    // the unit vector still comes out with length 1.
    double len = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
    if (!(len > 0)) return false;
    unit = {static_cast<float>(v.x / len), static_cast<float>(v.y / len),
            static_cast<float>(v.z / len)};
    return true;
}

// A flat box is usable, a point is not: half extents (1, 0, 1) pass, (0, 0, 0) fail, and so does
// any negative or non-finite value.
bool UsableBox(Vec3 center, Vec3 halfExtents, Quat orientation) {
    if (!IsFinite(center) || !IsFinite(halfExtents) || !IsFinite(orientation)) return false;
    if (halfExtents.x < 0 || halfExtents.y < 0 || halfExtents.z < 0) return false;
    return halfExtents.x > 0 || halfExtents.y > 0 || halfExtents.z > 0;
}

}  // namespace

// The faces belong to the box, so a point exactly on one counts as inside.
bool Bounds::Contains(Vec3 p) const {
    Vec3 lo = Min();
    Vec3 hi = Max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

// The meaning of params.size depends on the kind: full edge lengths for a box, the radius in x for
// a sphere, the radius in x and the full height in y for a capsule.
WorldShape PlaceShape(const ShapeParams& params, Vec3 position, Quat rotation, Vec3 scale) {
    WorldShape w;
    w.kind = params.kind;
    w.rotation = rotation.Normalized();
    // The offset takes the signed scale, while the sizes below use its absolute value: mirroring
    // an object may move its shape but cannot give it a negative size.
    w.position = TransformPoint(position, w.rotation, scale, params.center);
    Vec3 s = Abs(scale);
    switch (params.kind) {
        case ShapeKind::Box:
            w.halfExtents = Vec3::Scale(Abs(params.size), s) * 0.5f;
            break;
        case ShapeKind::Sphere:
            // A sphere stays round under uneven scale by taking the largest axis: radius 0.5 at
            // scale (1, 3, 2) becomes 1.5.
            w.radius = std::fabs(params.size.x) * std::max({s.x, s.y, s.z});
            break;
        case ShapeKind::Capsule: {
            w.radius = std::fabs(params.size.x) * std::max(s.x, s.z);
            float half = std::fabs(params.size.y) * s.y * 0.5f;
            // The height includes both caps. Height 2 and radius 0.5 at scale 1 leave a half
            // segment of 1 - 0.5 = 0.5. When the radius reaches half the height, the clamp gives 0
            // and the capsule becomes a sphere.
            w.halfSegment = std::max(0.0f, half - w.radius);
            break;
        }
    }
    return w;
}

Bounds WorldShape::GetBounds() const {
    Bounds b;
    b.center = position;
    switch (kind) {
        case ShapeKind::Box:
            // Each rotated half edge adds its reach along the world axes. A cube of half extent 1
            // turned 45 degrees about y reaches 0.707 + 0.707 = 1.414 in x.
            b.extents = Abs(rotation * Vec3(halfExtents.x, 0, 0)) +
                        Abs(rotation * Vec3(0, halfExtents.y, 0)) +
                        Abs(rotation * Vec3(0, 0, halfExtents.z));
            break;
        case ShapeKind::Sphere:
            b.extents = {radius, radius, radius};
            break;
        case ShapeKind::Capsule:
            b.extents = Abs(rotation * Vec3(0, halfSegment, 0)) + Vec3(radius, radius, radius);
            break;
    }
    return b;
}

Collider::~Collider() {
    // The pointer is not owned, so it must be null or still point to a live service here.
    if (physics_ != nullptr) physics_->Unregister(*this);
}

void Collider::Enlist() {
    // A collider already enlisted returns at once, so repeated activation does not register it
    // twice.
    if (physics_ != nullptr || !Engine::Exists()) return;
    physics_ = Engine::Get().Installed<Physics>();
    if (physics_ != nullptr) physics_->Register(*this);
}

void Collider::OnCreate() {
    Enlist();
}

void Collider::OnActivated() {
    // A second chance for a collider created before the physics service was installed.
    Enlist();
}

WorldShape Collider::GetWorldShape() const {
    const SceneObject& o = Object();
    return PlaceShape(Params(), o.Position(), o.Rotation(), o.LossyScale());
}

Bounds Collider::GetBounds() const {
    return GetWorldShape().GetBounds();
}

void BoxCollider::Describe(Fields<BoxCollider>& f) {
    f.Add("isTrigger", &Collider::isTrigger);
    f.Add("center", &Collider::center);
    f.Add("size", &BoxCollider::size);
}

void SphereCollider::Describe(Fields<SphereCollider>& f) {
    f.Add("isTrigger", &Collider::isTrigger);
    f.Add("center", &Collider::center);
    f.Add("radius", &SphereCollider::radius);
}

void CapsuleCollider::Describe(Fields<CapsuleCollider>& f) {
    f.Add("isTrigger", &Collider::isTrigger);
    f.Add("center", &Collider::center);
    f.Add("radius", &CapsuleCollider::radius);
    f.Add("height", &CapsuleCollider::height);
}

void CharacterMover::Describe(Fields<CharacterMover>& f) {
    f.Add("radius", &CharacterMover::radius);
    f.Add("height", &CharacterMover::height);
    f.Add("center", &Collider::center);
    f.Add("skinWidth", &CharacterMover::skinWidth);
}

void CharacterMover::Move(Vec3 displacement) {
    // A NaN or infinite step would spoil the object's position for every later move, so it is
    // dropped.
    if (!IsFinite(displacement) || !IsActiveAndEnabled()) return;
    Enlist();
    if (physics_ != nullptr) {
        physics_->MoveCharacter(*this, displacement);
        return;
    }
    // With no physics service nothing can obstruct the move, so the displacement is applied whole.
    Object().SetPosition(Object().Position() + displacement);
}

LayerMask Physics::GetMask(std::initializer_list<std::string_view> names) const {
    LayerMask mask = 0;
    for (std::string_view name : names) {
        int layer = NameToLayer(name);
        // Unknown names add nothing, and the range test keeps the shift defined. Layers 0 and 3
        // give 1 | 8 = 9; if no name is known the mask is 0.
        if (layer >= 0 && layer < 32) mask |= LayerMask{1} << layer;
    }
    return mask;
}

bool Physics::Linecast(Vec3 start, Vec3 end, RaycastHit* hit, LayerMask mask,
                       QueryTriggers triggers) {
    // Reset before the checks, so a rejected line cannot leave an earlier hit in place.
    if (hit != nullptr) *hit = {};
    Vec3 dir;
    if (!IsFinite(start) || !UnitDirection(end - start, dir)) return false;
    float length = Vec3::Distance(start, end);
    // The direction is worked out in double but the length is a float, so a very short line may
    // have one without the other.
    if (!(length > 0)) return false;
    return CastRay(start, dir, length, hit, mask, triggers);
}

void Physics::LinecastFan(Vec3 start, std::span<const Vec3> ends, std::span<RaycastHit> hits,
                          LayerMask mask, QueryTriggers triggers) {
    // The shorter span decides; hits beyond it are not even reset.
    const size_t n = std::min(ends.size(), hits.size());
    for (size_t i = 0; i < n; ++i)
        hits[i] = {};
    if (!IsFinite(start)) return;
    // In batches of a fixed size, so that a fan needs no heap.
    constexpr size_t kBatch = 16;
    FanLine lines[kBatch];
    size_t count = 0;
    for (size_t i = 0; i < n; ++i) {
        Vec3 dir;
        if (!UnitDirection(ends[i] - start, dir)) continue;
        float length = Vec3::Distance(start, ends[i]);
        if (!(length > 0)) continue;
        // Skipped ends take no slot, so each line carries the address of its own hit to keep
        // results matched to ends. With 40 ends, one equal to start, 39 lines go out as 16, 16 and
        // 7.
        lines[count++] = {dir, length, &hits[i]};
        if (count == kBatch) {
            // The array is refilled after this call, so CastFan must not hold on to the span.
            CastFan(start, {lines, count}, mask, triggers);
            count = 0;
        }
    }
    if (count > 0) CastFan(start, {lines, count}, mask, triggers);
}

void Physics::CastFan(Vec3 origin, std::span<const FanLine> lines, LayerMask mask,
                      QueryTriggers triggers) {
    for (const FanLine& line : lines)
        CastRay(origin, line.direction, line.length, line.hit, mask, triggers);
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit,
                      LayerMask mask, QueryTriggers triggers) {
    if (hit != nullptr) *hit = {};
    Vec3 dir;
    // Written as a negated comparison so that a NaN distance fails too. An infinite distance
    // passes.
    if (!IsFinite(origin) || !UnitDirection(direction, dir) || !(maxDistance > 0)) return false;
    return CastRay(origin, dir, maxDistance, hit, mask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                            LayerMask mask, QueryTriggers triggers) {
    std::vector<RaycastHit> out;
    RaycastAllInto(origin, direction, maxDistance, out, mask, triggers);
    return out;
}

void Physics::RaycastAllInto(Vec3 origin, Vec3 direction, float maxDistance,
                             std::vector<RaycastHit>& out, LayerMask mask, QueryTriggers triggers) {
    // Clearing keeps the vector's capacity, so a caller that reuses one across queries avoids
    // fresh allocations.
    out.clear();
    Vec3 dir;
    if (!IsFinite(origin) || !UnitDirection(direction, dir) || !(maxDistance > 0)) return;
    CastRayAll(origin, dir, maxDistance, mask, triggers, out);
}

bool Physics::CheckBox(Vec3 center, Vec3 halfExtents, Quat orientation, LayerMask mask,
                       QueryTriggers triggers) {
    if (!UsableBox(center, halfExtents, orientation)) return false;
    return AnyInBox(center, halfExtents, orientation.Normalized(), mask, triggers);
}

std::vector<Collider*> Physics::OverlapBox(Vec3 center, Vec3 halfExtents, Quat orientation,
                                           LayerMask mask, QueryTriggers triggers) {
    std::vector<Collider*> out;
    OverlapBoxInto(center, halfExtents, orientation, out, mask, triggers);
    return out;
}

void Physics::OverlapBoxInto(Vec3 center, Vec3 halfExtents, Quat orientation,
                             std::vector<Collider*>& out, LayerMask mask, QueryTriggers triggers) {
    // Done before the box is checked, so an unusable box yields an empty list and not the previous
    // one.
    out.clear();
    if (!UsableBox(center, halfExtents, orientation)) return;
    AllInBox(center, halfExtents, orientation.Normalized(), mask, triggers, out);
}

}  // namespace vorla
