// Authored numbers the game's 32-bit arithmetic cannot take are refused when the catalogue
// is read, with a line saying so; numbers at the limits are kept.
#include <gtest/gtest.h>

#include <functional>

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
