// Worker completions: really on another thread, yet at a fixed point of game time.
#include "host/sdk/deferred_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace vorla {
namespace {

struct Clocked {
    double now = 0;
    DeferredWork work{[this] { return now; }};
};

TEST(DeferredWork, FinishesOnTheWorkerAtTheFirstDeliveryThatIsDueInDueOrder) {
    Clocked c;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    auto job = [&](int id) {
        return [&, id] {
            order.push_back(id);
            threads.push_back(std::this_thread::get_id());
        };
    };
    c.work.Start(1.0, nullptr, job(1));
    c.work.Start(0.5, nullptr, job(2));
    c.work.Start(0.5, nullptr, job(3));

    c.now = 0.49;
    c.work.Deliver();
    EXPECT_TRUE(order.empty());
    c.now = 0.5;
    c.work.Deliver();
    EXPECT_EQ(order, (std::vector<int>{2, 3}));
    c.now = 1.0;
    c.work.Deliver();
    EXPECT_EQ(order, (std::vector<int>{2, 3, 1}));
    for (auto id : threads)
        EXPECT_NE(id, std::this_thread::get_id());
    EXPECT_EQ(c.work.Pending(), 0u);
}

TEST(DeferredWork, AJobStartedWhileFinishingWaitsForTheNextDelivery) {
    Clocked c;
    int second = 0;
    c.work.Start(0, nullptr, [&] { c.work.Start(0, nullptr, [&] { ++second; }); });
    c.work.Deliver();
    EXPECT_EQ(second, 0);
    EXPECT_EQ(c.work.Pending(), 1u);
    c.work.Deliver();
    EXPECT_EQ(second, 1);
}

TEST(DeferredWork, UnfinishedJobsAreAbandonedWithoutFinishing) {
    std::atomic<bool> worked{false};
    std::atomic<bool> finished{false};
    {
        Clocked c;
        c.work.Start(
            5, [&] { worked = true; }, [&] { finished = true; });
        c.now = 4;
        c.work.Deliver();
    }
    EXPECT_TRUE(worked);
    EXPECT_FALSE(finished);
}

// The hand-off shared with the game thread: plain data written on the worker, an atomic
// flag, and the game reading both after the delivery. Meant to run under ThreadSanitizer
// (or the asan preset) as much as in a plain build: any missing ordering shows there.
TEST(DeferredWork, StressTheHandOff) {
    for (int round = 0; round < 200; ++round) {
        Clocked c;
        std::vector<int> fromWork(8, 0);
        std::vector<int> fromFinish(8, 0);
        std::atomic<bool> ready{false};
        int nested = 0;
        for (int i = 0; i < 8; ++i) {
            c.work.Start(
                0.25 * (i % 3), [&fromWork, i] { fromWork[i] = i + 1; },
                [&, i] {
                    fromFinish[i] = fromWork[i] * 10;
                    if (i == 7) ready = true;
                    // A continuation may start more work from its worker thread.
                    if (i == 0) c.work.Start(0, nullptr, [&] { nested = fromFinish[0] + 1; });
                });
        }
        int readyAtStep = -1;
        for (int step = 0; step < 4; ++step) {
            c.now = 0.25 * step;
            c.work.Deliver();
            if (readyAtStep < 0 && ready) readyAtStep = step;
        }
        ASSERT_EQ(readyAtStep, 1) << "round " << round;
        for (int i = 0; i < 8; ++i)
            ASSERT_EQ(fromFinish[i], (i + 1) * 10);
        ASSERT_EQ(nested, 11);
    }
}

}  // namespace
}  // namespace vorla
