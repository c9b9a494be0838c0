#pragma once
// Routines: work that spans frames, written as C++20 coroutines.
//
//   Routine Blink(Light& l) {
//     for (;;) { l.Toggle(); co_await WaitSeconds(0.5f); }
//   }
//   handle = StartRoutine(Blink(light));   // from a Behaviour
//
// Lifecycle of one routine:
//   made (not yet running)  -- a function returning Routine has been called; nothing ran.
//   running                 -- StartRoutine runs its first step inside the call, up to the
//                              first co_await, then the scheduler resumes it after its wait.
//   finished                -- it returned, or was stopped: by StopRoutine, or because its
//                              behaviour's object was deactivated or destroyed. A stop
//                              requested while the routine itself is running takes effect
//                              at its next co_await. Stopping a finished routine does nothing.
//
// Waits (each resumes inside the frame step named in the engine's tick):
//   co_await NextFrame()          the next frame's routine step
//   co_await EndOfFrame()         after this frame's render, before the next tick
//   co_await WaitSeconds(s)       the first frame whose game time since the wait reaches s
//                                 (never the same frame: a tiny wait means the next frame)
//   co_await WaitUntil(pred)      at once if pred() holds, else the first later frame on
//                                 which it holds (tested once per frame)
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace bv {

namespace detail {
struct RoutineState;
}

class Routine {
 public:
  struct promise_type {
    detail::RoutineState* state = nullptr;
    std::exception_ptr error;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool IsValid() const { return static_cast<bool>(handle_); }
  // Hands the coroutine over to the scheduler.
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// A weak handle to a started routine; empty by default. Stale once the routine finished.
struct RoutineHandle {
  uint64_t id = 0;
  bool IsSet() const { return id != 0; }
  constexpr bool operator==(const RoutineHandle&) const = default;
};

namespace detail {
enum class WaitKind { None, Frame, EndOfFrame, Seconds, Until };
void SetWait(Routine::Handle h, WaitKind kind, float seconds, std::function<bool()> until);
}  // namespace detail

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::SetWait(h, detail::WaitKind::Frame, 0, {}); }
  void await_resume() const noexcept {}
};

struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::SetWait(h, detail::WaitKind::EndOfFrame, 0, {}); }
  void await_resume() const noexcept {}
};

struct WaitSeconds {
  float seconds;
  explicit WaitSeconds(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::SetWait(h, detail::WaitKind::Seconds, seconds, {}); }
  void await_resume() const noexcept {}
};

struct WaitUntil {
  std::function<bool()> condition;
  explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
  bool await_ready() const { return condition(); }
  void await_suspend(Routine::Handle h) { detail::SetWait(h, detail::WaitKind::Until, 0, std::move(condition)); }
  void await_resume() const noexcept {}
};

}  // namespace bv
