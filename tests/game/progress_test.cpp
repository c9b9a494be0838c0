/*
 * Checks how player progress is loaded, saved, merged with what is already stored, and advanced by
 * clearing levels. The Progress tests write a small catalogue, launch the game on a preference
 * store, then compare the stages held in memory with the JSON text under the "StageData" key. The
 * level map and catalogue must be written before the launch, because launching reads them together
 * with the stored record. Changes made to the stages in memory reach the store only through a
 * save. The plain tests exercise the JSON conversion and the per-level record merge without
 * launching anything.
 */
#include "game_fixture.h"
#include "engine/ui/text.h"
#include "game/progress/game_stages_data.h"
#include "game/progress/level_records.h"

namespace bv::test {
namespace {

const std::map<char, Px> kLegend = {{'R', {255, 0, 0, 255}}, {'1', {0, 0, 0, 26}}};

class Progress : public GameFixture {
 protected:
  // Three stages: open with 3 levels open, open with 1 and level 4 by video, locked.
  void LaunchThreeStages(const std::map<std::string, std::string>& stored = {}) {
    // Level maps are shared: only progress matters here.
    SaveMap("m.png", DrawMap({"R..", "1..", "R.R"}, kLegend));
    std::string level = "{\"LevelMap\":\"m.png\"}";
    std::string five = level + "," + level + "," + level + "," + level + "," + level;
    // Stage C states neither a lock nor an open count, so it takes the defaults: locked, with 0
    // levels open. Indices count from 0, so the 4 in stage B's video list is its fifth and last
    // level.
    WriteCatalogue("{\"stages\":[{\"StageName\":\"A\",\"Locked\":false,\"UnlockedLevels\":3,\"Levels\":[" + five +
                   "]},{\"StageName\":\"B\",\"Locked\":false,\"UnlockedLevels\":1,\"AdsUnlockedLevels\":[4],\"Levels\":[" +
                   five + "]},{\"StageName\":\"C\",\"Levels\":[" + five + "]}]}");
    Launch(stored);
  }
};

TEST(GameStagesDataJson, WritesTheCompactRecordInDeclarationOrder) {
  GameStagesData d;
  d.UnlockedStageLevels = {2};
  d.UnlockedStages = {false};
  d.AdsUnlockedLevels = {{}};
  EXPECT_EQ(ToJson(d), R"({"UnlockedStageLevels":[2],"UnlockedStages":[false],"AdsUnlockedLevels":[{"AdsUnlockedLevels":[]}]})");
  EXPECT_EQ(ToJson(GameStagesData{}), R"({"UnlockedStageLevels":[],"UnlockedStages":[],"AdsUnlockedLevels":[]})");
  // Any standard JSON of the shape reads back, whitespace and all.
  auto back = GameStagesDataFromJson(" { \"UnlockedStages\" : [true], \"UnlockedStageLevels\": [7] } ", nullptr);
  ASSERT_TRUE(back);
  // The text read here has its keys in another order and lacks AdsUnlockedLevels altogether;
  // neither makes the read fail.
  EXPECT_EQ(back->UnlockedStageLevels, (std::vector<int32_t>{7}));
  EXPECT_EQ(back->UnlockedStages, (std::vector<bool>{true}));
  // Each text breaks one rule: no content, an array at the root, a string among the level counts,
  // a number among the flags, a bare number where an object belongs, and a count too large for
  // int32_t. Every failure must also fill in the error text.
  for (const char* bad : {"", "[1]", "{\"UnlockedStageLevels\":[\"3\"]}", "{\"UnlockedStages\":[1]}",
                          "{\"AdsUnlockedLevels\":[5]}", "{\"UnlockedStageLevels\":[99999999999]}"}) {
    std::string err;
    EXPECT_FALSE(GameStagesDataFromJson(bad, &err)) << bad;
    EXPECT_FALSE(err.empty());
  }
}

TEST_F(Progress, EveryPreparedLevelSavesTheExactRecord) {
  LaunchThreeStages();
  // The launch alone already leaves a full record in the store, with one entry per stage in each
  // list. A true in UnlockedStages stands for a locked stage, so only stage C has it.
  EXPECT_EQ(prefs->GetString("StageData"),
            R"({"UnlockedStageLevels":[3,1,0],"UnlockedStages":[false,false,true],"AdsUnlockedLevels":[{"AdsUnlockedLevels":[]},{"AdsUnlockedLevels":[4]},{"AdsUnlockedLevels":[]}]})");
}

TEST_F(Progress, AStoredRecordReplacesOnlyTheProgressFields) {
  // The record covers two stages and the catalogue has three, so stage C shows what happens past
  // its end. Names and level lists must still come from the catalogue.
  LaunchThreeStages({{"StageData", R"({"UnlockedStageLevels":[5,2],"UnlockedStages":[false,true],"AdsUnlockedLevels":[{"AdsUnlockedLevels":[3,1]},{"AdsUnlockedLevels":[]}]})"}});
  const auto& st = GC().Stages;
  EXPECT_EQ(st[0].UnlockedLevels, 5);
  EXPECT_EQ(st[0].AdsUnlockedLevels, (std::vector<int32_t>{3, 1}));
  EXPECT_TRUE(st[1].Locked) << "true in UnlockedStages means locked";
  EXPECT_EQ(st[1].UnlockedLevels, 2);
  EXPECT_TRUE(st[2].Locked) << "a stage past the record keeps its shipped progress";
  EXPECT_EQ(st[0].StageName, "A");
  EXPECT_EQ(st[1].Levels.size(), 5u);
}

TEST_F(Progress, ASaveKeepsProgressAnotherCopySavedMeanwhile) {
  LaunchThreeStages();
  // Another copy of the game on the same store got further in stage A, opened stage C, and
  // opened level 2 of stage B by video; this copy still holds what it loaded.
  prefs->SetString("StageData", R"({"UnlockedStageLevels":[5,0,1],"UnlockedStages":[false,false,false],"AdsUnlockedLevels":[{"AdsUnlockedLevels":[]},{"AdsUnlockedLevels":[2,4]},{"AdsUnlockedLevels":[]}]})");
  GC().Stages[1].UnlockedLevels = 2;  // this copy got further in stage B
  Manager().SaveStageData();
  // The merge works stage by stage. The higher count wins: 5 over 3, 2 over 0, 1 over 0. A stage
  // open in either copy is open. The video lists are joined without duplicates, this copy's
  // entries first, so [4] and [2,4] give [4,2].
  EXPECT_EQ(prefs->GetString("StageData"),
            R"({"UnlockedStageLevels":[5,2,1],"UnlockedStages":[false,false,false],"AdsUnlockedLevels":[{"AdsUnlockedLevels":[]},{"AdsUnlockedLevels":[4,2]},{"AdsUnlockedLevels":[]}]})");

  // A stored record that cannot be read, or of fewer stages, gives way to this copy's.
  struct Case {
    const char* stored;
    const char* saved;
  };
  // The earlier merge went to the store only: this copy still holds 3, 2 and 0 with stage C
  // locked, and that is what the unreadable text is replaced by. The short but readable record
  // still counts for the stage it has, so its 4 beats the 3 held here.
  const Case cases[] = {
      {"{\"UnlockedStageLevels\":[9,", R"({"UnlockedStageLevels":[3,2,0],"UnlockedStages":[false,false,true],"AdsUnlockedLevels":[{"AdsUnlockedLevels":[]},{"AdsUnlockedLevels":[4]},{"AdsUnlockedLevels":[]}]})"},
      {R"({"UnlockedStageLevels":[4],"UnlockedStages":[],"AdsUnlockedLevels":[]})", R"({"UnlockedStageLevels":[4,2,0],"UnlockedStages":[false,false,true],"AdsUnlockedLevels":[{"AdsUnlockedLevels":[]},{"AdsUnlockedLevels":[4]},{"AdsUnlockedLevels":[]}]})"},
  };
  for (const Case& c : cases) {
    prefs->SetString("StageData", c.stored);
    Manager().SaveStageData();
    EXPECT_EQ(prefs->GetString("StageData"), c.saved) << c.stored;
  }
}

TEST_F(Progress, AnUnreadableRecordIsKeptAsideNotLost) {
  const std::string broken = "{\"UnlockedStageLevels\":[4,";
  LaunchThreeStages({{"StageData", broken}});
  EXPECT_EQ(GC().Stages[0].UnlockedLevels, 3) << "shipped progress";
  EXPECT_EQ(prefs->GetString("StageData.unreadable"), broken);
  ASSERT_FALSE(EngineLines().empty());
  EXPECT_NE(EngineLines().back().find("cannot be read"), std::string::npos);

  // A record that is no text at all (a damaged row's kind) is kept as it is, kind and all.
  app.reset();
  // Emptied so that the last line checked below must come from the second launch.
  ClearEngineLines();
  // The map of stored strings cannot express an integer value, so the callback puts one in the
  // store. The catalogue written for the first launch is used again.
  Launch({}, [](PreferenceStore& p) { p.SetInt("StageData", 7); });
  EXPECT_EQ(GC().Stages[0].UnlockedLevels, 3) << "shipped progress";
  // Reading the entries themselves shows the kind of the value kept aside, which a text lookup
  // would not.
  const auto entries = prefs->Entries();
  const auto aside = std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e.key == "StageData.unreadable"; });
  ASSERT_NE(aside, entries.end());
  EXPECT_EQ(aside->kind, PreferenceStore::Entry::Kind::Int);
  EXPECT_EQ(aside->i, 7);
  ASSERT_FALSE(EngineLines().empty());
  EXPECT_NE(EngineLines().back().find("it holds a whole number, not a text"), std::string::npos) << EngineLines().back();
}

TEST(LevelRecords, AMergeKeepsTheBetterValueOfEachLevel) {
  struct Case {
    const char* stored;  // nullptr: no stored value
    const char* mine;
    // Picks the winner when both sides hold the same level; a level held by one side only is taken
    // over as it is.
    RecordBetter better;
    const char* merged;
  };
  // In the first case 4 beats 5 for "0/0" because fewer is better, while "0/1" comes from the
  // stored side and "1/2" from the other. Unreadable stored text counts as no records at all.
  const Case cases[] = {
      {R"({"0/0":5,"0/1":3})", R"({"0/0":4,"1/2":7})", KeepFewer, R"({"0/0":4,"0/1":3,"1/2":7})"},
      {R"({"0/0":2})", R"({"0/0":4})", KeepFewer, R"({"0/0":2})"},
      {R"({"0/0":2})", R"({"0/0":3})", KeepMore, R"({"0/0":3})"},
      {nullptr, R"({"0/0":4})", KeepFewer, R"({"0/0":4})"},
      {"not json", R"({"0/0":4})", KeepFewer, R"({"0/0":4})"},
      {R"({"0/0":4,"0/1":0,"0/2":"x"})", "{}", KeepFewer, R"({"0/0":4})"},  // bad entries are dropped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored ? c.stored : "(none)") + " + " + c.mine);
    const LevelRecords stored = c.stored ? ReadLevelRecords(c.stored) : LevelRecords{};
    EXPECT_EQ(ToJson(MergeLevelRecords(stored, ReadLevelRecords(c.mine), c.better)), c.merged);
  }
  const std::string stored = R"({"0/0":5})";
  // The text form does the parsing and writing itself, taking the stored text by pointer and the
  // rule as a template argument. 5 stays ahead of 6, and "0/1" is added.
  EXPECT_EQ(MergeLevelRecordsText<KeepFewer>(&stored, R"({"0/0":6,"0/1":1})"), R"({"0/0":5,"0/1":1})");
}

TEST_F(Progress, ListsOfDifferentLengthsUseWhatIsThere) {
  // Each list applies as far as it reaches, independently of the others: three counts, one lock
  // flag and no video lists.
  LaunchThreeStages({{"StageData", R"({"UnlockedStageLevels":[4,2,1],"UnlockedStages":[false],"AdsUnlockedLevels":[]})"}});
  const auto& st = GC().Stages;
  EXPECT_EQ(st[0].UnlockedLevels, 4);
  EXPECT_EQ(st[2].UnlockedLevels, 1);
  EXPECT_TRUE(st[2].Locked) << "no stored flag: the shipped one stays";
  EXPECT_EQ(st[1].AdsUnlockedLevels, (std::vector<int32_t>{4}));
}

TEST_F(Progress, StoredIndicesOutsideTheCatalogueFallBackToTheNearestLevel) {
  SaveMap("m.png", DrawMap({"R..", "1..", "R.R"}, kLegend));
  WriteCatalogue(OneStage({"m.png", "m.png"}));
  Launch({}, [](PreferenceStore& p) {
    // Both indices lie outside the catalogue, one above and one below, and each is brought to 0 on
    // launch.
    p.SetInt("LatestOpenedStage", 7);
    p.SetInt("LatestOpenedLevel", -3);
  });
  EXPECT_EQ(GC().CurrentStage, 0);
  EXPECT_EQ(GC().CurrentLevel, 0);
  GC().PlayLevel(0, 1, false);
  // The label shows the index plus one.
  EXPECT_EQ(GC().BeforePlayingLevelText->text, "Level 2");
}

TEST_F(Progress, ClearingALevelAdvancesProgressAndAbsorbsVideoLevels) {
  LaunchThreeStages();
  GameStage& a = GC().Stages[0];
  a.AdsUnlockedLevels = {4, 3};
  // With 3 levels open the newest has index 2, one less than the count; only clearing that one
  // moves progress on.
  GC().CurrentLevel = 2;  // the newest open level
  GC().GameClear();
  EXPECT_EQ(a.UnlockedLevels, 5) << "index 3 opened by the clear, 4 by the video before it";
  EXPECT_EQ(GC().GameEndMenuStatusText->text, "Clear!");
  EXPECT_EQ(Manager().FinishedLevelCount, 1);

  // Clearing a level below the newest changes nothing but shows the next button.
  GC().CurrentLevel = 1;
  GC().GameClear();
  EXPECT_EQ(a.UnlockedLevels, 5);
  EXPECT_TRUE(GC().NextLevelBtn->ActiveSelf());

  // The last level of a stage whose next stage is already open: no info line.
  GameStage& c = GC().Stages[2];
  GC().CurrentStage = 1;
  GC().CurrentLevel = 4;
  // All five levels are open, so index 4 is both the newest and the last, and the clear has to
  // look to the next stage.
  GC().Stages[1].UnlockedLevels = 5;
  c.Locked = false;
  c.UnlockedLevels = 2;
  GC().GameClear();
  EXPECT_EQ(GC().GameEndMenuInfoText->text, "");
  // The next stage locked with nothing open: the clear opens it.
  c.Locked = true;
  c.UnlockedLevels = 0;
  GC().GameClear();
  EXPECT_FALSE(c.Locked);
  EXPECT_EQ(c.UnlockedLevels, 1);
  EXPECT_EQ(GC().GameEndMenuInfoText->text, "New stage unlocked!!");
  EXPECT_TRUE(GC().NextLevelBtn->ActiveSelf());

  // The last level of the last stage.
  GC().CurrentStage = 2;
  GC().CurrentLevel = 4;
  c.UnlockedLevels = 5;
  GC().GameClear();
  EXPECT_EQ(GC().GameEndMenuInfoText->text, "You reach the max level!!");
  EXPECT_FALSE(GC().NextLevelBtn->ActiveSelf());
  EXPECT_EQ(c.UnlockedLevels, 5) << "every level open, and no more";
}

TEST_F(Progress, CheckAdsUnlockedLevelsAbsorbsARunThatBordersTheOpenRange) {
  LaunchThreeStages();
  GameStage& a = GC().Stages[0];
  a.UnlockedLevels = 3;
  a.AdsUnlockedLevels = {4, 3};
  // The walk looks for the index equal to the open count: 3 is listed, making 4 open, then 4 is
  // listed, making 5. The order of the list does not matter. In the second half index 1 is not
  // listed, so the 3 is never reached.
  GC().CheckAdsUnlockedLevels(0, 99);
  EXPECT_EQ(a.UnlockedLevels, 5);
  a.UnlockedLevels = 1;
  a.AdsUnlockedLevels = {3};
  GC().CheckAdsUnlockedLevels(0, 0);
  EXPECT_EQ(a.UnlockedLevels, 1) << "a gap stops the walk";
}

TEST_F(Progress, PlayLevelAndNextLevelStayInsideTheCatalogue) {
  LaunchThreeStages();
  struct Case {
    int stage, level, wantStage, wantLevel;
  };
  // Stage and level are each brought into range, the level within the stage chosen. Being locked
  // does not matter here: {9,9} lands on the last level of stage C, which is still locked.
  for (Case c : {Case{-1, -1, 0, 0}, Case{9, 9, 2, 4}, Case{1, 7, 1, 4}}) {
    GC().PlayLevel(c.stage, c.level, true);
    EXPECT_EQ(GC().CurrentStage, c.wantStage);
    EXPECT_EQ(GC().CurrentLevel, c.wantLevel);
  }
  // From the last level of a stage the next one is level 0 of the stage after it.
  GC().PlayLevel(0, 4, false);
  GC().NextLevel();
  EXPECT_EQ(GC().CurrentStage, 1);
  EXPECT_EQ(GC().CurrentLevel, 0);
  GC().PlayLevel(2, 4, false);
  GC().NextLevel();
  EXPECT_EQ(GC().CurrentStage, 2);
  EXPECT_EQ(GC().CurrentLevel, 4) << "the last level of the last stage is played again";
  EXPECT_EQ(GC().BallStartCount, 50);
  EXPECT_EQ(GC().BeforePlayingLevelText->text, "Level 5");
}

}  // namespace
}  // namespace bv::test
