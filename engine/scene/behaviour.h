#pragma once
// The base of the game's behaviours: a component with routines and delayed calls.
#include <cassert>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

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

  // Delayed call: `method` of this behaviour runs once, `delaySeconds` of game time later
  // (at the earliest the next frame), unless this behaviour is destroyed first. The
  // compiler checks the name; `T` must be this behaviour's class or one of its bases.
  template <class T>
  void Invoke(void (T::*method)(), float delaySeconds);
  // The same by name, through CallMethod: for the calls whose name the game's own rules
  // give. A name nothing answers is reported when the call is due.
  void Invoke(std::string method, float delaySeconds);
  void CancelInvokes();

  // Shorthands for the running scene.
  const Time& GetTime() const;
  float DeltaTime() const { return GetTime().delta; }
  Input& GetInput() const;

 protected:
  Behaviour() = default;
  Behaviour(const Behaviour& o) : Component(o) {}

 private:
  void CallLater(float delaySeconds, std::function<void(Behaviour&)> call);
};

template <class T>
void Behaviour::Invoke(void (T::*method)(), float delaySeconds) {
  static_assert(std::is_base_of_v<Behaviour, T>, "Invoke calls a behaviour's own method");
  assert(dynamic_cast<T*>(this) && "Invoke: the method is not one of this behaviour's");
  CallLater(delaySeconds, [method](Behaviour& self) { (static_cast<T&>(self).*method)(); });
}

}  // namespace bv
