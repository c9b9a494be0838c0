// Turn resolution and level outcome: counting returned balls, and what a clear and a loss do
// to the scene around the rules' part of them.
#include <algorithm>
#include <vector>

#include "engine/scene/scene.h"
#include "game/ball/ball.h"
#include "game/brick/brick.h"
#include "game/level/end_panel.h"
#include "game/level/game_controller.h"
#include "game/manager/game_manager.h"

namespace bv {

void GameController::SomeBallArrived(bool MoveBrickDown) {
  if (!BallHome()) return;
  for (size_t i = 0; i < RemainingBalls.Count(); ++i)
    if (Ball* b = RemainingBalls[i].Get()) GetScene().Destroy(&b->GetGameObject());
  if (MoveBrickDown) StepBricksDown();
  ResetSettings();
  // A clear normally comes with the hit that bursts the last brick; a level whose breakable
  // bricks are gone without one (none were built) would otherwise be played forever.
  const bool anyLeft = std::any_of(RemainingBricks.begin(), RemainingBricks.end(), [](const ObjectRef<Brick>& b) { return b.Get(); });
  if (isPlayerReady && !WaitForBricks && !anyLeft) GameClear();
}

void GameController::StepBricksDown() {
  StepBricksDown(CubeEndLine ? CubeEndLine->GetTransform().Position().z : 0.0f);
}

void GameController::StepBricksDown(float endLineZ) {
  // Down() never changes this list, so a plain walk is safe. The list holds the bricks in
  // the order they were built, the row nearest the end line first, which is the order the
  // hold on a held brick below needs: a brick sees whether the one under it was held.
  for (size_t i = 0; i < RemainingBricks.Count(); ++i)
    if (Brick* b = RemainingBricks[i].Get()) b->Down(endLineZ);
}

void GameController::GameClear() {
  onEnding.Invoke(LevelOutcome::Clear);
  for (size_t i = 0; i < RemainingSpecialBricks.Count(); ++i)
    if (Brick* b = RemainingSpecialBricks[i].Get()) GetScene().Destroy(&b->GetGameObject());
  EndLevel(Clear());
}

void GameController::GameOver() {
  onEnding.Invoke(LevelOutcome::Lose);
  // Taken before the burst begins, which marks the loss as under way.
  const LevelEnd end = Lose();
  if (end.first) {
    for (size_t i = 0; i < RemainingBalls.Count(); ++i)
      if (Ball* b = RemainingBalls[i].Get()) GetScene().Destroy(&b->GetGameObject());
    for (size_t i = 0; i < RemainingBricks.Count(); ++i)
      if (Brick* b = RemainingBricks[i].Get()) b->canMove = false;
    if (Game_Manager* manager = Manager()) {
      manager->Vibrate(GameOverVibrateDuration);
      manager->ShakeCamera();
    }
    StartRoutine(DestroyBricks(RemainingBricks, RemainingSpecialBricks));
  }
  EndLevel(end);
}

void GameController::EndLevel(const LevelEnd& end) {
  End(end);
  // The panel is filled in the frame of the end; what the outcome earned goes in the
  // level's one save with its progress.
  EndPanel* panel = GameEndMenu ? GameEndMenu->GetComponent<EndPanel>() : nullptr;
  const std::vector<PreferenceStore::StringMergeWrite> earned = panel ? panel->ShowOutcome() : decltype(earned){};
  if (Game_Manager* manager = Manager()) {
    manager->SaveStageData(earned);
    manager->FinishedLevelCount += 1;
    manager->ShowAds(2.5f);
  }
}

}  // namespace bv
