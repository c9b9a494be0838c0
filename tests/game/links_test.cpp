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
    for (size_t i = 0; i < GC().RemainingBricks.Count(); ++i) GC().RemainingBricks[i]->Down(-1000);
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

}  // namespace
}  // namespace bv::test
