#pragma once
// A level button of the browser: shows the level's number and one of three looks (open,
// opened by video, locked), and plays the level or offers to unlock it.
#include "engine/core/color.h"
#include "engine/scene/behaviour.h"

namespace bv {

class GameController;

class GameLevelOpen : public Cloneable<GameLevelOpen, Behaviour> {
 public:
  int32_t LevelId = 0;
  int32_t StageId = 0;
  bool Unlocked = false;
  Color UnlockedColor{0.30f, 0.56f, 0.95f, 1};
  Color LockedColor{0.32f, 0.34f, 0.42f, 1};
  Color AdsUnlockedColor{0.85f, 0.55f, 0.95f, 1};
  ObjectRef<GameController> Controller;

  void Start() override;
  void OpenLevel();
};

}  // namespace bv
