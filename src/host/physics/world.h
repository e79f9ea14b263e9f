#pragma once
// Inside the Bullet back end: what it keeps per collider and the shared world. Only the
// back end's own files include this.
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/physics.h"
#include "core/scene_object.h"
#include "host/physics/bullet_blocks.h"
#include "host/physics/bullet_physics.h"

namespace vorla {

// Bullet reports shapes that touch at a distance of about zero; this much still touches.
constexpr btScalar kTouch = 1e-5f;

// One level of the chain from a collider's object up to its root, as last seen.
struct TransformLink {
    const SceneObject* object = nullptr;
    const SceneObject* parent = nullptr;
    Vec3 position;
    Quat rotation;
    Vec3 scale;
};

using PairKey = std::pair<uint64_t, uint64_t>;  // registration numbers, lower first

// What a step found of a pair that a trigger's bounds overlapped, with how often each side
// had been placed then.
struct PairTest {
    PairKey key;
    uint64_t placedFirst = 0;  // the lower registration number's placements
    uint64_t placedSecond = 0;
    bool touching = false;
};

struct MoveNode;

struct Body {
    static constexpr int kMaxAncestors = 5;

    Collider* collider = nullptr;
    uint64_t order = 0;  // registration number: the order of overlaps and of contact delivery
    bool isMover = false;
    size_t slot = 0;  // index in bodies and watches

    btCollisionObject object;
    std::unique_ptr<btConvexShape> shape;
    bool inWorld = false;

    // The ancestors of the collider's object, as last placed; -1: too deep to keep.
    TransformLink ancestors[kMaxAncestors];
    int ancestorCount = 0;
    ShapeParams params;
    int layer = 0;
    WorldShape placed;
    bool placeable = false;   // the placed shape is finite
    uint64_t placements = 0;  // how often the collision object was placed or reshaped
    // The object's world transform at the last placement, for a stand-in after destruction.
    Vec3 objectPosition;
    Quat objectRotation;
    Vec3 objectScale;

    // A mover: the triggers it swept through since the last step.
    std::vector<Body*> crossed;

    // A trigger: the bodies whose bounds its own overlapped at the last step, kept up to date
    // from the bodies that changed while it lies still.
    std::vector<Body*> neighbours;
    bool neighboursKnown = false;
    // What the last step found of its pairs with them, so that a pair whose sides have not been
    // placed since keeps its answer; its own list, so that no step sorts all pairs of a crowd.
    std::vector<PairTest> tests;
    uint64_t changedIn = 0;  // the last step interval in which it was placed, added or removed
    // A trigger on the move gathers its neighbours for a box a margin round its bounds, and
    // walks the tree again only once its bounds leave that box; its pairs are then tested only
    // with the neighbours whose bounds overlap its own.
    btVector3 reachLo, reachHi;
    bool reaching = false;
    // The step interval its neighbours were last brought up to date in: one that missed a
    // step (out of the world, or not a trigger, meanwhile) gathers them afresh.
    uint64_t keptIn = 0;

    // The objects whose moves it hears of: its own and its kept ancestors', as last placed.
    std::vector<MoveNode*, KeptAllocator<MoveNode*>> watching;
    // It is looked at in every query: its chain is deeper than we keep, one of its objects has
    // another watcher, or its shape comes from fields we cannot see change.
    bool unwatched = false;
    bool opaque = false;  // the shape comes from fields we cannot see change
    bool onDue = false;   // on the world's list of colliders to look at
    uint64_t dueIn = 0;   // the sync round it was last put on the list to look at
};

// An object that colliders' places depend on (their own, or an ancestor's), which reports its
// moves and its end to the world.
struct MoveNode final : MoveWatcher {
    BulletPhysics::Impl* world = nullptr;
    SceneObject* object = nullptr;  // null once it is gone
    std::vector<Body*, KeptAllocator<Body*>> dependents;
    bool queued = false;  // on the world's list of moved objects
    bool idle = false;    // on the world's list of nodes that may have no colliders left
    void ObjectMoved(SceneObject& object) override;
    void ObjectGone(SceneObject& object) override;
    // A match's characters all come into the world on its first frame of play, each watching
    // its object and ancestors: their nodes come from the blocks the last match gave back.
    static void* operator new(std::size_t size) { return TakeKeptBlock(size); }
    static void operator delete(void* block) { GiveKeptBlock(block); }
};

// What a query checks of a collider to know that its collision object is current, packed side
// by side: after a field or an activation changed anywhere the check runs over every collider,
// so it reads as little memory as it can, and nothing it reads depends on another of its reads.
struct Watch {
    Body* body = nullptr;
    const Collider* collider = nullptr;
    const Liveness* life = nullptr;
    const SceneObject* object = nullptr;
    // Where the collider keeps its own shape fields (size, or radius and height), so that
    // they are compared as bytes; null for a kind of collider we do not know, which is asked
    // for its ShapeParams instead.
    const unsigned char* dims = nullptr;
    uint8_t dimsSize = 0;  // 4, 8 or 12
    // The collider and its object as last placed.
    const SceneObject* parent = nullptr;
    Vec3 position;
    Quat rotation;
    Vec3 scale;
    Vec3 center;
    unsigned char dimsSeen[12] = {};
    int layer = 0;
    bool trigger = false;
    bool placed = false;  // false: place it anew
    bool inWorld = false;
};

// Where a ray enters a collider: the fraction of the ray, and the surface normal there.
struct RayEntry {
    double t = 0;
    double normal[3] = {0, 0, 0};
};

struct Contact {
    Body* a = nullptr;  // the lower registration number
    Body* b = nullptr;
};

// The pairs touching since their begin, sorted by key. A step's begins come in key order, so
// they are gathered beside the list and merged in once the step's calls are delivered;
// until then an ended pair stays in place as a gap (a null side). A thousand hiders keep over
// a thousand pairs, so nothing here moves the list for one pair, and a begin allocates
// nothing once the lists have grown to their working size.
class ContactList {
public:
    using Entry = std::pair<PairKey, Contact>;

    void Reserve(size_t n) {
        items_.reserve(n);
        begun_.reserve(n);
        merged_.reserve(n);
    }
    bool Has(const PairKey& key) const;
    // The pair begins: it is known from here on.
    void Begin(const PairKey& key, const Contact& c);
    // False when the pair was not known.
    bool End(const PairKey& key);
    // Every known pair in key order.
    template <class F>
    void ForEach(F&& f) const;
    // Ends and returns, in key order, the pairs for which `pred` holds.
    template <class Pred>
    void Take(Pred&& pred, std::vector<Entry>& out);
    // The same, for a pair found at `at` in Items() since the last Settle, or known not to be
    // there: the step looks its pairs up once.
    bool LiveAt(size_t at) const { return Live(items_[at]); }
    bool EndAt(size_t at);
    void BeginNew(const PairKey& key, const Contact& c);
    // Folds the begun pairs in and closes the gaps.
    void Settle();
    // The known pairs, right after Settle.
    const std::vector<Entry>& Items() const { return items_; }

private:
    static bool Live(const Entry& e) { return e.second.a != nullptr; }
    template <class List>
    static auto Find(List& list, const PairKey& key);
    std::vector<Entry> items_;   // sorted; ended pairs are gaps until Settle
    std::vector<Entry> begun_;   // sorted
    std::vector<Entry> merged_;  // Settle's storage, kept
    bool gaps_ = false;
};

template <class F>
void ContactList::ForEach(F&& f) const {
    auto x = items_.begin();
    auto y = begun_.begin();
    while (x != items_.end() || y != begun_.end()) {
        if (x != items_.end() && !Live(*x)) {
            ++x;
        } else if (y == begun_.end() || (x != items_.end() && x->first < y->first)) {
            f(*x++);
        } else {
            f(*y++);
        }
    }
}

template <class Pred>
void ContactList::Take(Pred&& pred, std::vector<Entry>& out) {
    out.clear();
    ForEach([&](const Entry& e) {
        if (pred(e)) out.push_back(e);
    });
    for (const Entry& e : out)
        End(e.first);
}

// A freed collider's stand-in (see bullet_physics.h).
struct StandIn {
    std::unique_ptr<SceneObject> object;
    Collider* collider = nullptr;
};

struct PendingEnd {
    Body* survivor = nullptr;
    std::shared_ptr<StandIn> other;
};

enum class TouchEvent { Begin, Stay, End };

struct StepEvent {
    TouchEvent kind;
    PairKey key;
    Contact contact;
    size_t at = 0;  // a stay or an end: where the pair sits among the known ones
};

// Bullet's pools for contact manifolds and collision algorithms, sized for what one level
// holds at once rather than for a dynamics world.
btDefaultCollisionConstructionInfo LevelPools();

struct BulletPhysics::Impl {
    explicit Impl(std::vector<std::string> layerNames);
    ~Impl();

    std::vector<std::string> layers;

    btDefaultCollisionConfiguration config{LevelPools()};
    btCollisionDispatcher dispatcher{&config};
    btNullPairCache pairs;  // no dynamics, so no pair bookkeeping
    btDbvtBroadphase broadphase{&pairs};
    btCollisionWorld world{&dispatcher, &broadphase, &config};

    uint64_t nextOrder = 1;
    // The field and structure epochs at the last look at every collider; while both stay,
    // only the colliders whose objects moved and the ones on `dueBodies` are looked at. A first
    // look at everything comes with the first query.
    uint64_t syncedFields = 0;
    uint64_t syncedStructure = 0;
    bool syncedAll = false;
    // The objects that moved since the last look, the colliders that must be looked at then
    // (new ones), those looked at every time, and the round of looking.
    std::vector<MoveNode*> movedNodes;
    std::vector<Body*> dueBodies;
    std::vector<Body*> unwatched;
    std::vector<Body*> toCheck;
    uint64_t syncRound = 1;
    // The watched objects, and the nodes whose objects are gone or whose colliders left them,
    // freed once no list of moved objects can hold them.
    std::unordered_map<
        const SceneObject*, std::unique_ptr<MoveNode>, std::hash<const SceneObject*>,
        std::equal_to<const SceneObject*>,
        KeptAllocator<std::pair<const SceneObject* const, std::unique_ptr<MoveNode>>>>
        nodes;
    std::vector<std::unique_ptr<MoveNode>> goneNodes;
    std::vector<MoveNode*> idleNodes;
    static constexpr int kOptimizeAfterAdds = 8;
    int addedSinceOptimize = 0;
    std::vector<std::unique_ptr<Body>> bodies;  // registration order
    std::vector<Watch> watches;                 // bodies[i] is watches[i].body
    std::unordered_map<const Collider*, Body*> byCollider;
    std::vector<Body*> movers;
    ContactList contacts;
    std::vector<ContactList::Entry> contactsTaken;
    std::vector<PendingEnd> pendingEnds;
    // Kept between steps, so that a step reuses the storage of the last.
    std::vector<std::pair<PairKey, Contact>> stepNow;
    std::vector<StepEvent> stepEvents;
    // The bodies placed, added to the world or taken out of it since the last step's look at
    // the triggers' neighbours, and that interval's number.
    std::vector<Body*> changed;
    uint64_t stepInterval = 1;
    void Changed(Body& b) {
        if (b.changedIn == stepInterval) return;
        b.changedIn = stepInterval;
        changed.push_back(&b);
    }
    struct ChangedBounds {
        btVector3 lo, hi;
        Body* body;
    };
    std::vector<ChangedBounds> changedBounds;
    // Once there are more than this many changed bodies, they are also filed in a grid over
    // the ground by the cells their bounds cover, so that a trigger looks only at the few
    // that share its cells. Cells hash into a fixed number of buckets; the overlap test
    // after the look is exact, so a shared bucket only costs a test.
    static constexpr size_t kFileChangedAbove = 32;
    static constexpr btScalar kCell = 4;
    static constexpr int kMaxCellSpan = 8;  // wider bodies are on a list every trigger reads
    static constexpr uint32_t kBuckets = 1024;
    struct FiledBounds {
        btVector3 lo, hi;
        uint32_t index;  // in changedBounds
    };
    struct CellRange {
        int32_t x0, z0, x1, z1;
        int Span() const { return std::max(x1 - x0, z1 - z0) + 1; }
    };
    std::vector<CellRange> changedCells;
    bool changedFiled = false;
    std::vector<uint32_t> bucketStart;  // kBuckets + 1 offsets into filed
    std::vector<FiledBounds> filed;
    std::vector<FiledBounds> filedWide;
    // Files the changed bodies' bounds, or leaves them unfiled when too few or not finite.
    void FileChanged();
    std::vector<uint32_t> changedFound;
    std::vector<PairTest> pairTests;
    std::vector<std::pair<RayEntry, const Body*>> rayHits;
    std::vector<Body*> inBounds;
    std::vector<std::pair<btScalar, Body*>> sweptTriggers;
    std::vector<std::pair<const Body*, btVector3>> movePushes;
    std::vector<Contact> flushEnded;
    std::vector<Body*> boxFound;

    // The bodies in the world by layer. A query whose mask picks out only a few bodies (the
    // hiders, say) looks at them one by one instead of walking a tree full of walls. Rebuilt
    // when bodies come, go or change layer.
    static constexpr size_t kFewBodies = 24;
    std::array<std::vector<Body*>, 32> byLayer;
    bool byLayerStale = true;
    // The triggers in the world, in registration order; rebuilt when bodies come, go or turn
    // into or out of triggers, so that a step does not walk a crowd to find them.
    std::vector<Body*> triggerBodies;
    bool triggersStale = true;
    // How many bodies the last mask asked about picks out, while the lists stay.
    LayerMask countedMask = 0;
    size_t countedBodies = 0;
    bool countedValid = false;
    std::vector<Body*> few;
    // The bodies on the mask's layers, when there are at most kFewBodies of them.
    bool FewUnder(LayerMask mask, std::vector<Body*>& out);
    // The bodies the query may see whose bounds overlap the box from `lo` to `hi`.
    void GatherInBounds(const btVector3& lo, const btVector3& hi, LayerMask mask,
                        QueryTriggers triggers, std::vector<Body*>& out);
    // The bodies the query may see that touch the box; with firstOnly, at most one.
    void BoxQuery(Vec3 center, Vec3 halfExtents, Quat orientation, LayerMask mask,
                  QueryTriggers triggers, bool firstOnly, std::vector<Body*>& found);

    Body* Find(const Collider& c) const;
    // Brings every collision object up to date with its collider.
    void Sync();
    void Due(Body& b);
    // Watches the objects of the body's chain as last placed.
    void WatchChain(Body& b, const SceneObject& o);
    void Unwatch(Body& b);
    void SetUnwatched(Body& b, bool on);
    void FreeIdleNodes();
    void SyncBody(Body& b);
    void SyncAt(Watch& w);
    void Resync(Watch& w);
    void Place(Body& b);
    void AddToWorld(Body& b);
    void RemoveFromWorld(Body& b);

    // Contacts.
    void Step();
    // Adds to a trigger's neighbours the bodies changed since the last step whose bounds
    // overlap the box lo..hi.
    void AddChangedNeighbours(Body& t, const btVector3& lo, const btVector3& hi);
    void FlushDestroyed();
    void DeliverPendingEnds();
    void Forget(Body& b);
    std::shared_ptr<StandIn> MakeStandIn(const Body& b) const;
    static void Send(SceneObject& target, Collider& other, TouchEvent event);
    void End(const Contact& c);

    void Move(Body& mover, Vec3 displacement);
};

// Conversions at the edge of Bullet.
inline btVector3 ToBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline Vec3 FromBt(const btVector3& v) {
    return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
inline btTransform ToBt(Vec3 position, Quat rotation) {
    return btTransform(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w),
                       ToBt(position));
}

inline Body* BodyOf(const btCollisionObject* o) {
    return static_cast<Body*>(o->getUserPointer());
}

// The query's mask and trigger rule let it see the collider.
inline bool AcceptsBody(const Body& b, LayerMask mask, QueryTriggers triggers) {
    if (triggers == QueryTriggers::Ignore && b.params.trigger) return false;
    return b.layer >= 0 && b.layer < 32 && ((mask >> b.layer) & 1u) != 0;
}

// Does a pair touch, as Bullet's contact test of the two sees it? The queries use the closed
// forms in box_overlap.h; tests and benchmarks hold those against this.
struct Touch : btCollisionWorld::ContactResultCallback {
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (cp.getDistance() <= kTouch) touching = true;
        return 0;
    }
    bool touching = false;
};

// Two bounding boxes overlap (touching counts).
inline bool BoundsOverlap(const btVector3& lo1, const btVector3& hi1, const btVector3& lo2,
                          const btVector3& hi2) {
    return lo1.x() <= hi2.x() && lo2.x() <= hi1.x() && lo1.y() <= hi2.y() && lo2.y() <= hi1.y() &&
           lo1.z() <= hi2.z() && lo2.z() <= hi1.z();
}

// The collider's object is `root` or lies below it.
bool IsWithin(const SceneObject& object, const SceneObject& root);

// A Bullet shape for a placed collider or a query box.
std::unique_ptr<btConvexShape> MakeShape(const WorldShape& w);
std::unique_ptr<btBoxShape> MakeBox(Vec3 halfExtents);
// The bounds Bullet gives a box shape of these half extents placed so, without making one.
void QueryBoxBounds(const btVector3& half, const btTransform& placed, btVector3& lo, btVector3& hi);
btVector3 BoxHalfExtents(Vec3 halfExtents);  // at least a hair thick
// The placed shape as its collision object has it (a flat box a hair thick).
WorldShape CollisionShapeOf(const Body& b);

}  // namespace vorla
