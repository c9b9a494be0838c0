#pragma once
// The base of the game's behaviours: a component with routines and delayed calls.
#include <string>
#include <string_view>

#include "engine/core/time.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"

namespace bv {

class Input;

class Behaviour : public Component {
 public:
  // Starts a routine owned by this behaviour and runs its first step before returning.
  // Refused (empty handle, one log line) when the object is not active in the hierarchy.
  RoutineHandle StartRoutine(Routine routine);
  // Stopping an empty or finished handle does nothing.
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();
  bool IsRoutineRunning(RoutineHandle handle) const;

  // Delayed call by name: CallMethod(method) runs once, `delaySeconds` of game time later
  // (at the earliest the next frame), unless this behaviour is destroyed first.
  void Invoke(std::string method, float delaySeconds);
  void CancelInvokes();

  // Shorthands for the running scene.
  const Time& GetTime() const;
  float DeltaTime() const { return GetTime().delta; }
  Input& GetInput() const;

 protected:
  Behaviour() = default;
  Behaviour(const Behaviour& o) : Component(o) {}
};

}  // namespace bv
