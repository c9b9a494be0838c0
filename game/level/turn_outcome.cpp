// Turn resolution and level outcome: counting returned balls, the clear and the loss, and
// folding video-opened levels into a stage's open range.
#include <algorithm>
#include <cstdint>
#include <set>

#include "engine/audio/audio_source.h"
#include "engine/anim/animator.h"
#include "engine/scene/scene.h"
#include "engine/ui/text.h"
#include "game/ball/ball.h"
#include "game/brick/brick.h"
#include "game/level/end_panel.h"
#include "game/level/game_controller.h"
#include "game/manager/game_manager.h"

namespace bv {

void GameController::SomeBallArrived(bool MoveBrickDown) {
  ArrivedBallCount += 1;
  if (ArrivedBallCount < BallStartCount) return;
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
  if (GameObject* m = GameEndMenu.Get()) m->SetActive(true);
  if (GameObject* m = InGameMenu.Get()) m->SetActive(false);
  SetText(GameEndMenuStatusText, "Clear!");
  if (AudioSource* s = GameEndSource.Get()) s->SetClip(GameWinSound);
  for (size_t i = 0; i < RemainingSpecialBricks.Count(); ++i)
    if (Brick* b = RemainingSpecialBricks[i].Get()) GetScene().Destroy(&b->GetGameObject());

  GameStage& S = Stages[static_cast<size_t>(CurrentStage)];
  const int levels = static_cast<int>(S.Levels.size());
  if (S.UnlockedLevels == CurrentLevel + 1) {
    S.UnlockedLevels += 1;
    CheckAdsUnlockedLevels(CurrentStage, CurrentLevel);
  }
  S.UnlockedLevels = std::clamp(S.UnlockedLevels, 0, levels);

  bool stageUnlocked = false;
  std::string info;
  const bool lastStage = CurrentStage >= static_cast<int>(Stages.size()) - 1;
  if (CurrentLevel < levels - 1) {
    info = "";
  } else if (lastStage) {
    info = "You reach the max level!!";
  } else if (GameStage& N = Stages[static_cast<size_t>(CurrentStage + 1)]; N.Locked && N.UnlockedLevels == 0) {
    N.Locked = false;
    N.UnlockedLevels = 1;
    info = "New stage unlocked!!";
    stageUnlocked = true;
  }
  SetText(GameEndMenuInfoText, info);

  if (GameObject* b = NextLevelBtn.Get()) b->SetActive(stageUnlocked || IsNextLevelOpen());
  EndLevel();
}

void GameController::GameOver() {
  if (GameObject* m = GameEndMenu.Get()) m->SetActive(true);
  if (GameObject* m = InGameMenu.Get()) m->SetActive(false);
  Game_Manager* manager = Manager();
  if (!brickDestroyed) {
    if (AudioSource* s = GameEndSource.Get()) s->SetClip(GameOverSound);
    for (size_t i = 0; i < RemainingBalls.Count(); ++i)
      if (Ball* b = RemainingBalls[i].Get()) GetScene().Destroy(&b->GetGameObject());
    for (size_t i = 0; i < RemainingBricks.Count(); ++i)
      if (Brick* b = RemainingBricks[i].Get()) b->canMove = false;
    if (manager) {
      manager->Vibrate(GameOverVibrateDuration);
      manager->ShakeCamera();
    }
    StartRoutine(DestroyBricks(RemainingBricks, RemainingSpecialBricks));
  }
  SetText(GameEndMenuInfoText, "");
  SetText(GameEndMenuStatusText, "Lose!");

  if (GameObject* b = NextLevelBtn.Get()) b->SetActive(IsNextLevelOpen());
  EndLevel();
}

bool GameController::IsNextLevelOpen() const {
  const GameStage& S = Stages[static_cast<size_t>(CurrentStage)];
  if (S.UnlockedLevels > CurrentLevel + 1) return true;
  if (S.UnlockedLevels != CurrentLevel + 1 || CurrentStage + 1 >= static_cast<int>(Stages.size())) return false;
  const GameStage& N = Stages[static_cast<size_t>(CurrentStage + 1)];
  return !N.Locked && N.UnlockedLevels >= 1;
}

void GameController::EndLevel() {
  ShowPanels(OnPlayingMenu, false);
  ShowPanels(BeforePlayingMenu, true);
  isPlayerReady = false;
  LevelEnded = true;
  // An aim under way when the level ends goes no further: its release would fire a volley
  // behind the end panel, whose hits could still reach the clear.
  isControlling = false;
  FoldShootLine();
  if (auto* animator = GetComponent<Animator>()) animator->SetTrigger("End");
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

void GameController::CheckAdsUnlockedLevels(int StageId, int) {
  if (StageId < 0 || StageId >= static_cast<int>(Stages.size())) return;
  GameStage& S = Stages[static_cast<size_t>(StageId)];
  // Each absorbed entry lets the next one in, as a nested call per entry would; done as a
  // loop over a set, since the list comes from the store and may be long (a call per entry
  // ran out of stack, a walk per entry took seconds) or reach the top of the int range.
  const std::set<int32_t> opened(S.AdsUnlockedLevels.begin(), S.AdsUnlockedLevels.end());
  while (S.UnlockedLevels < INT32_MAX && opened.count(S.UnlockedLevels)) S.UnlockedLevels += 1;
}

}  // namespace bv
