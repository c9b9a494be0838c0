// The bot's checks of the game's bookkeeping, as it plays: each ball's one report, the
// controller's brick lists against the scene, and the stored progress against the progress
// in play.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/prefs/preference_store.h"
#include "engine/scene/scene.h"
#include "game/ball/ball.h"
#include "game/bot/bot.h"
#include "game/bot/shown.h"
#include "game/brick/brick.h"
#include "game/level/game_controller.h"
#include "game/progress/game_stages_data.h"

namespace bv {

void Bot::CheckEveryTick(GameController& gc) {
  if (phase_ == Phase::WaitTap && level_.stage < 0 && !Active(gc.GameEndMenu)) {
    // The press on Next or Retry has been handled: this is the level now prepared.
    level_.stage = gc.CurrentStage;
    level_.level = gc.CurrentLevel;
    level_.stageName = gc.Stages[static_cast<size_t>(gc.CurrentStage)].StageName;
    levelStartTick_ = ticks_;
    SeedForLevel();
  }
  // Between volleys the count is what the last one reached; a level of fewer balls may
  // follow one of more, and the next release starts the count again.
  if (gc.WaitForBalls && gc.ArrivedBallCount > gc.BallStartCount)
    Problem("ArrivedBallCount " + std::to_string(gc.ArrivedBallCount) + " is above BallStartCount " +
            std::to_string(gc.BallStartCount));
  // A loss destroys the balls in flight, so the rest holds only while the level goes on.
  if (phase_ != Phase::Volley || levelOver_ || !gc.WaitForBalls || Active(gc.GameEndMenu)) return;
  // Every ball disables itself as it reports: one report per ball means the counts agree.
  int arrived = 0, balls = 0;
  for (const ObjectRef<Ball>& r : gc.RemainingBalls) {
    const Ball* b = r.Get();
    if (!b) continue;
    ++balls;
    if (!b->IsEnabled()) ++arrived;
  }
  volleyBalls_ = std::max(volleyBalls_, balls);
  if (arrived != gc.ArrivedBallCount)
    Problem(std::to_string(gc.ArrivedBallCount) + " returns reported but " + std::to_string(arrived) +
            " balls came home");
}

void Bot::CheckAfterVolley(GameController& gc) {
  if (!levelOver_ || level_.outcome == BotLevelResult::Outcome::Clear) {
    if (gc.ArrivedBallCount != gc.BallStartCount)
      Problem("a volley ended with " + std::to_string(gc.ArrivedBallCount) + " of " +
              std::to_string(gc.BallStartCount) + " balls reported");
    if (volleyBalls_ != gc.BallStartCount)
      Problem("a volley had " + std::to_string(volleyBalls_) + " balls instead of " + std::to_string(gc.BallStartCount));
  }

  // The brick lists against the scene: each live brick listed once, nothing else listed.
  if (!levelOver_) {
    std::set<const Brick*> listed, special;
    for (const ObjectRef<Brick>& r : gc.RemainingBricks) {
      const Brick* b = r.Get();
      if (!b) {
        Problem("RemainingBricks holds a destroyed brick");
      } else if (!listed.insert(b).second) {
        Problem("a brick is listed twice in RemainingBricks");
      } else if (b->Properties.BrickType != BrickType::Normal) {
        Problem("an unbreakable brick is in RemainingBricks");
      }
    }
    for (const ObjectRef<Brick>& r : gc.RemainingSpecialBricks)
      if (const Brick* b = r.Get(); b && (!special.insert(b).second || listed.count(b)))
        Problem("an unbreakable brick is counted twice");
    size_t live = 0;
    for (const Brick* b : engine_.GetScene().FindObjectsOfType<Brick>()) {
      if (b->Properties.BrickType != BrickType::Normal) continue;
      ++live;
      if (!listed.count(b)) Problem("a brick in play is missing from RemainingBricks");
    }
    if (live != listed.size())
      Problem(std::to_string(listed.size()) + " bricks listed but " + std::to_string(live) + " in play");
  }

  // The stored progress reads back as what the game holds.
  auto* prefs = engine_.GetScene().GetService<PreferenceStore>();
  if (!prefs || !prefs->HasKey("StageData")) return;
  std::string error;
  auto data = GameStagesDataFromJson(prefs->GetString("StageData"), &error);
  if (!data) {
    Problem("the stored StageData does not parse: " + error);
    return;
  }
  if (data->UnlockedStageLevels.size() != gc.Stages.size() || data->UnlockedStages.size() != gc.Stages.size() ||
      data->AdsUnlockedLevels.size() != gc.Stages.size()) {
    Problem("the stored StageData has not one entry per stage");
    return;
  }
  // Another copy of the game on the same data folder may have stored more progress than
  // this one holds (a save keeps the further of both); stored progress behind this copy's
  // is the fault.
  for (size_t i = 0; i < gc.Stages.size(); ++i) {
    const GameStage& s = gc.Stages[i];
    const std::vector<int32_t>& storedAds = data->AdsUnlockedLevels[i].AdsUnlockedLevels;
    const bool adsKept = std::all_of(s.AdsUnlockedLevels.begin(), s.AdsUnlockedLevels.end(), [&](int32_t l) {
      return std::find(storedAds.begin(), storedAds.end(), l) != storedAds.end();
    });
    if (data->UnlockedStageLevels[i] < s.UnlockedLevels || (data->UnlockedStages[i] && !s.Locked) || !adsKept)
      Problem("the stored StageData differs from the progress in play for stage " + std::to_string(i + 1));
  }
}

}  // namespace bv
