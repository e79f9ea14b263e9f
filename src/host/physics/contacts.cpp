// Trigger contacts: which pairs touch this step, and the begin, stay and end calls.
//
// A pair is known by the registration numbers of its two colliders, lower first, and every
// list here is walked in that order, so a run delivers the same calls in the same order each
// time. Callbacks may activate, deactivate and destroy objects and add colliders; nothing is
// freed while calls are being delivered, so every collider passed along stays valid memory.
#include <algorithm>
#include <cmath>

#include "core/host_access.h"
#include "host/physics/box_overlap.h"
#include "host/physics/world.h"

namespace vorla {

namespace {

PairKey KeyOf(const Body& x, const Body& y) {
    return x.order < y.order ? PairKey{x.order, y.order} : PairKey{y.order, x.order};
}

Contact ContactOf(Body* x, Body* y) {
    return x->order < y->order ? Contact{x, y} : Contact{y, x};
}

bool Alive(const Body& b) {
    return b.collider->Life()->alive;
}

bool Takes(const Body& b) {
    return b.collider->IsActiveAndEnabled();
}

bool SameObject(const Body& x, const Body& y) {
    return &x.collider->Object() == &y.collider->Object();
}

// How far round a moving trigger's bounds its neighbours are gathered: a walking hider crosses
// it in a dozen frames, and the box stays small enough to hold only a few more bodies.
constexpr btScalar kReach = 0.5f;

bool Inside(const btVector3& lo, const btVector3& hi, const btVector3& boxLo,
            const btVector3& boxHi) {
    return boxLo.x() <= lo.x() && boxLo.y() <= lo.y() && boxLo.z() <= lo.z() &&
           hi.x() <= boxHi.x() && hi.y() <= boxHi.y() && hi.z() <= boxHi.z();
}

bool Neighbours(const Body& trigger, const Body& other) {
    return &other != &trigger && !SameObject(other, trigger);
}

// The colliders whose bounds overlap one trigger's, the trigger and its own object's left out.
struct Candidates : btBroadphaseAabbCallback {
    Candidates(Body& t, std::vector<Body*>& out) : self(t), found(out) {}
    bool process(const btBroadphaseProxy* proxy) override {
        Body* b = BodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (b != nullptr && Neighbours(self, *b)) found.push_back(b);
        return true;
    }
    Body& self;
    std::vector<Body*>& found;
};

}  // namespace

template <class List>
auto ContactList::Find(List& list, const PairKey& key) {
    auto at = std::lower_bound(list.begin(), list.end(), key,
                               [](const Entry& e, const PairKey& k) { return e.first < k; });
    return at != list.end() && at->first == key ? at : list.end();
}

bool ContactList::Has(const PairKey& key) const {
    auto at = Find(items_, key);
    if (at != items_.end()) return Live(*at);
    return Find(begun_, key) != begun_.end();
}

void ContactList::Begin(const PairKey& key, const Contact& c) {
    auto at = Find(items_, key);
    if (at != items_.end()) {
        at->second = c;
        return;
    }
    if (begun_.empty() || begun_.back().first < key) {
        begun_.push_back({key, c});
        return;
    }
    auto in = std::lower_bound(begun_.begin(), begun_.end(), key,
                               [](const Entry& e, const PairKey& k) { return e.first < k; });
    if (in != begun_.end() && in->first == key) {
        in->second = c;
    } else {
        begun_.insert(in, {key, c});
    }
}

void ContactList::BeginNew(const PairKey& key, const Contact& c) {
    if (begun_.empty() || begun_.back().first < key) {
        begun_.push_back({key, c});
    } else {
        Begin(key, c);
    }
}

bool ContactList::EndAt(size_t at) {
    if (!Live(items_[at])) return false;
    items_[at].second = Contact{};
    gaps_ = true;
    return true;
}

bool ContactList::End(const PairKey& key) {
    auto at = Find(items_, key);
    if (at != items_.end()) {
        if (!Live(*at)) return false;
        at->second = Contact{};
        gaps_ = true;
        return true;
    }
    auto in = Find(begun_, key);
    if (in == begun_.end()) return false;
    begun_.erase(in);
    return true;
}

void ContactList::Settle() {
    if (begun_.empty() && !gaps_) return;
    merged_.clear();
    ForEach([this](const Entry& e) { merged_.push_back(e); });
    std::swap(items_, merged_);
    begun_.clear();
    gaps_ = false;
}

void BulletPhysics::Impl::Send(SceneObject& target, Collider& other, TouchEvent event) {
    // By index: a callback may add components, and it may destroy the object under us.
    for (size_t i = 0; i < target.Components().size(); ++i) {
        if (target.IsDestroyed()) return;
        Component& c = *target.Components()[i];
        // Most components have nothing to do while a touch lasts, and with a crowd standing on
        // the floor that is a thousand pairs a frame.
        if (event == TouchEvent::Stay && !ComponentHost::TouchStays(c)) continue;
        if (!c.Life()->alive || !ComponentHost::Created(c)) continue;
        switch (event) {
            case TouchEvent::Begin:
                c.OnTouchBegin(other);
                break;
            case TouchEvent::Stay:
                c.OnTouchStay(other);
                break;
            case TouchEvent::End:
                c.OnTouchEnd(other);
                break;
        }
    }
}

void BulletPhysics::Impl::End(const Contact& c) {
    // Send skips a destroyed side, so only the survivor hears of the end.
    Send(c.a->collider->Object(), *c.b->collider, TouchEvent::End);
    Send(c.b->collider->Object(), *c.a->collider, TouchEvent::End);
}

namespace {

int32_t CellOf(btScalar v) {
    // Far-off bounds share the edge cells; they are still tested exactly.
    const btScalar c = std::floor(v * (1 / BulletPhysics::Impl::kCell));
    return static_cast<int32_t>(std::clamp(c, btScalar(-1e8), btScalar(1e8)));
}

using CellRange = BulletPhysics::Impl::CellRange;

CellRange CellsOf(const btVector3& lo, const btVector3& hi) {
    return {CellOf(lo.x()), CellOf(lo.z()), CellOf(hi.x()), CellOf(hi.z())};
}

uint32_t BucketOf(int32_t x, int32_t z) {
    const uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(z) * 19349663u;
    return h & (BulletPhysics::Impl::kBuckets - 1);
}

bool Finite(const btVector3& v) {
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

}  // namespace

void BulletPhysics::Impl::FileChanged() {
    changedFiled = false;
    if (changedBounds.size() <= kFileChangedAbove) return;
    // Grown with the list of changed bodies, in the step that grew it, so that filing them
    // does not make a frame allocate that would not have anyway.
    const size_t room = changedBounds.capacity();
    if (changedCells.capacity() < room) changedCells.reserve(room);
    if (filed.capacity() < 4 * room) filed.reserve(4 * room);
    if (filedWide.capacity() < room / 8) filedWide.reserve(room / 8);
    changedCells.clear();
    for (const ChangedBounds& o : changedBounds) {
        if (!Finite(o.lo) || !Finite(o.hi)) return;
        changedCells.push_back(CellsOf(o.lo, o.hi));
    }
    // Counted, summed to each bucket's end, then filled from the ends down, which leaves
    // each entry of bucketStart at its bucket's start.
    bucketStart.assign(kBuckets + 1, 0);
    filedWide.clear();
    for (const CellRange& r : changedCells) {
        if (r.Span() > kMaxCellSpan) continue;
        for (int32_t x = r.x0; x <= r.x1; ++x) {
            for (int32_t z = r.z0; z <= r.z1; ++z)
                ++bucketStart[BucketOf(x, z)];
        }
    }
    for (uint32_t i = 1; i < kBuckets; ++i)
        bucketStart[i] += bucketStart[i - 1];
    bucketStart[kBuckets] = bucketStart[kBuckets - 1];
    filed.resize(bucketStart[kBuckets]);
    for (size_t i = 0; i < changedBounds.size(); ++i) {
        const ChangedBounds& o = changedBounds[i];
        const FiledBounds f{o.lo, o.hi, static_cast<uint32_t>(i)};
        const CellRange& r = changedCells[i];
        if (r.Span() > kMaxCellSpan) {
            filedWide.push_back(f);
            continue;
        }
        for (int32_t x = r.x0; x <= r.x1; ++x) {
            for (int32_t z = r.z0; z <= r.z1; ++z)
                filed[--bucketStart[BucketOf(x, z)]] = f;
        }
    }
    changedFiled = true;
}

void BulletPhysics::Impl::AddChangedNeighbours(Body& t, const btVector3& lo, const btVector3& hi) {
    std::vector<Body*>& candidates = t.neighbours;
    const CellRange r = CellsOf(lo, hi);
    if (!changedFiled || r.Span() > kMaxCellSpan || !Finite(lo) || !Finite(hi)) {
        for (const ChangedBounds& o : changedBounds) {
            if (BoundsOverlap(lo, hi, o.lo, o.hi) && Neighbours(t, *o.body)) {
                candidates.push_back(o.body);
            }
        }
        return;
    }
    // A body may be filed in several of these cells, and cells may share a bucket: the ones
    // found are added once each, in the order a look through all would add them.
    changedFound.clear();
    auto look = [&](const FiledBounds& o) {
        if (BoundsOverlap(lo, hi, o.lo, o.hi) && Neighbours(t, *changedBounds[o.index].body)) {
            changedFound.push_back(o.index);
        }
    };
    for (const FiledBounds& o : filedWide)
        look(o);
    for (int32_t x = r.x0; x <= r.x1; ++x) {
        for (int32_t z = r.z0; z <= r.z1; ++z) {
            const uint32_t bucket = BucketOf(x, z);
            for (uint32_t i = bucketStart[bucket]; i < bucketStart[bucket + 1]; ++i)
                look(filed[i]);
        }
    }
    std::sort(changedFound.begin(), changedFound.end());
    changedFound.erase(std::unique(changedFound.begin(), changedFound.end()), changedFound.end());
    for (uint32_t i : changedFound)
        candidates.push_back(changedBounds[i].body);
}

void BulletPhysics::Impl::Step() {
    DeliverPendingEnds();
    FlushDestroyed();
    Sync();
    // Bullet's tree grows leaf by leaf as a map's colliders come in, and is never rebalanced
    // unless asked; every ray and box query walks it.
    if (addedSinceOptimize >= kOptimizeAfterAdds) {
        broadphase.optimize();
        addedSinceOptimize = 0;
    }

    // Two shapes that have not moved since the last step touch as they did then, so only pairs
    // with a side placed anew are tested again; most triggers lie still on the floor or by a
    // wall, and the moving ones meet a few neighbours at a time.
    std::vector<std::pair<PairKey, Contact>>& now = stepNow;
    now.clear();
    std::vector<PairTest>& tested = pairTests;

    // The changed bodies' bounds side by side: every trigger that keeps its neighbours looks
    // through them, and with a crowd moving through the grid they are filed in.
    changedBounds.clear();
    for (Body* o : changed) {
        const btBroadphaseProxy* p = o->object.getBroadphaseHandle();
        if (o->inWorld && p != nullptr) changedBounds.push_back({p->m_aabbMin, p->m_aabbMax, o});
    }
    FileChanged();
    if (triggersStale) {
        triggerBodies.clear();
        for (const auto& b : bodies) {
            if (b->inWorld && b->params.trigger) triggerBodies.push_back(b.get());
        }
        triggersStale = false;
    }
    for (Body* trigger : triggerBodies) {
        Body& t = *trigger;
        btVector3 lo, hi;
        t.object.getCollisionShape()->getAabb(t.object.getWorldTransform(), lo, hi);
        // A trigger that lies still keeps the neighbours it had, but for those that changed
        // since, and gains the changed ones it overlaps now: walking the tree of walls for
        // every trigger on every step is most of what a step costs. Any body it might touch
        // is among them, which is all the tests below need. A moving one does the same while
        // it stays inside the box it last walked the tree for.
        std::vector<Body*>& candidates = t.neighbours;
        const bool moved = t.changedIn == stepInterval;
        const bool kept = t.neighboursKnown && t.keptIn + 1 == stepInterval;
        t.keptIn = stepInterval;
        if (!kept || (moved && !(t.reaching && Inside(lo, hi, t.reachLo, t.reachHi)))) {
            candidates.clear();
            Candidates cb(t, candidates);
            t.reaching = moved;
            if (moved) {
                const btVector3 margin(kReach, kReach, kReach);
                t.reachLo = lo - margin;
                t.reachHi = hi + margin;
                broadphase.aabbTest(t.reachLo, t.reachHi, cb);
            } else {
                broadphase.aabbTest(lo, hi, cb);
            }
            t.neighboursKnown = true;
        } else {
            std::erase_if(candidates,
                          [this](const Body* o) { return o->changedIn == stepInterval; });
            AddChangedNeighbours(t, t.reaching ? t.reachLo : lo, t.reaching ? t.reachHi : hi);
        }
        tested.clear();
        for (Body* o : candidates) {
            if (t.reaching) {
                // Bodies that touch have bounds that overlap: the rest of the box is not news.
                const btBroadphaseProxy* p = o->object.getBroadphaseHandle();
                if (!BoundsOverlap(lo, hi, p->m_aabbMin, p->m_aabbMax)) continue;
            }
            const Contact pair = ContactOf(&t, o);
            PairTest test{
                {pair.a->order, pair.b->order}, pair.a->placements, pair.b->placements, false};
            auto at = std::find_if(t.tests.begin(), t.tests.end(),
                                   [&test](const PairTest& x) { return x.key == test.key; });
            if (at != t.tests.end() && at->placedFirst == test.placedFirst &&
                at->placedSecond == test.placedSecond) {
                test.touching = at->touching;
            } else {
                test.touching = ShapesTouch(CollisionShapeOf(t), CollisionShapeOf(*o), kTouch);
            }
            tested.push_back(test);
            if (test.touching) now.push_back({test.key, pair});
        }
        // Copied, not swapped: each trigger keeps storage of the size its own pairs need.
        t.tests.assign(tested.begin(), tested.end());
    }
    // What changes from here on, delivering the calls included, is news to the next step.
    changed.clear();
    ++stepInterval;
    // A mover that went through a trigger within one move still touched it.
    for (Body* m : movers) {
        for (Body* t : m->crossed) {
            if (m->inWorld && t->inWorld && t->params.trigger && !SameObject(*m, *t)) {
                now.push_back({KeyOf(*m, *t), ContactOf(m, t)});
            }
        }
        m->crossed.clear();
    }
    std::sort(now.begin(), now.end(),
              [](const auto& x, const auto& y) { return x.first < y.first; });
    now.erase(std::unique(now.begin(), now.end(),
                          [](const auto& x, const auto& y) { return x.first == y.first; }),
              now.end());

    std::vector<StepEvent>& events = stepEvents;
    events.clear();
    contacts.Settle();
    const std::vector<ContactList::Entry>& was = contacts.Items();
    auto known = was.begin();
    size_t j = 0;
    while (known != was.end() || j < now.size()) {
        if (j == now.size() || (known != was.end() && known->first < now[j].first)) {
            events.push_back({TouchEvent::End, known->first, known->second,
                              static_cast<size_t>(known - was.begin())});
            ++known;
        } else if (known == was.end() || now[j].first < known->first) {
            events.push_back({TouchEvent::Begin, now[j].first, now[j].second});
            ++j;
        } else {
            events.push_back({TouchEvent::Stay, known->first, known->second,
                              static_cast<size_t>(known - was.begin())});
            ++known;
            ++j;
        }
    }

    // Earlier calls may have changed what later ones would see: each is checked again as it
    // comes. A pair whose side has gone inactive gets its end in the next step.
    for (const StepEvent& e : events) {
        const Contact& c = e.contact;
        switch (e.kind) {
            case TouchEvent::Begin:
                if (!Takes(*c.a) || !Takes(*c.b)) break;
                contacts.BeginNew(e.key, c);
                Send(c.a->collider->Object(), *c.b->collider, TouchEvent::Begin);
                Send(c.b->collider->Object(), *c.a->collider, TouchEvent::Begin);
                break;
            case TouchEvent::Stay:
                if (!Takes(*c.a) || !Takes(*c.b) || !contacts.LiveAt(e.at)) break;
                Send(c.a->collider->Object(), *c.b->collider, TouchEvent::Stay);
                Send(c.b->collider->Object(), *c.a->collider, TouchEvent::Stay);
                break;
            case TouchEvent::End:
                if (!contacts.EndAt(e.at)) break;
                End(c);
                break;
        }
    }
    contacts.Settle();
}

void BulletPhysics::Impl::FlushDestroyed() {
    // An end may destroy more objects, whose pairs end in the next round.
    for (;;) {
        // Taken from the world and handed back, so that an end destroying more finds the
        // storage free and a quiet flush allocates nothing.
        std::vector<Contact> ended = std::move(flushEnded);
        ended.clear();
        contacts.Take(
            [](const ContactList::Entry& e) { return !Alive(*e.second.a) || !Alive(*e.second.b); },
            contactsTaken);
        for (const ContactList::Entry& e : contactsTaken)
            ended.push_back(e.second);
        if (ended.empty()) {
            flushEnded = std::move(ended);
            return;
        }
        for (const Contact& c : ended)
            End(c);
        flushEnded = std::move(ended);
    }
}

void BulletPhysics::Impl::DeliverPendingEnds() {
    std::vector<PendingEnd> due = std::move(pendingEnds);
    pendingEnds.clear();
    for (const PendingEnd& p : due) {
        Send(p.survivor->collider->Object(), *p.other->collider, TouchEvent::End);
    }
}

std::shared_ptr<StandIn> BulletPhysics::Impl::MakeStandIn(const Body& b) const {
    // The collider is being destroyed with its object: the object's name, tag and layer are
    // still intact, its transform chain may not be, so the last placement stands in for it.
    const SceneObject& gone = b.collider->Object();
    auto object = std::make_unique<SceneObject>(gone.name);
    object->tag = gone.tag;
    object->layer = gone.layer;
    object->SetLocalPosition(b.objectPosition);
    object->SetLocalRotation(b.objectRotation);
    object->SetLocalScale(b.objectScale);

    std::unique_ptr<Collider> c;
    const ShapeParams& s = b.params;
    if (b.isMover) {
        auto m = std::make_unique<CharacterMover>();
        m->radius = s.size.x;
        m->height = s.size.y;
        c = std::move(m);
    } else if (s.kind == ShapeKind::Box) {
        auto box = std::make_unique<BoxCollider>();
        box->size = s.size;
        c = std::move(box);
    } else if (s.kind == ShapeKind::Sphere) {
        auto sphere = std::make_unique<SphereCollider>();
        sphere->radius = s.size.x;
        c = std::move(sphere);
    } else {
        auto capsule = std::make_unique<CapsuleCollider>();
        capsule->radius = s.size.x;
        capsule->height = s.size.y;
        c = std::move(capsule);
    }
    c->isTrigger = s.trigger;
    c->center = s.center;

    auto standIn = std::make_shared<StandIn>();
    standIn->collider = c.get();
    object->Attach(std::move(c), /*runCallbacks=*/false);
    ObjectHost::MarkDead(*object);
    standIn->object = std::move(object);
    return standIn;
}

void BulletPhysics::Impl::Forget(Body& b) {
    std::shared_ptr<StandIn> standIn;
    std::vector<ContactList::Entry> gone;
    contacts.Take(
        [&b](const ContactList::Entry& e) { return e.second.a == &b || e.second.b == &b; }, gone);
    for (const ContactList::Entry& e : gone) {
        Body* other = e.second.a == &b ? e.second.b : e.second.a;
        if (Alive(*other)) {
            if (standIn == nullptr) standIn = MakeStandIn(b);
            pendingEnds.push_back({other, standIn});
        }
    }
    std::erase_if(pendingEnds, [&b](const PendingEnd& p) { return p.survivor == &b; });
    for (Body* m : movers)
        std::erase(m->crossed, &b);
    if (b.isMover) std::erase(movers, &b);
    if (b.inWorld) RemoveFromWorld(b);
    std::erase(changed, &b);
    triggersStale = true;
    Unwatch(b);
    SetUnwatched(b, false);
    if (b.onDue) std::erase(dueBodies, &b);
    for (auto& other : bodies)
        std::erase(other->neighbours, &b);
    byCollider.erase(b.collider);
    size_t slot = b.slot;
    watches.erase(watches.begin() + static_cast<std::ptrdiff_t>(slot));
    bodies.erase(bodies.begin() + static_cast<std::ptrdiff_t>(slot));  // b is gone from here on
    for (size_t i = slot; i < bodies.size(); ++i)
        bodies[i]->slot = i;
}

}  // namespace vorla
