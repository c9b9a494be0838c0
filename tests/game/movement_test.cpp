// Moving bricks and the step towards the end line: what each movement kind targets, the
// easing, the shared clock, the destroy-sound gap, the end-line check and the glide home.
#include <cmath>

#include "engine/audio/audio_device.h"
#include "engine/ui/text.h"
#include "game/brick/brick.h"
#include "game_fixture.h"

namespace bv::test {
namespace {

// One palette colour worth 100 hits, so no brick of these tests breaks by accident.
const std::map<char, Px> kLevel = {{'R', {200, 60, 60, 255}}, {'9', {0, 0, 0, 255}}, {'X', {40, 40, 40, 255}}};
// Movement maps: the reference colours under the level tool's letters, '?' none of them, and
// a..h plain distinct colours for maps whose reference slots overlap.
const std::map<char, Px> kMove = {{'L', {255, 0, 0, 255}},     {'R', {0, 255, 0, 255}},     {'F', {0, 0, 255, 255}},
                                  {'B', {255, 255, 0, 255}},   {'q', {255, 0, 255, 255}},   {'e', {0, 255, 255, 255}},
                                  {'z', {128, 0, 0, 255}},     {'c', {0, 128, 0, 255}},     {'?', {9, 9, 9, 255}},
                                  {'a', {10, 20, 30, 255}},    {'b', {40, 50, 60, 255}},    {'d', {70, 80, 90, 255}},
                                  {'f', {100, 110, 120, 255}}, {'g', {130, 140, 150, 255}}, {'h', {160, 170, 180, 255}},
                                  {'i', {190, 200, 210, 255}}, {'j', {220, 230, 240, 255}}};

// The level tool's letters, indexed by BrickMovement value.
char Letter(BrickMovement k) { return ".FBLReqcz"[static_cast<int>(k)]; }

std::string LevelEntry(const std::string& map, const std::string& move) {
  return "{\"LevelMap\":\"" + map + "\"" + (move.empty() ? "" : ",\"MovementMap\":\"" + move + "\"") +
         ",\"AllSidePadding\":2}";
}
std::string Stage(const std::vector<std::string>& entries) {
  std::string levels;
  for (const auto& e : entries) levels += (levels.empty() ? "" : ",") + e;
  return "{\"stages\":[{\"StageName\":\"Test\",\"Locked\":false,\"UnlockedLevels\":1,\"Levels\":[" + levels + "]}]}";
}

void ExpectNear(Vector3 a, Vector3 b, const std::string& what, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

// Five grid rows, nine columns. Row 1 holds one brick of every kind (plus an unknown colour
// at x = 4), row 0 a back-right brick, a static '?' and a transparent cell. The forward
// brick at (2, 1) has its home at (3.5, 0, -4.5).
const std::vector<std::string> kKindsMap = {"R........", "9........", ".........", ".........",
                                            ".........", "RRRRRRRRR", "RRR......"};
const std::vector<std::string> kKindsMove = {"LRFB.zeqc", ".........", ".........", ".........",
                                             ".........", "LRFB?zeqc", "c?......."};

class Movement : public GameFixture {
 protected:
  void LaunchWith(const std::vector<std::string>& map, const std::vector<std::string>& move) {
    SaveMap("m.png", DrawMap(map, kLevel));
    SaveMap("mv.png", DrawMap(move, kMove));
    WriteCatalogue(Stage({LevelEntry("m.png", "mv.png")}));
    Launch();
  }
  // Builds a level and waits until every brick has run its creation step.
  void Build(int level = 0) {
    GC().PlayLevel(0, level, true);
    Spawner().GenerateBricks();
    TickUntil([&] { return !GC().WaitForBricks; });
    Tick();
  }
  Brick& At(int x, int y) {
    Brick* b = Spawner().GetBrickByPosition({x, y});
    EXPECT_NE(b, nullptr) << x << "," << y;
    return *b;
  }
  // The built grid's kinds, top row first: a letter per brick, '_' for an empty cell.
  std::vector<std::string> KindRows(int w, int rows) {
    std::vector<std::string> out;
    for (int y = rows - 1; y >= 0; --y) {
      std::string row;
      for (int x = 0; x < w; ++x) {
        Brick* b = Spawner().GetBrickByPosition({x, y});
        row += b ? Letter(b->Properties.MovementType) : '_';
      }
      out.push_back(row);
    }
    return out;
  }
  bool Lost() { return GC().GameEndMenu->ActiveSelf(); }
  int DestroySounds() {
    int n = 0;
    for (const PlayedSound& s : app->Audio().PlayedLog()) n += s.clip.find("brick_destroyed") != std::string::npos;
    return n;
  }
};

TEST(EaseFloat, SlowAtBothEndsAndSymmetric) {
  const std::pair<float, float> cases[] = {{0, 0}, {0.25f, 0.1f}, {0.5f, 0.5f}, {0.75f, 0.9f}, {1, 1}};
  for (auto [f, e] : cases) EXPECT_NEAR(Brick::EaseFloat(f), e, 1e-6f) << f;
  float prev = 0;
  for (int i = 1; i <= 100; ++i) {
    const float f = i / 100.0f;
    EXPECT_NEAR(Brick::EaseFloat(1 - f), 1 - Brick::EaseFloat(f), 1e-6f) << f;
    EXPECT_GT(Brick::EaseFloat(f), prev) << f;
    prev = Brick::EaseFloat(f);
  }
}

TEST_F(Movement, ReferenceColoursOfTheTopRowGiveEachBrickItsKind) {
  LaunchWith(kKindsMap, kKindsMove);
  Build();
  EXPECT_EQ(KindRows(9, 2), (std::vector<std::string>{"LRFB.zeqc", "c..______"}));
  for (Brick* b : S().FindObjectsOfType<Brick>()) EXPECT_EQ(b->Properties.MoveDistance, 1);
  // The targets of distance 1 from the table, two of them worked through by hand.
  ExpectNear(At(2, 1).HomePosition(), {3.5f, 0, -4.5f}, "forward home");
  ExpectNear(At(2, 1).TargetPosition(), {3.5f, 0, -3.5f}, "forward target");
  ExpectNear(At(0, 0).TargetPosition() - At(0, 0).HomePosition(), {1, 0, -1}, "back-right target");
}

TEST_F(Movement, EachKindTargetsItsDistanceButDiagonalsMoveOneRowForwardOrBack) {
  LaunchWith(kKindsMap, kKindsMove);
  const struct {
    BrickMovement kind;
    int distance;
    Vector3 offset;
  } cases[] = {
      {BrickMovement::Static, 2, {0, 0, 0}},     {BrickMovement::Forward, 2, {0, 0, 2}},
      {BrickMovement::Back, 2, {0, 0, -2}},      {BrickMovement::Left, 2, {-2, 0, 0}},
      {BrickMovement::Right, 2, {2, 0, 0}},      {BrickMovement::ForRight, 2, {2, 0, 1}},
      {BrickMovement::ForLeft, 2, {-2, 0, 1}},   {BrickMovement::BackRight, 2, {2, 0, -1}},
      {BrickMovement::BackLeft, 2, {-2, 0, -1}}, {BrickMovement::BackRight, 1, {1, 0, -1}},
  };
  const Vector3 home{3.5f, 0, -4.5f};
  std::vector<Brick*> made;
  for (const auto& c : cases) {
    GameObject& g = S().Instantiate(*Spawner().brick.Get(), &Spawner().GetTransform());
    g.GetTransform().SetLocalPosition(home);
    Brick* b = g.GetComponent<Brick>();
    b->Properties.MovementType = c.kind;
    b->Properties.MoveDistance = c.distance;
    b->Spawner = &Spawner();
    made.push_back(b);
  }
  Tick();  // creation steps
  for (size_t i = 0; i < made.size(); ++i) {
    const std::string what = std::string(1, Letter(cases[i].kind)) + " distance " + std::to_string(cases[i].distance);
    ExpectNear(made[i]->HomePosition(), home, what);
    ExpectNear(made[i]->TargetPosition(), home + cases[i].offset, what);
  }
}

TEST_F(Movement, MovingBricksSwingInStepOneSecondEachWay) {
  LaunchWith(kKindsMap, kKindsMove);
  Build();
  std::vector<Brick*> moving;
  for (Brick* b : S().FindObjectsOfType<Brick>())
    if (b->Properties.MovementType != BrickMovement::Static) moving.push_back(b);
  ASSERT_EQ(moving.size(), 9u);
  Brick& forward = At(2, 1);
  Spawner().MoveTick = 0;
  Spawner().MoveIdx = false;
  for (int frame = 1; frame <= 121; ++frame) {
    Tick();
    // Every moving brick stands on its own home-target segment at the same fraction.
    std::vector<float> fractions;
    for (Brick* b : moving) {
      const Vector3 span = b->TargetPosition() - b->HomePosition();
      const Vector3 p = b->GetTransform().LocalPosition();
      const float f = (p - b->HomePosition()).x * span.x + (p - b->HomePosition()).z * span.z;
      fractions.push_back(f / span.SqrMagnitude());
      ExpectNear(p, b->HomePosition() + span * fractions.back(), "off the segment at frame " + std::to_string(frame));
    }
    for (float f : fractions) EXPECT_NEAR(f, fractions[0], 1e-5f) << "frame " << frame;
    if (frame == 15) {
      EXPECT_NEAR(fractions[0], 0.1f, 1e-4f) << "a quarter of the way in time, a tenth in space";
    }
    if (frame == 60) {
      ExpectNear(forward.GetTransform().LocalPosition(), {3.5f, 0, -3.5f}, "at the target after 1 s");
    }
    if (frame == 120) {
      ExpectNear(forward.GetTransform().LocalPosition(), {3.5f, 0, -4.5f}, "home after 2 s");
    }
    if (frame > 0 && frame < 60) {
      EXPECT_LT(fractions[0], 1.0f) << "frame " << frame;
    }
  }
}

TEST_F(Movement, TheClockRisesForOneSecondFallsForOneAndRestartsWithEveryBuild) {
  LaunchWith(kKindsMap, kKindsMove);
  BricksSpawner& sp = Spawner();
  sp.MoveTick = 0.7f;
  sp.MoveIdx = true;
  sp.GenerateBricks();
  EXPECT_EQ(sp.MoveTick, 0.0f);
  EXPECT_FALSE(sp.MoveIdx);
  for (int frame = 1; frame <= 120; ++frame) {
    Tick();
    if (frame < 60 || (frame > 60 && frame < 120)) {
      EXPECT_GT(sp.MoveTick, 0.0f) << frame;
      EXPECT_LT(sp.MoveTick, 1.0f) << frame;
    }
    if (frame == 59) {
      EXPECT_FALSE(sp.MoveIdx);
    }
    if (frame == 60) {
      EXPECT_EQ(sp.MoveTick, 1.0f) << "the top is reached after one second";
      EXPECT_TRUE(sp.MoveIdx);
    }
    if (frame == 61) {
      EXPECT_NEAR(sp.MoveTick, 1 - kTickSeconds, 1e-6f);
    }
  }
  EXPECT_EQ(sp.MoveTick, 0.0f) << "home again after two seconds";
  EXPECT_FALSE(sp.MoveIdx);
  Tick();
  EXPECT_NEAR(sp.MoveTick, kTickSeconds, 1e-6f);
}

TEST_F(Movement, APauseFreezesTheClockInsideAndFlipsItsDirectionEveryFrameAtAnEnd) {
  LaunchWith(kKindsMap, kKindsMove);
  BricksSpawner& sp = Spawner();
  sp.MoveTick = 0;
  sp.MoveIdx = false;
  Tick(30);
  const float mid = sp.MoveTick;
  GC().Pause();
  for (int i = 0; i < 10; ++i) {
    Tick();
    EXPECT_EQ(sp.MoveTick, mid);
    EXPECT_FALSE(sp.MoveIdx);
  }
  GC().Resume();
  Tick();
  EXPECT_NEAR(sp.MoveTick, mid + kTickSeconds, 1e-6f);

  Tick(29);
  ASSERT_EQ(sp.MoveTick, 1.0f);
  ASSERT_TRUE(sp.MoveIdx);
  GC().Pause();
  std::vector<bool> dirs;
  for (int i = 0; i < 4; ++i) {
    Tick();
    EXPECT_EQ(sp.MoveTick, 1.0f);
    dirs.push_back(sp.MoveIdx);
  }
  EXPECT_EQ(dirs, (std::vector<bool>{false, true, false, true}));
  GC().Resume();
  // Whichever way the pause left it, the clock is falling again within one frame.
  Tick(2);
  EXPECT_LT(sp.MoveTick, 1.0f);
}

TEST_F(Movement, TheDestroySoundStartsAtMostOncePerThreeTenthsOfASecond) {
  LaunchWith(kKindsMap, kKindsMove);
  // Launch ran the first frame. A brick asks for the sound in every frame from then on.
  std::vector<int> startedAt;
  for (int frame = 2; frame <= 100; ++frame) {
    Tick();
    const int before = DestroySounds();
    Spawner().PlayBrickDestroySound();
    if (DestroySounds() > before) startedAt.push_back(frame);
  }
  EXPECT_EQ(startedAt, (std::vector<int>{18, 36, 54, 72, 90})) << "the first after 0.3 s of play, then every 0.3 s";
}

TEST_F(Movement, TheSoundTimerRunsThroughPausesButNotInTheFrameThatEndsAFall) {
  LaunchWith(kKindsMap, kKindsMove);
  BricksSpawner& sp = Spawner();
  const struct {
    const char* what;
    float tick;
    bool falling;
    bool advances;
  } cases[] = {
      {"the frame that ends a fall", kTickSeconds / 2, true, false},
      {"the frame that ends a rise", 1 - kTickSeconds / 2, false, true},
      {"a frame in the middle", 0.5f, true, true},
  };
  for (const auto& c : cases) {
    sp.MoveTick = c.tick;
    sp.MoveIdx = c.falling;
    sp.BrickDestroySoundTick = 0.1f;
    Tick();
    EXPECT_NEAR(sp.BrickDestroySoundTick, c.advances ? 0.1f + kTickSeconds : 0.1f, 1e-6f) << c.what;
    Tick();
    EXPECT_NEAR(sp.BrickDestroySoundTick, c.advances ? 0.1f + 2 * kTickSeconds : 0.1f + kTickSeconds, 1e-6f)
        << c.what << ", one frame later";
  }
  // Paused inside the swing the timer still runs, so the next destroy after a pause is heard.
  sp.MoveTick = 0.5f;
  sp.BrickDestroySoundTick = 0;
  GC().Pause();
  Tick(18);
  EXPECT_EQ(sp.BrickDestroySoundTick, sp.BrickDestroySoundDelay);
  const int before = DestroySounds();
  sp.PlayBrickDestroySound();
  EXPECT_EQ(DestroySounds(), before + 1);
}

TEST_F(Movement, ALowerEdgeExactlyOnTheEndLineDoesNotEndTheLevel) {
  LaunchWith(kKindsMap, kKindsMove);
  Build();
  Brick& still = At(1, 0);  // static
  const float edge = still.GetTransform().Position().z + still.GetTransform().LocalScale().z * -0.5f;
  still.CheckPos(edge);
  Tick(12);
  ASSERT_FALSE(Lost()) << "a loss bursts the brick this test goes on with";
  still.CheckPos(std::nextafter(edge, 1e9f));
  Tick(5);
  EXPECT_FALSE(Lost()) << "the check waits 0.1 s";
  Tick(2);
  EXPECT_TRUE(Lost());
  EXPECT_EQ(GC().GameEndMenuStatusText->text, "Lose!");
}

TEST_F(Movement, ABackBrickWhoseTargetCrossesTheLineEndsTheLevelWhileItStandsAtHome) {
  LaunchWith(kKindsMap, kKindsMove);
  Build();
  // Held at home: paused with the clock at 0.
  GC().Pause();
  Spawner().MoveTick = 0;
  Tick();
  const float cell = Spawner().GetTransform().LocalScale().z;
  // Each brick steps down with a line half a cell below its new home's lower edge: only a
  // brick whose target lies a row further down crosses it. The back brick goes last, since
  // a loss bursts the rest.
  const struct {
    int x, y;
    bool loses;
  } cases[] = {{2, 1, false}, {7, 1, false}, {6, 1, false}, {0, 1, false}, {1, 1, false}, {4, 1, false}, {3, 1, true}};
  for (const auto& c : cases) {
    Brick& b = At(c.x, c.y);
    const std::string what(1, Letter(b.Properties.MovementType));
    const Vector3 home = b.HomePosition(), target = b.TargetPosition(), local = b.GetTransform().LocalPosition();
    const float newHomeZ = b.GetTransform().Position().z - cell;
    b.Down(newHomeZ - 0.5f - cell / 2);
    Tick();
    ExpectNear(b.GetTransform().LocalPosition(), local - Vector3{0, 0, 1}, what + " steps one cell at once");
    EXPECT_EQ(b.BrickPosition.y, c.y - 1) << what;
    if (b.Properties.MovementType == BrickMovement::Static) {
      ExpectNear(b.HomePosition(), home, what + " keeps its creation home");
      ExpectNear(b.TargetPosition(), target, what);
    } else {
      ExpectNear(b.HomePosition(), home - Vector3{0, 0, 1}, what + " home follows");
      ExpectNear(b.TargetPosition(), target - Vector3{0, 0, 1}, what + " target follows");
    }
    Tick(7);
    EXPECT_EQ(Lost(), c.loses) << what;
  }
}

TEST_F(Movement, ABrickHeldByAnUnbreakableBrickNeitherStepsDownNorChecks) {
  LaunchWith({"R.......X", "9........", "..R......", "..X...R..", "........."},
             {"LRFB.zeqc", ".........", ".........", ".........", "........."});
  Build();
  Tick(6);  // the link checks, 0.1 s after creation
  Brick& held = At(2, 2);
  Brick& free = At(6, 1);
  ASSERT_TRUE(held.ConnectedWithUnbreakable);
  ASSERT_FALSE(free.ConnectedWithUnbreakable);
  const Vector3 p = held.GetTransform().LocalPosition();
  held.Down(100);  // a line far above: any check would end the level
  Tick(12);
  EXPECT_EQ(held.GetTransform().LocalPosition(), p);
  EXPECT_EQ(held.BrickPosition, (Vector2Int{2, 2}));
  EXPECT_FALSE(Lost());
  free.Down(100);
  Tick(7);
  EXPECT_TRUE(Lost()) << "the same call on a free brick ends the level";
}

TEST_F(Movement, AfterALossMovingBricksGlideHomeHalvingTheDistanceEachFrame) {
  LaunchWith(kKindsMap, kKindsMove);
  Build();
  Spawner().MoveTick = 0;
  Spawner().MoveIdx = false;
  Tick(30);  // every moving brick halfway
  // The loss bursts one brick a frame, bottom row first: watch the upper row's right end.
  std::vector<ObjectRef<Brick>> watched;
  for (int x = 5; x < 9; ++x) watched.emplace_back(&At(x, 1));
  Brick& still = At(4, 1);
  const Vector3 stillAt = still.GetTransform().LocalPosition();
  auto distances = [&] {
    std::vector<float> d;
    for (auto& b : watched) d.push_back(Distance(b->GetTransform().LocalPosition(), b->HomePosition()));
    return d;
  };
  std::vector<float> d = distances();
  for (float v : d) ASSERT_GT(v, 0.3f);
  GC().GameOver();
  for (int frame = 1; frame <= 4; ++frame) {
    Tick();
    std::vector<float> now = distances();
    for (size_t i = 0; i < d.size(); ++i) EXPECT_NEAR(now[i], d[i] / 2, 1e-5f) << "frame " << frame << " brick " << i;
    EXPECT_EQ(still.GetTransform().LocalPosition(), stillAt);
    d = now;
  }
}

// A movement map of another size than its level map, or narrower than the eight reference
// slots, is read through the image's clamped reads: a read outside the map gives its nearest
// edge pixel. These are the kinds a brick then gets.
TEST_F(Movement, MovementMapsOfOtherSizesAreReadByTheirNearestEdgePixels) {
  const struct {
    const char* what;
    std::vector<std::string> map, move, kinds;
  } cases[] = {
      // Narrow maps, bricks under every column: overlapping slots go to the kind tested first.
      {"1 wide", {"R........", "9........", "R........"}, {"a", ".", "a"}, {"L________"}},
      {"2 wide", {"R........", "9........", "RR......."}, {"ab", "..", "ab"}, {"LR_______"}},
      {"3 wide", {"R........", "9........", "RRR......"}, {"abd", "...", "abd"}, {"LRF______"}},
      {"4 wide", {"R........", "9........", "RRRR....."}, {"abdf", "....", "abdf"}, {"LRFB_____"}},
      {"5 wide", {"R........", "9........", "RRRRR...."}, {"abdfg", ".....", "abdfg"}, {"LRFBc____"}},
      {"6 wide", {"R........", "9........", "RRRRRR..."}, {"abdfgh", "......", "abdfgh"}, {"LRFBqc___"}},
      {"7 wide", {"R........", "9........", "RRRRRRR.."}, {"abdfghi", ".......", "abdfghi"}, {"LRFBeqc__"}},
      {"8 wide", {"R........", "9........", "RRRRRRRR."}, {"abdfghij", "........", "abdfghij"}, {"LRFBzeqc_"}},
      // Slots sharing a colour: the kind tested first wins, so left beats back-right and
      // forward-left beats forward-right.
      {"shared colours",
       {"R........", "9........", "RRRRRR..."},
       {"aRFB.zffa", ".........", "aRFBfz..."},
       {"LRFBqz___"}},
      // Narrower than the level: the bricks past its right edge read its last column.
      {"4 wide under 9", {"R........", "9........", "RRRRRRRRR"}, {"abdf", "....", "abdf"}, {"LRFBBBBBB"}},
      // Shorter than the level: the upper bricks read the reference row itself.
      {"2 rows under 4",
       {"R........", "9........", "RRRRRRRRR", "RRRRRRRRR"},
       {"LRFB?zeqc", "........."},
       {"LRFB.zeqc", "........."}},
      // One transparent pixel is every slot and every brick pixel: all bricks go left.
      {"1 x 1 transparent", {"R........", "9........", "RRRRRRRRR"}, {"."}, {"LLLLLLLLL"}},
  };
  std::vector<std::string> entries;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string n = std::to_string(i);
    SaveMap("m" + n + ".png", DrawMap(cases[i].map, kLevel));
    SaveMap("mv" + n + ".png", DrawMap(cases[i].move, kMove));
    entries.push_back(LevelEntry("m" + n + ".png", "mv" + n + ".png"));
  }
  WriteCatalogue(Stage(entries));
  Launch();
  for (size_t i = 0; i < std::size(cases); ++i) {
    Build(static_cast<int>(i));
    EXPECT_EQ(KindRows(9, static_cast<int>(cases[i].kinds.size())), cases[i].kinds) << cases[i].what;
  }
}

}  // namespace
}  // namespace bv::test
