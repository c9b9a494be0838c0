// Unbreakable bricks hold up the unbroken run of bricks straight above them; held bricks no
// longer step down.
#include "game/brick/brick.h"
#include "game_fixture.h"

namespace bv::test {
namespace {

const std::map<char, Px> kLegend = {{'R', {200, 60, 60, 255}}, {'9', {0, 0, 0, 255}}, {'X', {40, 40, 40, 255}}};

class Links : public GameFixture {
 protected:
  void BuildMap(const std::vector<std::string>& rows) {
    SaveMap("m.png", DrawMap(rows, kLegend));
    WriteCatalogue(OneStage({"m.png"}));
    Launch();
    Spawner().GenerateBricks();
    TickUntil([&] { return !GC().WaitForBricks; });
    Tick(7);  // every brick's first link check, 0.1 s after its creation step
  }
  Brick& At(int x, int y) {
    Brick* b = Spawner().GetBrickByPosition({x, y});
    EXPECT_NE(b, nullptr) << x << "," << y;
    return *b;
  }
  // What the controller does at the end of a volley, with the end line far away.
  void StepAllDown() {
    GC().StepBricksDown(-1000);
    Tick(7);
  }
};

TEST_F(Links, AnUnbreakableBrickHoldsTheUnbrokenRunAboveItAndNothingBeside) {
  // Column 2: unbreakable at (2, 3), bricks at (2, 4), (2, 5) and (2, 7), (2, 6) empty.
  // Column 4: unbreakable at (4, 3) under four bricks, so the walk climbs into the top row.
  BuildMap({"R...X", "9....",  //
            "..R.R",           // y = 7
            "....R",           // y = 6
            "..R.R",           // y = 5
            ".RR.R",           // y = 4
            "..XRX",           // y = 3
            ".....", ".....",  //
            "R...."});         // y = 0
  const struct {
    int x, y;
    bool held;
  } cases[] = {{2, 4, true}, {2, 5, true}, {2, 7, false}, {4, 4, true},  {4, 5, true},
               {4, 6, true}, {4, 7, true}, {1, 4, false}, {3, 3, false}, {0, 0, false}};
  std::vector<Vector3> before;
  for (const auto& c : cases) {
    EXPECT_EQ(At(c.x, c.y).ConnectedWithUnbreakable, c.held) << c.x << "," << c.y;
    before.push_back(At(c.x, c.y).GetTransform().LocalPosition());
  }
  EXPECT_TRUE(At(2, 3).ConnectedWithUnbreakable) << "unbreakable bricks count as held";

  StepAllDown();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    const float moved = before[i].z - At(c.x, c.y).GetTransform().LocalPosition().z;
    EXPECT_NEAR(moved, c.held ? 0.0f : 1.0f, 1e-5f) << c.x << "," << c.y;
    EXPECT_EQ(At(c.x, c.y).BrickPosition.y, c.held ? c.y : c.y - 1) << c.x << "," << c.y;
  }
}

TEST_F(Links, ABrickThatStepsOntoAnUnbreakableBrickIsHeldFromThatStepOn) {
  BuildMap({"R...X", "9....", "..R..", ".....", "..X.."});
  Brick& b = At(2, 2);
  ASSERT_FALSE(b.ConnectedWithUnbreakable) << "the cell below it is empty";
  const float z0 = b.GetTransform().LocalPosition().z;
  StepAllDown();
  EXPECT_EQ(b.BrickPosition.y, 1);
  EXPECT_TRUE(b.ConnectedWithUnbreakable) << "the check after the step finds the unbreakable brick below";
  StepAllDown();
  StepAllDown();
  EXPECT_EQ(b.BrickPosition.y, 1);
  EXPECT_NEAR(b.GetTransform().LocalPosition().z, z0 - 1, 1e-5f);
}

TEST_F(Links, BricksThatWouldStepOntoAHeldBrickAreHeldWhereTheyStand) {
  // Column 2: unbreakable at y = 1; the brick built at y = 3 steps once and is held at y = 2,
  // so the cell links (by the cells bricks were built in) never see it under the two bricks
  // from y = 5 and y = 6 that come down after it.
  BuildMap({"R...X", "9....",  //
            "..R..",           // y = 6
            "..R..",           // y = 5
            ".....",           // y = 4
            "..R..",           // y = 3
            ".....",           // y = 2
            "..X..",           // y = 1
            "....."});         // y = 0
  Brick& low = At(2, 3);
  Brick& mid = At(2, 5);
  Brick& top = At(2, 6);
  for (int step = 0; step < 6; ++step) StepAllDown();
  EXPECT_EQ(low.BrickPosition.y, 2);
  EXPECT_EQ(mid.BrickPosition.y, 3) << "held on the held brick, one cell above it";
  EXPECT_EQ(top.BrickPosition.y, 4) << "held in turn, though it came down in the same step";
  for (Brick* b : {&low, &mid, &top}) EXPECT_TRUE(b->ConnectedWithUnbreakable) << b->BrickPosition.y;
  // Drawn where their cells say: one cell apart, nothing over anything.
  EXPECT_NEAR(mid.GetTransform().LocalPosition().z - low.GetTransform().LocalPosition().z, 1, 1e-5f);
  EXPECT_NEAR(top.GetTransform().LocalPosition().z - mid.GetTransform().LocalPosition().z, 1, 1e-5f);
}

}  // namespace
}  // namespace bv::test
