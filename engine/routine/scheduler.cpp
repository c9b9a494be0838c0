/*
 * Runs coroutines and delayed calls against a frame clock. Start moves the coroutine into a
 * heap-held state and resumes it at once; an await records its condition, and the frame it began
 * on, through SetWait. The two resume passes pick the states that are due and hand them to Resume,
 * the one place that steps a coroutine. Compact drops finished states once a pass is over, so
 * references stay good during it.
 */
#include "engine/routine/scheduler.h"

#include <algorithm>
#include <cassert>

namespace bv {

namespace detail {
struct RoutineState {
  uint64_t id = 0;
  ObjectId owner;
  Routine::Handle handle;
  WaitKind wait = WaitKind::None;
  uint64_t sinceFrame = 0;
  float seconds = 0;
  std::function<bool()> until;
  const Time* clock = nullptr;
  // True while the coroutine is on the call stack. Its frame must not be destroyed then, so Stop
  // only sets stopRequested and Resume destroys it once control comes back.
  bool running = false;
  bool stopRequested = false;
  bool finished = false;
};

void SetWait(Routine::Handle h, WaitKind kind, float seconds, std::function<bool()> until) {
  RoutineState* s = h.promise().state;
  assert(s && "a routine awaited before it was started");
  s->wait = kind;
  s->sinceFrame = s->clock->frame;
  s->seconds = seconds;
  s->until = std::move(until);
}
}  // namespace detail

using detail::RoutineState;
using detail::WaitKind;

namespace {
// Guards the float-to-frame comparison of a wait against rounding: 6 ticks of 1/60 s
// must count as 0.1 s.
constexpr double kWaitEpsilon = 1e-7;
}  // namespace

RoutineScheduler::RoutineScheduler(const Time& clock) : clock_(clock) {}
RoutineScheduler::~RoutineScheduler() { Clear(); }

RoutineHandle RoutineScheduler::Start(ObjectId owner, Routine routine) {
  if (!routine.IsValid()) return {};
  auto state = std::make_unique<RoutineState>();
  state->id = ++nextId_;
  state->owner = owner;
  state->handle = routine.Release();
  // Must precede Resume: the first await reaches the state through the promise in SetWait.
  state->handle.promise().state = state.get();
  state->clock = &clock_;
  RoutineState& s = *state;
  routines_.push_back(std::move(state));
  RoutineHandle h{s.id};
  Resume(s);
  return h;
}

void RoutineScheduler::Resume(RoutineState& s) {
  s.wait = WaitKind::None;
  s.running = true;
  s.handle.resume();
  s.running = false;
  // Copied out because destroy() frees the promise that holds it.
  std::exception_ptr error = s.handle.promise().error;
  if (s.handle.done() || s.stopRequested || error) {
    s.handle.destroy();
    s.handle = {};
    s.finished = true;
  }
  if (error) std::rethrow_exception(error);
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  for (auto& s : routines_) {
    if (s->id != handle.id || s->finished) continue;
    if (s->running) {
      s->stopRequested = true;
    } else {
      s->handle.destroy();
      s->handle = {};
      s->finished = true;
    }
  }
}

void RoutineScheduler::StopOwnedBy(ObjectId owner) {
  for (auto& s : routines_)
    if (s->owner == owner && !s->finished) Stop({s->id});
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
  for (auto& s : routines_)
    if (s->id == handle.id) return !s->finished;
  return false;
}

size_t RoutineScheduler::RunningCount() const {
  return static_cast<size_t>(std::count_if(routines_.begin(), routines_.end(), [](auto& s) { return !s->finished; }));
}

void RoutineScheduler::CallLater(ObjectId owner, float delaySeconds, std::function<void()> action) {
  calls_.push_back({owner, clock_.frame, delaySeconds, std::move(action)});
}

void RoutineScheduler::CancelCallsOwnedBy(ObjectId owner) {
  std::erase_if(calls_, [owner](const Call& c) { return c.owner == owner; });
}

void RoutineScheduler::ResumeFrameWaits() {
  // Walk by index over the routines that exist now; routines started while we resume are
  // appended and wait for their own next frame.
  const uint64_t now = clock_.frame;
  const size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineState& s = *routines_[i];
    // A wait begun on this frame is never due on it, so even a zero-second wait lasts until the
    // next frame.
    if (s.finished || s.running || s.sinceFrame >= now) continue;
    bool due = false;
    switch (s.wait) {
      case WaitKind::Frame: due = true; break;
      // A 0.1 s wait begun on frame 10 is due on frame 16: five ticks give 0.083 s, six give 0.1
      // s.
      case WaitKind::Seconds: due = Time::Between(s.sinceFrame, now) + kWaitEpsilon >= s.seconds; break;
      case WaitKind::Until: due = s.until && s.until(); break;
      case WaitKind::None:
      case WaitKind::EndOfFrame: break;
    }
    if (due) Resume(s);
  }
  Compact();
}

void RoutineScheduler::RunDueCalls() {
  const uint64_t now = clock_.frame;
  // Due calls leave calls_ before any of them runs, since an action may add or cancel calls and
  // would otherwise change the vector being walked.
  std::vector<Call> due;
  std::erase_if(calls_, [&](Call& c) {
    if (c.sinceFrame >= now || Time::Between(c.sinceFrame, now) + kWaitEpsilon < c.delay) return false;
    due.push_back(std::move(c));
    return true;
  });
  for (Call& c : due)
    if (c.owner.IsNull() || Object::Find(c.owner)) c.action();
}

void RoutineScheduler::ResumeEndOfFrame() {
  // Ids are gathered first, so a routine that waits for the end of the frame again is resumed only
  // once in this pass.
  std::vector<uint64_t> ids;
  for (auto& s : routines_)
    if (!s->finished && !s->running && s->wait == WaitKind::EndOfFrame) ids.push_back(s->id);
  for (uint64_t id : ids) {
    for (size_t i = 0; i < routines_.size(); ++i) {
      RoutineState& s = *routines_[i];
      if (s.id != id) continue;
      // An earlier routine in this pass may have stopped this one.
      if (!s.finished && s.wait == WaitKind::EndOfFrame) Resume(s);
      break;
    }
  }
  Compact();
}

void RoutineScheduler::Compact() {
  std::erase_if(routines_, [](auto& s) { return s->finished && !s->running; });
}

void RoutineScheduler::Clear() {
  for (auto& s : routines_) {
    if (s->handle && !s->running) {
      s->handle.destroy();
      s->handle = {};
    }
    s->finished = true;
  }
  Compact();
  calls_.clear();
}

}  // namespace bv
