// A level from first tap to clear or loss, driven the way a player drives it.
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/app/headless_run.h"
#include "engine/audio/audio_device.h"
#include "engine/platform/recording_device.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/text_label.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_layout.h"
#include "game/assembly/game_snapshot.h"
#include "game/ball/ball.h"
#include "game/brick/brick.h"
#include "game_fixture.h"

namespace bv::test {
namespace {

const std::map<char, Px> kLegend = {
    {'R', {230, 80, 80, 255}}, {'B', {80, 120, 230, 255}},
    {'X', {60, 60, 70, 255}},  // unbreakable as the top-right colour
    {'5', {0, 0, 0, 13}},      // value 5
    {'a', {0, 0, 0, 26}},      // value 10
    {'9', {0, 0, 0, 255}},     // value 100
};

// Rows top first: a palette of one colour worth 100, `empty` blank rows, then `last`.
std::vector<std::string> TallMap(int width, int empty, const std::string& last) {
  std::vector<std::string> rows = {"R" + std::string(width - 1, '.'), "9" + std::string(width - 1, '.')};
  rows.insert(rows.end(), empty, std::string(width, '.'));
  rows.push_back(last);
  return rows;
}

// Counts the contacts that balls begin with the object it sits on: each one a counted hit.
class BallTouches : public Cloneable<BallTouches, Component> {
 public:
  int count = 0;
  void OnContactBegin(const Contact& c) override {
    if (c.other && c.other->GetComponent<Ball>()) ++count;
  }
};

// Fixture that plays through pointer input alone: each helper runs whole frames, so a test resumes
// after the game has reacted. StartLevel comes before AimAndFire, because the first tap on a level
// starts it and fires nothing.
class Play : public GameFixture {
 protected:
  // Projects a world point through the main camera at the input's current screen size. The cast
  // drops the fraction, so an aim lands within a pixel of the exact projection.
  Vector2Int Screen(Vector3 world) {
    Input& in = S().GetInput();
    Vector3 p = Camera::Main(S())->WorldToScreenPoint(world, in.ScreenWidth(), in.ScreenHeight());
    return {static_cast<int>(p.x), static_cast<int>(p.y)};
  }
  void Press(float x, float y) { S().GetInput().PointerDownAt({x, y}); }
  // One frame with a press (or release) at a screen point: input is fed after the tick's
  // own clear, through a one-shot feeder.
  struct Once : InputFeeder {
    std::function<void(Input&)> f;
    // Clears f after its first run, so one gesture reaches the game once even if the feeder is
    // asked again.
    void Feed(Input& in) override {
      if (f) f(in);
      f = nullptr;
    }
  } once;
  // The feeder is attached for a single tick and then removed, so later plain Tick calls get no
  // scripted input. It leaves no feeder attached, whatever was set before.
  void FrameWith(std::function<void(Input&)> f) {
    once.f = std::move(f);
    app->GetEngine().SetInputFeeder(&once);
    Tick();
    app->GetEngine().SetInputFeeder(nullptr);
  }
  // Press and release take a frame each, so the game sees the button held for one tick before it
  // goes up.
  void TapField() {
    FrameWith([](Input& in) { in.PointerDownAt({360, 560}); });
    FrameWith([](Input& in) { in.PointerUpAt({360, 560}); });
  }
  // Press, drag and release on three successive frames. The target is projected once, before the
  // press, and both later events use that same pixel, so the release cannot shift the aim.
  void AimAndFire(Vector3 target) {
    Vector2Int p = Screen(target);
    FrameWith([](Input& in) { in.PointerDownAt({360, 560}); });
    FrameWith([p](Input& in) { in.PointerMoveTo({float(p.x), float(p.y)}); });
    FrameWith([p](Input& in) { in.PointerUpAt({float(p.x), float(p.y)}); });
  }
  // Waits out the camera intro, taps, then waits for the bricks to settle. On return the level is
  // ready for AimAndFire and brick positions can be measured.
  void StartLevel() {
    TickUntil([&] { return GC().PlayerCanClick; });
    TapField();
    TickUntil([&] { return !GC().WaitForBricks; });
  }
};

// Whatever empties the field without a hit (here, a level built in code with nothing to
// break), the turn's end clears the level rather than letting volleys fly forever.
TEST_F(Play, ALevelWithNoBreakableBrickLeftEndsAsClearedAtTheTurnsEnd) {
  SaveMap("m.png", DrawMap({"R..", "5..", ".R.", "...", "..."}, kLegend));
  WriteCatalogue(OneStage({"m.png", "m.png"}));
  Launch();
  GC().Stages[0].Levels[0].LevelMap = std::make_shared<const Image>(DrawMap({"R..B", "5...", "B...", "...."}, kLegend));
  GC().PlayLevel(0, 0, true);
  StartLevel();
  ASSERT_TRUE(GC().RemainingBricks.Empty());
  ASSERT_EQ(GC().RemainingSpecialBricks.Count(), 1u);
  AimAndFire(GC()._BrickSpawner->GetTransform().Position() + Vector3(0, 0, 2));
  TickUntil([&] { return GC().GameEndMenu->ActiveSelf(); }, 3000);
  EXPECT_EQ(GC().GameEndMenuStatusText->text, "Clear!");
  EXPECT_EQ(GC().Stages[0].UnlockedLevels, 2);
}

TEST_F(Play, AVolleyFiresItsBallsApartTheyReturnAndTheBricksStepDown) {
  // Strong bricks (100 hits) high up: the volley cannot clear them.
  SaveMap("m.png", DrawMap({"R..", "9..", "R.R", "...", "...", "...", "...", "...", "..."}, kLegend));
  WriteCatalogue(OneStage({"m.png", "m.png"}, ",\"BallCountAdd\":7"));
  Launch();
  EXPECT_FALSE(GC().PlayerCanClick) << "the camera intro plays first";
  const int introFrames = TickUntil([&] { return GC().PlayerCanClick; });
  EXPECT_GT(introFrames, 30);
  TapField();
  EXPECT_TRUE(GC().isPlayerReady);
  EXPECT_FALSE(GC().isControlling) << "the first tap only starts the level";
  EXPECT_EQ(prefs->GetInt("LatestOpenedLevel"), 0);
  EXPECT_TRUE(prefs->HasKey("LatestOpenedStage"));
  TickUntil([&] { return !GC().WaitForBricks; });
  ASSERT_EQ(GC().RemainingBricks.Count(), 2u);
  const float zBefore = GC().RemainingBricks[0]->GetTransform().Position().z;
  std::vector<BallTouches*> touches;
  for (size_t i = 0; i < 2; ++i)
    touches.push_back(&GC().RemainingBricks[i]->GetGameObject().AddComponent<BallTouches>());

  Vector3 brick = GC().RemainingBricks[0]->GetTransform().Position();
  AimAndFire(brick);
  EXPECT_TRUE(GC().WaitForBalls);
  EXPECT_EQ(GC().BallStartCount, 57);
  EXPECT_EQ(GC().RemainingBalls.Count(), 57u) << "every ball is made before the first flies";
  // Balls leave one every 0.1 s: six frames apart.
  std::vector<uint64_t> firedAt;
  std::vector<bool> seen(57, false);
  auto note = [&] {
    for (size_t i = 0; i < GC().RemainingBalls.Count(); ++i)
      if (Ball* b = GC().RemainingBalls[i].Get(); b && b->Shooted && !seen[i]) {
        seen[i] = true;
        firedAt.push_back(S().GetTime().frame);
      }
  };
  note();
  for (int i = 0; i < 30; ++i) {
    Tick();
    note();
  }
  ASSERT_GE(firedAt.size(), 5u);
  for (size_t i = 1; i < firedAt.size(); ++i) EXPECT_EQ(firedAt[i] - firedAt[i - 1], 6u);

  // Every ball comes back; the last report steps the bricks down one row.
  const int frames = TickUntil([&] { return !GC().WaitForBalls; }, 60 * 60);
  EXPECT_LT(frames, 60 * 30) << "the volley ends";
  EXPECT_EQ(GC().ArrivedBallCount, 57);
  EXPECT_EQ(GC().RemainingBalls.Count(), 1u) << "a fresh ball waits";
  const float cell = Spawner().GetTransform().LocalScale().z;
  EXPECT_NEAR(GC().RemainingBricks[0]->GetTransform().Position().z, zBefore - cell, 1e-4f);
  EXPECT_GT(touches[0]->count, 0) << "the volley reached the brick it was aimed at";
  for (size_t i = 0; i < 2; ++i) {
    Brick& b = *GC().RemainingBricks[i];
    EXPECT_EQ(b.Properties.Damage, 100 - touches[i]->count) << "one off the counter a touch";
    EXPECT_EQ(b.GetGameObject().GetComponentInChildren<TextLabel>()->text, std::to_string(b.Properties.Damage));
  }
  // Pops are rate-limited: never two within 0.05 s (3 frames).
  uint64_t last = 0;
  for (const PlayedSound& s : app->Audio().PlayedLog()) {
    if (s.clip.find("pop") == std::string::npos) continue;
    if (last) {
      EXPECT_GE(s.frame - last, 3u);
    }
    last = s.frame;
  }
  EXPECT_GT(last, 0u) << "hits made pop sounds";
}

TEST_F(Play, DestroyingTheLastBrickClearsTheLevelAtOnceAndSavesProgress) {
  // One brick of counter 1 (value 5 minus DamageMin 4) straight ahead of the launcher.
  SaveMap("m.png", DrawMap({"R..", "5..", ".R.", "...", "...", "...", "...", "...", "..."}, kLegend));
  WriteCatalogue(OneStage({"m.png", "m.png"}, ",\"DamageMin\":4"));
  Launch();
  StartLevel();
  ASSERT_EQ(GC().RemainingBricks.Count(), 1u);
  AimAndFire(GC().RemainingBricks[0]->GetTransform().Position());
  std::set<const Ball*> launched;  // every ball that has left the launcher
  uint64_t firstLaunch = 0;
  TickUntil(
      [&] {
        for (const Ball* b : S().FindObjectsOfType<Ball>())
          if (b->Shooted && launched.insert(b).second && launched.size() == 1) firstLaunch = S().GetTime().frame;
        return GC().GameEndMenu->ActiveSelf();
      },
      600);
  EXPECT_EQ(GC().GameEndMenuStatusText->text, "Clear!");
  EXPECT_EQ(launched.size(), (S().GetTime().frame - firstLaunch) / 6 + 1) << "a ball every 0.1 s up to the clear";
  EXPECT_FALSE(GC().isPlayerReady);
  EXPECT_TRUE(GC().NextLevelBtn->ActiveSelf());
  EXPECT_EQ(GC().Stages[0].UnlockedLevels, 2);
  EXPECT_EQ(prefs->GetString("StageData"),
            R"({"UnlockedStageLevels":[2],"UnlockedStages":[false],"AdsUnlockedLevels":[{"AdsUnlockedLevels":[]}]})");
  // No ball is fired after the clear; every ball is called back.
  std::set<Ball*> flying;
  for (Ball* b : S().FindObjectsOfType<Ball>()) {
    if (b->Shooted) flying.insert(b);
    EXPECT_TRUE(b->MovingToSpawner);
  }
  ASSERT_LT(launched.size(), 50u) << "the clear came before the volley had all left";
  // A burst in the brick's own colour, gone two seconds later.
  GameObject* burst = S().Find("BrickBurst");
  ASSERT_NE(burst, nullptr);
  EXPECT_EQ(burst->GetComponent<ParticleSystem>()->startColor, Color(230 / 255.0f, 80 / 255.0f, 80 / 255.0f, 1));
  Tick(30);
  for (Ball* b : S().FindObjectsOfType<Ball>())
    if (b->Shooted) {
      EXPECT_TRUE(flying.count(b)) << "a ball was fired after the clear";
    }
  TickUntil([&] { return !GC().WaitForBalls; }, 600);
  EXPECT_EQ(GC().ArrivedBallCount, 50) << "the called-back balls all report";
  Tick(120);
  EXPECT_EQ(S().Find("BrickBurst"), nullptr);
}

// The clear comes with the last breakable brick, not one before it, and takes the
// unbreakable bricks off the field with it.
TEST_F(Play, ALevelOfTwoBricksClearsWithTheSecondAndTheClearRemovesTheUnbreakableBricks) {
  // Counters 1 and 6 (values 5 and 10, DamageMin 4), so they burst in different frames.
  SaveMap("m.png", DrawMap({"RBX", "5a.", "R.B", "...", "...", "...", "...", "...", "..X"}, kLegend));
  WriteCatalogue(OneStage({"m.png", "m.png"}, ",\"DamageMin\":4"));
  Launch();
  StartLevel();
  ASSERT_EQ(GC().RemainingBricks.Count(), 2u);
  ASSERT_EQ(GC().RemainingSpecialBricks.Count(), 1u);
  ObjectRef<Brick> stone = GC().RemainingSpecialBricks[0];
  int framesWithOneLeft = 0;
  // A volley at a brick still standing, until both are gone.
  for (int volley = 0; volley < 4 && !GC().RemainingBricks.Empty(); ++volley) {
    Tick(10);
    AimAndFire(GC().RemainingBricks[0]->GetTransform().Position());
    while (GC().WaitForBalls && !GC().RemainingBricks.Empty()) {
      Tick();
      if (GC().RemainingBricks.Count() == 1) {
        ++framesWithOneLeft;
        ASSERT_FALSE(GC().GameEndMenu->ActiveSelf()) << "cleared with a brick still standing";
        ASSERT_NE(stone.Get(), nullptr);
      }
    }
  }
  ASSERT_GT(framesWithOneLeft, 0) << "the two bricks burst in different frames";
  ASSERT_TRUE(GC().RemainingBricks.Empty()) << "the volleys break both";
  EXPECT_TRUE(GC().GameEndMenu->ActiveSelf());
  EXPECT_EQ(GC().GameEndMenuStatusText->text, "Clear!");
  EXPECT_EQ(GC().Stages[0].UnlockedLevels, 2);
  EXPECT_EQ(stone.Get(), nullptr) << "the unbreakable brick went with the clear";
  EXPECT_TRUE(S().FindObjectsOfType<Brick>().empty());
}

// The end-line check takes half of a brick's own depth, half a unit, below its centre,
// whatever size a cell has in the world: a brick that stands still at home with its centre
// less than half a unit above the line has crossed it. The two levels' widths give cells of
// 0.9 and 1.125, so their bottom bricks end a step 0.45 and 0.5625 above the line.
TEST_F(Play, AStillBrickJustOverTheEndLineLosesTheLevelAndOneJustShortDoesNot) {
  const struct {
    const char* what;
    std::vector<std::string> map;
    float aboveLine;
    bool loses;
  } cases[] = {
      {"just over", TallMap(8, 13, "R......."), 0.45f, true},
      {"just short", TallMap(6, 10, "R....."), 0.5625f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    app.reset();
    SaveMap("m.png", DrawMap(c.map, kLegend));
    WriteCatalogue(OneStage({"m.png"}));
    Launch();
    StartLevel();
    ASSERT_EQ(GC().RemainingBricks.Count(), 1u);
    Brick& b = *GC().RemainingBricks[0];
    AimAndFire(Vector3(0, 0.5f, 8));
    GC().TakeAllBalls();  // the step down, with the line where the level put it
    ASSERT_NEAR(b.GetTransform().Position().z - GC().CubeEndLine->GetTransform().Position().z, c.aboveLine, 1e-4f)
        << "the field's borders or end line moved: pick other map sizes";
    Tick(10);
    EXPECT_EQ(GC().GameEndMenu->ActiveSelf(), c.loses);
    if (c.loses) {
      EXPECT_EQ(GC().GameEndMenuStatusText->text, "Lose!");
    }
  }
}

// A ball whose first touch is the bottom border bounces off it like any wall; only a touch
// of the bottom after another contact sends it home.
TEST_F(Play, AVolleyAimedAtTheBottomBouncesOffItAndFliesUpTheField) {
  SaveMap("m.png", DrawMap({"R..", "9..", "RRR", "...", "...", "...", "...", "...", "..."}, kLegend));
  WriteCatalogue(OneStage({"m.png"}));
  Launch();
  StartLevel();
  const float launcherZ = GC().BallSpawner->GetTransform().Position().z;
  AimAndFire(Vector3(0.8f, 0.5f, launcherZ - 0.6f));
  std::map<const Ball*, float> highest;  // each ball's furthest z before it heads home
  const int frames = TickUntil(
      [&] {
        for (size_t i = 0; i < GC().RemainingBalls.Count(); ++i)
          if (const Ball* b = GC().RemainingBalls[i].Get(); b && b->Shooted && !b->MovingToSpawner) {
            auto [it, added] = highest.try_emplace(b, b->GetTransform().Position().z);
            if (added) {
              EXPECT_LT(b->GetTransform().Forward().z, 0) << "fired towards the bottom";
            }
            it->second = std::max(it->second, b->GetTransform().Position().z);
          }
        return !GC().WaitForBalls;
      },
      60 * 60);
  EXPECT_LT(frames, 60 * 60) << "the volley ends";
  ASSERT_EQ(highest.size(), 50u);
  for (const auto& [ball, z] : highest) EXPECT_GT(z, 0) << "a ball went home at its first touch of the bottom";
}

TEST_F(Play, ALossBurstsTheBricksOnePerFrame) {
  // Strong bricks in the lowest rows: one step puts them over the end line.
  SaveMap("m.png", DrawMap({"R..", "9..", "...", "...", "...", "...", "RRR", "RRR", "RRR"}, kLegend));
  WriteCatalogue(OneStage({"m.png"}));
  Launch();
  StartLevel();
  const size_t bricks = GC().RemainingBricks.Count();
  ASSERT_EQ(bricks, 9u);
  AimAndFire(Vector3(0, 0.5f, 8));
  GC().TakeAllBalls();
  EXPECT_TRUE(GC().TakeAllBallClicked);
  // Stepped down at once; 0.1 s later the check reports the loss.
  TickUntil([&] { return GC().GameEndMenu->ActiveSelf(); }, 30);
  EXPECT_EQ(GC().GameEndMenuStatusText->text, "Lose!");
  EXPECT_TRUE(GC().brickDestroyed);
  EXPECT_EQ(Manager().FinishedLevelCount, 3) << "one count per brick over the line: the bottom row";
  EXPECT_EQ(dynamic_cast<RecordingDevice&>(app->GetDevice()).Vibrations(), (std::vector<int64_t>{80}))
      << "one vibration for the loss, none per burst";
  size_t prev = S().FindObjectsOfType<Brick>().size();
  for (int i = 0; i < 12; ++i) {
    Tick();
    size_t now = S().FindObjectsOfType<Brick>().size();
    EXPECT_LE(prev - now, 1u) << "one brick a frame";
    prev = now;
  }
  EXPECT_EQ(prev, 0u);
  EXPECT_EQ(GC().Stages[0].UnlockedLevels, 1) << "a loss changes no progress";
  // It reads unlike a clear by its colour, in the same weight; with no Next to offer, Levels
  // and Retry share the middle.
  const Text& status = *GC().GameEndMenuStatusText;
  EXPECT_TRUE(status.bold);
  EXPECT_EQ(status.fontSize, 88);
  EXPECT_GT(status.color.r, status.color.g);
  EXPECT_FALSE(GC().NextLevelBtn->ActiveSelf());
  const float retryX = S().Find("RestartButton")->GetComponent<UiRect>()->anchoredPosition.x;
  EXPECT_EQ(S().Find("EndLevelsButton")->GetComponent<UiRect>()->anchoredPosition.x, -retryX);
  EXPECT_GT(retryX, 0);
  EXPECT_EQ(S().Find("EndStarsText"), nullptr) << "a first loss has no stars to show; the row closes up";
  EXPECT_EQ(S().Find("EndRecordRow")->GetComponent<UiRect>()->anchoredPosition.y, 256);
  EXPECT_EQ(S().Find("EndRecordText")->GetComponent<Text>()->text, "Volleys: 1    Best: -");
  EXPECT_FALSE(prefs->HasKey("BestVolleys")) << "only a clear sets a best";
}

// Runs a level from a text script instead of fixture calls, and reads the result from two dumps:
// one after the starting tap, one after the shot has cleared the level.
TEST_F(Play, AScriptPlaysALevelAndItsSnapshotShowsTheState) {
  SaveMap("m.png", DrawMap({"R..", "5..", ".R.", "...", "...", "...", "...", "...", "..."}, kLegend));
  WriteCatalogue(OneStage({"m.png"}, ",\"DamageMin\":4"));
  Launch();
  auto dumpA = dir / "a.json", dumpB = dir / "b.json";
  // The first press and release start the level once the intro is over. The second press is held
  // while the aim is set, and its release fires; 300 ticks then leave five seconds for the brick
  // to break.
  std::ofstream(dir / "play.txt") << "wait 70\ndown 360 560\nup 360 560\nwait 5\ndump " << dumpA.string()
                                  << "\ndown 360 560\nwait 1\naim 0 0\nwait 1\nup 360 560\nwait 300\ndump "
                                  << dumpB.string() << "\n";
  HeadlessOptions h;
  h.scriptPath = (dir / "play.txt").string();
  ASSERT_EQ(RunHeadless(app->GetEngine(), h, GameScriptHooks()), 0);
  auto read = [](const std::filesystem::path& p) {
    std::ifstream in(p);
    return nlohmann::json::parse(in);
  };
  auto a = read(dumpA), b = read(dumpB);
  EXPECT_TRUE(a["isPlayerReady"]);
  EXPECT_EQ(a["bricks"].size(), 1u);
  // The label shows the strength left after DamageMin: 5 - 4 = 1.
  EXPECT_EQ(a["bricks"][0]["label"], "1");
  EXPECT_EQ(a["panels"]["OnPlayingMenu"], true);
  EXPECT_EQ(b["texts"]["GameEndMenuStatusText"], "Clear!");
  EXPECT_EQ(b["panels"]["GameEndMenu"], true);
  EXPECT_EQ(b["stages"][0]["UnlockedLevels"], 1) << "a one-level stage stays at its count";
  EXPECT_TRUE(b["prefs"].contains("StageData"));
}

// The script pauses, resumes, then names an element that does not exist. The last click gives the
// exit code 2, while the state afterwards shows that the two earlier clicks worked.
TEST_F(Play, ClickingAButtonByNameGoesThroughTheInterface) {
  SaveMap("m.png", DrawMap({"R..", "9..", "R.R"}, kLegend));
  WriteCatalogue(OneStage({"m.png"}));
  Launch();
  std::ofstream(dir / "pause.txt") << "wait 60\nclick PauseButton\nwait 2\nclick ResumeButton\nwait 2\nclick Nowhere\n";
  HeadlessOptions h;
  h.scriptPath = (dir / "pause.txt").string();
  EXPECT_EQ(RunHeadless(app->GetEngine(), h, GameScriptHooks()), 2) << "an unknown element stops the script";
  EXPECT_FALSE(GC().Paused);
  EXPECT_FALSE(GC().OptionsMenu->ActiveSelf());
  EXPECT_FALSE(GC().isPlayerReady) << "a press on a button is not a first tap";
}

// What the level screen shows about a volley: the launcher counter counts the balls still
// to fire, then the balls still out; Recall is greyed while it can do nothing; the
// fast-forward button shows once the volley has flown a while and the pace drops back to
// normal when the volley ends; a hit brick swells for a moment and settles back.
TEST_F(Play, TheVolleyIsCountedRecallGreysAndFastForwardEndsWithTheVolley) {
  SaveMap("m.png", DrawMap({"R..", "9..", "RRR", "...", "...", "...", "...", "...", "..."}, kLegend));
  WriteCatalogue(OneStage({"m.png"}));  // 50 balls, strong bricks
  Launch();
  StartLevel();
  GameObject* counter = S().Find("LauncherCounter");
  ASSERT_NE(counter, nullptr);
  auto count = [&] { return counter->GetComponent<TextLabel>()->text; };
  auto recall = [&] { return S().Find("TakeAllBallsButton")->GetComponent<Button>(); };
  Tick();
  Tick();
  EXPECT_EQ(count(), "x50");
  EXPECT_FALSE(recall()->IsInteractable()) << "nothing to recall while aiming";
  auto text = [&](const char* name) { return S().Find(name)->GetComponent<Text>()->text; };
  EXPECT_EQ(text("InGameStageText"), "Test");

  // The look's authored size; a pulse swells it.
  auto bodyOf = [](Brick& b) { return b.GetGameObject().ChildObject(0); };
  const Vector3 bodyScale = bodyOf(*GC().RemainingBricks[0])->GetTransform().LocalScale();
  AimAndFire(GC().RemainingBricks[0]->GetTransform().Position());
  const uint64_t firedAt = S().GetTime().frame;
  std::vector<std::string> seen;
  float largest = 0;
  bool offered = false, resetAtEnd = false;
  Engine& engine = app->GetEngine();
  // The balls still out, counted from the balls themselves: a ball that has reported home
  // switches itself off. A frame's label may be written before or after that frame's
  // arrivals, so it must match the count before the frame or after it.
  auto stillOut = [&] {
    int home = 0;
    for (size_t i = 0; i < GC().RemainingBalls.Count(); ++i)
      if (const Ball* b = GC().RemainingBalls[i].Get(); b && !b->IsEnabled()) ++home;
    return GC().BallStartCount - home;
  };
  int outBefore = stillOut();
  while (GC().WaitForBalls && seen.size() < 5000) {
    if (seen.empty() || seen.back() != count()) seen.push_back(count());
    if (count().ends_with(" out")) {
      const int out = stillOut();
      EXPECT_TRUE(count() == std::to_string(outBefore) + " out" || count() == std::to_string(out) + " out")
          << count() << " with " << outBefore << " then " << out << " balls out";
    }
    for (size_t i = 0; i < GC().RemainingBricks.Count(); ++i)
      if (Brick* b = GC().RemainingBricks[i].Get())
        largest = std::max(largest, bodyOf(*b)->GetTransform().LocalScale().x / bodyScale.x);
    EXPECT_TRUE(recall()->IsInteractable());
    if (!offered && S().Find("FastForwardButton")) {
      offered = true;
      EXPECT_GE(S().GetTime().frame - firedAt, 3u * 60) << "only a volley that has flown a while is offered it";
      ClickElement(engine, "FastForwardButton");
      EXPECT_EQ(engine.TicksPerFrame(), 2);
      ClickElement(engine, "FastForwardButton");
      EXPECT_EQ(engine.TicksPerFrame(), 3);
      EXPECT_EQ(text("FastForwardText"), "3x");
    }
    outBefore = stillOut();
    Tick();
  }
  Tick();
  resetAtEnd = engine.TicksPerFrame() == 1 && !S().Find("FastForwardButton");
  ASSERT_GE(seen.size(), 51u);
  for (int i = 0; i < 49; ++i) EXPECT_EQ(seen[i], "x" + std::to_string(49 - i)) << "the balls still to fire";
  int lastOut = 51;
  for (size_t i = 49; i < seen.size(); ++i) {
    ASSERT_TRUE(seen[i].ends_with(" out")) << seen[i];
    const int out = std::stoi(seen[i]);
    EXPECT_LT(out, lastOut) << "then the balls still out, down to the last";
    lastOut = out;
  }
  EXPECT_EQ(seen.back(), "1 out") << "the last ball out is counted until it is home";
  EXPECT_TRUE(offered);
  EXPECT_TRUE(resetAtEnd) << "fast-forward ends with the volley";
  EXPECT_EQ(count(), "x50");
  EXPECT_FALSE(recall()->IsInteractable());
  EXPECT_GT(largest, 1.05f) << "a hit brick pulsed";
  Tick(20);
  for (size_t i = 0; i < GC().RemainingBricks.Count(); ++i)
    EXPECT_EQ(bodyOf(*GC().RemainingBricks[i])->GetTransform().LocalScale(), bodyScale) << "and settled back";
}

// A clear keeps the fewest volleys for the level under its own key, beside the progress
// record, and the end panel says this attempt's count and the best.
TEST_F(Play, AClearKeepsTheBestVolleysAndTheEndPanelShowsThem) {
  SaveMap("m.png", DrawMap({"R..", "5..", ".R.", "...", "...", "...", "...", "...", "..."}, kLegend));
  WriteCatalogue(OneStage({"m.png", "m.png"}, ",\"DamageMin\":4"));
  // Keys read stage/level, both from zero. A first record shows as "Best", beating 5 with 1 shows
  // "New best!", and equalling the old best does not count as new. The entry for 0/1 must survive
  // a write to 0/0.
  struct Case {
    std::string storedBefore;  // "": no key
    std::string storedAfter, line;
  } cases[] = {
      {"", R"({"0/0":1})", "Volleys: 1    Best: 1"},
      {R"({"0/0":5,"0/1":2})", R"({"0/0":1,"0/1":2})", "Volleys: 1    New best!"},
      {R"({"0/0":1})", R"({"0/0":1})", "Volleys: 1    Best: 1"},
      {"[1,2]", R"({"0/0":1})", "Volleys: 1    Best: 1"},  // unreadable: as if none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.storedBefore);
    // Ends the previous game first, so each case starts from its own stored value and carries no
    // state over.
    app.reset();
    // An empty storedBefore launches with no key at all, which is a different case from a key
    // holding an empty text.
    Launch(c.storedBefore.empty() ? std::map<std::string, std::string>{} : std::map<std::string, std::string>{{"BestVolleys", c.storedBefore}});
    StartLevel();
    AimAndFire(GC().RemainingBricks[0]->GetTransform().Position());
    TickUntil([&] { return GC().GameEndMenu->ActiveSelf(); }, 600);
    // The record line is read one tick after the panel opens, so the panel has had a frame to fill
    // in.
    Tick();
    ASSERT_EQ(GC().GameEndMenuStatusText->text, "Clear!");
    EXPECT_EQ(prefs->GetString("BestVolleys"), c.storedAfter);
    EXPECT_EQ(S().Find("EndRecordText")->GetComponent<Text>()->text, c.line);
    EXPECT_EQ(prefs->GetString("StageData"),
              R"({"UnlockedStageLevels":[2],"UnlockedStages":[false],"AdsUnlockedLevels":[{"AdsUnlockedLevels":[]}]})")
        << "the progress record is as without bests";
    EXPECT_TRUE(GC().GameEndMenuStatusText->bold);
    EXPECT_GT(GC().GameEndMenuStatusText->color.g, GC().GameEndMenuStatusText->color.r) << "a clear reads green";
  }
}

// A clear earns stars by its volleys against the level's measured bars (stars.json beside the
// catalogue), keeps the best of them under its own key, never lower, and the panel shows both;
// the first clear says what they mean. The snapshot lists them by stage.
TEST_F(Play, AClearEarnsStarsByItsVolleysAndKeepsTheBest) {
  SaveMap("m.png", DrawMap({"R..", "5..", ".R.", "...", "...", "...", "...", "...", "..."}, kLegend));
  WriteCatalogue(OneStage({"m.png", "m.png"}, ",\"DamageMin\":4"));
  struct Case {
    std::string bars;          // stars.json's text; "": no file
    std::string storedBefore;  // "Stars" before; "": no key
    std::string storedAfter, line;
    bool hint;
  } cases[] = {
      {R"({"m.png":[1,3]})", "", R"({"0/0":3})", "\u2605\u2605\u2605", true},
      {R"({"m.png":[1,3]})", R"({"0/0":2,"0/1":1})", R"({"0/0":3,"0/1":1})", "\u2605\u2605\u2605    Best \u2605\u2605\u2605", false},
      {"", R"({"0/0":3})", R"({"0/0":3})", "\u2605\u2606\u2606    Best \u2605\u2605\u2605", false},  // never lowered
      {"", "", R"({"0/0":1})", "\u2605\u2606\u2606", true},
      {R"({"m.png":"fast"})", "[3]", R"({"0/0":1})", "\u2605\u2606\u2606", true},  // unusable both: as if none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bars + " " + c.storedBefore);
    app.reset();
    std::filesystem::remove(dir / "stars.json");
    if (!c.bars.empty()) std::ofstream(dir / "stars.json") << c.bars;
    Launch(c.storedBefore.empty() ? std::map<std::string, std::string>{} : std::map<std::string, std::string>{{"Stars", c.storedBefore}});
    StartLevel();
    AimAndFire(GC().RemainingBricks[0]->GetTransform().Position());
    TickUntil([&] { return GC().GameEndMenu->ActiveSelf(); }, 600);
    Tick();
    ASSERT_EQ(GC().GameEndMenuStatusText->text, "Clear!");
    EXPECT_EQ(prefs->GetString("Stars"), c.storedAfter);
    EXPECT_EQ(S().Find("EndStarsText")->GetComponent<Text>()->text, c.line);
    GameObject* hint = S().Find("EndStarsHintText");
    EXPECT_EQ(hint != nullptr, c.hint);
    if (hint && c.bars.find("[1,3]") != std::string::npos) {
      EXPECT_EQ(hint->GetComponent<Text>()->text, "Fewer volleys, more stars: 3 at 1, 2 at 3 here");
    }
    // The record sits under the hint when there is one, and the card grows with it.
    const float recordY = S().Find("EndRecordRow")->GetComponent<UiRect>()->anchoredPosition.y;
    EXPECT_EQ(recordY, c.hint ? 368 : 316);
    const nlohmann::json dump = nlohmann::json::parse(GameSnapshot(app->GetEngine()));
    const nlohmann::json after = nlohmann::json::parse(c.storedAfter);
    EXPECT_EQ(dump["stages"][0]["Stars"], nlohmann::json::array({after["0/0"], after.value("0/1", 0)}));
  }
}

// Keys press what a click at the button would: Enter closes the privacy notice, R recalls,
// F fast-forwards once offered, Space takes Next (or Retry) but not through a panel over it;
// and the browser opened from the end panel closes back onto it, as it was.
TEST_F(Play, KeysPressTheButtonsAClickWouldReach) {
  SaveMap("m.png", DrawMap({"R..", "5..", ".R.", "...", "...", "...", "...", "...", "..."}, kLegend));
  SaveMap("h.png", DrawMap({"R..", "9..", "R.R", "...", "...", "...", "...", "...", "..."}, kLegend));
  WriteCatalogue(OneStage({"m.png", "h.png"}, ",\"DamageMin\":4"));
  firstRun = true;
  Launch();
  auto key = [&](Key k) { FrameWith([k](Input& in) { in.KeyDown(k); }); };
  GameObject& privacy = *Manager().PrivacyPolicyMenu;
  Tick();
  ASSERT_TRUE(privacy.ActiveSelf());
  key(Key::Space);  // the notice is over the start card: nothing else takes it
  Tick();
  EXPECT_FALSE(privacy.ActiveSelf());

  StartLevel();
  AimAndFire(GC().RemainingBricks[0]->GetTransform().Position());
  TickUntil([&] { return GC().GameEndMenu->ActiveSelf(); }, 600);
  Tick();
  ASSERT_EQ(GC().GameEndMenuStatusText->text, "Clear!");
  const std::string record = S().Find("EndRecordText")->GetComponent<Text>()->text;

  // Levels, then Close: the same panel again, nothing recorded twice.
  S().Find("EndLevelsButton")->GetComponent<Button>()->onClick.Invoke();
  Tick();
  EXPECT_TRUE(Manager().LevelAndStageMenu->ActiveSelf());
  S().Find("CloseLevelsButton")->GetComponent<Button>()->onClick.Invoke();
  Tick(2);
  EXPECT_TRUE(GC().GameEndMenu->ActiveSelf());
  EXPECT_FALSE(GC().InGameMenu->ActiveSelf());
  EXPECT_EQ(S().Find("EndRecordText")->GetComponent<Text>()->text, record);

  GC().OptionsMenu->SetActive(true);
  Tick();
  key(Key::Return);
  EXPECT_EQ(GC().CurrentLevel, 0) << "the options panel covers Next";
  GC().OptionsMenu->SetActive(false);
  Tick();
  key(Key::Return);
  EXPECT_EQ(GC().CurrentLevel, 1);
  EXPECT_FALSE(GC().GameEndMenu->ActiveSelf());

  StartLevel();
  key(Key::F);
  EXPECT_EQ(app->GetEngine().TicksPerFrame(), 1) << "no fast-forward before it is offered";
  AimAndFire({0, 0.5f, 8});
  ASSERT_LT(TickUntil([&] { return S().Find("FastForwardButton") != nullptr; }, 400), 400);
  key(Key::F);
  EXPECT_EQ(app->GetEngine().TicksPerFrame(), 2);
  key(Key::R);
  EXPECT_TRUE(GC().TakeAllBallClicked);
}

// Each ball's launch is heard, but never closer than the gap, so a dense volley thins out
// instead of stacking; balls a recall takes back from the launcher are not heard leaving;
// the last ball home is heard once.
TEST_F(Play, AVolleyIsHeardBallByBallAndWhenItIsHome) {
  SaveMap("h.png", DrawMap({"R..", "9..", "R.R", "...", "...", "...", "...", "...", "..."}, kLegend));
  WriteCatalogue(OneStage({"h.png"}, ",\"DamageMin\":4"));
  auto launchCount = [&] {
    return std::count_if(app->Audio().PlayedLog().begin(), app->Audio().PlayedLog().end(),
                         [](const PlayedSound& p) { return p.clip == "launch"; });
  };
  {
    SCOPED_TRACE("recalled");
    Launch();
    StartLevel();
    app->Audio().ClearPlayedLog();
    AimAndFire({0, 0.5f, 8});
    Tick(60);  // about ten balls out
    const auto before = launchCount();
    GC().TakeAllBalls();
    TickUntil([&] { return !GC().WaitForBalls; }, 3000);
    EXPECT_EQ(launchCount(), before);
  }
  for (float delay : {0.1f, 0.02f}) {
    SCOPED_TRACE(delay);
    app.reset();
    Launch();
    GC().ShootDelayPerBall = delay;
    StartLevel();
    app->Audio().ClearPlayedLog();
    AimAndFire({0, 0.5f, 8});
    TickUntil([&] { return GC().WaitForBalls; }, 10);
    const uint64_t firstFrame = S().GetTime().frame;
    TickUntil([&] { return !GC().WaitForBalls; }, 3000);
    Tick();
    std::vector<uint64_t> launches;
    int homes = 0;
    for (const PlayedSound& p : app->Audio().PlayedLog()) {
      if (p.clip == "launch") launches.push_back(p.frame);
      homes += p.clip == "home";
    }
    EXPECT_EQ(homes, 1);
    ASSERT_FALSE(launches.empty());
    for (size_t i = 1; i < launches.size(); ++i) EXPECT_GE(launches[i] - launches[i - 1], 3u) << "0.05 s apart at least";
    if (delay > 0.05f) {
      EXPECT_EQ(launches.size(), static_cast<size_t>(GC().BallStartCount)) << "one a ball";
    } else {
      EXPECT_LT(launches.size(), static_cast<size_t>(GC().BallStartCount));
    }
    EXPECT_GE(launches.front(), firstFrame);
  }
}

}  // namespace
}  // namespace bv::test
