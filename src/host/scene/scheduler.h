#pragma once
// Timed sequences and named timers on game time. Both belong to a component and die with it
// (its object destroyed, or its scene unloaded): every entry holds a weak reference to its
// owner and is dropped the first time that reference reads empty.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/component.h"
#include "core/ref.h"
#include "core/sequence.h"

namespace vorla {

class Scheduler {
public:
    // A few timers made ahead, so that the first ones a match schedules allocate nothing.
    Scheduler() {
        timers_.reserve(kTimersAhead);
        due_.reserve(kTimersAhead);
        spare_.reserve(kTimersAhead);
        for (int i = 0; i < kTimersAhead; ++i) {
            spare_.push_back(std::make_unique<Timer>());
            spare_.back()->name.reserve(32);
        }
    }

    // The clock of the frame being run. Comparisons allow a rounding slack, so a wait of
    // 1 s started at t = 0 with dt = 1/60 resumes at t = 1.0, not one frame later.
    void BeginFrame(int64_t frame, double time) {
        frame_ = frame;
        time_ = time;
    }

    void Start(Component& owner, Sequence sequence);
    void StopAll(Component& owner);
    void Schedule(Component& owner, std::string_view name, double delay, double interval,
                  std::function<void()> method);
    void Cancel(Component& owner, std::string_view name);
    bool IsScheduled(const Component& owner, std::string_view name) const;

    void RunTimers();              // frame step 4
    void ResumeFrameAndSeconds();  // frame step 5
    void ResumeEndOfFrame();       // frame step 9
    void DropDead();               // forget entries whose owner is gone

    size_t SequenceCount() const { return sequences_.size(); }
    size_t TimerCount() const { return timers_.size(); }

private:
    struct Waiting {
        Ref<Component> owner;
        const Component* ownerKey;
        Sequence sequence;
        int64_t sinceFrame;
        double wakeTime;
    };
    struct Timer {
        Ref<Component> owner;
        const Component* ownerKey;
        std::string name;
        int64_t sinceFrame;
        double due;
        double interval;  // < 0: once
        uint64_t order;
        std::function<void()> method;
        bool cancelled = false;
    };

    static constexpr int kTimersAhead = 16;

    void File(Ref<Component> owner, const Component* key, Sequence sequence);
    bool Due(int64_t sinceFrame, double when) const;

    int64_t frame_ = 0;
    double time_ = 0;
    uint64_t next_order_ = 0;
    std::vector<Waiting> sequences_;
    std::vector<Waiting> resumed_;  // reused each frame so resuming does not allocate
    // Timers by pointer: a running timer's method may schedule more, and must not move.
    std::vector<std::unique_ptr<Timer>> timers_;
    // Timers dropped, for the next ones scheduled: once a match has had as many at once,
    // scheduling allocates no timer.
    std::vector<std::unique_ptr<Timer>> spare_;
    std::vector<Timer*> due_;
};

}  // namespace vorla
