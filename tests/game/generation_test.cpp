/*
 * Checks how a level map becomes bricks, from the loading of the catalogue to the last brick of a
 * build. The generation tests draw maps as text, save them as PNG files and name them in a
 * catalogue, all before Launch, which reads them. GenerateBricks then starts a build that may run
 * on over later ticks, and WaitForBricks turns false once it is done. In colour mode a map's top
 * row is the palette, the row below gives each entry's value through its alpha, and the remaining
 * rows are the field, whose y counts up from the map's bottom row.
 */
#include "game_fixture.h"
#include "game/brick/brick.h"

namespace bv::test {
namespace {

// The digits are all black and differ only in alpha, so the different values the tests expect from
// them can come from alpha alone: 255 gives 100, 128 gives 50 and 18 gives 5.
const std::map<char, Px> kLegend = {
    {'R', {255, 0, 0, 255}},   {'B', {0, 0, 255, 255}},  {'G', {0, 255, 0, 255}}, {'X', {40, 40, 40, 255}},
    {'r', {255, 0, 0, 128}},  // red, half transparent: matches no palette entry
    {'1', {0, 0, 0, 255}},     {'2', {0, 0, 0, 128}},    {'3', {0, 0, 0, 18}},    {'4', {0, 0, 0, 51}},
};

// Negative input mirrors positive: -7 lies 2 from -5 and goes there, as 7 goes to 5.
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
  EXPECT_EQ(sp.DamageColors, (std::vector<Color>{{1, 0, 0, 1}, {0, 0, 1, 1}, {0, 1, 0, 1}}));
  // Values pair with palette entries by index, and a gap takes no index: green is in column 3 but
  // is entry 2. Alpha 128 of 255 is 50.2 percent and gives 50; 18 is about 7 percent and gives 5,
  // the same step ClampToFive makes from 7.
  EXPECT_EQ(sp.DamageValues, (std::vector<int32_t>{100, 50, 5}));
  // Can be checked before any tick, since unbreakable bricks are made within GenerateBricks
  // itself.
  EXPECT_TRUE(GC().RemainingSpecialBricks.Empty());
  TickUntil([&] { return !GC().WaitForBricks; });
  // Counter = value - DamageMin; the half-transparent red falls back to entry 0.
  std::map<std::pair<int, int>, int> damage;
  for (Brick* b : S().FindObjectsOfType<Brick>()) damage[{b->BrickPosition.x, b->BrickPosition.y}] = b->Properties.Damage;
  // Comparing the whole map also catches a brick in a transparent cell such as (1, 1). Green gives
  // 5 - 10 = -5, so the counter is not held at zero.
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
  // The two red cells are breakable and at most one of them is made inside the call, so the build
  // is still under way here.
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
  // Holds cells in the order they were first seen. The finished list is ordered by position and
  // cannot show this, so it is polled after every tick.
  std::vector<std::pair<int, int>> created;
  auto record = [&] {
    for (size_t i = 0; i < GC().RemainingBricks.Count(); ++i) {
      Brick* b = GC().RemainingBricks[i].Get();
      std::pair<int, int> cell{b->BrickPosition.x, b->BrickPosition.y};
      if (std::find(created.begin(), created.end(), cell) == created.end()) created.push_back(cell);
    }
  };
  record();
  EXPECT_EQ(created.size(), 1u) << "the build's first step makes the first brick inside the call";
  for (int i = 0; i < 6; ++i) {
    Tick();
    record();
    // The call itself accounts for one brick and each tick for at most one more, so two are
    // allowed after the first tick, where i is 0.
    EXPECT_LE(created.size(), static_cast<size_t>(i + 2)) << "at most one brick a frame";
  }
  // Within a row the build runs from right to left, so (1, 1) comes before (0, 1).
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
  // The palette and value rows are not part of the grid, which is two rows high here; y = 2 is
  // past its top and falls back to y = 1.
  EXPECT_EQ(Spawner().GetBrickByPosition({1, 2}), Spawner().GetBrickByPosition({1, 1}));
  EXPECT_NEAR(GC().BallSize, 0.8660254f, 1e-6f);
}

// The catalogue never hands such maps on (see the next test); a level built in code may.
TEST_F(Generation, MapsWithoutBreakableBricksFinishInsideTheCall) {
  // This playable map only gets two levels through loading; the loop below replaces it in each.
  SaveMap("m.png", DrawMap({"R..X", "1...", "R..."}, kLegend));
  WriteCatalogue(OneStage({"m.png", "m.png"}));
  Launch();
  // The first map stops after its value row and has no field at all. The second has one field row,
  // whose only brick has the top-right colour and is therefore unbreakable.
  const Image maps[] = {DrawMap({"R..X", "1..."}, kLegend), DrawMap({"R..X", "1...", "X..."}, kLegend)};
  for (int level : {0, 1}) {
    GC().Stages[0].Levels[static_cast<size_t>(level)].LevelMap = std::make_shared<const Image>(maps[level]);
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
  // The line starts 10 - 2.3 = 7.7 from the grid, which is 15.4 cells of 0.5. That becomes 15
  // cells, or 7.5, and puts the line at 10 - 7.5 = 2.5.
  endLine.GetTransform().SetPosition({0, 0, 2.3f});
  sp.GenerateBricks();
  EXPECT_NEAR(sp.GetTransform().LocalScale().z, 0.5f, 1e-6f);
  EXPECT_NEAR(endLine.GetTransform().Position().z, 2.5f, 1e-5f);
}

// The caps on a map's size keep every allowed level quick to build: the largest brightness
// map (every cell a brick) and the widest colour map are built within 5 s of play, and one
// a cell over the cap is refused at load.
TEST_F(Generation, EveryMapTheCapsAllowBuildsWithinFiveSecondsOfPlay) {
  SaveMap("bright.png", DrawMap(std::vector<std::string>(18, std::string(16, 'B')), kLegend));  // 288 cells
  SaveMap("wide.png", DrawMap([] {
            std::vector<std::string> rows(12, std::string(24, 'R'));
            // X is the unbreakable colour but does not occur in the field, so the ten rows left
            // below the value row give 10 x 24 = 240 breakable bricks.
            rows[0] = "R" + std::string(22, '.') + "X";
            rows[1] = "1" + std::string(23, '.');
            return rows;
          }(),
          kLegend));
  SaveMap("over.png", DrawMap(std::vector<std::string>(17, std::string(17, 'B')), kLegend));  // 289 cells
  // GenerateType must keep this exact spelling: an unknown value is logged and read as colour
  // mode, which would upset the single log line expected below.
  WriteCatalogue(R"({"stages":[{"Locked":false,"UnlockedLevels":2,"GenerateType":"DamageByBrightess","Levels":[)"
                 R"({"LevelMap":"bright.png"},{"LevelMap":"over.png"}]},)"
                 R"({"Locked":false,"UnlockedLevels":1,"Levels":[{"LevelMap":"wide.png"}]}]})");
  // Cleared just before Launch so that the lines counted afterwards come from this load.
  ClearEngineLines();
  Launch();
  ASSERT_EQ(EngineLines().size(), 1u);
  EXPECT_NE(EngineLines()[0].find("over.png: the map is 17x17 pixels, more than the 288 cells"), std::string::npos)
      << EngineLines()[0];
  for (auto [stage, bricks] : {std::pair{0, 288}, std::pair{1, 240}}) {
    SCOPED_TRACE(stage);
    GC().PlayLevel(stage, 0, true);
    Spawner().GenerateBricks();
    // TickUntil gives up after 5000 frames, so a build that never finishes cannot hang the test.
    const int ticks = TickUntil([&] { return !GC().WaitForBricks; });
    EXPECT_EQ(GC().RemainingBricks.Count(), static_cast<size_t>(bricks));
    EXPECT_LE(ticks * kTickSeconds, 5.0f);
  }
}

// A level nobody could play is said at load, one line each, and the built-in level stands in
// for it, in its place: the player never meets a level without a brick to break.
TEST_F(Generation, UnplayableLevelsAreReportedAtLoadAndTheBuiltInLevelStandsIn) {
  std::ofstream(dir / "junk.png") << "not a png";
  SaveMap("one_row.png", DrawMap({"RRRR"}, kLegend));
  SaveMap("palette_only.png", DrawMap({"R..X", "1...", "X..X"}, kLegend));
  SaveMap("clear.png", DrawMap({"....", "....", "...."}, kLegend));
  SaveMap("good.png", DrawMap({"R..X", "1...", "R..."}, kLegend));
  std::filesystem::copy_file(dir / "good.png", dir / "cut.png");
  // A PNG's signature and header chunk take 33 bytes, so 40 bytes still look like a PNG and the
  // failure comes later, in the image data, unlike junk.png.
  std::filesystem::resize_file(dir / "cut.png", 40);
  // The order matters: a file here, its reason in `why`, its log line and its level all share one
  // index. missing.png is deliberately never written.
  const std::vector<std::string> bad = {"junk.png", "missing.png", "one_row.png", "palette_only.png", "clear.png", "cut.png"};
  std::vector<std::string> maps = bad;
  maps.push_back("good.png");
  WriteCatalogue(OneStage(maps));
  ClearEngineLines();
  Launch();
  ASSERT_EQ(GC().Stages[0].Levels.size(), maps.size()) << "levels keep their places, so stored progress still lines up";
  std::vector<std::string> lines;
  for (const std::string& l : EngineLines())
    if (l.find("cannot be played") != std::string::npos) lines.push_back(l);
  ASSERT_EQ(lines.size(), bad.size());
  const char* why[] = {"not a PNG", "No such file", "builds no brick to break", "builds no brick to break",
                       "builds no brick to break", "truncated or corrupt"};
  for (size_t i = 0; i < bad.size(); ++i) {
    SCOPED_TRACE(bad[i]);
    // The log counts levels from 1, while Levels is indexed from 0.
    EXPECT_NE(lines[i].find("level " + std::to_string(i + 1) + ": LevelMap: "), std::string::npos) << lines[i];
    EXPECT_NE(lines[i].find(bad[i]), std::string::npos) << lines[i];
    EXPECT_NE(lines[i].find(why[i]), std::string::npos) << lines[i];
    EXPECT_EQ(GC().Stages[0].Levels[i].LevelMapPath, "(built in)");
    // The path alone does not prove the replacement playable, so each one is also played and
    // built.
    GC().PlayLevel(0, static_cast<int>(i), true);
    Spawner().GenerateBricks();
    Tick(40);
    EXPECT_FALSE(GC().RemainingBricks.Empty());
  }
  EXPECT_EQ(GC().Stages[0].Levels.back().LevelMapPath, "good.png");
}

}  // namespace
}  // namespace bv::test

namespace bv::test {
namespace {

TEST_F(GameFixture, AnUnknownGenerateTypeIsReportedAndReadAsColourMode) {
  SaveMap("m.png", DrawMap({"R...", "1...", "RR.."}, kLegend));
  WriteCatalogue("{\"stages\":[{\"StageName\":\"T\",\"Locked\":false,\"UnlockedLevels\":1,\"GenerateType\":\"ByMood\","
                 "\"Levels\":[{\"LevelMap\":\"m.png\"}]}]}");
  ClearEngineLines();
  Launch();
  ASSERT_FALSE(EngineLines().empty());
  EXPECT_NE(EngineLines()[0].find("'ByMood' is unknown"), std::string::npos) << EngineLines()[0];
  EXPECT_NE(EngineLines()[0].find("DamageByPixel is used"), std::string::npos) << EngineLines()[0];
  Spawner().GenerateBricks();
  Tick(5);
  // Two bricks show that colour mode was used: the upper red pixel and the black one below it
  // serve as palette and value, which leaves the pair in the bottom row.
  EXPECT_EQ(GC().RemainingBricks.Count(), 2u) << "a level nobody could clear is never built";
}

}  // namespace
}  // namespace bv::test
