#pragma once
// Animator: plays clips (its states) on its own object's transform, chosen by triggers,
// and fires the clips' events as calls by name on the object's components.
//
// Wiring: the engine installs an AnimatorSystem (animator_system.h) in the animation slot
// of the tick (7: after routines, before destroys), which advances every active animator
// by one tick. No service is needed.
//
// Per frame, for an active and enabled animator:
//   1. The oldest pending trigger is taken (and consumed): its state's clip starts from 0.
//      Else, the first frame after the object became active starts the default state.
//   2. The clip's time moves on by one frame; the transform takes the clip's pose there.
//   3. Every event whose time was passed in this step is fired, in time order (events at
//      time 0 fire on the clip's first frame; one at the end fires once, when it is reached).
// A non-looping clip that reaches its end stops there: the transform keeps the last pose
// and the animator writes to it no more, so other code may move it again (a camera shake).
// Activating the object again clears pending triggers and starts over from the default
// state, so a panel's appear clip plays every time the panel opens.
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/scene/component.h"

namespace bv {

class Animator final : public Cloneable<Animator> {
 public:
  // The clip becomes the state of its name (replacing one of the same name).
  void AddState(AnimationClip clip);
  void BindTrigger(std::string trigger, std::string state);
  // Optional: the state played when the object becomes active.
  void SetDefaultState(std::string state) { defaultState_ = std::move(state); }

  // Setting a trigger that is already pending does nothing more; it is taken once.
  // A trigger bound to no state is refused with one log line.
  void SetTrigger(std::string_view trigger);
  void ResetTrigger(std::string_view trigger);
  bool IsTriggerSet(std::string_view trigger) const;

  // The state playing or holding its end pose; empty before any has started.
  const std::string& CurrentState() const;
  // Seconds into the current state's clip.
  double StateTime() const { return time_; }
  // A non-looping clip has reached its end.
  bool IsFinished() const { return finished_; }

  // Moves the animation on by `seconds` (the system passes one tick). Does nothing while
  // the animator is disabled or its object inactive.
  void Advance(float seconds);

  void OnEnable() override;

 private:
  std::shared_ptr<const AnimationClip> FindState(std::string_view name) const;
  const std::string* BoundState(std::string_view trigger) const;
  void Begin(std::shared_ptr<const AnimationClip> clip);
  void Pose(const AnimationClip& clip, double time);
  // Fires the clip's events in (from, to], or [from, to] when `withStart`; false when a
  // handler deactivated the object or restarted the animator, which ends this frame.
  bool FireEvents(const AnimationClip& clip, double from, double to, bool withStart);
  void Fire(const AnimationClip& clip, const std::string& method);

  std::vector<std::shared_ptr<const AnimationClip>> states_;
  std::vector<std::pair<std::string, std::string>> triggers_;  // trigger -> state
  std::vector<std::string> pending_;                            // oldest first
  std::string defaultState_;
  std::shared_ptr<const AnimationClip> current_;
  double time_ = 0;
  bool atStart_ = false;   // the current clip has not moved yet: its time-0 events are due
  bool finished_ = false;
  bool wantDefault_ = true;
  unsigned restarts_ = 0;  // bumped by OnEnable, so a handler's re-activation is noticed
  std::set<std::string> warned_;
  // Whether the system's list holds this animator; a copy starts out of it.
  struct Registration {
    bool in = false;
    Registration() = default;
    Registration(const Registration&) {}
    Registration& operator=(const Registration&) { return *this; }
  } registered_;
};

}  // namespace bv
