// The shipped content: the committed level PNGs are what their sources build, every source is
// a level of some stage, and the stage catalogue reads without a problem through the game's
// own loader.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "game/content/stage_catalogue.h"
#include "tools/level_text.h"
#include "tools/level_tool_preview.h"

namespace bv::leveltext {
namespace {

namespace fs = std::filesystem;

const fs::path kAssets = fs::path(BV_SOURCE_DIR) / "assets";

std::vector<fs::path> Sources() {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(kAssets / "levels" / "src"))
    if (e.path().extension() == ".txt") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

void ExpectSameImage(const Image& built, const fs::path& committed) {
  ImageLoadResult loaded = LoadPng(committed);
  ASSERT_TRUE(loaded.image) << loaded.error << " (rebuild it with level_tool build)";
  ASSERT_EQ(loaded.image->Width(), built.Width()) << committed;
  ASSERT_EQ(loaded.image->Height(), built.Height()) << committed;
  EXPECT_TRUE(std::ranges::equal(loaded.image->Rgba8(), built.Rgba8()))
      << committed << " differs from its source; rebuild it";
}

TEST(StageContent, CommittedLevelsMatchTheirSources) {
  const std::vector<fs::path> sources = Sources();
  ASSERT_FALSE(sources.empty());
  for (const fs::path& src : sources) {
    SCOPED_TRACE(src.filename().string());
    BuildResult r = BuildLevelFile(src);
    ASSERT_TRUE(r.level) << r.errors.front();
    ExpectSameImage(r.level->levelMap, kAssets / "levels" / LevelMapFileName(*r.level));
    const fs::path movement = kAssets / "levels" / MovementMapFileName(*r.level);
    if (r.level->movementMap)
      ExpectSameImage(*r.level->movementMap, movement);
    else
      EXPECT_FALSE(fs::exists(movement)) << "a movement map left over from an older source";
  }
}

// A source that no stage lists is a level nobody can play: most often one pasted in for a new
// level and never added to stages.json, or left behind when a level was taken out.
TEST(StageContent, EverySourceIsALevelOfSomeStage) {
  StageCatalogue c = LoadStageCatalogue(kAssets / "stages.json");
  std::set<std::string> listed;
  for (const GameStage& stage : c.stages)
    for (const GameLevel& level : stage.Levels) listed.insert(level.LevelMapPath);
  ASSERT_FALSE(listed.empty());
  for (const fs::path& src : Sources()) {
    BuildResult r = BuildLevelFile(src);
    if (!r.level) continue;  // CommittedLevelsMatchTheirSources says why
    const std::string map = "levels/" + LevelMapFileName(*r.level);
    EXPECT_TRUE(listed.count(map)) << src.filename().string() << " builds " << map
                                   << ", which no stage of stages.json lists: add it to a stage, or delete the source";
  }
}

TEST(StageContent, CatalogueLoadsAndAgreesWithTheSources) {
  StageCatalogue c = LoadStageCatalogue(kAssets / "stages.json");
  for (const std::string& p : c.problems) ADD_FAILURE() << p;
  ASSERT_FALSE(c.stages.empty());
  const GameStage& first = c.stages[0];
  EXPECT_EQ(first.StageName, "First Steps");
  EXPECT_FALSE(first.Locked);
  EXPECT_EQ(first.UnlockedLevels, 1);
  EXPECT_EQ(first.GenerateType, GameStageGeneratorType::DamageByPixel);
  // A new player finds every later stage shut, to be opened by clearing the one before it.
  // Each later stage gives more balls a volley, and each later colour stage takes more off
  // its counters (brightness stages read no DamageMin).
  int lastDamageMin = first.DamageMin;
  for (size_t i = 1; i < c.stages.size(); ++i) {
    SCOPED_TRACE(c.stages[i].StageName);
    EXPECT_TRUE(c.stages[i].Locked);
    EXPECT_EQ(c.stages[i].UnlockedLevels, 0);
    EXPECT_TRUE(c.stages[i].AdsUnlockedLevels.empty());
    EXPECT_GT(c.stages[i].BallCountAdd, c.stages[i - 1].BallCountAdd);
    if (c.stages[i].GenerateType == GameStageGeneratorType::DamageByPixel) {
      EXPECT_GT(c.stages[i].DamageMin, lastDamageMin);
      lastDamageMin = c.stages[i].DamageMin;
    }
  }

  std::map<std::string, BuiltLevel> byFile;
  for (const fs::path& src : Sources())
    if (BuildResult r = BuildLevelFile(src); r.level)
      byFile["levels/" + LevelMapFileName(*r.level)] = std::move(*r.level);
  for (const GameStage& stage : c.stages)
    for (const GameLevel& level : stage.Levels) {
      SCOPED_TRACE(level.LevelMapPath);
      auto it = byFile.find(level.LevelMapPath);
      ASSERT_NE(it, byFile.end()) << "no source in assets/levels/src builds this map";
      const BuiltLevel& src = it->second;
      EXPECT_EQ(level.AllSidePadding, src.padding);
      EXPECT_EQ(level.InverseDamage, src.inverse);
      EXPECT_EQ(level.MovementMap != nullptr, src.movementMap.has_value());
      EXPECT_EQ(stage.GenerateType == GameStageGeneratorType::DamageByBrightess, src.mode == LevelMode::Brightness);

      // Every brick must be playable as read with its stage's settings: a counter above zero
      // and, in colour stages, a colour from its palette.
      if (!level.LevelMap) continue;
      PreviewOptions o;
      o.brightness = stage.GenerateType == GameStageGeneratorType::DamageByBrightess;
      o.minDamage = stage.MinMaxDamage.x;
      o.maxDamage = stage.MinMaxDamage.y;
      o.inverse = level.InverseDamage;
      o.damageMin = stage.DamageMin;
      LevelReading reading = ReadLevel(*level.LevelMap, level.MovementMap.get(), o);
      float lightest = 0, darkest = 1;
      for (const PreviewCell& cell : reading.cells) {
        if (!cell.brick || cell.unbreakable) continue;
        EXPECT_GT(cell.counter, 0);
        EXPECT_FALSE(cell.offPalette);
        lightest = std::max(lightest, cell.colour.Brightness());
        darkest = std::min(darkest, cell.colour.Brightness());
      }
      // Colour levels draw every counter in white: a near-white brick hides it, and a very dark
      // one is lost against the floor. Brightness levels pick each counter's colour themselves.
      if (!o.brightness) {
        EXPECT_LE(lightest, 0.82f) << "a brick too light for its white counter";
        EXPECT_GE(darkest, 0.30f) << "a brick too dark to see on the floor";
      }
    }
}

}  // namespace
}  // namespace bv::leveltext
