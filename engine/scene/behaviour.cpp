/*
 * Forwards a behaviour's routines and delayed calls to its scene's scheduler, filed under the
 * behaviour's own Id() so they can be stopped or cancelled together. Both Invoke forms funnel into
 * CallLater.
 */
#include "engine/scene/behaviour.h"

#include "engine/core/log.h"
#include "engine/scene/scene.h"

namespace bv {

RoutineHandle Behaviour::StartRoutine(Routine routine) {
  if (!GetGameObject().ActiveInHierarchy()) {
    LogEngine("routine", "a routine cannot start on '" + GetGameObject().Name() +
                             "' while it is inactive: activate the object first");
    return {};
  }
  return GetScene().Routines().Start(Id(), std::move(routine));
}

void Behaviour::StopRoutine(RoutineHandle handle) {
  // An empty handle, such as a refused StartRoutine returns, ends here without touching the scene.
  if (handle.IsSet()) GetScene().Routines().Stop(handle);
}

void Behaviour::StopAllRoutines() { GetScene().Routines().StopOwnedBy(Id()); }

bool Behaviour::IsRoutineRunning(RoutineHandle handle) const { return GetScene().Routines().IsRunning(handle); }

void Behaviour::Invoke(std::string method, float delaySeconds) {
  // The lambda owns the name, since it outlives this call; CallMethod resolves it only when the
  // call is due.
  CallLater(delaySeconds, [method = std::move(method)](Behaviour& self) {
    if (!self.CallMethod(method))
      LogEngine("invoke", "'" + self.GetGameObject().Name() + "' has no operation named '" + method +
                              "': list it in its CallMethod");
  });
}

void Behaviour::CallLater(float delaySeconds, std::function<void(Behaviour&)> call) {
  ObjectId self = Id();
  // Captures the id, not `this`, which could dangle by then; the cast holds because the id came
  // from a Behaviour.
  GetScene().Routines().CallLater(self, delaySeconds, [self, call = std::move(call)] {
    if (auto* b = static_cast<Behaviour*>(Object::Find(self))) call(*b);
  });
}

void Behaviour::CancelInvokes() { GetScene().Routines().CancelCallsOwnedBy(Id()); }

const Time& Behaviour::GetTime() const { return GetScene().GetTime(); }
Input& Behaviour::GetInput() const { return GetScene().GetInput(); }

}  // namespace bv
