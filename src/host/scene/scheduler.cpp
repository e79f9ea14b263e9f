/*
 * Runs sequences and named timers against the frame number and game time last given to BeginFrame.
 * A resume step swaps the whole sequence list out, resumes those whose wait is over and files them
 * again, so what is filed meanwhile waits for a later step. Due timers are gathered and sorted in
 * a separate list of pointers before they run; DropDead then moves the finished ones to the spares
 * that Schedule draws on.
 */
#include "host/scene/scheduler.h"

#include <algorithm>

namespace vorla {

namespace {
constexpr double kTimeSlack = 1e-9;
}

// The frame test makes even a zero delay wait for the next frame.
bool Scheduler::Due(int64_t sinceFrame, double when) const {
    return frame_ > sinceFrame && time_ + kTimeSlack >= when;
}

void Scheduler::Start(Component& owner, Sequence sequence) {
    // The first step already ran when the coroutine was created.
    File(Ref<Component>(&owner), &owner, std::move(sequence));
}

// Lets go of a finished or ownerless sequence. A wait of 2 s filed at time 3.5 wakes at 5.5; the
// other kinds of wait ignore the wake time.
void Scheduler::File(Ref<Component> owner, const Component* key, Sequence sequence) {
    if (sequence.Done() || !owner) return;
    double wake = time_;
    if (sequence.Wait() == WaitKind::Seconds) wake = time_ + sequence.WaitSecondsValue();
    sequences_.push_back({std::move(owner), key, std::move(sequence), frame_, wake});
}

void Scheduler::StopAll(Component& owner) {
    std::erase_if(sequences_, [&](const Waiting& w) { return w.ownerKey == &owner; });
}

void Scheduler::ResumeFrameAndSeconds() {
    resumed_.clear();
    std::swap(resumed_, sequences_);
    for (Waiting& w : resumed_) {
        if (!w.owner) continue;
        WaitKind kind = w.sequence.Wait();
        bool due = (kind == WaitKind::Frame && frame_ > w.sinceFrame) ||
                   (kind == WaitKind::Seconds && Due(w.sinceFrame, w.wakeTime));
        if (!due) {
            sequences_.push_back(std::move(w));
            continue;
        }
        w.sequence.Resume();
        File(std::move(w.owner), w.ownerKey, std::move(w.sequence));
    }
    resumed_.clear();
}

void Scheduler::ResumeEndOfFrame() {
    resumed_.clear();
    std::swap(resumed_, sequences_);
    for (Waiting& w : resumed_) {
        if (!w.owner) continue;
        // No frame test here: a sequence that began this wait earlier in the same frame resumes
        // now.
        if (w.sequence.Wait() != WaitKind::EndOfFrame) {
            sequences_.push_back(std::move(w));
            continue;
        }
        w.sequence.Resume();
        File(std::move(w.owner), w.ownerKey, std::move(w.sequence));
    }
    resumed_.clear();
}

// A name already in use is not replaced: both timers run, and Cancel stops both.
void Scheduler::Schedule(Component& owner, std::string_view name, double delay, double interval,
                         std::function<void()> method) {
    std::unique_ptr<Timer> t;
    if (spare_.empty()) {
        t = std::make_unique<Timer>();
    } else {
        t = std::move(spare_.back());
        spare_.pop_back();
    }
    t->cancelled = false;
    t->owner = Ref<Component>(&owner);
    t->ownerKey = &owner;
    t->name.assign(name);
    t->sinceFrame = frame_;
    t->due = time_ + std::max(0.0, delay);
    t->interval = interval;
    t->order = next_order_++;
    t->method = std::move(method);
    timers_.push_back(std::move(t));
}

void Scheduler::Cancel(Component& owner, std::string_view name) {
    for (auto& t : timers_) {
        // Only marked, since RunTimers may be calling this from a method and still holds raw
        // pointers to the timers.
        if (t->ownerKey == &owner && t->name == name) t->cancelled = true;
    }
}

bool Scheduler::IsScheduled(const Component& owner, std::string_view name) const {
    return std::any_of(timers_.begin(), timers_.end(), [&](const auto& t) {
        return !t->cancelled && t->ownerKey == &owner && t->name == name && t->owner;
    });
}

void Scheduler::RunTimers() {
    due_.clear();
    for (auto& t : timers_) {
        if (!t->cancelled && t->owner && Due(t->sinceFrame, t->due)) due_.push_back(t.get());
    }
    std::sort(due_.begin(), due_.end(), [](const Timer* a, const Timer* b) {
        return a->due != b->due ? a->due < b->due : a->order < b->order;
    });
    for (Timer* t : due_) {
        // An earlier timer of this frame may have cancelled this one or destroyed its owner.
        if (t->cancelled || !t->owner) continue;
        // Marked before the call, so the method can schedule its own name again and only this
        // timer is dropped.
        if (t->interval < 0) t->cancelled = true;
        t->method();
        if (!t->cancelled) {
            t->sinceFrame = frame_;
            // Counting from the due time avoids drift: due at 1.0 with interval 0.5 but run at
            // 1.01, it is next due at 1.5. A zero interval runs once a frame.
            t->due = t->interval > 0 ? t->due + t->interval : time_;
        }
    }
    DropDead();
}

void Scheduler::DropDead() {
    const size_t firstDropped = spare_.size();
    for (auto& t : timers_) {
        if (t->cancelled || !t->owner) spare_.push_back(std::move(t));
    }
    // The timers moved to the spares left null pointers behind.
    std::erase(timers_, nullptr);
    // What their methods hold goes now, as it would with the timers, and only once the list of
    // timers is whole again: letting go of a capture may cancel or schedule timers.
    for (size_t i = firstDropped; i < spare_.size(); ++i) {
        std::function<void()> gone = std::move(spare_[i]->method);
        spare_[i]->method = nullptr;
        spare_[i]->owner = nullptr;
    }
    std::erase_if(sequences_, [](const Waiting& w) { return !w.owner; });
}

}  // namespace vorla
