// The progress manager's stage and level browser: one stage entry shown at a time, paged
// with the previous and next buttons.
#include <algorithm>
#include <string>

#include "engine/scene/scene.h"
#include "engine/ui/text.h"
#include "game/browser/game_stage_open.h"
#include "game/level/game_controller.h"
#include "game/manager/game_manager.h"

namespace bv {

namespace {
int StageCount(GameController* c) { return c ? static_cast<int>(c->Stages.size()) : 0; }
}  // namespace

// The browser and the unlock flows above the level use the controller itself; the record
// kept below the level goes through StagesOf.
GameController* Game_Manager::GetController() const {
  if (GameController* c = Controller.Get()) return c;
  return GameController::Find(GetScene());
}

void Game_Manager::OpenCurrentLevelsMenu() {
  if (GameController* c = GetController()) OpenLevelsMenu(c->CurrentStage);
}

void Game_Manager::OpenLatestLevelMenu() { OpenLevelsMenu(CurrentShowedStageId); }

void Game_Manager::OpenLevelsMenu(int StageId) {
  GameController* controller = GetController();
  GameObject* content = StageListContent.Get();
  const GameObject* item = StageListItem.Get();
  if (!controller || !content || !item || controller->Stages.empty()) return;
  // Out-of-range ids (a stale one, or a binding's typo) show the nearest stage.
  StageId = std::clamp(StageId, 0, StageCount(controller) - 1);
  CurrentShowedStageId = StageId;
  for (Transform* child : content->GetTransform().Children()) GetScene().Destroy(&child->GetGameObject());
  for (const auto& m : AllMenu)
    if (GameObject* g = m.Get()) g->SetActive(false);
  if (GameObject* menu = LevelAndStageMenu.Get()) menu->SetActive(true);
  for (int i = 0; i < StageCount(controller); ++i) {
    GameObject& entry = GetScene().Instantiate(*item, &content->GetTransform());
    if (auto* stage = entry.GetComponent<GameStageOpen>()) {
      stage->Controller = controller;
      stage->StageId = i;
    }
    entry.SetActive(false);
  }
  // Entries of an earlier opening still count as children until the frame ends, so this
  // may show an old entry; the end-of-frame check below shows the right one then.
  if (GameObject* shown = content->ChildObject(static_cast<size_t>(StageId))) shown->SetActive(true);
  CurrentShowedStageId = StageId;
  RefreshMoveStageBtn();
  StartRoutine(CheckActiveStageList());
}

Routine Game_Manager::CheckActiveStageList() {
  co_await EndOfFrame();
  GameObject* content = StageListContent.Get();
  if (!content) co_return;
  for (Transform* child : content->GetTransform().Children())
    if (child->GetGameObject().ActiveInHierarchy()) co_return;
  if (GameObject* shown = content->ChildObject(static_cast<size_t>(CurrentShowedStageId))) shown->SetActive(true);
}

void Game_Manager::RefreshMoveStageBtn() {
  GameController* controller = GetController();
  const int count = StageCount(controller);
  GameObject* prev = LevelListPrevBtn.Get();
  GameObject* next = LevelListNextBtn.Get();
  if (CurrentShowedStageId <= 0) {
    if (prev) prev->SetActive(false);
    if (next) next->SetActive(true);
  } else {
    if (prev) prev->SetActive(true);
    if (next) next->SetActive(CurrentShowedStageId < count - 1);
  }
  if (controller && CurrentShowedStageId >= 0 && CurrentShowedStageId < count)
    if (Text* t = StageInfoText.Get()) t->text = controller->Stages[static_cast<size_t>(CurrentShowedStageId)].StageName;
  if (Text* t = StageIndexInfoText.Get()) t->text = std::to_string(CurrentShowedStageId + 1);
}

void Game_Manager::MoveStageList(int MoveCount) {
  GameObject* content = StageListContent.Get();
  const int count = StageCount(GetController());
  if (!content || count == 0) return;
  int shown = 0;
  const auto& children = content->GetTransform().Children();
  for (size_t i = 0; i < children.size(); ++i)
    if (children[i]->GetGameObject().ActiveInHierarchy()) shown = static_cast<int>(i);
  for (Transform* child : children) child->GetGameObject().SetActive(false);
  const int index = std::clamp(MoveCount + shown, 0, count - 1);
  if (GameObject* g = content->ChildObject(static_cast<size_t>(index))) g->SetActive(true);
  CurrentShowedStageId = index;
  RefreshMoveStageBtn();
}

void Game_Manager::ExitFromStageMenu() {
  for (const auto& m : AllMenu)
    if (GameObject* g = m.Get()) g->SetActive(false);
  // A level that ended while the browser was open (or whose end panel opened it) goes back
  // to its end panel, with its Next or Retry; the top bar belongs to a level in play.
  GameController* controller = GetController();
  GameObject* back = controller && controller->LevelEnded ? controller->GameEndMenu.Get() : InGameMenu.Get();
  if (back) back->SetActive(true);
  if (GameObject* content = StageListContent.Get())
    for (Transform* child : content->GetTransform().Children()) GetScene().Destroy(&child->GetGameObject());
}

}  // namespace bv
