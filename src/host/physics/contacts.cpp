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

    // The changed bodies' bounds side by side: every still trigger looks through them. With a
    // crowd moving they are also sorted by their low x, so that a trigger looks only at the
    // stretch that can reach it.
    changedBounds.clear();
    for (Body* o : changed) {
        const btBroadphaseProxy* p = o->object.getBroadphaseHandle();
        if (o->inWorld && p != nullptr) changedBounds.push_back({p->m_aabbMin, p->m_aabbMax, o});
    }
    changedByX.clear();
    btScalar widest = 0;
    if (changedBounds.size() > kSortChangedAbove) {
        for (size_t i = 0; i < changedBounds.size(); ++i) {
            const ChangedBounds& o = changedBounds[i];
            changedByX.push_back({o.lo.x(), static_cast<uint32_t>(i)});
            widest = std::max(widest, o.hi.x() - o.lo.x());
        }
        if (std::isfinite(widest)) {
            std::sort(changedByX.begin(), changedByX.end());
        } else {
            changedByX.clear();
        }
    }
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
        // is among them, which is all the tests below need.
        std::vector<Body*>& candidates = t.neighbours;
        if (!t.neighboursKnown || t.changedIn == stepInterval) {
            candidates.clear();
            Candidates cb(t, candidates);
            broadphase.aabbTest(lo, hi, cb);
            t.neighboursKnown = true;
        } else {
            std::erase_if(candidates,
                          [this](const Body* o) { return o->changedIn == stepInterval; });
            if (changedByX.empty()) {
                for (const ChangedBounds& o : changedBounds) {
                    if (BoundsOverlap(lo, hi, o.lo, o.hi) && Neighbours(t, *o.body)) {
                        candidates.push_back(o.body);
                    }
                }
            } else {
                // A body reaching this trigger starts at most `widest` before it (a hair more,
                // for the rounding of that width); the overlap test itself stays exact, and
                // the ones found are added in the order a look through all would add them.
                const btScalar from =
                    lo.x() - widest - (std::fabs(lo.x()) + widest) * btScalar(1e-6) - 1e-6f;
                auto at = std::lower_bound(changedByX.begin(), changedByX.end(),
                                           std::pair<btScalar, uint32_t>{from, 0});
                changedFound.clear();
                for (; at != changedByX.end() && at->first <= hi.x(); ++at) {
                    const ChangedBounds& o = changedBounds[at->second];
                    if (BoundsOverlap(lo, hi, o.lo, o.hi) && Neighbours(t, *o.body)) {
                        changedFound.push_back(at->second);
                    }
                }
                std::sort(changedFound.begin(), changedFound.end());
                for (uint32_t i : changedFound)
                    candidates.push_back(changedBounds[i].body);
            }
        }
        tested.clear();
        for (Body* o : candidates) {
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
