// Brightness stages: every opaque pixel is a brick in its own colour, its counter the pixel's
// brightness scaled into the stage's counter range, its label dark on light bricks.
#include "engine/render/mesh_renderer.h"
#include "engine/render/text_label.h"
#include "game/brick/brick.h"
#include "game_fixture.h"

namespace bv::test {
namespace {

const std::map<char, Px> kLegend = {
    {'k', {51, 51, 51, 255}},     // brightness 0.2
    {'g', {153, 153, 153, 255}},  // 0.6
    {'l', {204, 204, 204, 255}},  // 0.8
    {'w', {255, 255, 255, 255}},  // 1.0
    {'G', {100, 100, 100, 255}},  // grey and a colour of one brightness
    {'C', {200, 100, 0, 255}},   {'R', {200, 60, 60, 255}}, {'9', {0, 0, 0, 255}},
};

Color BodyColour(Brick& b) {
  MaterialPropertyBlock block;
  b.GetGameObject().ChildObject(0)->GetComponent<MeshRenderer>()->GetPropertyBlock(block);
  return block.GetColor("_Color");
}
Color LabelColour(Brick& b) { return b.GetGameObject().GetComponentInChildren<TextLabel>()->color; }

const Color kBlackLabel = Color::Black(), kWhiteLabel = Color::White();

class Brightness : public GameFixture {
 protected:
  // Stage 0 builds by brightness with counters 10..30; stage 1 is a colour stage.
  void LaunchLevels(const std::vector<std::pair<std::vector<std::string>, bool>>& levels) {
    std::string entries;
    for (size_t i = 0; i < levels.size(); ++i) {
      SaveMap("b" + std::to_string(i) + ".png", DrawMap(levels[i].first, kLegend));
      entries += std::string(i ? "," : "") + "{\"LevelMap\":\"b" + std::to_string(i) +
                 ".png\",\"AllSidePadding\":2,\"InverseDamage\":" + (levels[i].second ? "true" : "false") + "}";
    }
    SaveMap("c.png", DrawMap({"R........", "9........", "RRR......"}, kLegend));
    WriteCatalogue(R"({"stages":[{"StageName":"Pictures","Locked":false,"UnlockedLevels":1,)"
                   R"("GenerateType":"DamageByBrightess","MinMaxDamage":[10,30],"Levels":[)" +
                   entries +
                   R"(]},{"StageName":"Colours","Locked":false,"UnlockedLevels":1,"Levels":[)"
                   R"({"LevelMap":"c.png","AllSidePadding":2}]}]})");
    Launch();
  }
  void Build(int stage, int level) {
    GC().PlayLevel(stage, level, true);
    Spawner().GenerateBricks();
    TickUntil([&] { return !GC().WaitForBricks; });
    Tick(7);  // creation steps and the link checks 0.1 s later
  }
  // Bricks of a one-row map by column, read back from their place in the grid.
  std::map<int, Brick*> ByColumn() {
    std::map<int, Brick*> out;
    for (Brick* b : S().FindObjectsOfType<Brick>())
      out[static_cast<int>(b->GetTransform().LocalPosition().x - 1.5f + 0.01f)] = b;
    return out;
  }
};

TEST_F(Brightness, CountersFollowBrightnessDarkestHighestUnlessInverse) {
  LaunchLevels({{{"kgwGC"}, false}, {{"kgwGC"}, true}});
  const struct {
    bool inverse;
    std::vector<int> counters;  // k, g, w, G, C
  } cases[] = {{false, {30, 20, 10, 26, 26}}, {true, {10, 20, 30, 14, 14}}};
  for (int level = 0; level < 2; ++level) {
    SCOPED_TRACE(cases[level].inverse ? "inverse" : "plain");
    Build(0, level);
    EXPECT_NEAR(Spawner().MinimumBrightnessFound, 0.2f, 1e-6f);
    EXPECT_NEAR(Spawner().MaximumBrightnessFound, 1.0f, 1e-6f);
    std::map<int, Brick*> bricks = ByColumn();
    ASSERT_EQ(bricks.size(), 5u) << "a single row is all grid: no row is set aside";
    const std::string colours = "kgwGC";
    for (int x = 0; x < 5; ++x) {
      Brick& b = *bricks[x];
      SCOPED_TRACE(std::string(1, colours[x]));
      EXPECT_EQ(b.Properties.Damage, cases[level].counters[x]);
      EXPECT_EQ(b.GetGameObject().GetComponentInChildren<TextLabel>()->text, std::to_string(b.Properties.Damage));
      const Px p = kLegend.at(colours[x]);
      EXPECT_EQ(BodyColour(b), Color(p.r / 255.0f, p.g / 255.0f, p.b / 255.0f, 1)) << "the brick shows its pixel";
      EXPECT_NEAR(b.GetTransform().LocalPosition().z, -1.5f, 1e-6f) << "the map's top row stands at the grid's top";
      // Nothing of the colour mode happens: no grid cell, no movement, no link.
      EXPECT_EQ(b.BrickPosition, (Vector2Int{0, 0}));
      EXPECT_EQ(b.Properties.MovementType, BrickMovement::Static);
      EXPECT_FALSE(b.ConnectedWithUnbreakable);
    }
    // Light bricks get a black label, dark ones a white one, whichever stands out more, and
    // opaque; the grey G (0.39) is dark, the grey g (0.6) light.
    EXPECT_EQ(LabelColour(*bricks[0]), kWhiteLabel);
    EXPECT_EQ(LabelColour(*bricks[1]), kBlackLabel) << "mean 0.6";
    EXPECT_EQ(LabelColour(*bricks[2]), kBlackLabel);
    EXPECT_EQ(LabelColour(*bricks[3]), kWhiteLabel);
  }
}

TEST_F(Brightness, TheRangeAlwaysIncludesHalfSoBrightPicturesNeverReachTheTop) {
  LaunchLevels({{{"lw"}, false}});
  Build(0, 0);
  EXPECT_EQ(Spawner().MinimumBrightnessFound, 0.5f);
  std::map<int, Brick*> bricks = ByColumn();
  ASSERT_EQ(bricks.size(), 2u);
  EXPECT_EQ(bricks[0]->Properties.Damage, 18);
  EXPECT_EQ(bricks[1]->Properties.Damage, 10);
}

TEST_F(Brightness, TheMappingTruncatesAndAnEmptyRangeGivesNoOffset) {
  LaunchLevels({{{"kw"}, false}, {{"kw"}, true}});
  Build(0, 0);
  BricksSpawner& sp = Spawner();
  EXPECT_NEAR(sp.GetBrightnessValue({1, 0, 0, 0}), 1.0f / 3, 1e-7f);
  EXPECT_EQ(sp.GetBrightnessValue({1, 0, 0, 0}), sp.GetBrightnessValue({1, 0, 0, 1})) << "alpha plays no part";
  sp.MinimumBrightnessFound = 0;
  sp.MaximumBrightnessFound = 1;
  EXPECT_EQ(sp.GetDamageByBrightness(0.4995f), 21) << "9.99 truncates to an offset of 9";
  // Every brick exactly 0.5 (only a hand-set range can say so; 8-bit pixels never average 0.5).
  sp.MinimumBrightnessFound = sp.MaximumBrightnessFound = 0.5f;
  const std::pair<int, std::vector<int>> cases[] = {{0, {30, 30}}, {1, {10, 10}}};
  for (const auto& [level, expected] : cases) {
    sp.CurrentLevel = &GC().Stages[0].Levels[static_cast<size_t>(level)];
    EXPECT_EQ(sp.GetDamageByBrightness(0.5f), expected[0]) << "level " << level;
    EXPECT_EQ(sp.GetDamageByBrightness(0.9f), expected[1]) << "level " << level << ", outside the empty range";
  }
}

TEST_F(Brightness, LabelsAreOpaqueBlackOrWhiteWhicheverStandsOutMoreInEveryStage) {
  LaunchLevels({{{"kw"}, false}});
  // By the eye's brightness, not the channels' mean: mid grey and orange take black, a
  // mean-0.33 blue white.
  const struct {
    Color body;
    Color label;
  } cases[] = {{{0.6f, 0.6f, 0.6f, 1}, kBlackLabel}, {{0.5f, 0.5f, 0.5f, 1}, kBlackLabel},
               {{1, 0.5f, 0, 1}, kBlackLabel},       {{0.3f, 0.3f, 0.3f, 1}, kWhiteLabel},
               {{0, 0, 1, 1}, kWhiteLabel},          {{0.9f, 0.3f, 0.31f, 0}, kBlackLabel}};
  auto make = [&](Color body) {
    GameObject& g = S().Instantiate(*Spawner().brick.Get(), &Spawner().GetTransform());
    Spawner().SetObjectColor(g.ChildObject(0), body);
    Brick* b = g.GetComponent<Brick>();
    b->Spawner = &Spawner();
    return ObjectRef<Brick>(b);
  };
  for (int stage : {0, 1}) {
    SCOPED_TRACE(stage ? "colour stage" : "brightness stage");
    Build(stage, 0);
    std::vector<ObjectRef<Brick>> made;
    for (const auto& c : cases) made.push_back(make(c.body));
    Tick();
    for (size_t i = 0; i < std::size(cases); ++i) {
      EXPECT_EQ(LabelColour(*made[i]), cases[i].label) << i;
      EXPECT_GE(ContrastRatio(LabelColour(*made[i]), BodyColour(*made[i])), 4.5f) << i;
    }
  }
}

}  // namespace
}  // namespace bv::test
