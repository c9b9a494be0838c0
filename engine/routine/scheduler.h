#pragma once
// Steps started routines and delayed calls for one scene. The scene's tick calls
// ResumeFrameWaits and RunDueCalls in its routine step and ResumeEndOfFrame after render.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/routine/routine.h"

namespace bv {

class RoutineScheduler {
 public:
  explicit RoutineScheduler(const Time& clock);
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Starts `routine` for `owner` and runs its first step before returning. An invalid
  // routine gives an empty handle.
  RoutineHandle Start(ObjectId owner, Routine routine);
  void Stop(RoutineHandle handle);
  void StopOwnedBy(ObjectId owner);
  bool IsRunning(RoutineHandle handle) const;
  size_t RunningCount() const;

  // Runs `action` once, in the routine step of the first frame whose game time since now
  // reaches `delaySeconds` (never this frame). Dropped if `owner` is gone by then.
  void CallLater(ObjectId owner, float delaySeconds, std::function<void()> action);
  void CancelCallsOwnedBy(ObjectId owner);

  void ResumeFrameWaits();
  void RunDueCalls();
  void ResumeEndOfFrame();
  // Ends every routine and call at once (scene teardown).
  void Clear();

 private:
  void Resume(detail::RoutineState& s);
  void Compact();

  const Time& clock_;
  std::vector<std::unique_ptr<detail::RoutineState>> routines_;
  struct Call {
    ObjectId owner;
    uint64_t sinceFrame;
    float delay;
    std::function<void()> action;
  };
  std::vector<Call> calls_;
  uint64_t nextId_ = 0;
};

}  // namespace bv
