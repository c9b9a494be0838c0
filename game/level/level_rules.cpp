#include "game/level/level_rules.h"

#include <algorithm>
#include <set>

namespace bv {

LevelPhase LevelRules::Phase() const {
  if (!isPlayerReady) return LevelEnded ? LevelPhase::Ended : LevelPhase::Prepared;
  if (WaitForBricks) return LevelPhase::Building;
  if (WaitForBalls) return LevelPhase::Volley;
  return isControlling ? LevelPhase::Aiming : LevelPhase::Ready;
}

bool LevelRules::CanAim() const {
  const LevelPhase phase = Phase();
  return !Paused && (phase == LevelPhase::Ready || phase == LevelPhase::Aiming);
}

LevelEnd LevelRules::Clear() {
  LevelEnd end;
  end.outcome = LevelOutcome::Clear;
  GameStage& S = Stages[static_cast<size_t>(CurrentStage)];
  const int levels = static_cast<int>(S.Levels.size());
  if (S.UnlockedLevels == CurrentLevel + 1) {
    S.UnlockedLevels += 1;
    CheckAdsUnlockedLevels(CurrentStage, CurrentLevel);
  }
  S.UnlockedLevels = std::clamp(S.UnlockedLevels, 0, levels);

  const bool lastStage = CurrentStage >= static_cast<int>(Stages.size()) - 1;
  if (CurrentLevel < levels - 1) {
    end.info = LevelEnd::Info::None;
  } else if (lastStage) {
    end.info = LevelEnd::Info::MaxLevel;
  } else if (GameStage& N = Stages[static_cast<size_t>(CurrentStage + 1)]; N.Locked && N.UnlockedLevels == 0) {
    N.Locked = false;
    N.UnlockedLevels = 1;
    end.info = LevelEnd::Info::StageUnlocked;
  }
  end.nextLevelOpen = end.info == LevelEnd::Info::StageUnlocked || IsNextLevelOpen();
  return end;
}

LevelEnd LevelRules::Lose() const {
  LevelEnd end;
  end.outcome = LevelOutcome::Lose;
  end.first = !brickDestroyed;
  end.nextLevelOpen = IsNextLevelOpen();
  return end;
}

void LevelRules::End(const LevelEnd& end) {
  isPlayerReady = false;
  LevelEnded = true;
  // An aim under way when the level ends goes no further: its release would fire a volley
  // behind the end panel, whose hits could still reach the clear.
  isControlling = false;
  lastEnd_ = end;
  onEnded.Invoke(lastEnd_);
}

bool LevelRules::IsNextLevelOpen() const {
  const GameStage& S = Stages[static_cast<size_t>(CurrentStage)];
  if (S.UnlockedLevels > CurrentLevel + 1) return true;
  if (S.UnlockedLevels != CurrentLevel + 1 || CurrentStage + 1 >= static_cast<int>(Stages.size())) return false;
  const GameStage& N = Stages[static_cast<size_t>(CurrentStage + 1)];
  return !N.Locked && N.UnlockedLevels >= 1;
}

void LevelRules::CheckAdsUnlockedLevels(int StageId, int) {
  if (StageId < 0 || StageId >= static_cast<int>(Stages.size())) return;
  GameStage& S = Stages[static_cast<size_t>(StageId)];
  // Each absorbed entry lets the next one in, as a nested call per entry would; done as a
  // loop over a set, since the list comes from the store and may be long (a call per entry
  // ran out of stack, a walk per entry took seconds) or reach the top of the int range.
  const std::set<int32_t> opened(S.AdsUnlockedLevels.begin(), S.AdsUnlockedLevels.end());
  while (S.UnlockedLevels < INT32_MAX && opened.count(S.UnlockedLevels)) S.UnlockedLevels += 1;
}

}  // namespace bv
