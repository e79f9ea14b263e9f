#include "host/sdk/deferred_work.h"

#include <algorithm>

namespace vorla {

DeferredWork::~DeferredWork() {
    std::vector<std::shared_ptr<Job>> jobs;
    {
        std::lock_guard lock(m_);
        jobs.swap(jobs_);
    }
    for (auto& job : jobs)
        Release(*job, /*cancel=*/true);
}

void DeferredWork::Start(double delay, std::function<void()> work, std::function<void()> finish) {
    auto job = std::make_shared<Job>();
    job->due = game_time_() + delay;
    // The thread only ever sees the job through this pointer; Release joins it before the
    // last owner drops the job.
    job->thread =
        std::thread([raw = job.get(), work = std::move(work), finish = std::move(finish)] {
            if (work) work();
            std::unique_lock lock(raw->m);
            raw->cv.wait(lock, [raw] { return raw->open || raw->cancel; });
            bool run = !raw->cancel;
            lock.unlock();
            if (run && finish) finish();
        });
    std::lock_guard lock(m_);
    job->order = next_order_++;
    job->pass = pass_;
    jobs_.push_back(std::move(job));
}

void DeferredWork::Release(Job& job, bool cancel) {
    {
        std::lock_guard lock(job.m);
        (cancel ? job.cancel : job.open) = true;
    }
    job.cv.notify_one();
    if (job.thread.joinable()) job.thread.join();
}

void DeferredWork::Deliver() {
    const double now = game_time_();
    std::vector<std::shared_ptr<Job>> due;
    {
        std::lock_guard lock(m_);
        const uint64_t pass = pass_++;
        for (auto it = jobs_.begin(); it != jobs_.end();) {
            // The same slack as the host's timers, so a job due at t = 1 finishes at t = 1.
            if ((*it)->pass <= pass && (*it)->due <= now + 1e-9) {
                due.push_back(std::move(*it));
                it = jobs_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Orders are unique, so a plain sort gives the one order there is, without a buffer.
    std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
        return a->due != b->due ? a->due < b->due : a->order < b->order;
    });
    for (auto& job : due)
        Release(*job, /*cancel=*/false);
}

size_t DeferredWork::Pending() const {
    std::lock_guard lock(m_);
    return jobs_.size();
}

}  // namespace vorla
