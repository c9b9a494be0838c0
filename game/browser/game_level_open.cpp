/*
 * Settles a level button's look once, in Start, from its stage's progress, and leaves the verdict
 * in Unlocked. OpenLevel later acts on that flag alone, so progress that changes after Start does
 * not reach a button already set up. The ids and the controller have to be in place before Start
 * runs.
 */
#include "game/browser/game_level_open.h"

#include <algorithm>
#include <string>

#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/level/game_controller.h"
#include "game/manager/game_manager.h"

namespace bv {

void GameLevelOpen::Start() {
  GameController* controller = Controller.Get();
  GameObject* number = GetGameObject().ChildObject(0);
  GameObject* lock = GetGameObject().ChildObject(1);
  if (number)
    if (auto* t = number->GetComponent<Text>()) t->text = std::to_string(LevelId + 1);
  if (!controller || StageId < 0 || StageId >= static_cast<int32_t>(controller->Stages.size())) return;
  const GameStage& S = controller->Stages[static_cast<size_t>(StageId)];
  auto* image = GetComponent<UiImage>();
  auto* button = GetComponent<Button>();
  const bool byVideo = std::find(S.AdsUnlockedLevels.begin(), S.AdsUnlockedLevels.end(), LevelId) != S.AdsUnlockedLevels.end();
  auto open = [&](Color look) {
    if (number) number->SetActive(true);
    if (lock) lock->SetActive(false);
    if (image) image->color = look;
    // Only an open button gets this listener, so a click on a locked one does not close the menu
    // through it.
    if (button)
      button->onClick.AddListener([scene = &GetScene()] {
        if (auto* manager = scene->FindObjectOfType<Game_Manager>()) manager->ExitFromStageMenu();
      });
    Unlocked = true;
  };
  // UnlockedLevels is a count while LevelId starts at zero: with a count of 3, ids 0 to 2 pass and
  // id 3 needs an entry in AdsUnlockedLevels.
  if (!S.Locked && S.UnlockedLevels >= LevelId + 1) {
    open(UnlockedColor);
    if (byVideo && image) image->color = AdsUnlockedColor;
  } else if (!S.Locked && byVideo) {
    open(AdsUnlockedColor);
  } else {
    if (number) number->SetActive(false);
    if (lock) lock->SetActive(true);
    if (image) image->color = LockedColor;
    Unlocked = false;
  }
}

void GameLevelOpen::OpenLevel() {
  if (Unlocked) {
    if (GameController* controller = Controller.Get()) controller->PlayLevel(StageId, LevelId, true);
  } else if (auto* manager = GetScene().FindObjectOfType<Game_Manager>()) {
    manager->OpenLockedLevel(StageId, LevelId);
  }
}

}  // namespace bv
