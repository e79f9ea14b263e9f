#pragma once
// Timed sequences: coroutines of a component that run on game time. A sequence starts
// eagerly (its first step runs inside the call that creates it, up to its first wait), then
// the host resumes it when its wait is over.
//
//     Sequence Blink() {
//         lamp.SetActive(false);
//         co_await WaitSeconds(0.5);
//         lamp.SetActive(true);
//     }
//     StartSequence(Blink());
#include <array>
#include <coroutine>
#include <cstddef>
#include <exception>
#include <new>
#include <utility>
#include <vector>

namespace vorla {

enum class WaitKind { None, Seconds, Frame, EndOfFrame };

namespace detail {

// Sequences' frames, kept when they end for the next sequence of about their size: the same
// few sequences start match after match (the end countdown, the win, the reward bar), and a
// fresh frame each time would be an allocation in the middle of a game frame. Sizes go in
// steps of 64 bytes up to 2 KiB; larger frames, and more than a few of a size, are freed.
class SequenceFrames {
public:
    static void* Take(std::size_t size) {
        const std::size_t c = ClassOf(size);
        if (c >= kClasses) return ::operator new(size);
        if (Lists* lists = Get(); lists != nullptr && !lists->free[c].empty()) {
            void* frame = lists->free[c].back();
            lists->free[c].pop_back();
            return frame;
        }
        return ::operator new((c + 1) * kStep);
    }
    static void Give(void* frame, std::size_t size) noexcept {
        const std::size_t c = ClassOf(size);
        if (c < kClasses) {
            // The lists were given their room when made, so keeping a frame cannot throw.
            if (Lists* lists = Get(); lists != nullptr && lists->free[c].size() < kKeep) {
                lists->free[c].push_back(frame);
                return;
            }
        }
        ::operator delete(frame);
    }

private:
    static constexpr std::size_t kStep = 64;
    static constexpr std::size_t kClasses = 32;
    static constexpr std::size_t kKeep = 8;
    struct Lists {
        std::array<std::vector<void*>, kClasses> free;
        bool alive = true;
        Lists() {
            for (auto& list : free)
                list.reserve(kKeep);
        }
        ~Lists() {
            alive = false;
            for (auto& list : free) {
                for (void* frame : list)
                    ::operator delete(frame);
                list.clear();
            }
        }
    };
    static std::size_t ClassOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / kStep; }
    // Null once the thread's lists are gone (a sequence ended while the thread winds down).
    static Lists* Get() {
        thread_local Lists lists;
        return lists.alive ? &lists : nullptr;
    }
};

}  // namespace detail

class Sequence {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double seconds = 0;

        static void* operator new(std::size_t size) { return detail::SequenceFrames::Take(size); }
        static void operator delete(void* frame, std::size_t size) noexcept {
            detail::SequenceFrames::Give(frame, size);
        }

        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept { wait = WaitKind::None; }
        // No error crosses the game's code; a throwing step is a programming fault.
        void unhandled_exception() noexcept { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Sequence& operator=(Sequence&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() { Reset(); }

    bool Done() const { return !handle_ || handle_.done(); }
    WaitKind Wait() const { return Done() ? WaitKind::None : handle_.promise().wait; }
    double WaitSecondsValue() const { return handle_.promise().seconds; }
    void Resume() {
        if (!Done()) handle_.resume();
    }
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }

private:
    Handle handle_;
};

namespace detail {
struct WaitAwaiter {
    WaitKind kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept {
        h.promise().wait = kind;
        h.promise().seconds = seconds;
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Resumes on the first frame whose time is at least the current time plus `seconds`, and
// never in the frame that asked (so a wait of 0 lasts one frame).
inline detail::WaitAwaiter WaitSeconds(double seconds) {
    return {WaitKind::Seconds, seconds};
}
// Resumes on the next frame.
inline detail::WaitAwaiter WaitFrame() {
    return {WaitKind::Frame, 0};
}
// Resumes after this frame's render (or the next frame's, when asked during that phase).
inline detail::WaitAwaiter WaitEndOfFrame() {
    return {WaitKind::EndOfFrame, 0};
}

}  // namespace vorla
