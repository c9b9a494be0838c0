#pragma once
// Shows the volley's ball count beside the launcher while the player can aim; during a
// volley, first the balls still to leave the launcher ("x12"), then the balls still out
// ("12 out"). It only reads the level controller.
#include "engine/scene/behaviour.h"

namespace bv {

class GameController;

class LauncherCounter : public Cloneable<LauncherCounter, Behaviour> {
 public:
  ObjectRef<GameController> Controller;
  void Update() override;
};

}  // namespace bv
