// Authored numbers the game's 32-bit arithmetic cannot take are refused when the catalogue
// is read, with a line saying so; numbers at the limits are kept.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "engine/core/log.h"

#include "game/content/stage_catalogue.h"

namespace bv {
namespace {

struct Case {
  const char* name;
  const char* stageMembers;  // spliced into the one stage's object
  std::function<void(const GameStage&)> check;
  const char* problem;  // empty: none expected
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CatalogueNumbers : public ::testing::TestWithParam<Case> {};

TEST_P(CatalogueNumbers, AreKeptOrRefusedWithAProblemLine) {
  const Case& c = GetParam();
  const std::string json = std::string(R"({"stages":[{"StageName":"S",)") + c.stageMembers +
                           R"(,"Levels":[{"LevelMap":"missing.png"}]}]})";
  StageCatalogue cat = ParseStageCatalogue(json, "/nonexistent", "stages.json");
  ASSERT_EQ(cat.stages.size(), 1u);
  c.check(cat.stages[0]);
  std::string problems;
  for (const std::string& p : cat.problems)
    if (p.find("missing.png") == std::string::npos) problems += p + "\n";
  if (*c.problem == 0)
    EXPECT_EQ(problems, "");
  else
    EXPECT_NE(problems.find(c.problem), std::string::npos) << problems;
}

INSTANTIATE_TEST_SUITE_P(
    Limits, CatalogueNumbers,
    ::testing::Values(
        Case{"DamageMinAtTheLimits", R"("DamageMin":-1000000,"MinMaxDamage":[-1000000,1000000])",
             [](const GameStage& s) {
               EXPECT_EQ(s.DamageMin, -1000000);
               EXPECT_EQ(s.MinMaxDamage, (Vector2Int{-1000000, 1000000}));
             },
             ""},
        // Palette value minus DamageMin overflowed for every brick of the level.
        Case{"DamageMinThatOverflowsACounter", R"("DamageMin":-2147483648)",
             [](const GameStage& s) { EXPECT_EQ(s.DamageMin, 0); }, "\"DamageMin\" is outside"},
        // The brightness range's width overflowed.
        Case{"BrightnessRangeWiderThanACounter", R"("MinMaxDamage":[-2147483648,2147483647])",
             [](const GameStage& s) { EXPECT_EQ(s.MinMaxDamage, (Vector2Int{10, 30})); }, "\"MinMaxDamage\" is not"},
        // BallCountAdd + 50 overflowed, and a volley makes all its balls in one frame.
        Case{"BallCountAddPastAVolley", R"("BallCountAdd":2147483647)",
             [](const GameStage& s) { EXPECT_EQ(s.BallCountAdd, 0); }, "\"BallCountAdd\" is outside"},
        Case{"BallCountAddAtTheLimits", R"("BallCountAdd":10000)",
             [](const GameStage& s) { EXPECT_EQ(s.BallCountAdd, 10000); }, ""},
        // Beyond 64 bits the JSON reader holds the number unsigned; it once wrapped to -1.
        Case{"HugeUnsignedNumber", R"("DamageMin":18446744073709551615)",
             [](const GameStage& s) { EXPECT_EQ(s.DamageMin, 0); }, "\"DamageMin\" is outside"}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

TEST(CatalogueNumbers, APaddingWiderThanAnyMapIsRefused) {
  // The map's width plus its padding overflowed when the grid was fitted to the field.
  StageCatalogue cat = ParseStageCatalogue(
      R"({"stages":[{"Levels":[{"LevelMap":"missing.png","AllSidePadding":2147483647},{"LevelMap":"missing.png","AllSidePadding":1000}]}]})",
      "/nonexistent", "stages.json");
  ASSERT_EQ(cat.stages.at(0).Levels.size(), 2u);
  std::string problems;
  for (const std::string& p : cat.problems) problems += p + "\n";
  EXPECT_NE(problems.find("level 1: \"AllSidePadding\" is outside"), std::string::npos) << problems;
  EXPECT_EQ(problems.find("level 2: \"AllSidePadding\""), std::string::npos) << problems;
}

}  // namespace
}  // namespace bv

namespace bv {
namespace {

// A level's map is read whole when the catalogue opens, so that a level nobody could play is
// said at once; its movement map is decoded when the level is built, and a file that is
// missing, is no PNG or is larger than a level can be is still reported at once, from its
// header; one whose body turns out unreadable, when it is looked at.
TEST(CatalogueImages, MovementMapsAreDecodedWhenFirstLookedAtAndOnceForEveryCopy) {
  const auto dir = std::filesystem::temp_directory_path() / ("bv_lazy_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string err;
  // A colour-mode map: palette and value rows over one row of red bricks.
  std::vector<uint8_t> px(24, 255);
  for (size_t i = 16; i < 24; i += 4) px[i + 1] = px[i + 2] = 0;
  ASSERT_TRUE(SavePng(Image::FromRgba8(2, 3, std::move(px)), dir / "good.png", &err)) << err;
  // A sound header over a cut-off body.
  std::filesystem::copy_file(dir / "good.png", dir / "bad.png");
  std::filesystem::resize_file(dir / "bad.png", 40);
  std::ofstream(dir / "text.png") << "not a picture";
  ASSERT_TRUE(SavePng(Image::FromRgba8(300, 1, std::vector<uint8_t>(1200, 255)), dir / "wide.png", &err)) << err;
  ASSERT_TRUE(SavePng(Image::FromRgba8(20, 20, std::vector<uint8_t>(1600, 255)), dir / "many.png", &err)) << err;
  auto level = [](const char* movement) {
    return std::string(R"({"LevelMap":"good.png","MovementMap":")") + movement + "\"}";
  };
  StageCatalogue cat = ParseStageCatalogue(
      R"({"stages":[{"Levels":[)" + level("good.png") + "," + level("bad.png") + "," + level("gone.png") + "," +
          level("text.png") + "," + level("wide.png") + R"(,{"LevelMap":"many.png"}]}]})",
      dir, "stages.json");
  ASSERT_EQ(cat.problems.size(), 4u) << ::testing::PrintToString(cat.problems);
  EXPECT_NE(cat.problems[0].find("level 3: MovementMap: "), std::string::npos) << cat.problems[0];
  EXPECT_NE(cat.problems[1].find("level 4: MovementMap: " + (dir / "text.png").string() + ": not a PNG"),
            std::string::npos)
      << cat.problems[1];
  EXPECT_NE(cat.problems[2].find("300x1 pixels, larger than the 24 allowed"), std::string::npos) << cat.problems[2];
  EXPECT_NE(cat.problems[3].find("level 6: LevelMap: " + (dir / "many.png").string() +
                                 ": the map is 20x20 pixels, more than the 288 cells"),
            std::string::npos)
      << cat.problems[3];
  const std::vector<GameLevel> copy = cat.stages[0].Levels;  // as the game keeps its own

  // Redrawn after the catalogue opened: what is decoded is what the file holds when looked at.
  ASSERT_TRUE(SavePng(Image::FromRgba8(5, 1, std::vector<uint8_t>(20, 255)), dir / "good.png", &err)) << err;
  ClearEngineLines();
  ASSERT_TRUE(copy[0].MovementMap);
  EXPECT_EQ(copy[0].MovementMap->Width(), 5);
  EXPECT_EQ(copy[0].LevelMap->Width(), 2) << "the level map was read when the catalogue opened";
  std::filesystem::remove(dir / "good.png");
  EXPECT_EQ(cat.stages[0].Levels[0].MovementMap.get(), copy[0].MovementMap.get()) << "one decode for both copies";
  EXPECT_TRUE(EngineLines().empty());

  EXPECT_FALSE(copy[1].MovementMap);
  EXPECT_FALSE(copy[1].MovementMap);
  ASSERT_EQ(EngineLines().size(), 1u) << "one line, the first time";
  EXPECT_NE(EngineLines()[0].find("stages.json: stage 1, level 2: MovementMap: "), std::string::npos)
      << EngineLines()[0];
  EXPECT_FALSE(copy[2].MovementMap);
  std::filesystem::remove_all(dir);
}

// A level's images are looked for where the catalogue's folder and the name join as paths
// join: under the folder, or alone when the name is absolute.
TEST(CatalogueImages, AreLookedForWhereThePathsJoin) {
  for (const char* base : {"", "missing", "missing/", "/", "/missing/.", "/missing//"})
    for (const char* rel : {"x.png", "sub/x.png", "../x.png", "/missing/x.png", "/"}) {
      const std::string joined = (std::filesystem::path(base) / rel).string();
      StageCatalogue cat = ParseStageCatalogue(std::string(R"({"stages":[{"Levels":[{"LevelMap":")") + rel +
                                                   R"(","MovementMap":")" + rel + R"("}]}]})",
                                               base, "stages.json");
      ASSERT_EQ(cat.problems.size(), 2u) << ::testing::PrintToString(cat.problems);
      EXPECT_NE(cat.problems[0].find("MovementMap: " + joined + ": "), std::string::npos) << cat.problems[0];
      EXPECT_NE(cat.problems[1].find("LevelMap: " + joined + ": "), std::string::npos) << cat.problems[1];
    }
}

// Which maps hold a brick to break: a colour one byte off the unbreakable one still is one,
// the palette and value rows never are, and in brightness mode any opaque cell is.
TEST(CatalogueImages, AMapWithoutABrickToBreakIsSaidInBothModes) {
  const auto dir = std::filesystem::temp_directory_path() / ("bv_bricks_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  using Px = std::array<uint8_t, 4>;
  const std::map<char, Px> legend = {{'.', {0, 0, 0, 0}},       {'X', {40, 40, 40, 255}}, {'Y', {40, 40, 41, 255}},
                                     {'Z', {40, 40, 40, 254}},  {'1', {0, 0, 0, 255}},    {'R', {255, 0, 0, 255}},
                                     {'a', {0, 0, 0, 1}}};
  struct Case {
    const char* name;
    std::vector<std::string> rows;  // top first
    bool brightness, breakable;
  };
  const Case cases[] = {
      {"the unbreakable colour only", {"R..X", "1...", "X..X"}, false, false},
      {"one channel one step off it", {"R..X", "1...", "X.YX"}, false, true},
      {"its alpha one step off", {"R..X", "1...", "Z..X"}, false, true},
      {"opaque only in the palette and value rows", {"RRRX", "1111", "...."}, false, false},
      {"two rows", {"R..X", "R..X"}, false, false},
      {"brightness, a faint cell in the top row", {"..a.", "....", "...."}, true, true},
      {"brightness, all transparent", {"....", "...."}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> px;
    for (const std::string& row : c.rows)
      for (char ch : row) px.insert(px.end(), legend.at(ch).begin(), legend.at(ch).end());
    std::string err;
    ASSERT_TRUE(SavePng(Image::FromRgba8(int(c.rows[0].size()), int(c.rows.size()), std::move(px)), dir / "m.png", &err)) << err;
    StageCatalogue cat = ParseStageCatalogue(std::string(R"({"stages":[{"GenerateType":")") +
                                                 (c.brightness ? "DamageByBrightess" : "DamageByPixel") +
                                                 R"(","Levels":[{"LevelMap":"m.png"}]}]})",
                                             dir, "stages.json");
    const bool said = cat.problems.size() == 1 && cat.problems[0].find("builds no brick to break") != std::string::npos;
    EXPECT_EQ(said, !c.breakable) << ::testing::PrintToString(cat.problems);
    EXPECT_EQ(cat.problems.empty(), c.breakable) << ::testing::PrintToString(cat.problems);
  }
  std::filesystem::remove_all(dir);
}

// Every stage has a level to play, whatever its entry held.
TEST(CatalogueText, AStageThatIsNotAnObjectStillHasALevel) {
  StageCatalogue cat = ParseStageCatalogue(R"({"stages":[5,"x",{"Levels":[]}]})", "/nonexistent", "stages.json");
  ASSERT_EQ(cat.stages.size(), 3u);
  for (const GameStage& s : cat.stages) {
    ASSERT_EQ(s.Levels.size(), 1u);
    EXPECT_EQ(s.Levels[0].LevelMapPath, "(built in)");
  }
  ASSERT_EQ(cat.problems.size(), 3u);
  EXPECT_NE(cat.problems[0].find("stage 1: is not an object"), std::string::npos) << cat.problems[0];
}

// A catalogue that is not JSON says where the reader stopped and what it met there.
TEST(CatalogueText, ThatIsNotJsonNamesThePlaceOfTheFault) {
  struct Case {
    const char* text;
    const char* says;
  };
  const Case cases[] = {
      {"{\"stages\":[\n{\"DamageMin\":NaN}]}", "at line 2, column 14"},
      {"{\"stages\":[{\"DamageMin\":Infinity}]}", "at line 1, column 25"},
      {"{\"stages\":[{\"DamageMin\":6E333}]}", "number overflow"},
  };
  for (const Case& c : cases) {
    StageCatalogue cat = ParseStageCatalogue(c.text, "/nonexistent", "stages.json");
    ASSERT_EQ(cat.problems.size(), 1u) << c.text;
    const std::string& line = cat.problems[0];
    EXPECT_EQ(line.rfind("stages.json: not valid JSON (", 0), 0u) << line;
    EXPECT_NE(line.find(c.says), std::string::npos) << line;
    EXPECT_NE(line.find("the built-in stage is used"), std::string::npos) << line;
    EXPECT_EQ(line.find("[json.exception"), std::string::npos) << line;
    EXPECT_EQ(cat.stages.size(), 1u);
  }
}

}  // namespace
}  // namespace bv
