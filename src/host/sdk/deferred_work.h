#pragma once
// Completions that really run on a worker thread yet land at a fixed point of game time.
// A job's work starts on its own thread at once; its finishing step (the service's
// continuation) waits on that thread until the host opens the job's gate in the Input phase
// of the first frame whose game time has reached the job's due time, and the host waits for
// it there. So the frame in which the game sees a result never depends on how the threads
// were scheduled, and the game thread is never running while a continuation is.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vorla {

class DeferredWork {
public:
    explicit DeferredWork(std::function<double()> gameTime) : game_time_(std::move(gameTime)) {}
    DeferredWork(const DeferredWork&) = delete;
    DeferredWork& operator=(const DeferredWork&) = delete;
    // Unfinished jobs are abandoned: their finishing step never runs.
    ~DeferredWork();

    // Any thread, finishing steps included. `work` may be empty.
    void Start(double delay, std::function<void()> work, std::function<void()> finish);
    // Game thread, once a frame: finishes every due job that was started before this call,
    // in due order (start order among equals), each to its end before the next.
    void Deliver();
    size_t Pending() const;

private:
    struct Job {
        double due = 0;
        uint64_t order = 0;
        uint64_t pass = 0;
        std::mutex m;
        std::condition_variable cv;
        bool open = false;
        bool cancel = false;
        std::thread thread;
    };
    void Release(Job& job, bool cancel);

    std::function<double()> game_time_;
    mutable std::mutex m_;
    std::vector<std::shared_ptr<Job>> jobs_;
    uint64_t next_order_ = 0;
    uint64_t pass_ = 0;
};

}  // namespace vorla
