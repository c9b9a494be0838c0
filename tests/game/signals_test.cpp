// What balls, bricks and the grid builder tell the level goes out as events, in the order the
// rules need it; what they read of the level is handed to them. Listeners added here run
// after the level's own, so they see what the level has already done with each report.
#include <algorithm>
#include <string>
#include <vector>

#include "game/ball/ball.h"
#include "game/brick/brick.h"
#include "game/brick/play_conditions.h"
#include "game_fixture.h"

namespace bv::test {
namespace {

// X, the top-right colour, is unbreakable; R's value is 5, so with DamageMin 3 it takes two
// hits.
const std::map<char, Px> kLegend = {{'R', {230, 80, 80, 255}}, {'X', {60, 60, 70, 255}}, {'5', {0, 0, 0, 13}}};
const char* kTwoHits = ",\"DamageMin\":3";

using Signals = GameFixture;

TEST_F(Signals, TheBuilderReportsTheClearingEveryBrickAndTheBuildsEndInOrder) {
  SaveMap("m.png", DrawMap({"R..X", "5...", "R.X.", "RR.."}, kLegend));
  WriteCatalogue(OneStage({"m.png"}, kTwoHits));
  Launch();
  std::vector<std::string> heard;
  BricksSpawner& sp = Spawner();
  sp.onGridCleared.AddListener([&] {
    heard.push_back("cleared " + std::to_string(GC().RemainingBricks.Count() + GC().RemainingSpecialBricks.Count()));
  });
  sp.onBrickBuilt.AddListener([&](Brick& b) {
    // A stone is reported before it is put in its cell.
    if (b.Properties.BrickType == BrickType::Unbreakable)
      heard.push_back("stone");
    else
      heard.push_back("brick " + std::to_string(b.BrickPosition.x) + "," + std::to_string(b.BrickPosition.y));
  });
  sp.onBuilding.AddListener([&](bool on) { heard.push_back(on ? "building" : "built"); });

  sp.GenerateBricks();
  EXPECT_EQ(heard, (std::vector<std::string>{"cleared 0", "stone", "building", "brick 0,1"}))
      << "the stones and the first brick come inside the call";
  TickUntil([&] { return !GC().WaitForBricks; });
  EXPECT_EQ(heard, (std::vector<std::string>{"cleared 0", "stone", "building", "brick 0,1", "brick 1,0",
                                             "brick 0,0", "built"}));
  // The level sorted them into its lists, the bottom row first.
  ASSERT_EQ(GC().RemainingBricks.Count(), 3u);
  ASSERT_EQ(GC().RemainingSpecialBricks.Count(), 1u);
  EXPECT_EQ(GC().RemainingSpecialBricks[0]->BrickPosition, (Vector2Int{2, 1}));
  EXPECT_EQ(GC().RemainingBricks[0]->BrickPosition, (Vector2Int{0, 0}));
  EXPECT_EQ(GC().RemainingBricks[2]->BrickPosition, (Vector2Int{0, 1}));

  heard.clear();
  sp.GenerateBricks();  // a build anew empties the level's lists first
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard[0], "cleared 0");
}

TEST_F(Signals, ABrickReportsEachCountedHitAndItsBurstOnceWhileTheStoneReportsNone) {
  SaveMap("m.png", DrawMap({"R..X", "5...", "RX..", "R..."}, kLegend));
  WriteCatalogue(OneStage({"m.png"}, kTwoHits));
  Launch();
  Spawner().GenerateBricks();
  TickUntil([&] { return !GC().WaitForBricks; });
  Tick();
  Brick* brick = Spawner().GetBrickByPosition({0, 1});
  Brick* stone = Spawner().GetBrickByPosition({1, 1});
  ASSERT_TRUE(brick && stone);
  ASSERT_EQ(stone->Properties.BrickType, BrickType::Unbreakable);

  std::vector<std::string> heard;
  for (Brick* b : {brick, stone}) {
    const std::string who = b == stone ? "stone " : "brick ";
    b->onHit.AddListener([&, who](Brick& h) { heard.push_back(who + "hit " + std::to_string(h.Properties.Damage)); });
    b->onBurst.AddListener([&, who](Brick& h) {
      // The level has taken it off its list; the brick is still there until the frame ends.
      const bool listed = std::any_of(GC().RemainingBricks.begin(), GC().RemainingBricks.end(),
                                      [&](const ObjectRef<Brick>& r) { return r.Get() == &h; });
      heard.push_back(who + "burst" + (listed ? " listed" : "") +
                      (h.GetGameObject().IsDestroyRequested() ? " gone" : ""));
    });
  }
  for (int i = 0; i < 3; ++i) {
    brick->Hit(nullptr);
    stone->Hit(nullptr);
  }
  EXPECT_EQ(heard, (std::vector<std::string>{"brick hit 1", "brick hit 0", "brick burst"}))
      << "a brick on its way out takes no third hit";
  EXPECT_TRUE(GC().isBallHitSomeBricks);
  EXPECT_FALSE(GC().LevelEnded) << "the other breakable brick still stands";
}

// A ball needs nothing of the level but what it is handed: here no level at all, a launcher
// and a report listener of the test's own.
TEST_F(Signals, ABallFliesOnTheConditionsItIsHandedAndReportsItsArrivalAsAnEvent) {
  WriteCatalogue(OneStage({"none.png"}));
  Launch();
  GameObject& home = S().CreateObject("TestLauncher");
  home.GetTransform().SetPosition({40, 0, 0});
  auto conditions = std::make_shared<PlayConditions>();
  conditions->Launcher = &home;

  struct Case {
    const char* name;
    bool handed, forceBack;
    int arrivals;         // reports heard
    bool stepsDown;       // what the report asks for
  } cases[] = {{"handed", true, false, 1, true}, {"called back", true, true, 1, false}, {"not handed", false, false, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& g = S().Instantiate(*GC().BallPrefabs.Get(), Vector3{50, 0, 0}, Quaternion::Identity());
    Ball& ball = *g.GetComponent<Ball>();
    if (c.handed) ball.Conditions = conditions;
    ball.ForceBack = c.forceBack;
    ball.MovingToSpawner = true;
    int arrivals = 0;
    bool stepsDown = false;
    ball.onArrived.AddListener([&](Ball& b, bool down) {
      EXPECT_EQ(&b, &ball);
      ++arrivals;
      stepsDown = down;
    });
    // From 10 units away the glide arrives on its 13th frame.
    Tick(12);
    EXPECT_EQ(arrivals, 0);
    Tick(3);
    EXPECT_EQ(arrivals, c.arrivals);
    EXPECT_EQ(stepsDown, c.stepsDown);
    EXPECT_EQ(ball.IsEnabled(), c.arrivals == 0) << "an arrived ball goes idle";
    S().Destroy(&g);
  }
}

}  // namespace
}  // namespace bv::test
