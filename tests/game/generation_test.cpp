/*
 * Exercises the spawner on tiny hand-drawn maps and compares the resulting bricks, palette, log
 * lines and end line with values worked out from the pixels. A map's top row holds the palette,
 * its alpha row below holds the values, and the remaining rows are the brick grid, with y = 0 at
 * the bottom. A typical test saves the maps and the catalogue before Launch, since the game reads
 * them from disk, then calls GenerateBricks. Breakable bricks arrive over later frames, so checks
 * on a full grid first tick until WaitForBricks clears.
 */
#include "game_fixture.h"
#include "game/brick/brick.h"

namespace bv::test {
namespace {

// Letters serve as palette and brick colours; the digits are black pixels for the second row,
// where the alpha carries the value.
const std::map<char, Px> kLegend = {
    {'R', {255, 0, 0, 255}},   {'B', {0, 0, 255, 255}},  {'G', {0, 255, 0, 255}}, {'X', {40, 40, 40, 255}},
    {'r', {255, 0, 0, 128}},  // red, half transparent: matches no palette entry
    {'1', {0, 0, 0, 255}},     {'2', {0, 0, 0, 128}},    {'3', {0, 0, 0, 18}},    {'4', {0, 0, 0, 51}},
};

// The result is the nearest multiple of five: 52 leaves 2 and drops to 50, 53 leaves 3 and rises
// to 55. Negative input mirrors this, so -7 gives -5 and not -10.
TEST(ClampToFive, RoundsRemaindersThreeAndFourUp) {
  const std::pair<int, int> cases[] = {{0, 0}, {2, 0}, {3, 5}, {7, 5}, {8, 10}, {100, 100}, {52, 50}, {53, 55}, {-7, -5}};
  for (auto [in, out] : cases) EXPECT_EQ(BricksSpawner::ClampToFive(in), out) << in;
}

using Generation = GameFixture;

TEST_F(Generation, PaletteComesFromTheTopRowWithValuesInTheAlphaBelow) {
  // Palette: red, blue, (gap), green, (gap); top-right transparent: no unbreakable bricks.
  SaveMap("m.png", DrawMap({"RB.G.", "12.3.", "R.B.G", "rBG.R"}, kLegend));
  WriteCatalogue(OneStage({"m.png"}, ",\"DamageMin\":10"));
  Launch();
  Spawner().GenerateBricks();
  BricksSpawner& sp = Spawner();
  // Transparent top-row pixels are skipped, so green from column 3 becomes entry 2 and still takes
  // its value from column 3 of the row below.
  EXPECT_EQ(sp.DamageColors, (std::vector<Color>{{1, 0, 0, 1}, {0, 0, 1, 1}, {0, 1, 0, 1}}));
  // Values are the alpha as a percentage, snapped to five: 255 gives 100, 128 gives about 50.2 and
  // so 50, 18 gives about 7 and so 5.
  EXPECT_EQ(sp.DamageValues, (std::vector<int32_t>{100, 50, 5}));
  EXPECT_TRUE(GC().RemainingSpecialBricks.Empty());
  TickUntil([&] { return !GC().WaitForBricks; });
  // Counter = value - DamageMin; the half-transparent red falls back to entry 0.
  std::map<std::pair<int, int>, int> damage;
  // Keyed by cell, so the order in which the scene returns its bricks does not matter.
  for (Brick* b : S().FindObjectsOfType<Brick>()) damage[{b->BrickPosition.x, b->BrickPosition.y}] = b->Properties.Damage;
  EXPECT_EQ(damage, (std::map<std::pair<int, int>, int>{
                        {{0, 1}, 90}, {{2, 1}, 40}, {{4, 1}, -5}, {{0, 0}, 90}, {{1, 0}, 40}, {{2, 0}, -5}, {{4, 0}, 90}}));
}

TEST_F(Generation, TopRightColourMakesUnbreakableBricksAtOnceEvenWhenItIsInThePalette) {
  // The top-right pixel X is both the last palette entry and the unbreakable colour.
  SaveMap("m.png", DrawMap({"R..X", "1..1", "RXXR", "...."}, kLegend));
  WriteCatalogue(OneStage({"m.png"}));
  Launch();
  Spawner().GenerateBricks();
  EXPECT_EQ(GC().RemainingSpecialBricks.Count(), 2u) << "made inside the call";
  // The two red bricks at the ends of the row are still to come in later frames.
  EXPECT_TRUE(GC().WaitForBricks);
  for (size_t i = 0; i < GC().RemainingSpecialBricks.Count(); ++i) {
    Brick* b = GC().RemainingSpecialBricks[i].Get();
    EXPECT_EQ(b->Properties.BrickType, BrickType::Unbreakable);
    EXPECT_EQ(b->BrickPosition.y, 1);
  }
  EXPECT_EQ(Spawner().GetBrickByPosition({1, 1}), GC().RemainingSpecialBricks[0].Get());
}

TEST_F(Generation, BricksAppearOnePerFrameFromTheTopRowDownAndListBottomRowFirst) {
  SaveMap("m.png", DrawMap({"R...", "1...", "RR..", "RR.."}, kLegend));
  WriteCatalogue(OneStage({"m.png"}));
  Launch();
  Tick(2);
  Spawner().GenerateBricks();
  std::vector<std::pair<int, int>> created;
  // Notes cells in the order they first appear; the finished list cannot show this, because its
  // order is the reverse of creation.
  auto record = [&] {
    for (size_t i = 0; i < GC().RemainingBricks.Count(); ++i) {
      Brick* b = GC().RemainingBricks[i].Get();
      std::pair<int, int> cell{b->BrickPosition.x, b->BrickPosition.y};
      if (std::find(created.begin(), created.end(), cell) == created.end()) created.push_back(cell);
    }
  };
  record();
  EXPECT_EQ(created.size(), 1u) << "the build's first step makes the first brick inside the call";
  // Three more frames complete the four bricks; the extra ticks would expose a surplus one.
  for (int i = 0; i < 6; ++i) {
    Tick();
    record();
    EXPECT_LE(created.size(), static_cast<size_t>(i + 2)) << "at most one brick a frame";
  }
  EXPECT_EQ(created, (std::vector<std::pair<int, int>>{{1, 1}, {0, 1}, {1, 0}, {0, 0}}));
  EXPECT_FALSE(GC().WaitForBricks);
  std::vector<std::pair<int, int>> listed;
  for (size_t i = 0; i < GC().RemainingBricks.Count(); ++i) {
    Brick* b = GC().RemainingBricks[i].Get();
    listed.push_back({b->BrickPosition.x, b->BrickPosition.y});
  }
  EXPECT_EQ(listed, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
  // Lookups clamp to the grid's edge.
  EXPECT_EQ(Spawner().GetBrickByPosition({-1, 0}), Spawner().GetBrickByPosition({0, 0}));
  EXPECT_EQ(Spawner().GetBrickByPosition({1, 2}), Spawner().GetBrickByPosition({1, 1}));
  EXPECT_NEAR(GC().BallSize, 0.8660254f, 1e-6f);
}

// The first map has no grid rows at all, the second only an unbreakable brick. No tick runs
// between the call and the checks, so WaitForBricks must already be cleared when GenerateBricks
// returns.
TEST_F(Generation, MapsWithoutBreakableBricksFinishInsideTheCall) {
  SaveMap("two.png", DrawMap({"R..X", "1..."}, kLegend));
  SaveMap("none.png", DrawMap({"R..X", "1...", "X..."}, kLegend));
  WriteCatalogue(OneStage({"two.png", "none.png"}));
  Launch();
  for (int level : {0, 1}) {
    GC().PlayLevel(0, level, true);
    Spawner().GenerateBricks();
    EXPECT_FALSE(GC().WaitForBricks) << level;
    EXPECT_TRUE(GC().RemainingBricks.Empty()) << level;
  }
}

TEST_F(Generation, TheEndLineMovesToAWholeNumberOfCellsFromTheGrid) {
  SaveMap("m.png", DrawMap({"R...", "1...", "R..."}, kLegend));
  WriteCatalogue(OneStage({"m.png"}));
  Launch();
  BricksSpawner& sp = Spawner();
  GameObject& endLine = *GC().CubeEndLine;
  // Borders 3 apart for 4 columns and 2 of padding: the spawner stands at z = 10 with
  // cells of 0.5.
  sp.SpawnBorder_Left->GetTransform().SetPosition({-1.5f, 0.5f, 10});
  sp.SpawnBorder_Right->GetTransform().SetPosition({1.5f, 0.5f, 10});
  endLine.GetTransform().SetPosition({0, 0, 2.3f});
  // Cell size is 3 / (4 + 2) = 0.5. The end line starts 10 - 2.3 = 7.7 away, or 15.4 cells; 15
  // cells make 7.5, which puts it at z = 2.5.
  sp.GenerateBricks();
  EXPECT_NEAR(sp.GetTransform().LocalScale().z, 0.5f, 1e-6f);
  EXPECT_NEAR(endLine.GetTransform().Position().z, 2.5f, 1e-5f);
}

TEST_F(Generation, BadMapsAreReportedAndBuildNothing) {
  std::ofstream(dir / "junk.png") << "not a png";
  SaveMap("one_row.png", DrawMap({"RRRR"}, kLegend));
  WriteCatalogue(OneStage({"junk.png", "missing.png", "one_row.png"}));
  ClearEngineLines();
  Launch();
  ASSERT_EQ(GC().Stages[0].Levels.size(), 3u) << "levels keep their places, so stored progress still lines up";
  for (int level : {0, 1, 2}) {
    GC().PlayLevel(0, level, true);
    Spawner().GenerateBricks();
    // Gives a build spread over frames the chance to produce a brick, which an immediate check
    // would miss.
    Tick(3);
    EXPECT_TRUE(S().FindObjectsOfType<Brick>().empty()) << level;
    EXPECT_FALSE(GC().WaitForBricks);
  }
  // The log was cleared before Launch, so a report counts whether it came while loading or while
  // building.
  std::string all;
  for (auto& l : EngineLines()) all += l + "\n";
  EXPECT_NE(all.find("junk.png"), std::string::npos) << all;
  EXPECT_NE(all.find("missing.png"), std::string::npos) << all;
  EXPECT_NE(all.find("1 row"), std::string::npos) << all;
}

}  // namespace
}  // namespace bv::test

namespace bv::test {
namespace {

TEST_F(GameFixture, AnUnknownGenerateTypeIsReportedAndBuildsNothing) {
  SaveMap("m.png", DrawMap({"R...", "1...", "RR.."}, kLegend));
  WriteCatalogue("{\"stages\":[{\"StageName\":\"T\",\"Locked\":false,\"UnlockedLevels\":1,\"GenerateType\":\"ByMood\","
                 "\"Levels\":[{\"LevelMap\":\"m.png\"}]}]}");
  ClearEngineLines();
  Launch();
  // Read before GenerateBricks, so the report has to come from Launch itself; the assertion also
  // guards the index below.
  ASSERT_FALSE(EngineLines().empty());
  EXPECT_NE(EngineLines()[0].find("ByMood"), std::string::npos);
  Spawner().GenerateBricks();
  Tick(3);
  EXPECT_TRUE(S().FindObjectsOfType<Brick>().empty());
  EXPECT_FALSE(GC().WaitForBricks) << "the level stays playable: the browser can pick another";
}

}  // namespace
}  // namespace bv::test

namespace bv::test {
namespace {

TEST_F(GameFixture, RebuildingALevelLeavesAnAlignedEndLineWhereItIs) {
  // Unbreakable bricks place the spawner before the alignment, as in shipped levels.
  SaveMap("m.png", DrawMap({"R.......X", "1........", "R..X.....", ".........", "........."}, kLegend));
  WriteCatalogue(OneStage({"m.png"}));
  Launch();
  std::vector<float> lines;
  // The first build may move the line; the later ones must find it already aligned. If a distance
  // of 14.9999 cells were cut to 14, the line would shift by a cell on a rebuild, and repeating
  // the build lets such drift show.
  for (int build = 0; build < 8; ++build) {
    GC().PlayLevel(0, 0, true);
    Spawner().GenerateBricks();
    TickUntil([&] { return !GC().WaitForBricks; });
    lines.push_back(GC().CubeEndLine->GetTransform().Position().z);
  }
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_NEAR(lines[i], lines[0], 1e-3f) << "build " << i;
}

}  // namespace
}  // namespace bv::test
