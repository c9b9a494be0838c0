/*
 * Works out how far the player has got in a stage from the controller's unlock state and the
 * stored best volleys, and shows it in the stage browser. StageMarks is the shared rule: the badge
 * on a level entry takes its own mark from it once in Start, while the progress line counts the
 * cleared marks of the stage on show. Stars come separately from the preference store. The two
 * Update methods follow the manager's CurrentShowedStageId, so paging needs no call into them.
 */
#include "game/browser/browser_marks.h"

#include <algorithm>

#include "engine/prefs/preference_store.h"
#include "engine/scene/scene.h"
#include "engine/ui/text.h"
#include "game/browser/game_level_open.h"
#include "game/content/stars.h"
#include "game/level/end_panel.h"
#include "game/level/game_controller.h"
#include "game/manager/game_manager.h"

namespace bv {
namespace {
std::map<std::string, int> Bests(Scene& scene) {
  const PreferenceStore* store = scene.GetService<PreferenceStore>();
  return store ? ReadBestVolleys(*store) : std::map<std::string, int>{};
}
}  // namespace

// Returns one mark per level, or an empty list when the stage is out of range, so callers must
// check the size before indexing. At most one level is Current: the first open one not yet
// cleared.
std::vector<LevelMark> StageMarks(const GameController& gc, const std::map<std::string, int>& bests, int stage) {
  std::vector<LevelMark> marks;
  if (stage < 0 || stage >= static_cast<int>(gc.Stages.size())) return marks;
  const GameStage& S = gc.Stages[static_cast<size_t>(stage)];
  const int count = static_cast<int>(S.Levels.size());
  marks.assign(static_cast<size_t>(count), LevelMark::Locked);
  if (S.Locked) return marks;  // every level of a closed stage shows the lock
  auto byVideo = [&](int l) { return std::find(S.AdsUnlockedLevels.begin(), S.AdsUnlockedLevels.end(), l) != S.AdsUnlockedLevels.end(); };
  bool currentGiven = false;
  for (int l = 0; l < count; ++l) {
    const bool open = S.UnlockedLevels >= l + 1 || byVideo(l);
    if (!open) continue;
    // An unlocked next level implies this one was cleared, even with no stored best, unless a
    // video opened that next level. With UnlockedLevels at 4, levels 0 to 2 count as passed; level
    // 3 is open but needs a stored best to be cleared.
    const bool passed = l + 1 < S.UnlockedLevels && !byVideo(l + 1);
    const bool cleared = bests.count(BestVolleysEntry(stage, l)) > 0 || passed;
    LevelMark& m = marks[static_cast<size_t>(l)];
    if (cleared) {
      m = LevelMark::Cleared;
    } else if (!currentGiven) {
      m = LevelMark::Current;
      currentGiven = true;
    } else {
      m = LevelMark::Open;
    }
  }
  return marks;
}

void LevelMarkBadge::Start() {
  const GameLevelOpen* level = GetComponent<GameLevelOpen>();
  // The check, current marker and stars are found by child index (2, 3, 4), so the entry's child
  // order must not change.
  GameObject* check = GetGameObject().ChildObject(2);
  GameObject* current = GetGameObject().ChildObject(3);
  const GameController* gc = level ? level->Controller.Get() : nullptr;
  if (gc) {
    const std::vector<LevelMark> marks = StageMarks(*gc, Bests(GetScene()), level->StageId);
    if (level->LevelId >= 0 && level->LevelId < static_cast<int>(marks.size())) Mark = marks[static_cast<size_t>(level->LevelId)];
  }
  if (check) check->SetActive(Mark == LevelMark::Cleared);
  if (current) current->SetActive(Mark == LevelMark::Current);
  GameObject* starsObj = GetGameObject().ChildObject(4);
  Text* stars = starsObj ? starsObj->GetComponent<Text>() : nullptr;
  const PreferenceStore* store = GetScene().GetService<PreferenceStore>();
  if (!stars || !level || !store) return;
  const std::map<std::string, int> earned = ReadStars(*store);
  const auto it = earned.find(BestVolleysEntry(level->StageId, level->LevelId));
  // A locked level shows no stars even if some are stored for it.
  stars->text = it != earned.end() && Mark != LevelMark::Locked ? StarGlyphs(it->second) : "";
}

void StageProgress::Update() {
  const Game_Manager* manager = Manager.Get();
  const GameController* gc = manager ? manager->Controller.Get() : nullptr;
  Text* text = ProgressText.Get();
  if (!gc || !text || gc->Stages.empty()) return;
  const int stage = std::clamp(manager->CurrentShowedStageId, 0, static_cast<int>(gc->Stages.size()) - 1);
  // Marks and stored records are read again only when the shown stage changes, not every frame.
  if (stage == shown_) return;
  shown_ = stage;
  const std::vector<LevelMark> marks = StageMarks(*gc, Bests(GetScene()), stage);
  const auto cleared = std::count(marks.begin(), marks.end(), LevelMark::Cleared);
  text->text = "Stage " + std::to_string(stage + 1) + " of " + std::to_string(gc->Stages.size()) + "    " +
               std::to_string(cleared) + "/" + std::to_string(marks.size());
  if (Text* stars = StarsText.Get()) {
    const PreferenceStore* store = GetScene().GetService<PreferenceStore>();
    const int earned = store ? StageStars(ReadStars(*store), stage, static_cast<int>(marks.size())) : 0;
    stars->text = "\u2605 " + std::to_string(earned) + " of " + std::to_string(kMaxStars * static_cast<int>(marks.size()));
  }
}

void LockedStageWay::Update() {
  const Game_Manager* manager = Manager.Get();
  Text* text = WayText.Get();
  if (!manager || !text) return;
  const int before = manager->CurrentShowedStageId;  // the locked stage's 0-based id is the 1-based number of the one before it
  // The first stage has none before it, so its text is empty.
  text->text = before >= 1 ? "or clear Stage " + std::to_string(before) + " to open it" : "";
}

}  // namespace bv
