// A brick's counted hits, called as a ball's contact calls them: what is left of the counter,
// what the label says in the frame of the hit, when the brick bursts, and that a brick on its
// way out takes no second hit, so the level is cleared once.
#include "engine/render/particle_system.h"
#include "engine/render/text_label.h"
#include "game/brick/brick.h"
#include "game_fixture.h"

namespace bv::test {
namespace {

// Counter-100 bricks; X, the top-right colour, is unbreakable.
const std::map<char, Px> kLegend = {{'R', {230, 80, 80, 255}}, {'X', {60, 60, 70, 255}}, {'9', {0, 0, 0, 255}}};

class BrickHits : public GameFixture {
 protected:
  void Build(const std::vector<std::string>& map, int levels = 1) {
    SaveMap("m.png", DrawMap(map, kLegend));
    WriteCatalogue(OneStage(std::vector<std::string>(static_cast<size_t>(levels), "m.png")));
    Launch();
    Spawner().GenerateBricks();
    TickUntil([&] { return !GC().WaitForBricks; });
    Tick();  // the creation steps: labels written
  }
  static std::string Label(Brick& b) {
    const TextLabel* label = b.GetGameObject().GetComponentInChildren<TextLabel>();
    return label ? label->text : "(no label)";
  }
  int Bursts() {
    int n = 0;
    for (ParticleSystem* p : S().FindObjectsOfType<ParticleSystem>()) n += p->GetGameObject().Name() == "BrickBurst";
    return n;
  }
};

TEST_F(BrickHits, EachHitLowersTheCounterAndTheLabelAndTheHitThatReachesZeroBurstsTheBrick) {
  // Eight breakable bricks, one a case and a spare that keeps the level from clearing; one
  // unbreakable brick.
  Build({"R..X", "9...", "RRRR", "RRRR", "X..."});
  ASSERT_EQ(GC().RemainingBricks.Count(), 8u);
  const struct Case {
    const char* what;
    int counter;
    std::vector<int> hitsPerFrame;
    int damage;         // the counter after the hits
    const char* label;  // in the frame of the last hit
    bool alive;         // a frame later
  } cases[] = {
      {"one hit of three", 3, {1}, 2, "2", true},
      {"two hits in one frame of three", 3, {2}, 1, "1", true},
      {"three hits of three, a frame apart", 3, {1, 1, 1}, 0, "0", false},
      {"the one hit of one", 1, {1}, 0, "0", false},
      {"a second hit in the frame of the burst", 1, {2}, 0, "0", false},
      {"a counter already at zero", 0, {1}, -1, "-1", false},
      {"a counter below zero", -4, {1}, -5, "-5", false},
  };
  std::vector<ObjectRef<Brick>> bricks;
  for (size_t i = 0; i < GC().RemainingBricks.Count(); ++i) bricks.push_back(GC().RemainingBricks[i]);
  size_t next = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ObjectRef<Brick> ref = bricks[next++];
    Brick& b = *ref;
    b.Properties.Damage = c.counter;
    GC().isBallHitSomeBricks = false;
    const size_t listed = GC().RemainingBricks.Count();
    const int bursts = Bursts();
    for (size_t f = 0; f < c.hitsPerFrame.size(); ++f) {
      if (f) Tick();
      for (int i = 0; i < c.hitsPerFrame[f]; ++i) b.Hit(nullptr);
    }
    EXPECT_EQ(b.Properties.Damage, c.damage);
    EXPECT_EQ(Label(b), c.label);
    EXPECT_TRUE(GC().isBallHitSomeBricks);
    EXPECT_EQ(GC().RemainingBricks.Count(), listed - (c.alive ? 0 : 1));
    Tick();
    EXPECT_EQ(ref.Get() != nullptr, c.alive);
    EXPECT_EQ(Bursts(), bursts + (c.alive ? 0 : 1));
  }
  EXPECT_FALSE(GC().GameEndMenu->ActiveSelf()) << "a brick is still standing";

  // Unbreakable: its record and its label stay as built, and the hit does not count.
  ASSERT_EQ(GC().RemainingSpecialBricks.Count(), 1u);
  Brick& stone = *GC().RemainingSpecialBricks[0];
  const BrickProperties before = stone.Properties;
  const std::string label = Label(stone);
  GC().isBallHitSomeBricks = false;
  for (int i = 0; i < 5; ++i) stone.Hit(nullptr);
  Tick();
  ASSERT_EQ(GC().RemainingSpecialBricks[0].Get(), &stone);
  EXPECT_EQ(stone.Properties.Damage, before.Damage);
  EXPECT_EQ(stone.Properties.BrickType, BrickType::Unbreakable);
  EXPECT_EQ(stone.Properties.MovementType, BrickMovement::Static);
  EXPECT_EQ(Label(stone), label);
  EXPECT_FALSE(GC().isBallHitSomeBricks);
}

// Two balls on the last brick in one frame: one burst, one clear, one level opened.
TEST_F(BrickHits, TwoHitsOnTheLastBrickInOneFrameClearTheLevelOnce) {
  Build({"R..X", "9...", "R..."}, 3);
  ASSERT_EQ(GC().RemainingBricks.Count(), 1u);
  Brick& last = *GC().RemainingBricks[0];
  last.Properties.Damage = 1;
  const int finished = Manager().FinishedLevelCount;
  last.Hit(nullptr);
  last.Hit(nullptr);
  Tick();
  EXPECT_EQ(GC().GameEndMenuStatusText->text, "Clear!");
  EXPECT_EQ(Manager().FinishedLevelCount, finished + 1);
  EXPECT_EQ(GC().Stages[0].UnlockedLevels, 2);
  EXPECT_EQ(Bursts(), 1);
}

}  // namespace
}  // namespace bv::test
