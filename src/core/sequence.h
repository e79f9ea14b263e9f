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
#include <coroutine>
#include <exception>
#include <utility>

namespace vorla {

enum class WaitKind { None, Seconds, Frame, EndOfFrame };

class Sequence {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double seconds = 0;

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
