/*
 * Puts progress back in two places, the preference store and the controller's live stages, using
 * the copy taken by KeepShipped, which must therefore run before saved progress is loaded into
 * those stages.
 */
#include "game/browser/progress_reset.h"

#include "engine/prefs/preference_store.h"
#include "engine/scene/scene.h"
#include "game/level/game_controller.h"
#include "game/manager/game_manager.h"
#include "game/progress/level_records.h"

namespace bv {

void ProgressReset::KeepShipped(const std::vector<GameStage>& stages) {
  Shipped.clear();
  for (const GameStage& s : stages) Shipped.push_back({s.Locked, s.UnlockedLevels, s.AdsUnlockedLevels});
}

void ProgressReset::Ask() {
  if (GameObject* m = ConfirmMenu.Get()) m->SetActive(true);
}

void ProgressReset::Confirm() {
  GameController* gc = Controller.Get();
  Game_Manager* manager = Manager.Get();
  // Checked before anything is erased, so a missing reference leaves the progress whole.
  if (!gc || !manager) return;
  if (auto* prefs = GetScene().GetService<PreferenceStore>()) {
    for (const char* key : {"StageData", "LatestOpenedLevel", "LatestOpenedStage"}) prefs->DeleteKey(key);
    // Every record kept per level (bests, stars) goes with the progress it was earned in.
    for (const LevelRecordKind& record : kLevelRecords) prefs->DeleteKey(record.key);
  }
  // Stages are matched by position: one beyond the kept copy keeps its current progress, and with
  // nothing kept no stage changes.
  for (size_t i = 0; i < gc->Stages.size() && i < Shipped.size(); ++i) {
    gc->Stages[i].Locked = Shipped[i].Locked;
    gc->Stages[i].UnlockedLevels = Shipped[i].UnlockedLevels;
    gc->Stages[i].AdsUnlockedLevels = Shipped[i].AdsUnlockedLevels;
  }
  if (GameObject* m = ConfirmMenu.Get()) m->SetActive(false);
  manager->ExitFromStageMenu();  // every menu panel down, the in-game bar up
  gc->Resume();
  gc->PlayLevel(0, 0, true);
}

}  // namespace bv
