#include "game/level/end_panel.h"

#include "engine/prefs/preference_store.h"
#include "engine/scene/scene.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "game/level/game_controller.h"
#include "game/level/play_hud.h"
#include "game/progress/game_manager.h"
#include "game/progress/level_records.h"

namespace bv {
namespace {
constexpr Color kClearColor{0.36f, 0.86f, 0.52f, 1};
constexpr Color kLoseColor{0.95f, 0.42f, 0.40f, 1};
}  // namespace

std::string BestVolleysEntry(int stage, int level) { return LevelRecordEntry(stage, level); }

std::map<std::string, int> ReadBestVolleys(const PreferenceStore& store) {
  return ReadLevelRecords(store.GetString(kBestVolleysKey));
}

void EndPanel::Record(bool cleared) {
  GameController* gc = Controller.Get();
  PlayHud* hud = Hud.Get();
  if (!gc || !hud) return;
  const int volleys = hud->Volleys();
  PreferenceStore* store = GetScene().GetService<PreferenceStore>();
  std::map<std::string, int> best = store ? ReadBestVolleys(*store) : std::map<std::string, int>{};
  const std::string entry = BestVolleysEntry(gc->CurrentStage, gc->CurrentLevel);
  const auto it = best.find(entry);
  const bool newBest = cleared && volleys > 0 && (it == best.end() || volleys < it->second);
  if (newBest && store) {
    best[entry] = volleys;
    // Merged, not written whole: another copy of the game may have stored bests of its own
    // since this one loaded. It goes with the progress the clear made, in one write.
    const PreferenceStore::StringMergeWrite write{kBestVolleysKey, ToJson(best), MergeLevelRecordsText<KeepFewer>};
    if (Game_Manager* manager = GetScene().FindObjectOfType<Game_Manager>())
      manager->SaveStageData(write);
    else
      store->MergeStrings({&write, 1});
  }
  std::string line = "Volleys: " + std::to_string(volleys) + "    ";
  if (newBest && it != best.end())
    line += "New best!";
  else if (const auto b = best.find(entry); b != best.end())
    line += "Best: " + std::to_string(b->second);
  else
    line += "Best: -";
  if (Text* t = RecordText.Get()) t->text = line;
}

void EndPanel::Update() {
  if (shown_) return;
  shown_ = true;
  Text* status = StatusText.Get();
  const bool cleared = status && status->text == "Clear!";
  if (status) {
    status->color = cleared ? kClearColor : kLoseColor;
    status->bold = cleared;
    status->fontSize = cleared ? 88 : 72;
  }
  if (UiImage* band = Band.Get()) band->color = cleared ? kClearColor : kLoseColor;
  Record(cleared);
  const Text* info = InfoText.Get();
  const bool noInfo = !info || info->text.empty();
  if (UiRect* row = RecordRow.Get()) row->anchoredPosition.y = noInfo ? 270 : 322;
  if (UiRect* card = Card.Get()) card->sizeDelta.y = noInfo ? 500 : 560;
  // One button sits in the middle; two sit either side of it.
  if (UiRect* retry = RetryRect.Get()) {
    const GameObject* next = NextButton.Get();
    retry->anchoredPosition.x = next && next->ActiveSelf() ? -ButtonGap : 0;
  }
}

}  // namespace bv
