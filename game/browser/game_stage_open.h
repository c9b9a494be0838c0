#pragma once
// A stage entry of the browser: while shown, it fills its level grid one button per short
// wait; when hidden it empties the grid again.
#include "engine/scene/behaviour.h"

namespace bv {

class GameController;

class GameStageOpen : public Cloneable<GameStageOpen, Behaviour> {
 public:
  int32_t StageId = 0;
  ObjectRef<GameController> Controller;
  ObjectRef<GameObject> LevelListItem;  // template carrying a GameLevelOpen
  RoutineHandle LevelItemAppears;

  void OnEnable() override;
  void OnDisable() override;

  // The level grid: the first child of the entry's first child.
  GameObject* LevelGrid() const;

 private:
  Routine AddLevelBtns();
};

}  // namespace bv
