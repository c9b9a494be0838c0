// Star bars from stars.json, stars of a clear, and the stored stars' merge.
#include <gtest/gtest.h>

#include "engine/prefs/preference_store.h"
#include "game/content/stage_catalogue.h"
#include "game/content/stars.h"

namespace bv::test {
namespace {

// One stage whose two levels differ only in map path, the key by which a stars.json entry finds
// its level.
std::vector<GameStage> TwoLevels() {
  GameStage s;
  s.Levels.resize(2);
  s.Levels[0].LevelMapPath = "levels/a.png";
  s.Levels[1].LevelMapPath = "levels/b.png";
  return {s};
}

TEST(Stars, BarsComeFromTheFileByLevelMapAndBadEntriesAreReported) {
  struct Case {
    const char* json;
    int three, two;  // level a's bars after
    size_t problems;
  } cases[] = {
      {R"({"levels/a.png":[4,7]})", 4, 7, 0},
      {R"({"levels/a.png":[4,7],"levels/gone.png":[1,2]})", 4, 7, 0},  // a level no longer in the catalogue
      {R"({"levels/a.png":[7,4]})", 0, 0, 1},                          // two asks less than three
      {R"({"levels/a.png":[0,4]})", 0, 0, 1},
      {R"({"levels/a.png":[4]})", 0, 0, 1},
      {R"({"levels/a.png":[4.5,7]})", 0, 0, 1},
      {"[1,2]", 0, 0, 1},
      {"not json", 0, 0, 1},
  };
  // Stages and problems are built afresh for each case, so bars set by an accepted entry cannot
  // carry over into a refused one, where 0 is expected.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::vector<GameStage> stages = TwoLevels();
    std::vector<std::string> problems;
    ApplyStarBars(stages, c.json, problems);
    EXPECT_EQ(stages[0].Levels[0].ThreeStarVolleys, c.three);
    EXPECT_EQ(stages[0].Levels[0].TwoStarVolleys, c.two);
    // No case names level b, so an entry for level a must not spill over to its neighbour.
    EXPECT_EQ(stages[0].Levels[1].ThreeStarVolleys, 0);
    EXPECT_EQ(problems.size(), c.problems);
  }
}

TEST(Stars, AClearEarnsThreeAtTheGoodBarTwoAtTheCasualOneOtherwise) {
  GameLevel measured;
  measured.ThreeStarVolleys = 4;
  measured.TwoStarVolleys = 7;
  const GameLevel unmeasured;
  // Pairs of volleys used and stars expected. Both bars are inclusive: with 4 and 7, the fourth
  // volley still earns three stars, the fifth two, the eighth one. A clear earns at least one
  // star, however long it took.
  const std::pair<int, int> byVolleys[] = {{1, 3}, {4, 3}, {5, 2}, {7, 2}, {8, 1}, {150, 1}};
  for (auto [volleys, stars] : byVolleys) {
    EXPECT_EQ(StarsForClear(measured, volleys), stars) << volleys;
    EXPECT_EQ(StarsForClear(unmeasured, volleys), 1) << volleys;
  }
}

TEST(Stars, StoredStarsMergeToTheHigherOfEachLevel) {
  // Keys read "stage/level", counted from 0. The merge keeps keys found on either side: "0/0"
  // stays 3 against 1, "0/1" rises from 1 to 2, and "1/0" and "2/0" each come from one side.
  const std::string stored = R"({"0/0":3,"0/1":1,"1/0":2})";
  EXPECT_EQ(MergeStarsText(&stored, R"({"0/0":1,"0/1":2,"2/0":1})"), R"({"0/0":3,"0/1":2,"1/0":2,"2/0":1})");
  EXPECT_EQ(MergeStarsText(nullptr, R"({"0/0":2})"), R"({"0/0":2})");
  // Bad entries are dropped one by one, so "0/2" survives beside them and "0/1" takes the incoming
  // 1.
  const std::string junk = R"({"0/0":9,"0/1":"3","0/2":2})";  // out of range, not a number
  EXPECT_EQ(MergeStarsText(&junk, R"({"0/1":1})"), R"({"0/1":1,"0/2":2})");

  MemoryPreferenceStore store;
  RecordStars(store, 0, 1, 2);
  // A poorer repeat clear must leave the stored 2 standing.
  RecordStars(store, 0, 1, 1);
  RecordStars(store, 1, 0, 3);
  EXPECT_EQ(store.GetString(kStarsKey), R"({"0/1":2,"1/0":3})");
  const std::map<std::string, int> read = ReadStars(store);
  EXPECT_EQ(StageStars(read, 0, 12), 2);
  EXPECT_EQ(StageStars(read, 1, 12), 3);
  // The last argument bounds the levels counted, so with 0 the stored "1/0" adds nothing.
  EXPECT_EQ(StageStars(read, 1, 0), 0);
  EXPECT_EQ(StarGlyphs(2), "\u2605\u2605\u2606");
}

// tools/measure_stars.py writes the shipped bars; a level added since it last ran has none.
TEST(Stars, EveryShippedLevelHasMeasuredBars) {
  const StageCatalogue c = LoadStageCatalogue(std::filesystem::path(BV_SOURCE_DIR) / "assets" / "stages.json");
  // The streamed message is evaluated only on failure, so front() is never called on an empty
  // list.
  EXPECT_TRUE(c.problems.empty()) << c.problems.front();
  for (const GameStage& s : c.stages)
    for (const GameLevel& l : s.Levels)
      EXPECT_GT(l.ThreeStarVolleys, 0) << l.LevelMapPath << ": run tools/measure_stars.py";
}

}  // namespace
}  // namespace bv::test
