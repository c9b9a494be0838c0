#pragma once
// Shows the volley's ball count beside the launcher while the player can aim, and how many
// balls are still to come back during a volley. It only reads the level controller.
#include "engine/scene/behaviour.h"

namespace bv {

class GameController;

class LauncherCounter : public Cloneable<LauncherCounter, Behaviour> {
 public:
  ObjectRef<GameController> Controller;
  void Update() override;
};

}  // namespace bv
