/*
 * Shows how a level ended and collects the records the player earned. Update calls ShowOutcome,
 * which acts once: it colours the status, has Record and ShowStars fill in the texts, and then
 * runs LayOut, which needs the final texts to know which rows to show. Record and ShowStars only
 * read the store; what they want saved is appended to `earned`, which Update passes on as one
 * batch.
 */
#include "game/level/end_panel.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "engine/prefs/preference_store.h"
#include "engine/scene/scene.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "game/content/stars.h"
#include "game/level/game_controller.h"
#include "game/level/play_hud.h"
#include "game/manager/game_manager.h"
#include "game/progress/level_records.h"

namespace bv {
namespace {
constexpr Color kClearColor{0.36f, 0.86f, 0.52f, 1};
constexpr Color kLoseColor{0.95f, 0.42f, 0.40f, 1};

// Null when either index is out of range. The pointer leads into the controller's own Stages, so
// it holds only while those vectors are not resized.
const GameLevel* PlayedLevel(const GameController& gc) {
  if (gc.CurrentStage < 0 || gc.CurrentStage >= static_cast<int>(gc.Stages.size())) return nullptr;
  const std::vector<GameLevel>& levels = gc.Stages[static_cast<size_t>(gc.CurrentStage)].Levels;
  if (gc.CurrentLevel < 0 || gc.CurrentLevel >= static_cast<int>(levels.size())) return nullptr;
  return &levels[static_cast<size_t>(gc.CurrentLevel)];
}
}  // namespace

// The key format is shared with the star records, which is why ShowStars can look up stars with
// it.
std::string BestVolleysEntry(int stage, int level) { return LevelRecordEntry(stage, level); }

std::map<std::string, int> ReadBestVolleys(const PreferenceStore& store) {
  return ReadLevelRecords(store.GetString(kBestVolleysKey));
}

void EndPanel::Record(bool cleared, std::vector<PreferenceStore::StringMergeWrite>& earned) {
  GameController* gc = Controller.Get();
  PlayHud* hud = Hud.Get();
  if (!gc || !hud) return;
  const int volleys = hud->Volleys();
  PreferenceStore* store = GetScene().GetService<PreferenceStore>();
  std::map<std::string, int> best = store ? ReadBestVolleys(*store) : std::map<std::string, int>{};
  const std::string entry = BestVolleysEntry(gc->CurrentStage, gc->CurrentLevel);
  const auto it = best.find(entry);
  // Only a strictly lower count is a new best: against a best of 6, a clear in 5 counts and one in
  // 6 does not. A count of 0 is never recorded.
  const bool newBest = cleared && volleys > 0 && (it == best.end() || volleys < it->second);
  if (newBest && store) {
    best[entry] = volleys;
    // Merged, not written whole: another copy of the game may have stored bests of its own
    // since this one loaded. It goes with the progress the clear made, in one write.
    earned.push_back({kBestVolleysKey, ToJson(best), MergeLevelRecordsText<KeepFewer>});
  }
  // Adding to a std::map keeps its iterators valid, so `it` still tells whether a best existed
  // before this clear. A first clear in 5 therefore reads "Best: 5", and "New best!" appears only
  // when an older best was beaten.
  std::string line = "Volleys: " + std::to_string(volleys) + "    ";
  if (newBest && it != best.end())
    line += "New best!";
  else if (const auto b = best.find(entry); b != best.end())
    line += "Best: " + std::to_string(b->second);
  else
    line += "Best: -";
  if (Text* t = RecordText.Get()) t->text = line;
  ShowStars(cleared, volleys, earned);
}

void EndPanel::ShowStars(bool cleared, int volleys, std::vector<PreferenceStore::StringMergeWrite>& earned) {
  GameController* gc = Controller.Get();
  PreferenceStore* store = GetScene().GetService<PreferenceStore>();
  Text* text = StarsText.Get();
  if (!gc || !text) return;
  // Read before this clear's stars are saved, so `best` is the earlier count, and an empty map
  // means no level has earned stars yet.
  const std::map<std::string, int> before = store ? ReadStars(*store) : std::map<std::string, int>{};
  const auto it = before.find(BestVolleysEntry(gc->CurrentStage, gc->CurrentLevel));
  const int best = it == before.end() ? 0 : it->second;
  const GameLevel* level = PlayedLevel(*gc);
  const int stars = cleared && level && volleys > 0 ? StarsForClear(*level, volleys) : 0;
  if (stars > 0 && store) earned.push_back(StarsWrite(gc->CurrentStage, gc->CurrentLevel, stars));
  // The new stars are not in the store yet, hence the max: an earlier 1 and a new 2 show a best of
  // 2, while an earlier 3 stays 3.
  if (stars > 0)
    text->text = StarGlyphs(stars) + (best > 0 ? "    Best " + StarGlyphs(std::max(best, stars)) : "");
  else
    text->text = best > 0 ? "Best " + StarGlyphs(best) : "";
  if (Text* hint = StarsHintText.Get()) {
    // Cleared first so that, when no hint applies, LayOut finds the text empty and hides its row.
    hint->text.clear();
    if (stars > 0 && before.empty()) {
      hint->text = level && level->ThreeStarVolleys > 0
                       ? "Fewer volleys, more stars: 3 at " + std::to_string(level->ThreeStarVolleys) + ", 2 at " +
                             std::to_string(level->TwoStarVolleys) + " here"
                       : "Clear a level in fewer volleys for more stars";
    }
  }
}

// The rows under the status stack up; the empty ones (no stars on a first loss, no hint,
// no info) take no room.
void EndPanel::LayOut() {
  // y grows upwards from the first row. With stars and info but no hint, the stars stand at 256,
  // the info at 316 and the record row at 368, and the card becomes 568 high.
  constexpr float kFirstRowY = 256, kBelowLastRow = 200;
  float y = kFirstRowY;
  const std::pair<Text*, float> rows[] = {{StarsText.Get(), 60}, {StarsHintText.Get(), 52}, {InfoText.Get(), 52}};
  for (auto [t, step] : rows) {
    if (!t) continue;
    // The row is the text's parent object, so hiding it takes everything else in that row along.
    UiRect* row = t->GetTransform().Parent() ? t->GetTransform().Parent()->GetGameObject().GetComponent<UiRect>() : nullptr;
    if (!row) continue;
    row->GetGameObject().SetActive(!t->text.empty());
    if (t->text.empty()) continue;
    row->anchoredPosition.y = y;
    y += step;
  }
  if (UiRect* row = RecordRow.Get()) row->anchoredPosition.y = y;
  if (UiRect* card = Card.Get()) card->sizeDelta.y = y + kBelowLastRow;
  // The buttons share the card's width evenly, Levels first and the main one last.
  std::vector<UiRect*> buttons;
  for (UiRect* r : {LevelsRect.Get(), RetryRect.Get()})
    if (r) buttons.push_back(r);
  // The next button takes a place only if it is already active, so its state must be settled
  // before this runs.
  if (GameObject* next = NextButton.Get(); next && next->ActiveSelf())
    if (UiRect* r = next->GetComponent<UiRect>()) buttons.push_back(r);
  // Also protects the line below, where size() - 1 would wrap around for an empty list.
  if (buttons.empty()) return;
  // Centres the buttons on x = 0: with a spacing of 300, three stand at -300, 0 and 300, and two
  // at -150 and 150.
  const float first = -ButtonSpacing * static_cast<float>(buttons.size() - 1) / 2;
  for (size_t i = 0; i < buttons.size(); ++i) buttons[i]->anchoredPosition.x = first + ButtonSpacing * static_cast<float>(i);
}

void EndPanel::Update() {
  const std::vector<PreferenceStore::StringMergeWrite> earned = ShowOutcome();
  // Empty on every frame after the outcome was shown, so the records are handed over once.
  if (earned.empty()) return;
  if (Game_Manager* manager = GetScene().FindObjectOfType<Game_Manager>())
    manager->SaveStageData(earned);
  else if (PreferenceStore* store = GetScene().GetService<PreferenceStore>())
    store->MergeStrings(earned);
}

std::vector<PreferenceStore::StringMergeWrite> EndPanel::ShowOutcome() {
  std::vector<PreferenceStore::StringMergeWrite> earned;
  // shown_ is set only once the panel is active and enabled, so an earlier call does not use up
  // its one showing.
  if (shown_ || !IsActiveAndEnabled()) return earned;
  shown_ = true;
  Text* status = StatusText.Get();
  const GameController* gc = Controller.Get();
  // Without a controller the outcome is shown as a loss.
  const bool cleared = gc && gc->LastEnd().outcome == LevelOutcome::Clear;
  // Colour and band tell the outcome apart; one weight, so a loss reads as plainly.
  if (status) {
    status->color = cleared ? kClearColor : kLoseColor;
    status->bold = true;
    status->fontSize = 88;
  }
  if (UiImage* band = Band.Get()) band->color = cleared ? kClearColor : kLoseColor;
  Record(cleared, earned);
  LayOut();
  return earned;
}

}  // namespace bv
