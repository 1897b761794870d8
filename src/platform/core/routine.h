#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>

namespace cd {

enum class WaitKind : uint8_t { None, NextFrame, EndOfFrame, FixedStep, GameSeconds, RealSeconds, Until, Child };

struct WaitState {
    WaitState() = default;
    explicit WaitState(WaitKind k) : kind(k) {}
    WaitKind kind = WaitKind::None;
    double until = 0.0;
    std::function<bool()> condition;
    uint64_t child = 0;
    int64_t setFrame = 0;
    uint64_t setBatch = 0;
};

// The return type of a timed step: a C++20 coroutine started by Component::StartCoroutine.
//   Routine Blink() { while (true) { co_await WaitForSeconds(1); Toggle(); } }
// Awaiting a Routine inside another runs it as a child: the parent goes on when it has ended.
class Routine {
public:
    struct promise_type {
        WaitState wait;
        std::exception_ptr error;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    Handle Release() {
        auto h = h_;
        h_ = nullptr;
        return h;
    }

    bool await_ready() const noexcept { return false; }
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

// Identifies a started routine, for StopCoroutine.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

namespace detail {
void Suspend(Routine::Handle h, WaitState wait);
}

template <WaitKind K>
struct SimpleWait {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::Suspend(h, WaitState{K}); }
    void await_resume() const noexcept {}
};

// Resumes after the next frame's updates.
using NextFrame = SimpleWait<WaitKind::NextFrame>;
// Resumes at the end of this frame, after the late updates.
using EndOfFrame = SimpleWait<WaitKind::EndOfFrame>;
// Resumes after the next fixed step.
using NextFixedStep = SimpleWait<WaitKind::FixedStep>;

// Seconds of game time: stands still while the time scale is 0.
struct WaitForSeconds {
    double seconds;
    explicit WaitForSeconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Seconds of real time: runs on while the game is paused.
struct WaitForSecondsRealtime {
    double seconds;
    explicit WaitForSecondsRealtime(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Checked once a frame, after the updates.
struct WaitUntil {
    std::function<bool()> condition;
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    bool await_ready() const { return condition(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitWhile : WaitUntil {
    explicit WaitWhile(std::function<bool()> c) : WaitUntil([c = std::move(c)] { return !c(); }) {}
};

}  // namespace cd
