// The level's rules held on their own, without a scene: the phase the flags put a level in,
// what a clear leaves to show, and the end as data that is kept until the next one.
#include <gtest/gtest.h>

#include <vector>

#include "game/level/level_rules.h"

namespace bv {
namespace {

TEST(LevelRules, ThePhaseFollowsTheFlags) {
  struct Case {
    const char* name;
    bool ready, ended, bricks, balls, aiming;
    LevelPhase phase;
  } cases[] = {
      {"prepared", false, false, false, false, false, LevelPhase::Prepared},
      {"building", true, false, true, false, false, LevelPhase::Building},
      {"ready", true, false, false, false, false, LevelPhase::Ready},
      {"aiming", true, false, false, false, true, LevelPhase::Aiming},
      {"volley", true, false, false, true, false, LevelPhase::Volley},
      // A clear in mid-volley: the called-back balls are still on their way home.
      {"ended, balls coming home", false, true, false, true, false, LevelPhase::Ended},
      // A press on the field after the end builds the same level anew.
      {"ended, tapped again", true, true, true, false, false, LevelPhase::Building},
      // A test can build a grid before the first tap.
      {"built before the tap", false, false, true, false, false, LevelPhase::Prepared},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LevelRules r;
    r.isPlayerReady = c.ready;
    r.LevelEnded = c.ended;
    r.WaitForBricks = c.bricks;
    r.WaitForBalls = c.balls;
    r.isControlling = c.aiming;
    EXPECT_EQ(r.Phase(), c.phase);
    EXPECT_EQ(r.CanAim(), c.phase == LevelPhase::Ready || c.phase == LevelPhase::Aiming);
    EXPECT_EQ(r.CanFire(), c.phase == LevelPhase::Aiming);
    r.Paused = true;
    EXPECT_FALSE(r.CanAim() || r.CanFire()) << "a pause holds aiming and firing";
  }
}

// Three stages of five levels; the first two levels of stage 1 open.
LevelRules ThreeStages() {
  LevelRules r;
  for (int s = 0; s < 3; ++s) {
    GameStage st;
    st.Levels.resize(5);
    st.Locked = s > 0;
    st.UnlockedLevels = s == 0 ? 2 : 0;
    r.Stages.push_back(std::move(st));
  }
  return r;
}

TEST(LevelRules, AClearSaysWhatItOpenedAndWhetherTheNextLevelIsOffered) {
  struct Case {
    const char* name;
    int stage, level;
    bool nextStageOpen;  // stage+1 already open with a level
    int unlockedAfter;
    LevelEnd::Info info;
    bool next;
  } cases[] = {
      {"the newest open level", 0, 1, false, 3, LevelEnd::Info::None, true},
      {"below the newest", 0, 0, false, 2, LevelEnd::Info::None, true},
      {"a stage's last, next stage locked", 0, 4, false, 5, LevelEnd::Info::StageUnlocked, true},
      {"a stage's last, next stage open", 0, 4, true, 5, LevelEnd::Info::None, true},
      {"the last of the last stage", 2, 4, false, 5, LevelEnd::Info::MaxLevel, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LevelRules r = ThreeStages();
    r.CurrentStage = c.stage;
    r.CurrentLevel = c.level;
    GameStage& s = r.Stages[static_cast<size_t>(c.stage)];
    if (c.level == 4) {
      s.Locked = false;
      s.UnlockedLevels = 5;
    }
    if (c.nextStageOpen) {
      r.Stages[static_cast<size_t>(c.stage + 1)].Locked = false;
      r.Stages[static_cast<size_t>(c.stage + 1)].UnlockedLevels = 1;
    }
    const LevelEnd end = r.Clear();
    EXPECT_EQ(end.outcome, LevelOutcome::Clear);
    EXPECT_EQ(s.UnlockedLevels, c.unlockedAfter);
    EXPECT_EQ(end.info, c.info);
    EXPECT_EQ(end.nextLevelOpen, c.next);
    if (c.info == LevelEnd::Info::StageUnlocked) {
      EXPECT_FALSE(r.Stages[static_cast<size_t>(c.stage + 1)].Locked);
      EXPECT_EQ(r.Stages[static_cast<size_t>(c.stage + 1)].UnlockedLevels, 1);
    }
    EXPECT_EQ(r.LastEnd().outcome, LevelOutcome::None) << "a clear decided is not yet an end";
  }
}

TEST(LevelRules, AnEndStopsPlayIsToldAndStaysTheLastEndUntilTheNext) {
  LevelRules r = ThreeStages();
  r.isPlayerReady = r.isControlling = r.WaitForBalls = true;
  std::vector<LevelOutcome> told;
  r.onEnded.BindStatic([&](const LevelEnd& e) {
    told.push_back(e.outcome);
    EXPECT_FALSE(r.isPlayerReady) << "play has stopped by the time the end is told";
  });

  const LevelEnd lose = r.Lose();
  EXPECT_TRUE(lose.first);
  EXPECT_TRUE(lose.nextLevelOpen) << "level 2 of the stage is open";
  EXPECT_EQ(lose.info, LevelEnd::Info::None);
  r.End(lose);
  EXPECT_EQ(r.Phase(), LevelPhase::Ended);
  EXPECT_FALSE(r.isControlling);
  EXPECT_TRUE(r.WaitForBalls) << "the volley ends as balls come home, not with the level";
  EXPECT_EQ(r.LastEnd().outcome, LevelOutcome::Lose);
  EXPECT_EQ(r.Stages[0].UnlockedLevels, 2) << "a loss opens nothing";

  r.brickDestroyed = true;  // the loss burst under way: a second brick's report
  EXPECT_FALSE(r.Lose().first);

  r.CurrentLevel = 1;
  r.End(r.Clear());
  EXPECT_EQ(told, (std::vector<LevelOutcome>{LevelOutcome::Lose, LevelOutcome::Clear}));
  EXPECT_EQ(r.LastEnd().outcome, LevelOutcome::Clear);
}

}  // namespace
}  // namespace bv
