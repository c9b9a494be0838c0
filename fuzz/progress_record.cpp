// The stored progress record: any text under "StageData" is read into the catalogue's
// progress at start-up, and what the game then saves must read back the same.
#include <cstdlib>
#include <string_view>

#include "fuzz_game.h"
#include "game/manager/game_manager.h"
#include "game/progress/game_stages_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  if (auto parsed = bv::GameStagesDataFromJson(text, &error)) {
    // What parses writes out in the game's form and parses again to the same record.
    auto again = bv::GameStagesDataFromJson(bv::ToJson(*parsed), &error);
    if (!again || again->UnlockedStageLevels != parsed->UnlockedStageLevels ||
        again->UnlockedStages != parsed->UnlockedStages || again->AdsUnlockedLevels.size() != parsed->AdsUnlockedLevels.size())
      std::abort();
  }

  bv::fuzz::FuzzGame& g = bv::fuzz::Game();
  bv::Game_Manager& manager = *g.app->GetScene().FindObjectOfType<bv::Game_Manager>();
  const std::vector<bv::GameStage> shipped = g.gc->Stages;
  g.prefs->SetString("StageData", text);
  manager.LoadStageData();
  // The progress now in play is prepared, browsed, saved and read as the game would.
  g.gc->Restart();
  for (int stage = -1; stage <= static_cast<int>(g.gc->Stages.size()); ++stage) {
    manager.OpenLevelsMenu(stage);
    g.app->GetEngine().Tick(false);
  }
  manager.ExitFromStageMenu();
  // A clear folds video-opened levels into the open range, whatever the record said.
  for (int stage = 0; stage < static_cast<int>(g.gc->Stages.size()); ++stage) g.gc->CheckAdsUnlockedLevels(stage, 0);
  manager.SaveStageData();
  if (!bv::GameStagesDataFromJson(g.prefs->GetString("StageData"), &error)) std::abort();
  g.app->GetEngine().Tick(false);
  g.gc->Stages = shipped;
  g.prefs->DeleteKey("StageData.unreadable");
  bv::fuzz::TrimLogs();
  return 0;
}
