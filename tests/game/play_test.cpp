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
#include "game/ball/ball.h"
#include "game/brick/brick.h"
#include "game/scene/game_snapshot.h"
#include "game_fixture.h"

namespace bv::test {
namespace {

const std::map<char, Px> kLegend = {
    {'R', {230, 80, 80, 255}}, {'B', {80, 120, 230, 255}},
    {'5', {0, 0, 0, 13}},    // value 5
    {'9', {0, 0, 0, 255}},   // value 100
};

class Play : public GameFixture {
 protected:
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
    void Feed(Input& in) override {
      if (f) f(in);
      f = nullptr;
    }
  } once;
  void FrameWith(std::function<void(Input&)> f) {
    once.f = std::move(f);
    app->GetEngine().SetInputFeeder(&once);
    Tick();
    app->GetEngine().SetInputFeeder(nullptr);
  }
  void TapField() {
    FrameWith([](Input& in) { in.PointerDownAt({360, 560}); });
    FrameWith([](Input& in) { in.PointerUpAt({360, 560}); });
  }
  void AimAndFire(Vector3 target) {
    Vector2Int p = Screen(target);
    FrameWith([](Input& in) { in.PointerDownAt({360, 560}); });
    FrameWith([p](Input& in) { in.PointerMoveTo({float(p.x), float(p.y)}); });
    FrameWith([p](Input& in) { in.PointerUpAt({float(p.x), float(p.y)}); });
  }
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
  EXPECT_LT(GC().RemainingBricks[0]->Properties.Damage, 100) << "the balls wore it down";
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
  TickUntil([&] { return GC().GameEndMenu->ActiveSelf(); }, 600);
  EXPECT_EQ(GC().GameEndMenuStatusText->text, "Clear!");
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
  EXPECT_LT(flying.size(), 50u);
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
  // It reads unlike a clear; with no Next to offer, Retry stands alone in the middle.
  const Text& status = *GC().GameEndMenuStatusText;
  EXPECT_FALSE(status.bold);
  EXPECT_GT(status.color.r, status.color.g);
  EXPECT_FALSE(GC().NextLevelBtn->ActiveSelf());
  EXPECT_EQ(S().Find("RestartButton")->GetComponent<UiRect>()->anchoredPosition.x, 0);
  EXPECT_EQ(S().Find("EndRecordText")->GetComponent<Text>()->text, "Volleys: 1    Best: -");
  EXPECT_FALSE(prefs->HasKey("BestVolleys")) << "only a clear sets a best";
}

TEST_F(Play, AScriptPlaysALevelAndItsSnapshotShowsTheState) {
  SaveMap("m.png", DrawMap({"R..", "5..", ".R.", "...", "...", "...", "...", "...", "..."}, kLegend));
  WriteCatalogue(OneStage({"m.png"}, ",\"DamageMin\":4"));
  Launch();
  auto dumpA = dir / "a.json", dumpB = dir / "b.json";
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
  EXPECT_EQ(a["bricks"][0]["label"], "1");
  EXPECT_EQ(a["panels"]["OnPlayingMenu"], true);
  EXPECT_EQ(b["texts"]["GameEndMenuStatusText"], "Clear!");
  EXPECT_EQ(b["panels"]["GameEndMenu"], true);
  EXPECT_EQ(b["stages"][0]["UnlockedLevels"], 1) << "a one-level stage stays at its count";
  EXPECT_TRUE(b["prefs"].contains("StageData"));
}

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
  while (GC().WaitForBalls && seen.size() < 5000) {
    if (seen.empty() || seen.back() != count()) seen.push_back(count());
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
    app.reset();
    Launch(c.storedBefore.empty() ? std::map<std::string, std::string>{} : std::map<std::string, std::string>{{"BestVolleys", c.storedBefore}});
    StartLevel();
    AimAndFire(GC().RemainingBricks[0]->GetTransform().Position());
    TickUntil([&] { return GC().GameEndMenu->ActiveSelf(); }, 600);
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

}  // namespace
}  // namespace bv::test
