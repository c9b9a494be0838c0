// The bot plays levels through the player's input and checks the game's bookkeeping as it
// goes; these tests hold it to both.
#include "game/bot/bot.h"

#include <sstream>

#include "game/ball/ball.h"
#include "game/brick/brick.h"
#include "game_fixture.h"

namespace bv::test {
namespace {

const std::map<char, Px> kLegend = {
    {'R', {230, 80, 80, 255}},
    {'5', {0, 0, 0, 13}},   // value 5
    {'9', {0, 0, 0, 255}},  // value 100
};

class BotPlay : public GameFixture {
 protected:
  std::ostringstream out;

  BotOptions Options(long levels) {
    BotOptions o;
    o.levels = levels;
    o.out = &out;
    o.quitWhenDone = false;
    return o;
  }
  // Ticks with the bot feeding the input until it is done, `until` holds, or `limit` passes.
  template <class F>
  void Play(Bot& bot, F until, long limit = 200000) {
    app->GetEngine().SetInputFeeder(&bot);
    for (long i = 0; i < limit && !bot.Done() && !until(); ++i) Tick();
    app->GetEngine().SetInputFeeder(nullptr);
  }
  void Play(Bot& bot) {
    Play(bot, [] { return false; });
  }
};

using Outcome = BotLevelResult::Outcome;

TEST_F(BotPlay, ClearsTheFirstShippedLevelsOnAFreshInstallWithEveryCheckHolding) {
  UseShippedContent();
  firstRun = true;  // the privacy notice covers the field until it is closed
  Launch();
  Bot bot(app->GetEngine(), Options(2));
  Play(bot);
  ASSERT_TRUE(bot.Done());
  EXPECT_EQ(bot.Problems(), std::vector<std::string>{});
  EXPECT_EQ(bot.ExitCode(), 0);
  ASSERT_EQ(bot.Results().size(), 2u) << out.str();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(bot.Results()[i].stage, 0);
    EXPECT_EQ(bot.Results()[i].level, i);
    EXPECT_EQ(bot.Results()[i].outcome, Outcome::Clear) << out.str();
    EXPECT_GT(bot.Results()[i].volleys, 0);
  }
  EXPECT_EQ(GC().Stages[0].UnlockedLevels, 3) << "the clears opened the levels after them";
  EXPECT_NE(out.str().find("level 2: clear"), std::string::npos) << out.str();
}

TEST_F(BotPlay, RetriesALostLevelThenGivesItUpAndMovesOn) {
  // Level 1: hundred-hit bricks on the lowest rows, so the first step down loses it.
  SaveMap("lose.png", DrawMap({"R..", "9..", "...", "...", "...", "...", "RRR", "RRR", "RRR"}, kLegend));
  SaveMap("win.png", DrawMap({"R..", "5..", ".R.", "...", "...", "...", "...", "...", "..."}, kLegend));
  WriteCatalogue(OneStage({"lose.png", "win.png"}, ",\"DamageMin\":4"));
  Launch();
  Bot bot(app->GetEngine(), Options(2));
  Play(bot);
  ASSERT_TRUE(bot.Done());
  std::vector<std::pair<int, Outcome>> seen;
  for (const BotLevelResult& r : bot.Results()) seen.push_back({r.level, r.outcome});
  const std::vector<std::pair<int, Outcome>> expected = {
      {0, Outcome::Lose}, {0, Outcome::Lose}, {0, Outcome::Lose}, {1, Outcome::Clear}};
  EXPECT_EQ(seen, expected) << out.str();
  EXPECT_NE(out.str().find("giving up stage 1 level 1 after 3 attempts"), std::string::npos) << out.str();
  EXPECT_EQ(bot.Problems(), std::vector<std::string>{});
}

TEST_F(BotPlay, RecallsAVolleyThatRunsPastItsBound) {
  SaveMap("m.png", DrawMap({"R..", "9..", "R.R", "...", "...", "...", "...", "...", "..."}, kLegend));
  WriteCatalogue(OneStage({"m.png"}));
  Launch();
  BotOptions o = Options(1);
  o.recallAfter = 0.2f;  // a fifth of the expected time: well inside the firing
  Bot bot(app->GetEngine(), o);
  const long bound = bot.VolleyTickBound();
  ASSERT_GT(bound, 0);
  std::vector<long> recalledAfter;
  long fired = 0, recalled = 0;
  Play(bot, [&] {
    const long now = static_cast<long>(S().GetTime().frame);
    if (!fired && GC().WaitForBalls) fired = now;
    if (fired && !recalled && GC().TakeAllBallClicked) {
      recalled = now;
      EXPECT_LT(GC().ArrivedBallCount, GC().BallStartCount) << "called back before every ball was home";
    }
    if (fired && !GC().WaitForBalls) {
      recalledAfter.push_back(recalled ? recalled - fired : -1);
      fired = recalled = 0;
    }
    return recalledAfter.size() == 2;
  });
  ASSERT_EQ(recalledAfter.size(), 2u) << out.str();
  for (long t : recalledAfter) {
    EXPECT_GE(t, bound);
    EXPECT_LE(t, bound + 4) << "the press and release on Recall take a frame each";
  }
  EXPECT_EQ(bot.Problems(), std::vector<std::string>{}) << "every recalled ball came home once";
}

TEST_F(BotPlay, ThePlayerModelReplaysItsSeedExactlyAndAnotherSeedPlaysDifferently) {
  // Enough bricks that a level takes several volleys, so the hand's errors add up.
  SaveMap("m.png", DrawMap({"R..", "9..", "RRR", "R.R", "RRR", "...", "...", "...", "...", "..."},
                           {{'R', {230, 80, 80, 255}}, {'9', {0, 0, 0, 77}}}));  // value 30
  WriteCatalogue(OneStage({"m.png", "m.png"}));
  auto play = [&](BotSkill skill, uint64_t seed) {
    Launch();
    BotOptions o = Options(2);
    o.skill = skill;
    o.seed = seed;
    Bot bot(app->GetEngine(), o);
    Play(bot);
    EXPECT_TRUE(bot.Done());
    EXPECT_EQ(bot.Problems(), std::vector<std::string>{}) << out.str();
    std::vector<std::pair<Outcome, long>> seen;
    for (const BotLevelResult& r : bot.Results()) seen.push_back({r.outcome, r.ticks});
    return seen;
  };
  for (BotSkill skill : {BotSkill::Casual, BotSkill::Good}) {
    SCOPED_TRACE(skill == BotSkill::Casual ? "casual" : "good");
    const auto first = play(skill, 7);
    ASSERT_EQ(first.size(), 2u) << out.str();
    EXPECT_EQ(first[0].first, Outcome::Clear) << out.str();
    EXPECT_EQ(play(skill, 7), first) << "the same seed, the same game";
    EXPECT_NE(play(skill, 8), first) << "another seed, other aims";
  }
  // Each level draws its own chance: a first level that plays out otherwise (fewer bricks, other
  // volleys) leaves the second level's game exactly as it was.
  SaveMap("e.png", DrawMap({"R..", "...", "R.R", "...", "...", "...", "...", "...", "...", "..."},
                           {{'R', {230, 80, 80, 255}}, {'9', {0, 0, 0, 77}}}));
  const auto before = play(BotSkill::Casual, 7);
  WriteCatalogue(OneStage({"e.png", "m.png"}));
  const auto after = play(BotSkill::Casual, 7);
  ASSERT_EQ(after.size(), 2u) << out.str();
  EXPECT_NE(after[0], before[0]) << "the first level changed";
  EXPECT_EQ(after[1], before[1]) << "the second level played as before";
}

// Each case breaks one piece of the game's bookkeeping while a volley flies; the bot must say so.
struct Fault {
  const char* name;
  std::function<void(GameController&, PreferenceStore&)> apply;
  const char* reported;  // empty: nothing may be reported
};

void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

class BotChecks : public BotPlay, public ::testing::WithParamInterface<Fault> {};

TEST_P(BotChecks, ReportBrokenBookkeeping) {
  // Two hundred-hit bricks far from the end line: the volley neither clears nor loses.
  SaveMap("m.png", DrawMap({"R..", "9..", "R.R", "...", "...", "...", "...", "...", "..."}, kLegend));
  WriteCatalogue(OneStage({"m.png"}));
  Launch();
  Bot bot(app->GetEngine(), Options(1));
  Play(bot, [&] { return GC().WaitForBalls; });
  ASSERT_TRUE(GC().WaitForBalls);
  GetParam().apply(GC(), *prefs);
  Play(bot, [&] { return !GC().WaitForBalls; });
  Tick(2);
  Play(bot, [&] { return GC().WaitForBalls; }, 600);  // the bot looks at the ended volley
  std::string all;
  for (const std::string& p : bot.Problems()) all += p + "\n";
  if (*GetParam().reported == 0)
    EXPECT_EQ(all, "");
  else
    EXPECT_NE(all.find(GetParam().reported), std::string::npos) << all;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BotChecks,
    ::testing::Values(
        Fault{"None", [](GameController&, PreferenceStore&) {}, ""},
        Fault{"BrickListedTwice", [](GameController& gc, PreferenceStore&) { gc.RemainingBricks.Add(gc.RemainingBricks[0]); },
              "listed twice"},
        Fault{"BrickDroppedFromTheList",
              [](GameController& gc, PreferenceStore&) { gc.RemainingBricks.Remove(gc.RemainingBricks[0]); },
              "missing from RemainingBricks"},
        Fault{"BallReportedTwice", [](GameController& gc, PreferenceStore&) { gc.ArrivedBallCount += 1; },
              "returns reported but"},
        Fault{"MoreReturnsThanBalls",
              [](GameController& gc, PreferenceStore&) { gc.ArrivedBallCount = gc.BallStartCount + 1; },
              "above BallStartCount"},
        Fault{"UnreadableStageData", [](GameController&, PreferenceStore& p) { p.SetString("StageData", "{\"Unlocked"); },
              "does not parse"},
        Fault{"StageDataBehindTheGame", [](GameController& gc, PreferenceStore&) { gc.Stages[0].UnlockedLevels += 1; },
              "differs from the progress in play"},
        // Another copy of the game on the same folder got further: no fault of this one.
        Fault{"StageDataAheadOfTheGame",
              [](GameController& gc, PreferenceStore&) { gc.Stages[0].UnlockedLevels -= 1; },
              ""}),
    [](const ::testing::TestParamInfo<Fault>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace bv::test
