// A store killed at random moments while it writes: every time, it opens and holds exactly
// the frames committed before the kill.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "host/prefs/pref_store.h"

namespace vorla {
namespace {

namespace fs = std::filesystem;

constexpr int kSlots = 50;

// Writes frame after frame until killed: ten keys and one of the slots take the frame's
// number, and each frame is acknowledged on `ack` once its commit has returned.
[[noreturn]] void WriteUntilKilled(const fs::path& file, int ack) {
    auto opened = PrefStore::Open(file, PrefStore::Mode::Game, 0);
    if (!opened.error.empty()) _exit(3);
    PrefStore& s = *opened.store;
    for (int frame = s.GetInt("Frame", 0) + 1;; ++frame) {
        for (int k = 0; k < 10; ++k)
            s.SetInt("K" + std::to_string(k), frame);
        s.SetInt("Slot" + std::to_string(frame % kSlots), frame);
        s.SetInt("Frame", frame);
        if (s.Commit()) _exit(4);
        if (write(ack, &frame, sizeof frame) != sizeof frame) _exit(5);
    }
}

TEST(PrefStoreDurability, KillAtAnyMomentLeavesExactlyACommittedPrefix) {
    fs::path dir = fs::temp_directory_path() / ("vorla-prefs-kill-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    struct RemoveAtEnd {
        fs::path dir;
        ~RemoveAtEnd() { fs::remove_all(dir); }
    } cleanup{dir};
    fs::path file = dir / "progress.sqlite3";
    std::mt19937 rng(20260101);
    std::uniform_int_distribution<int> pause(0, 15000);
    int previous = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int pipefd[2];
        ASSERT_EQ(pipe(pipefd), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipefd[0]);
            WriteUntilKilled(file, pipefd[1]);
        }
        close(pipefd[1]);
        usleep(static_cast<useconds_t>(pause(rng)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status))
            << "the writer stopped by itself with " << WEXITSTATUS(status);
        int acked = previous;
        for (int frame = 0; read(pipefd[0], &frame, sizeof frame) == sizeof frame;)
            acked = frame;
        close(pipefd[0]);

        auto opened = PrefStore::Open(file, PrefStore::Mode::Game, 0);
        ASSERT_EQ(opened.error, "");
        const PrefStore& s = *opened.store;
        int frame = s.GetInt("Frame", 0);
        // The frame being committed when the kill came may or may not have made it.
        EXPECT_GE(frame, acked);
        EXPECT_LE(frame, acked + 1);
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(s.GetInt("K" + std::to_string(k), 0), frame) << k;
        for (int slot = 0; slot < kSlots; ++slot) {
            int expected = frame - ((frame - slot) % kSlots + kSlots) % kSlots;
            EXPECT_EQ(s.GetInt("Slot" + std::to_string(slot), 0), expected > 0 ? expected : 0)
                << slot;
        }
        previous = frame;
    }
    EXPECT_GT(previous, 0) << "no round got to commit anything";
}

}  // namespace
}  // namespace vorla
