#include "host/physics/bullet_physics.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "core/engine.h"
#include "core/tracked.h"
#include "host/physics/box_overlap.h"
#include "host/physics/bullet_blocks.h"
#include "host/physics/world.h"
#include "host/scene/content.h"
#include "host/scene/runtime.h"

namespace vorla {

namespace {

// A box query or collider flatter than this is given this half thickness.
constexpr float kThinHalf = 1e-4f;

// Bit for bit, so that a NaN is the same as itself and does not look like a change forever.
uint32_t Bits(float f) {
    return std::bit_cast<uint32_t>(f);
}
bool SameBits(const Vec3& a, const Vec3& b) {
    return ((Bits(a.x) ^ Bits(b.x)) | (Bits(a.y) ^ Bits(b.y)) | (Bits(a.z) ^ Bits(b.z))) == 0;
}
bool SameBits(const Quat& a, const Quat& b) {
    return ((Bits(a.x) ^ Bits(b.x)) | (Bits(a.y) ^ Bits(b.y)) | (Bits(a.z) ^ Bits(b.z)) |
            (Bits(a.w) ^ Bits(b.w))) == 0;
}

bool Placeable(const WorldShape& w) {
    return IsFinite(w.position) && IsFinite(w.rotation) && IsFinite(w.halfExtents) &&
           std::isfinite(w.radius) && std::isfinite(w.halfSegment);
}

bool SameDimensions(const WorldShape& a, const WorldShape& b) {
    return a.kind == b.kind && a.halfExtents == b.halfExtents && a.radius == b.radius &&
           a.halfSegment == b.halfSegment;
}

}  // namespace

bool IsWithin(const SceneObject& object, const SceneObject& root) {
    for (const SceneObject* o = &object; o != nullptr; o = o->Parent()) {
        if (o == &root) return true;
    }
    return false;
}

btVector3 BoxHalfExtents(Vec3 halfExtents) {
    return {std::max(halfExtents.x, kThinHalf), std::max(halfExtents.y, kThinHalf),
            std::max(halfExtents.z, kThinHalf)};
}

WorldShape CollisionShapeOf(const Body& b) {
    WorldShape s = b.placed;
    if (s.kind == ShapeKind::Box) s.halfExtents = FromBt(BoxHalfExtents(s.halfExtents));
    return s;
}

namespace {

void FitBoxMargin(btBoxShape& box) {
    // Bullet keeps a box's margin inside its extents; a thin box needs a thinner margin.
    btVector3 h = box.getHalfExtentsWithMargin();
    box.setMargin(std::min(box.getMargin(), h[h.minAxis()]));
}

}  // namespace

std::unique_ptr<btBoxShape> MakeBox(Vec3 halfExtents) {
    auto box = std::make_unique<btBoxShape>(BoxHalfExtents(halfExtents));
    FitBoxMargin(*box);
    return box;
}

std::unique_ptr<btConvexShape> MakeShape(const WorldShape& w) {
    switch (w.kind) {
        case ShapeKind::Box:
            return MakeBox(w.halfExtents);
        case ShapeKind::Sphere:
            return std::make_unique<btSphereShape>(w.radius);
        case ShapeKind::Capsule:
            return std::make_unique<btCapsuleShape>(w.radius, 2 * w.halfSegment);
    }
    return nullptr;
}

// --- the world -------------------------------------------------------------------------------

btDefaultCollisionConstructionInfo LevelPools() {
    // Without dynamics the only users are the character moves' contact tests, which hold an
    // algorithm and a manifold or two while they run and give them back. Bullet's defaults
    // (4096 of each) cleared a few megabytes for every world, a sim match's biggest set-up
    // cost. A test that ever found the pool empty would be served from the heap, with the
    // same answer.
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 64;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 64;
    return info;
}

BulletPhysics::Impl::Impl(std::vector<std::string> layerNames) : layers(std::move(layerNames)) {
    // Moves are seen by the next query anyway; Bullet need not look for pairs on every move.
    broadphase.m_deferedcollide = true;
    // A moving collider's leaf reaches ahead of it by half its size, so that a walking hider is
    // put back in the tree every few frames instead of on every move. The tree only proposes
    // what a query may meet; every answer is still worked out exactly.
    broadphase.m_prediction = 1;
    // The step's and the queries' working lists get room for a level's worth up front, so that
    // a match does not grow them one allocation at a time in its first minutes.
    constexpr size_t kRoom = 64;
    contacts.Reserve(kRoom);
    stepNow.reserve(kRoom);
    stepEvents.reserve(kRoom);
    pairTests.reserve(kRoom);
    changed.reserve(kRoom);
    changedBounds.reserve(kRoom);
    bucketStart.reserve(kBuckets + 1);
    changedCells.reserve(kRoom);
    filed.reserve(kRoom);
    changedFound.reserve(kRoom);
    rayHits.reserve(kRoom);
    inBounds.reserve(kRoom);
    few.reserve(kFewBodies);
    triggerBodies.reserve(kRoom);
    boxFound.reserve(kRoom);
    sweptTriggers.reserve(kRoom);
    flushEnded.reserve(kRoom);
    contactsTaken.reserve(kRoom);
    movedNodes.reserve(kRoom);
    dueBodies.reserve(kRoom);
    toCheck.reserve(kRoom);
}

BulletPhysics::Impl::~Impl() {
    for (auto& [object, node] : nodes) {
        if (node->object != nullptr) node->object->SetMoveWatcher(nullptr);
    }
    for (auto& b : bodies) {
        if (b->inWorld) world.removeCollisionObject(&b->object);
    }
}

Body* BulletPhysics::Impl::Find(const Collider& c) const {
    auto it = byCollider.find(&c);
    return it == byCollider.end() ? nullptr : it->second;
}

void BulletPhysics::Impl::SyncBody(Body& b) {
    SyncAt(watches[b.slot]);
}

namespace {

bool SameLink(const TransformLink& l) {
    return l.object->Parent() == l.parent && SameBits(l.object->LocalPosition(), l.position) &&
           SameBits(l.object->LocalRotation(), l.rotation) &&
           SameBits(l.object->LocalScale(), l.scale);
}

// The rare cases stay out of line, so that the check below compiles to a short leaf.
[[gnu::noinline]] bool SameParams(const Watch& w) {
    return w.collider->Params() == w.body->params;
}

[[gnu::noinline]] bool SameAncestors(const Body& b) {
    // Each link's parent is checked before the next link is read: only then is that ancestor
    // known to be alive.
    if (b.ancestorCount < 0) return false;
    for (int i = 0; i < b.ancestorCount; ++i) {
        if (!SameLink(b.ancestors[i])) return false;
    }
    return true;
}

[[gnu::always_inline]] inline bool SameDims(const Watch& w) {
    uint32_t seen[3];
    uint32_t now[3];
    switch (w.dimsSize) {
        case 4:
            std::memcpy(now, w.dims, 4);
            std::memcpy(seen, w.dimsSeen, 4);
            return now[0] == seen[0];
        case 8:
            std::memcpy(now, w.dims, 8);
            std::memcpy(seen, w.dimsSeen, 8);
            return ((now[0] ^ seen[0]) | (now[1] ^ seen[1])) == 0;
        case 12:
            std::memcpy(now, w.dims, 12);
            std::memcpy(seen, w.dimsSeen, 12);
            return ((now[0] ^ seen[0]) | (now[1] ^ seen[1]) | (now[2] ^ seen[2])) == 0;
        default:
            return SameParams(w);
    }
}

// Nothing that decides where the collision object is has changed since the last placement.
[[gnu::always_inline]] inline bool Fresh(const Watch& w) {
    const SceneObject& o = *w.object;
    const Collider& c = *w.collider;
    return w.placed && o.Parent() == w.parent && o.layer == w.layer &&
           SameBits(o.LocalPosition(), w.position) && SameBits(o.LocalRotation(), w.rotation) &&
           SameBits(o.LocalScale(), w.scale) && c.isTrigger == w.trigger &&
           SameBits(c.center, w.center) && SameDims(w) &&
           (w.parent == nullptr || SameAncestors(*w.body));
}

// Where a collider of a kind we know keeps its shape fields, if they lie side by side.
void FindDims(const Collider& c, Watch& w) {
    auto span = [&w](const void* first, const void* last, size_t lastSize) {
        auto* a = static_cast<const unsigned char*>(first);
        auto* b = static_cast<const unsigned char*>(last);
        size_t size = static_cast<size_t>(b - a) + lastSize;
        if (b < a || (size != 4 && size != 8 && size != 12)) return;
        w.dims = a;
        w.dimsSize = static_cast<uint8_t>(size);
    };
    if (auto* m = dynamic_cast<const CharacterMover*>(&c)) {
        span(&m->radius, &m->height, sizeof(float));
    } else if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
        span(&box->size, &box->size, sizeof(Vec3));
    } else if (auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
        span(&sphere->radius, &sphere->radius, sizeof(float));
    } else if (auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) {
        span(&capsule->radius, &capsule->height, sizeof(float));
    }
}

}  // namespace

namespace {

// The common case: active, in the world and unchanged. Inline, since every query runs it for
// every collider.
[[gnu::always_inline]] inline bool Settled(const Watch& w) {
    const Collider& c = *w.collider;
    return c.enabled && w.life->alive && w.object->ActiveInHierarchy() && w.inWorld && Fresh(w);
}

}  // namespace

void BulletPhysics::Impl::SyncAt(Watch& w) {
    if (!Settled(w)) Resync(w);
}

void BulletPhysics::Impl::Resync(Watch& w) {
    const Collider& c = *w.collider;
    if (!(c.enabled && w.life->alive && w.object->ActiveInHierarchy())) {
        if (w.inWorld) RemoveFromWorld(*w.body);
        return;
    }
    if (!Fresh(w)) Place(*w.body);
    if (!w.inWorld && w.body->placeable) AddToWorld(*w.body);
}

namespace {

// Settled, for when no object's transform or parent has changed since the last full check:
// only what a collider and its object can change without moving.
[[gnu::always_inline]] inline bool SettledInPlace(const Watch& w) {
    const Collider& c = *w.collider;
    const SceneObject& o = *w.object;
    return c.enabled && w.life->alive && o.ActiveInHierarchy() && w.inWorld && w.placed &&
           o.layer == w.layer && c.isTrigger == w.trigger && SameBits(c.center, w.center) &&
           SameDims(w);
}

}  // namespace

void MoveNode::ObjectMoved(SceneObject& /*object*/) {
    if (queued) return;
    queued = true;
    world->movedNodes.push_back(this);
}

void MoveNode::ObjectGone(SceneObject& o) {
    // Its colliders are looked at once more (a collider still listed here was moved away from
    // it but not placed since); the node lives on until none of them holds it.
    ObjectMoved(o);
    object = nullptr;
    auto it = world->nodes.find(&o);
    if (it != world->nodes.end()) {
        world->goneNodes.push_back(std::move(it->second));
        world->nodes.erase(it);
    }
}

void BulletPhysics::Impl::Due(Body& b) {
    if (b.onDue) return;
    b.onDue = true;
    dueBodies.push_back(&b);
}

void BulletPhysics::Impl::SetUnwatched(Body& b, bool on) {
    if (b.unwatched == on) return;
    b.unwatched = on;
    if (on) {
        unwatched.push_back(&b);
    } else {
        std::erase(unwatched, &b);
    }
}

void BulletPhysics::Impl::Unwatch(Body& b) {
    for (MoveNode* n : b.watching) {
        std::erase(n->dependents, &b);
        if (n->dependents.empty() && !n->idle) {
            n->idle = true;
            idleNodes.push_back(n);
        }
    }
    b.watching.clear();
}

void BulletPhysics::Impl::WatchChain(Body& b, const SceneObject& o) {
    const SceneObject* chain[Body::kMaxAncestors + 1];
    int length = 0;
    bool watchable = b.ancestorCount >= 0;
    if (watchable) {
        chain[length++] = &o;
        for (int i = 0; i < b.ancestorCount; ++i)
            chain[length++] = b.ancestors[i].object;
    }
    bool same = watchable && b.watching.size() == static_cast<size_t>(length);
    for (int i = 0; same && i < length; ++i)
        same = b.watching[static_cast<size_t>(i)]->object == chain[i];
    if (same) return;
    Unwatch(b);
    for (int i = 0; watchable && i < length; ++i) {
        auto* object = const_cast<SceneObject*>(chain[i]);
        std::unique_ptr<MoveNode>& slot = nodes[object];
        if (slot == nullptr) {
            if (object->GetMoveWatcher() != nullptr) {
                // Another world watches it: this collider is looked at in every query.
                nodes.erase(object);
                watchable = false;
                break;
            }
            slot = std::make_unique<MoveNode>();
            slot->world = this;
            slot->object = object;
            object->SetMoveWatcher(slot.get());
        }
        slot->dependents.push_back(&b);
        b.watching.push_back(slot.get());
    }
    if (!watchable) Unwatch(b);
    SetUnwatched(b, b.opaque || !watchable);
}

void BulletPhysics::Impl::FreeIdleNodes() {
    for (MoveNode* n : idleNodes) {
        n->idle = false;
        if (!n->dependents.empty() || n->object == nullptr) continue;
        n->object->SetMoveWatcher(nullptr);
        nodes.erase(n->object);  // n is freed
    }
    idleNodes.clear();
    if (!goneNodes.empty()) {
        std::erase_if(goneNodes, [](const std::unique_ptr<MoveNode>& n) {
            return n->dependents.empty() && !n->queued;
        });
    }
}

void BulletPhysics::Impl::Sync() {
    const uint64_t fields = FieldEpoch::Now();
    const uint64_t structure = SceneObject::StructureEpoch();
    const bool quiet = syncedAll && fields == syncedFields && structure == syncedStructure;
    if (quiet && movedNodes.empty() && dueBodies.empty() && unwatched.empty()) return;
    // The colliders whose objects moved, the new ones and the ones we cannot watch are looked
    // at in full; with no field or activation changed anywhere, nothing else can have changed.
    const uint64_t round = ++syncRound;
    toCheck.clear();
    auto add = [this, round](Body* b) {
        if (b->dueIn == round) return;
        b->dueIn = round;
        toCheck.push_back(b);
    };
    for (MoveNode* n : movedNodes) {
        n->queued = false;
        for (Body* b : n->dependents)
            add(b);
    }
    movedNodes.clear();
    for (Body* b : dueBodies) {
        b->onDue = false;
        add(b);
    }
    dueBodies.clear();
    for (Body* b : unwatched)
        add(b);
    if (quiet && toCheck.size() * 8 < watches.size()) {
        // In registration order, as a look at every collider would place them: Bullet's tree
        // is then built by the same steps.
        std::sort(toCheck.begin(), toCheck.end(),
                  [](const Body* x, const Body* y) { return x->slot < y->slot; });
        for (Body* b : toCheck)
            SyncAt(watches[b->slot]);
    } else if (quiet) {
        // A crowd moved: a pass in order over the marks costs less than sorting them.
        for (Watch& w : watches) {
            if (w.body->dueIn == round) SyncAt(w);
        }
    } else {
        // Some field or activation changed somewhere: every collider is looked at for what it
        // can change in place, and the ones that moved in full.
        for (Watch& w : watches) {
            if (w.body->dueIn == round ? !Settled(w) : !SettledInPlace(w)) [[unlikely]]
                Resync(w);
        }
        syncedAll = true;
        syncedFields = fields;
        syncedStructure = structure;
    }
    FreeIdleNodes();
}

void BulletPhysics::Impl::Place(Body& b) {
    Watch& w = watches[b.slot];
    const SceneObject& o = b.collider->Object();
    const bool wasTrigger = b.params.trigger;
    b.params = b.collider->Params();
    if (b.params.trigger != wasTrigger) triggersStale = true;
    if (b.layer != o.layer) byLayerStale = true;
    b.layer = o.layer;
    w.layer = b.layer;
    w.trigger = b.collider->isTrigger;
    w.center = b.collider->center;
    if (w.dims != nullptr) std::memcpy(w.dimsSeen, w.dims, w.dimsSize);
    w.parent = o.Parent();
    w.position = o.LocalPosition();
    w.rotation = o.LocalRotation();
    w.scale = o.LocalScale();
    int n = 0;
    const SceneObject* at = o.Parent();
    for (; at != nullptr && n < Body::kMaxAncestors; at = at->Parent(), ++n) {
        b.ancestors[n] = {at, at->Parent(), at->LocalPosition(), at->LocalRotation(),
                          at->LocalScale()};
    }
    // Deeper than we keep: placed afresh every time.
    b.ancestorCount = at == nullptr ? n : -1;
    WatchChain(b, o);
    w.placed = true;
    ++b.placements;
    Changed(b);

    b.objectPosition = o.Position();
    b.objectRotation = o.Rotation();
    b.objectScale = o.LossyScale();
    WorldShape shape = PlaceShape(b.params, b.objectPosition, b.objectRotation, b.objectScale);
    if (!Placeable(shape)) {
        b.placeable = false;
        if (b.inWorld) RemoveFromWorld(b);
        return;
    }
    bool reshape = b.shape == nullptr || !SameDimensions(shape, b.placed);
    b.placed = shape;
    b.placeable = true;
    b.object.setWorldTransform(ToBt(shape.position, shape.rotation));
    if (reshape) {
        std::unique_ptr<btConvexShape> made = MakeShape(shape);
        b.object.setCollisionShape(made.get());
        b.shape = std::move(made);
    }
    if (b.inWorld) world.updateSingleAabb(&b.object);
}

void BulletPhysics::Impl::AddToWorld(Body& b) {
    world.addCollisionObject(&b.object);
    ++addedSinceOptimize;
    byLayerStale = true;
    triggersStale = true;
    Changed(b);
    b.inWorld = true;
    watches[b.slot].inWorld = true;
}

void BulletPhysics::Impl::RemoveFromWorld(Body& b) {
    world.removeCollisionObject(&b.object);
    byLayerStale = true;
    triggersStale = true;
    Changed(b);
    b.inWorld = false;
    watches[b.slot].inWorld = false;
}

// --- the service -----------------------------------------------------------------------------

BulletPhysics::BulletPhysics(std::vector<std::string> layers)
    : impl_(std::make_unique<Impl>(std::move(layers))),
      self_(std::make_shared<BulletPhysics*>(this)) {
    (void)BulletBlocksKept();
}

BulletPhysics::~BulletPhysics() {
    *self_ = nullptr;
    if (runtime_ != nullptr && Engine::Exists() && &Engine::Get() == runtime_ &&
        runtime_->FindService(typeid(Physics)) == static_cast<Physics*>(this)) {
        runtime_->AddService<Physics>(nullptr);
    }
    for (auto& b : impl_->bodies)
        Forget(*b->collider);
    impl_.reset();
}

void BulletPhysics::InstallInto(Runtime& rt) {
    runtime_ = &rt;
    rt.AddService<Physics>(this);
    std::shared_ptr<BulletPhysics*> self = self_;
    rt.hooks.Add(FramePhase::Physics, [self] {
        if (*self != nullptr) (*self)->Step();
    });
    rt.hooks.Add(FramePhase::Release, [self] {
        if (*self != nullptr) (*self)->FlushDestroyed();
    });
}

int BulletPhysics::NameToLayer(std::string_view name) const {
    for (size_t i = 0; i < impl_->layers.size(); ++i) {
        if (impl_->layers[i] == name) return static_cast<int>(i);
    }
    return -1;
}

void BulletPhysics::Step() {
    impl_->Step();
}

void BulletPhysics::FlushDestroyed() {
    impl_->FlushDestroyed();
}

void BulletPhysics::Register(Collider& c) {
    Impl& w = *impl_;
    if (w.Find(c) != nullptr) return;
    auto body = std::make_unique<Body>();
    body->collider = &c;
    body->order = w.nextOrder++;
    body->isMover = dynamic_cast<CharacterMover*>(&c) != nullptr;
    body->object.setUserPointer(body.get());
    // Nothing is simulated; "static" also keeps Bullet from dropping a huge collider.
    body->object.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    body->slot = w.bodies.size();
    // Room for what a trigger usually lies against (the floor, a wall or two, a few others),
    // so that its list does not grow in the middle of a match.
    body->neighbours.reserve(16);
    body->tests.reserve(16);
    if (body->isMover) body->crossed.reserve(8);
    // The query lists of its layer too: they are filled in the middle of a match, the first
    // time a query asks for the layer.
    if (const int layer = c.Object().layer; layer >= 0 && layer < 32) {
        auto& list = w.byLayer[static_cast<size_t>(layer)];
        if (list.capacity() <= w.bodies.size()) list.reserve(2 * w.bodies.size() + 8);
    }
    Watch watch;
    watch.body = body.get();
    watch.collider = &c;
    watch.life = c.Life().get();
    watch.object = &c.Object();
    FindDims(c, watch);
    body->opaque = watch.dims == nullptr;
    w.watches.push_back(watch);
    w.Due(*body);
    w.byCollider[&c] = body.get();
    if (body->isMover) w.movers.push_back(body.get());
    w.bodies.push_back(std::move(body));
}

void BulletPhysics::Unregister(Collider& c) {
    if (Body* b = impl_->Find(c)) impl_->Forget(*b);
}

void BulletPhysics::MoveCharacter(CharacterMover& mover, Vec3 displacement) {
    if (Body* b = impl_->Find(mover)) {
        impl_->Move(*b, displacement);
    } else {
        mover.Object().SetPosition(mover.Object().Position() + displacement);
    }
}

bool BulletPhysics::Impl::FewUnder(LayerMask mask, std::vector<Body*>& out) {
    if (byLayerStale) {
        for (auto& list : byLayer)
            list.clear();
        for (const auto& b : bodies) {
            if (b->inWorld && b->layer >= 0 && b->layer < 32) byLayer[b->layer].push_back(b.get());
        }
        byLayerStale = false;
        countedValid = false;
    }
    // Most queries ask with the mask of the one before.
    if (!countedValid || countedMask != mask) {
        size_t count = 0;
        for (int layer = 0; layer < 32; ++layer) {
            if ((mask >> layer) & 1u) count += byLayer[layer].size();
        }
        countedMask = mask;
        countedBodies = count;
        countedValid = true;
    }
    if (countedBodies > kFewBodies) return false;
    out.clear();
    // Only the mask's own layers, lowest first: a cone asks for one or two of the 32 several
    // times a frame.
    for (LayerMask left = mask; left != 0; left &= left - 1) {
        const auto& list = byLayer[std::countr_zero(left)];
        out.insert(out.end(), list.begin(), list.end());
    }
    return true;
}

namespace {

struct BoxGather : btBroadphaseAabbCallback {
    BoxGather(LayerMask m, QueryTriggers t, std::vector<Body*>& out)
        : mask(m), triggers(t), found(out) {}
    bool process(const btBroadphaseProxy* proxy) override {
        Body* b = BodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (b != nullptr && AcceptsBody(*b, mask, triggers)) found.push_back(b);
        return true;
    }
    LayerMask mask;
    QueryTriggers triggers;
    std::vector<Body*>& found;
};

}  // namespace

void BulletPhysics::Impl::GatherInBounds(const btVector3& lo, const btVector3& hi, LayerMask mask,
                                         QueryTriggers triggers, std::vector<Body*>& out) {
    out.clear();
    if (FewUnder(mask, few)) {
        for (Body* b : few) {
            const btBroadphaseProxy* p = b->object.getBroadphaseHandle();
            if (AcceptsBody(*b, mask, triggers) && p != nullptr &&
                BoundsOverlap(lo, hi, p->m_aabbMin, p->m_aabbMax)) {
                out.push_back(b);
            }
        }
        return;
    }
    BoxGather gather(mask, triggers, out);
    broadphase.aabbTest(lo, hi, gather);
}

void QueryBoxBounds(const btVector3& half, const btTransform& placed, btVector3& lo,
                    btVector3& hi) {
    // A box check a frame per cone made a Bullet shape only for its bounds. These are the
    // steps that shape takes, in its order, so the bounds and every query's candidates stay
    // the same to the bit: it keeps its sides less the default margin, and a box thinner than
    // ten margins takes a tenth of its thinnest side as its margin instead.
    btScalar margin = CONVEX_DISTANCE_MARGIN;
    btVector3 inner = half - btVector3(margin, margin, margin);
    const btScalar safe = btScalar(0.1) * half[half.minAxis()];
    if (safe < margin) {
        inner = (inner + btVector3(margin, margin, margin)) - btVector3(safe, safe, safe);
        margin = safe;
    }
    btTransformAabb(inner, margin, placed, lo, hi);
}

void BulletPhysics::Impl::BoxQuery(Vec3 center, Vec3 halfExtents, Quat orientation, LayerMask mask,
                                   QueryTriggers triggers, bool firstOnly,
                                   std::vector<Body*>& found) {
    found.clear();
    const Vec3 half = FromBt(BoxHalfExtents(halfExtents));
    btVector3 lo, hi;
    QueryBoxBounds(ToBt(half), ToBt(center, orientation), lo, hi);
    std::vector<Body*>& near = inBounds;
    GatherInBounds(lo, hi, mask, triggers, near);
    // The box is sharp: Bullet's own test would round its edges by a collision margin.
    for (Body* b : near) {
        if (!BoxTouches(center, half, orientation, CollisionShapeOf(*b), kTouch)) continue;
        found.push_back(b);
        if (firstOnly) return;
    }
}

bool BulletPhysics::AnyInBox(Vec3 center, Vec3 halfExtents, Quat orientation, LayerMask mask,
                             QueryTriggers triggers) {
    impl_->Sync();
    impl_->BoxQuery(center, halfExtents, orientation, mask, triggers, true, impl_->boxFound);
    return !impl_->boxFound.empty();
}

void BulletPhysics::AllInBox(Vec3 center, Vec3 halfExtents, Quat orientation, LayerMask mask,
                             QueryTriggers triggers, std::vector<Collider*>& out) {
    impl_->Sync();
    std::vector<Body*>& found = impl_->boxFound;
    impl_->BoxQuery(center, halfExtents, orientation, mask, triggers, false, found);
    std::sort(found.begin(), found.end(), [](Body* a, Body* b) { return a->order < b->order; });
    found.erase(std::unique(found.begin(), found.end()), found.end());
    out.reserve(out.size() + found.size());
    for (Body* b : found)
        out.push_back(b->collider);
}

// --- installation ----------------------------------------------------------------------------

std::unique_ptr<BulletPhysics> InstallPhysics(Runtime& rt, const ContentSettings& settings) {
    auto physics = std::make_unique<BulletPhysics>(settings.layers);
    physics->InstallInto(rt);
    return physics;
}

void RegisterPhysicsComponents(ComponentRegistry& registry) {
    registry.Register<BoxCollider>("BoxCollider");
    registry.Register<SphereCollider>("SphereCollider");
    registry.Register<CapsuleCollider>("CapsuleCollider");
    registry.Register<CharacterMover>("CharacterMover");
}

}  // namespace vorla
