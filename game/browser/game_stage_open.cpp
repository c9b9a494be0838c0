/*
 * Builds the level buttons anew each time the entry is enabled, from a routine that spreads them
 * over time, and destroys them on disable, so a reopened entry gets buttons that read the progress
 * afresh.
 */
#include "game/browser/game_stage_open.h"

#include "engine/scene/scene.h"
#include "game/browser/game_level_open.h"
#include "game/level/game_controller.h"

namespace bv {

GameObject* GameStageOpen::LevelGrid() const {
  GameObject* frame = GetGameObject().ChildObject(0);
  return frame ? frame->ChildObject(0) : nullptr;
}

void GameStageOpen::OnEnable() { LevelItemAppears = StartRoutine(AddLevelBtns()); }

void GameStageOpen::OnDisable() {
  // Stopped before the grid is emptied, or a routine still partway through would go on adding
  // buttons to it.
  if (LevelItemAppears.IsSet()) StopRoutine(LevelItemAppears);
  if (GameObject* grid = LevelGrid())
    for (Transform* child : grid->GetTransform().Children()) GetScene().Destroy(&child->GetGameObject());
}

Routine GameStageOpen::AddLevelBtns() {
  co_await EndOfFrame();
  GameController* controller = Controller.Get();
  const GameObject* tmpl = LevelListItem.Get();
  if (!controller || !tmpl || StageId < 0 || StageId >= static_cast<int32_t>(controller->Stages.size())) co_return;
  const int levels = static_cast<int>(controller->Stages[static_cast<size_t>(StageId)].Levels.size());
  for (int i = 0; i < levels; ++i) {
    // Looked up again on each pass, since the hierarchy can change during the wait.
    GameObject* grid = LevelGrid();
    if (!grid) co_return;
    GameObject& button = GetScene().Instantiate(*tmpl, &grid->GetTransform());
    if (auto* level = button.GetComponent<GameLevelOpen>()) {
      level->LevelId = i;
      level->StageId = StageId;
      level->Controller = Controller;
    }
    co_await WaitSeconds(0.01f);
  }
}

}  // namespace bv
