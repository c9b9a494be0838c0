// Authored numbers the game's 32-bit arithmetic cannot take are refused when the catalogue
// is read, with a line saying so; numbers at the limits are kept.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/core/log.h"

#include "game/progress/stage_catalogue.h"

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
  EXPECT_EQ(cat.stages[0].Levels[0].AllSidePadding, 0);
  EXPECT_EQ(cat.stages[0].Levels[1].AllSidePadding, 1000);
}

}  // namespace
}  // namespace bv

namespace bv {
namespace {

// Level images are decoded when a level is built, not when the catalogue opens; a file that
// is missing, is no PNG or is larger than a level can be is still reported at once, from its
// header; one whose body turns out unreadable, when it is looked at.
TEST(CatalogueImages, AreDecodedWhenFirstLookedAtAndOnceForEveryCopy) {
  const auto dir = std::filesystem::temp_directory_path() / ("bv_lazy_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string err;
  ASSERT_TRUE(SavePng(Image::FromRgba8(2, 3, std::vector<uint8_t>(24, 255)), dir / "good.png", &err)) << err;
  // A sound header over a cut-off body.
  std::filesystem::copy_file(dir / "good.png", dir / "bad.png");
  std::filesystem::resize_file(dir / "bad.png", 40);
  std::ofstream(dir / "text.png") << "not a picture";
  ASSERT_TRUE(SavePng(Image::FromRgba8(300, 1, std::vector<uint8_t>(1200, 255)), dir / "wide.png", &err)) << err;
  StageCatalogue cat = ParseStageCatalogue(
      R"({"stages":[{"Levels":[{"LevelMap":"good.png"},{"LevelMap":"bad.png"},{"LevelMap":"gone.png"},)"
      R"({"LevelMap":"text.png"},{"LevelMap":"wide.png"}]}]})",
      dir, "stages.json");
  ASSERT_EQ(cat.problems.size(), 3u);
  EXPECT_NE(cat.problems[0].find("level 3: LevelMap: "), std::string::npos) << cat.problems[0];
  EXPECT_NE(cat.problems[1].find("level 4: LevelMap: " + (dir / "text.png").string() + ": not a PNG"),
            std::string::npos)
      << cat.problems[1];
  EXPECT_NE(cat.problems[2].find("300x1 pixels, larger than the 256 allowed"), std::string::npos) << cat.problems[2];
  const std::vector<GameLevel> copy = cat.stages[0].Levels;  // as the game keeps its own

  // Redrawn after the catalogue opened: what is decoded is what the file holds when looked at.
  ASSERT_TRUE(SavePng(Image::FromRgba8(5, 1, std::vector<uint8_t>(20, 255)), dir / "good.png", &err)) << err;
  ClearEngineLines();
  ASSERT_TRUE(copy[0].LevelMap);
  EXPECT_EQ(copy[0].LevelMap->Width(), 5);
  std::filesystem::remove(dir / "good.png");
  EXPECT_EQ(cat.stages[0].Levels[0].LevelMap.get(), copy[0].LevelMap.get()) << "one decode for both copies";
  EXPECT_TRUE(EngineLines().empty());

  EXPECT_FALSE(copy[1].LevelMap);
  EXPECT_FALSE(copy[1].LevelMap);
  ASSERT_EQ(EngineLines().size(), 1u) << "one line, the first time";
  EXPECT_NE(EngineLines()[0].find("stages.json: stage 1, level 2: LevelMap: "), std::string::npos)
      << EngineLines()[0];
  EXPECT_FALSE(copy[2].LevelMap);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace bv
