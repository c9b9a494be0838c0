// Play where two rules meet, through the whole scene: Escape over panels and adverts, a
// pause in mid-volley or over the end panel, a release after the level ended, clicks of
// buttons built hidden, the volume of sounds on hidden panels and from the start, the end
// line over rebuilds, the volume knob, and the notice of the erase key.
#include <algorithm>
#include <set>

#include "engine/audio/audio_device.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/collider.h"
#include "engine/platform/local_ads_service.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_layout.h"
#include "game/ads/advertisment.h"
#include "game/ball/ball.h"
#include "game/brick/brick.h"
#include "game/browser/game_level_open.h"
#include "game/level/end_panel.h"
#include "game/ui/interface_script.h"
#include "game/ui/menu.h"
#include "game_fixture.h"

namespace bv::test {
namespace {

const std::map<char, Px> kLegend = {
    {'R', {230, 80, 80, 255}},  {'X', {60, 60, 70, 255}},
    {'5', {0, 0, 0, 13}},    // value 5
    {'9', {0, 0, 0, 255}},   // value 100
};

class CrossedRules : public GameFixture {
 protected:
  // Stage A (3 columns): 4 levels, 1 open, its map `mapA`; stage B (7 columns) and stage C
  // (5 columns, no unbreakable brick): locked.
  void LaunchStages(const std::vector<std::string>& mapA = {"R.X", "99.", "R..", "...", "..X", "...", "...", "..."},
                    const std::vector<std::string>& mapB = {"R.....X", "99.....", "R......", "......X", "......."}) {
    SaveMap("a.png", DrawMap(mapA, kLegend));
    SaveMap("b.png", DrawMap(mapB, kLegend));
    SaveMap("c.png", DrawMap({"R....", "9....", "R....", "....."}, kLegend));
    auto levels = [](const char* file, int n) {
      std::string s;
      for (int i = 0; i < n; ++i) s += std::string(i ? "," : "") + "{\"LevelMap\":\"" + file + "\",\"AllSidePadding\":2}";
      return s;
    };
    WriteCatalogue("{\"stages\":[{\"StageName\":\"A\",\"Locked\":false,\"UnlockedLevels\":1,\"Levels\":[" +
                   levels("a.png", 4) + "]},{\"StageName\":\"B\",\"UnlockedLevels\":0,\"Levels\":[" + levels("b.png", 2) +
                   "]},{\"StageName\":\"C\",\"Levels\":[" + levels("c.png", 1) + "]}]}");
    app.reset();  // one advertising adapter per process: the last run's goes first
    Launch({}, fillStore);
    TickUntil([&] { return GC().PlayerCanClick; });
  }

  std::function<void(PreferenceStore&)> fillStore;  // pre-fills the store, set before LaunchStages

  Engine& E() { return app->GetEngine(); }
  bool Shown(const char* name) { return S().Find(name) != nullptr; }
  bool Shown(const ObjectRef<GameObject>& panel) { return panel && panel->ActiveInHierarchy(); }
  void Frame(std::function<void(Input&)> f) { TickWith(E(), std::move(f)); }
  void PressKey(Key k) { Frame([k](Input& in) { in.KeyDown(k); }); }
  void Click(const std::string& name) { ClickElement(E(), name); }
  Vector2Int Screen(Vector3 world) {
    Input& in = S().GetInput();
    Vector3 p = Camera::Main(S())->WorldToScreenPoint(world, in.ScreenWidth(), in.ScreenHeight());
    return {static_cast<int>(p.x), static_cast<int>(p.y)};
  }
  void TapField() {
    Frame([](Input& in) { in.PointerDownAt({360, 560}); });
    Frame([](Input& in) { in.PointerUpAt({360, 560}); });
  }
  void StartLevel() {
    TapField();
    TickUntil([&] { return !GC().WaitForBricks; }, 600);
  }
  void AimAndFire(Vector3 target) {
    Vector2Int p = Screen(target);
    Frame([](Input& in) { in.PointerDownAt({360, 560}); });
    Frame([p](Input& in) { in.PointerMoveTo({float(p.x), float(p.y)}); });
    Frame([p](Input& in) { in.PointerUpAt({float(p.x), float(p.y)}); });
  }
  LocalAdsService& Ads() { return dynamic_cast<LocalAdsService&>(app->Ads()); }
  int Clicks() { return S().FindObjectOfType<InterfaceScript>()->ClickAudio->PlayCount(); }
  bool PanelUp() { return !S().FindObjectsOfType<Menu>().empty() || !Ads().OnScreen().empty(); }
  float EndLineZ() { return GC().CubeEndLine->GetTransform().Position().z; }
  // Hundred-hit bricks keep the volley up; fast-forward pressed twice once it is offered.
  void FireALongVolleyAtThreeTimesSpeed() {
    LaunchStages({"R..", "9..", "RRR", "RRR", "...", "...", "...", "...", "..."});
    StartLevel();
    AimAndFire({2.5f, 0.5f, 0});
    TickUntil([&] { return Shown("FastForwardButton"); }, 60 * 5);
    Click("FastForwardButton");
    Click("FastForwardButton");
  }
};

// --- Escape ----------------------------------------------------------------------------

// After any Escape the game runs, or is paused with the options up and Resume working; and
// once every panel is closed, a tap starts a level whose bricks build.
TEST_F(CrossedRules, EscapeOverAnyPanelLeavesTheGameRunningOrPausedWithTheOptions) {
  struct Case {
    const char* name;
    std::function<void()> open;
    AdsForce force = AdsForce::None;
  } cases[] = {
      {"level browser", [this] { Click("LevelsButton"); }},
      {"stage locked", [this] { Manager().OpenLockedLevel(1, 0); }},
      {"level locked", [this] { Manager().OpenLockedLevel(0, 2); }},
      {"loading",
       [this] {
         Manager().OpenLockedLevel(0, 2);
         Tick();
         Click("LevelLockedMenuWatchButton");
       }},
      {"failed to load",
       [this] {
         Manager().OpenLockedLevel(0, 2);
         Tick();
         Click("LevelLockedMenuWatchButton");
         TickUntil([&] { return Shown(Manager().AdsFailedToLoadMenu); }, 200);
       },
       AdsForce::Failed},
      {"video closed",
       [this] {
         Manager().OpenLockedLevel(0, 2);
         Tick();
         Click("LevelLockedMenuWatchButton");
         TickUntil([&] { return Shown("AdvertCloseButton"); }, 200);
         Click("AdvertCloseButton");
         TickUntil([&] { return Shown(Manager().AdsClosedMenu); }, 10);
       }},
      {"rewarded video on screen",
       [this] {
         Manager().OpenLockedLevel(0, 2);
         Tick();
         Click("LevelLockedMenuWatchButton");
         TickUntil([&] { return !Ads().OnScreen().empty(); }, 200);
       }},
      {"privacy notice", [this] { Manager().PrivacyPolicyMenu->SetActive(true); }},
  };
  // Each case in a call of its own, so a failed assertion ends only that case.
  for (const Case& c : cases) [&] {
    SCOPED_TRACE(c.name);
    adsSettings.force = c.force;
    LaunchStages();
    c.open();
    Tick();
    ASSERT_TRUE(PanelUp()) << "the panel is up";
    PressKey(Key::Escape);
    Tick(2);
    if (GC().Paused) {
      ASSERT_TRUE(Shown(GC().OptionsMenu)) << "paused with no way back";
      Click("ResumeButton");
      EXPECT_FALSE(GC().Paused);
    }
    EXPECT_FALSE(Shown(GC().OptionsMenu) && !GC().Paused);
    for (int i = 0; i < 4 && (PanelUp()); ++i) {
      PressKey(Key::Escape);
      Tick(2);
    }
    EXPECT_FALSE(GC().Paused) << "closing the panels pauses nothing";
    EXPECT_TRUE(Shown(GC().InGameMenu));
    StartLevel();
    EXPECT_FALSE(GC().WaitForBricks);
    EXPECT_FALSE(GC().RemainingBricks.Empty()) << "the bricks built";
  }();
}

TEST_F(CrossedRules, EscapeOnAnAdvertClosesItAndOpensNothingBeneath) {
  // Between levels: an interstitial.
  LaunchStages();
  Advertisment& ads = *S().FindObjectOfType<Advertisment>();
  ads.RequestInterstitialAds();
  Tick(70);
  ads.showInterstitialAd();
  ASSERT_EQ(Ads().OnScreen().size(), 1u);
  PressKey(Key::Escape);
  Tick();
  EXPECT_TRUE(Ads().OnScreen().empty());
  EXPECT_FALSE(GC().Paused);
  EXPECT_FALSE(Shown(GC().OptionsMenu));

  // A rewarded video to open a level, closed early: closed, with its panel, and no reward.
  Manager().OpenLockedLevel(0, 2);
  Tick();
  Click("LevelLockedMenuWatchButton");
  TickUntil([&] { return !Ads().OnScreen().empty(); }, 200);
  Tick(30);
  PressKey(Key::Escape);
  Tick();
  EXPECT_TRUE(Ads().OnScreen().empty());
  EXPECT_TRUE(Shown(Manager().AdsClosedMenu));
  EXPECT_FALSE(GC().Paused);
  EXPECT_FALSE(Shown(GC().OptionsMenu));
  Tick(400);
  EXPECT_TRUE(GC().Stages[0].AdsUnlockedLevels.empty()) << "no reward for a video closed early";
}

// Escape over the end panel pauses over it; leaving the pause gives back the end panel as
// the level end left it, without the in-game bar, and its buttons still lead on. The level
// may also end while paused: Escape in the tenth of a second before the end-line check.
TEST_F(CrossedRules, APauseOverTheEndPanelGivesTheEndPanelBack) {
  const std::vector<std::string> oneHit = {"R..", "5..", ".R.", "...", "...", "...", "...", "...", "..."};
  const std::vector<std::string> onTheLine = {"R..", "9..", "...", "...", "...", "...", "...", "...", "RRR"};
  struct Case {
    const char* name;
    bool clear;
    bool pauseBeforeTheEnd;
    bool leaveByEscape;  // else by the Resume button
  } cases[] = {
      {"clear, Resume", true, false, false},
      {"loss, second Escape", false, false, true},
      {"loss while paused, Resume", false, true, false},
  };
  for (const Case& c : cases) [&] {
    SCOPED_TRACE(c.name);
    LaunchStages(c.clear ? oneHit : onTheLine);
    StartLevel();
    if (c.clear) {
      AimAndFire(GC().RemainingBricks[0]->GetTransform().Position());
    } else {
      AimAndFire({-2.5f, 0.5f, 6});
      TickUntil([&] { return !GC().WaitForBalls; }, 60 * 30);
      ASSERT_FALSE(Shown(GC().GameEndMenu));
      if (c.pauseBeforeTheEnd) PressKey(Key::Escape);
    }
    TickUntil([&] { return Shown(GC().GameEndMenu); }, 600);
    ASSERT_TRUE(Shown(GC().GameEndMenu));
    const std::string status = GC().GameEndMenuStatusText->text;
    ASSERT_EQ(status, c.clear ? "Clear!" : "Lose!");
    Tick(30);
    if (!c.pauseBeforeTheEnd) PressKey(Key::Escape);
    Tick(2);
    ASSERT_TRUE(GC().Paused);
    ASSERT_TRUE(Shown(GC().OptionsMenu));

    if (c.leaveByEscape)
      PressKey(Key::Escape);
    else
      Click("ResumeButton");
    Tick(2);
    EXPECT_FALSE(GC().Paused);
    EXPECT_FALSE(Shown(GC().OptionsMenu));
    EXPECT_TRUE(Shown(GC().GameEndMenu));
    EXPECT_FALSE(Shown(GC().InGameMenu)) << "the in-game bar stays away while the level is over";
    EXPECT_EQ(GC().GameEndMenuStatusText->text, status);

    // Next after the clear, Retry after a loss: a level to play, with its bar.
    Click(c.clear ? "NextLevelButton" : "RestartButton");
    TickUntil([&] { return GC().PlayerCanClick; });
    EXPECT_EQ(GC().CurrentLevel, c.clear ? 1 : 0);
    EXPECT_FALSE(Shown(GC().GameEndMenu));
    EXPECT_TRUE(Shown(GC().InGameMenu));
    StartLevel();
    EXPECT_FALSE(GC().RemainingBricks.Empty()) << "the bricks built";
  }();
}

// --- A pause in mid-volley -------------------------------------------------------------

TEST_F(CrossedRules, BallsPausedInFlightHoldStillAndCollideFromTheFirstResumedFrame) {
  // Hundred-hit bricks at the top: the balls bounce between them, the walls and the launcher.
  LaunchStages({"R..", "9..", "RRR", "RRR", "...", "...", "...", "...", "..."});
  StartLevel();
  AimAndFire({2.5f, 0.5f, 0});
  Tick(80);  // the first balls have flown more than a second
  Click("PauseButton");
  ASSERT_TRUE(GC().Paused);
  std::vector<std::pair<Ball*, Vector3>> held;
  int longFlights = 0;
  for (Ball* b : S().FindObjectsOfType<Ball>())
    if (b->Shooted && !b->MovingToSpawner) {
      held.push_back({b, b->GetTransform().Position()});
      longFlights += !b->GetComponent<SphereCollider>()->IsEnabled();
    }
  ASSERT_GE(held.size(), 4u);
  ASSERT_GE(longFlights, 1) << "balls that had flown a second or more, whose physics the pause switched off";
  Tick(30);  // half a second
  for (auto& [b, p] : held) EXPECT_NEAR(Distance(b->GetTransform().Position(), p), 0, 1e-5f) << "held still";

  Click("ResumeButton");
  ASSERT_FALSE(GC().Paused);
  for (auto& [b, p] : held) EXPECT_TRUE(b->GetComponent<SphereCollider>()->IsEnabled()) << "collides again";
  // Nothing passes through the walls: until the volley ends no ball is ever seen outside.
  const float top = GC().TopBorder->GetTransform().Position().z, side = GC().RightBorder->GetTransform().Position().x;
  int outside = 0;
  for (int i = 0; i < 600 && GC().WaitForBalls; ++i) {
    Tick();
    for (Ball* b : S().FindObjectsOfType<Ball>()) {
      Vector3 p = b->GetTransform().Position();
      outside += p.z > top || std::fabs(p.x) > side;
    }
  }
  EXPECT_EQ(outside, 0);
}

// --- The end of a level while aiming --------------------------------------------------

TEST_F(CrossedRules, AReleaseAfterTheLevelEndedFiresNothing) {
  // Hundred-hit bricks on the lowest row: the first step down crosses the end line.
  LaunchStages({"R..", "9..", "...", "...", "...", "...", "...", "...", "RRR"});
  StartLevel();
  AimAndFire({-2.5f, 0.5f, 6});
  TickUntil([&] { return !GC().WaitForBalls; }, 60 * 30);
  ASSERT_FALSE(Shown(GC().GameEndMenu)) << "the end-line check comes 0.1 s after the step down";
  // Pressed in the tenth of a second before the check, released behind "Lose!".
  Frame([](Input& in) { in.PointerDownAt({360, 560}); });
  ASSERT_TRUE(GC().isControlling);
  TickUntil([&] { return Shown(GC().GameEndMenu); }, 20);
  ASSERT_EQ(GC().GameEndMenuStatusText->text, "Lose!");
  EXPECT_FALSE(GC().isControlling) << "the aim stops with the level";
  LineRenderer& line = *GC().ShootLineRenderer;
  EXPECT_EQ(line.GetPosition(2), line.GetPosition(0)) << "the guide line is folded";
  Frame([](Input& in) { in.PointerUpAt({360, 560}); });
  Tick(60);
  EXPECT_FALSE(GC().WaitForBalls);
  for (Ball* b : S().FindObjectsOfType<Ball>()) EXPECT_FALSE(b->Shooted) << "a ball was fired behind the end panel";
}

// --- Sounds ----------------------------------------------------------------------------

// Every button clicks once per press, those built hidden too. Each is pressed by the
// pointer after its panels are shown; the watch buttons after a locked level's click, as
// their handler comes with it, and a level button of the browser.
TEST_F(CrossedRules, EveryButtonClicksOncePerPress) {
  LaunchStages();
  std::vector<std::string> names;
  for (GameObject* g : S().Objects())
    if (g->GetComponent<Button>()) names.push_back(g->Name());
  names.push_back("LevelButton");
  ASSERT_GE(names.size(), 20u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    LaunchStages();
    if (name == "LevelButton") {
      Manager().OpenLevelsMenu(0);
      Tick(3);
    } else if (name == "TakeAllBallsButton" || name == "FastForwardButton") {
      // Both are offered only while a volley flies (fast-forward once it has flown a while).
      StartLevel();
      AimAndFire({0, 0.5f, 6});
      TickUntil([&] {
        const Button* b = nullptr;
        for (GameObject* o : S().Objects())
          if (o->Name() == name) b = o->GetComponent<Button>();
        return b && b->GetGameObject().ActiveInHierarchy() && b->IsInteractable();
      }, 600);
    } else if (name.find("WatchButton") != std::string::npos) {
      Manager().OpenLockedLevel(name.rfind("Stage", 0) == 0 ? 1 : 0, 2);
      Tick();
    } else if (name == "StoreErasedUndoButton") {
      PressKey(Key::H);  // the notice that offers it takes itself down unless shown
    } else {
      GameObject* g = nullptr;
      for (GameObject* o : S().Objects())
        if (o->Name() == name) g = o;
      for (Transform* t = &g->GetTransform(); t; t = t->Parent()) t->GetGameObject().SetActive(true);
      Tick();
    }
    const int before = Clicks();
    Click(name);
    EXPECT_EQ(Clicks() - before, 1);
  }
}

TEST_F(CrossedRules, TheEndSoundsFollowTheVolumeOnTheirHiddenPanel) {
  struct Case {
    float volume;
    bool clear;
  } cases[] = {{0, true}, {0, false}, {0.25f, true}, {0.25f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.volume) + (c.clear ? " clear" : " loss"));
    // A one-hit brick ahead to clear; or a hundred-hit row on the end line to lose.
    if (c.clear)
      LaunchStages({"R..", "5..", ".R.", "...", "...", "...", "...", "...", "..."});
    else
      LaunchStages({"R..", "9..", "...", "...", "...", "...", "...", "...", "RRR"});
    S().FindObjectOfType<InterfaceScript>()->VolumeSlider->SetValue(c.volume);
    app->Audio().ClearPlayedLog();
    StartLevel();
    if (c.clear) {
      AimAndFire(GC().RemainingBricks[0]->GetTransform().Position());
    } else {
      AimAndFire({0, 0.5f, 6});
      GC().TakeAllBalls();
    }
    TickUntil([&] { return Shown(GC().GameEndMenu); }, 600);
    Tick(30);
    const std::string clip = c.clear ? "clear" : "lose";
    std::vector<float> played;
    for (const PlayedSound& s : app->Audio().PlayedLog())
      if (s.clip.find(clip) != std::string::npos) played.push_back(s.volume);
    EXPECT_EQ(played, std::vector<float>{c.volume});
  }
}

// The stored volume reaches every source from the start, also when it equals the slider's
// own start value and so moves nothing on the slider: every sound of a level played to its
// clear (the brick's, the pop, the clear, the launch) sounds at that volume.
TEST_F(CrossedRules, EverySoundPlaysAtTheStoredVolumeFromTheStart) {
  for (float stored : {1.0f, 0.4f, 0.0f}) {
    SCOPED_TRACE(stored);
    fillStore = [stored](PreferenceStore& p) { p.SetFloat("Volume", stored); };
    LaunchStages({"R..", "5..", ".R.", "...", "...", "...", "...", "...", "..."});
    for (GameObject* g : S().Objects())
      for (AudioSource* s : g->GetComponents<AudioSource>()) EXPECT_EQ(s->Volume(), stored) << g->Name();
    // The music starts as the scene is built, before the first frame hands out the volume.
    ASSERT_FALSE(app->Audio().PlayedLog().empty());
    for (const PlayedSound& s : app->Audio().PlayedLog()) EXPECT_EQ(s.volume, stored) << s.clip << " at the start";
    app->Audio().ClearPlayedLog();
    StartLevel();
    AimAndFire(GC().RemainingBricks[0]->GetTransform().Position());
    TickUntil([&] { return Shown(GC().GameEndMenu); }, 600);
    Tick(30);
    std::set<std::string> clips;
    for (const PlayedSound& s : app->Audio().PlayedLog()) {
      clips.insert(s.clip);
      EXPECT_EQ(s.volume, stored) << s.clip;
    }
    EXPECT_EQ(clips, (std::set<std::string>{"brick_destroyed", "pop", "clear", "launch"}))
        << "the brick's sound, the pop, the clear and the balls' launch (no homecoming: the clear has its own)";
  }
}

// --- The end line ----------------------------------------------------------------------

TEST_F(CrossedRules, TheEndLineStandsWhereItsLevelPutsItWhateverWasBuiltBefore) {
  LaunchStages();
  StartLevel();
  const float a = EndLineZ();
  // Rebuilt six times, as by the retry button.
  for (int build = 0; build < 6; ++build) {
    GC().Restart(true);
    TickUntil([&] { return GC().PlayerCanClick; });
    StartLevel();
    EXPECT_NEAR(EndLineZ(), a, 1e-4f) << "build " << build;
  }
  // A wider stage and back, with and without unbreakable bricks.
  GC().Stages[1].Locked = false;
  GC().Stages[1].UnlockedLevels = 2;
  GC().PlayLevel(1, 0, true);
  TickUntil([&] { return GC().PlayerCanClick; });
  StartLevel();
  const float b = EndLineZ();
  EXPECT_GT(std::fabs(b - a), 1e-3f) << "another width, another place";
  GC().PlayLevel(0, 1, true);
  TickUntil([&] { return GC().PlayerCanClick; });
  StartLevel();
  EXPECT_NEAR(EndLineZ(), a, 1e-4f);
  // A level with no unbreakable brick stands on its own too, whichever width came before.
  GC().Stages[2].Locked = false;
  GC().Stages[2].UnlockedLevels = 1;
  float afterWidth[2];
  for (int before : {0, 1}) {
    GC().PlayLevel(before, 0, true);
    TickUntil([&] { return GC().PlayerCanClick; });
    StartLevel();
    GC().PlayLevel(2, 0, true);
    TickUntil([&] { return GC().PlayerCanClick; });
    StartLevel();
    afterWidth[before] = EndLineZ();
  }
  EXPECT_NEAR(afterWidth[0], afterWidth[1], 1e-4f);
  GC().PlayLevel(0, 1, true);
  TickUntil([&] { return GC().PlayerCanClick; });
  StartLevel();
  // A retry after a loss.
  AimAndFire({0, 0.5f, 6});
  GC().TakeAllBalls();
  for (int step = 0; step < 12 && !Shown(GC().GameEndMenu); ++step) {
    TickUntil([&] { return !GC().WaitForBalls; }, 600);
    Tick(10);
    if (Shown(GC().GameEndMenu)) break;
    AimAndFire({0, 0.5f, 6});
    GC().TakeAllBalls();
  }
  ASSERT_EQ(GC().GameEndMenuStatusText->text, "Lose!");
  Tick(30);
  Click("RestartButton");
  TickUntil([&] { return GC().PlayerCanClick; });
  StartLevel();
  EXPECT_NEAR(EndLineZ(), a, 1e-4f);
}

// --- The volume knob -------------------------------------------------------------------

TEST_F(CrossedRules, TheVolumeKnobStaysOnItsTrackAndTakesPresses) {
  LaunchStages();
  Click("PauseButton");
  Tick();
  Slider& slider = *S().FindObjectOfType<InterfaceScript>()->VolumeSlider;
  GameObject& knob = *S().Find("VolumeHandle");
  const Input& in = S().GetInput();
  auto rect = [&](const GameObject& g) { return ScreenRect(g, in.ScreenWidth(), in.ScreenHeight()); };
  const Rect track = rect(slider.GetGameObject());
  for (float v : {0.0f, 0.5f, 1.0f}) {
    slider.SetValue(v);
    Rect k = rect(knob);
    EXPECT_GE(k.x, track.x - 1e-3f) << v;
    EXPECT_LE(k.Right(), track.Right() + 1e-3f) << v;
    EXPECT_NEAR(k.x + k.width / 2, track.x + k.width / 2 + v * (track.width - k.width), 1e-3f) << v;
  }
  // A press on the right half of the knob at half volume moves it there, and stores it.
  slider.SetValue(0.5f);
  Rect k = rect(knob);
  PointerPosition p{k.x + k.width * 0.9f, k.y + k.height / 2};
  Frame([p](Input& i) { i.PointerDownAt(p); });
  Frame([p](Input& i) { i.PointerUpAt(p); });
  // The press is 0.4 of a knob right of the knob's centre, on a travel one knob shorter
  // than the track.
  EXPECT_NEAR(slider.Value(), 0.5f + 0.4f * k.width / (track.width - k.width), 1e-4f);
  EXPECT_EQ(prefs->GetFloat("Volume"), slider.Value());
}

// --- The erase key ---------------------------------------------------------------------

TEST_F(CrossedRules, TheEraseKeySaysWhatItErasedForAMoment) {
  LaunchStages();
  StartLevel();
  ASSERT_TRUE(prefs->HasKey("StageData"));
  PressKey(Key::H);
  EXPECT_TRUE(prefs->Entries().empty()) << "the key keeps its effect";
  ASSERT_TRUE(Shown("StoreErasedNotice"));
  EXPECT_EQ(S().Find("StoreErasedTitle")->GetComponent<Text>()->text, "Saved progress erased");
  const Input& in = S().GetInput();
  const Rect r = ScreenRect(*S().Find("StoreErasedNotice"), in.ScreenWidth(), in.ScreenHeight());
  EXPECT_FALSE(S().GetService<UiEventSystem>()->IsPointerOverUi({r.x + r.width / 2, r.y + r.height / 2}))
      << "presses go through to the field";
  Tick(60 * 3);
  EXPECT_TRUE(Shown("StoreErasedNotice"));
  Tick(70);
  EXPECT_FALSE(Shown("StoreErasedNotice"));
  // As it says: the next level start writes the progress again.
  GC().Restart(true);
  EXPECT_TRUE(prefs->HasKey("StageData"));
}

// The Undo of the erase notice writes back every key as it was; without it, the erase holds.
TEST_F(CrossedRules, TheEraseNoticesUndoWritesBackExactlyWhatWasErased) {
  fillStore = [](PreferenceStore& p) {
    p.SetFloat("Volume", 0.25f);
    p.SetInt("Vibrate", 0);
    p.SetString("BestVolleys", "{\"0/0\":7}");
  };
  LaunchStages();
  StartLevel();
  const auto before = prefs->Entries();
  ASSERT_TRUE(prefs->HasKey("StageData"));
  PressKey(Key::H);
  ASSERT_TRUE(prefs->Entries().empty());
  Tick(60);
  Click("StoreErasedUndoButton");
  EXPECT_EQ(prefs->Entries(), before);
  EXPECT_FALSE(Shown("StoreErasedNotice"));
  // Play goes on: the volley still flies and the level still saves.
  AimAndFire({0, 0.5f, 6});
  EXPECT_TRUE(GC().WaitForBalls);
  // Pressed twice while the notice is up, the Undo still gives back the first press's keys.
  PressKey(Key::H);
  Tick(30);
  PressKey(Key::H);
  Tick(30);
  Click("StoreErasedUndoButton");
  EXPECT_EQ(prefs->Entries(), before);
  // Once the notice is gone, the Undo it offered is gone too.
  PressKey(Key::H);
  Tick(60 * 5);
  EXPECT_FALSE(Shown("StoreErasedNotice"));
  GC().UndoStoreErase();
  EXPECT_TRUE(prefs->Entries().empty());
}

// --- Faults where panels, pauses and speeds meet ----------------------------------------

// A level that ends behind the browser comes back to its end panel when the browser closes.
TEST_F(CrossedRules, ALevelThatEndsBehindTheBrowserShowsItsEndPanelWhenTheBrowserCloses) {
  const std::vector<std::string> oneHit = {"R..", "5..", ".R.", "...", "...", "...", "...", "...", "..."};
  const std::vector<std::string> onTheLine = {"R..", "9..", "...", "...", "...", "...", "...", "...", "RRR"};
  for (bool clear : {true, false})
    for (bool byEscape : {false, true}) [&] {
        SCOPED_TRACE(std::string(clear ? "clear" : "loss") + (byEscape ? ", Escape" : ", Close"));
        LaunchStages(clear ? oneHit : onTheLine);
        StartLevel();
        AimAndFire(clear ? GC().RemainingBricks[0]->GetTransform().Position() : Vector3{-2.5f, 0.5f, 6});
        Tick(2);
        Click("LevelsButton");
        Tick();
        ASSERT_TRUE(Shown(Manager().LevelAndStageMenu));
        if (!clear) GC().TakeAllBalls();
        TickUntil([&] { return GC().LevelEnded; }, 60 * 30);
        ASSERT_TRUE(GC().LevelEnded);
        Tick(10);
        if (byEscape)
          PressKey(Key::Escape);
        else
          Click("CloseLevelsButton");
        Tick(2);
        EXPECT_FALSE(Shown(Manager().LevelAndStageMenu));
        ASSERT_TRUE(Shown(GC().GameEndMenu));
        EXPECT_EQ(GC().GameEndMenuStatusText->text, clear ? "Clear!" : "Lose!");
        EXPECT_FALSE(Shown(GC().InGameMenu));
        Click(clear ? "NextLevelButton" : "RestartButton");
        TickUntil([&] { return GC().PlayerCanClick; });
        EXPECT_EQ(GC().CurrentLevel, clear ? 1 : 0);
        EXPECT_FALSE(Shown(GC().GameEndMenu));
      }();
}

// A pause taken while the recalled balls glide home holds until Resume.
TEST_F(CrossedRules, APauseWhileTheLastBallsReturnStaysUntilResume) {
  LaunchStages({"R..", "9..", "RRR", "RRR", "...", "...", "...", "...", "..."});
  StartLevel();
  AimAndFire({2.5f, 0.5f, 0});
  Tick(60);
  Click("TakeAllBallsButton");
  Tick(2);
  ASSERT_TRUE(GC().WaitForBalls);
  PressKey(Key::Escape);
  ASSERT_TRUE(GC().Paused);
  TickUntil([&] { return !GC().WaitForBalls; }, 60 * 10);
  ASSERT_FALSE(GC().WaitForBalls) << "the balls came home under the options";
  Tick(30);
  EXPECT_TRUE(GC().Paused);
  EXPECT_TRUE(Shown(GC().OptionsMenu));
  Click("ResumeButton");
  Tick();
  EXPECT_FALSE(GC().Paused);
  // A new attempt at a level never starts paused.
  PressKey(Key::Escape);
  ASSERT_TRUE(GC().Paused);
  GC().PlayLevel(0, 0, true);
  EXPECT_FALSE(GC().Paused);
}

// The end panel's first drawn frame already holds this level's outcome, look and record.
TEST_F(CrossedRules, TheEndPanelShowsThisLevelsFiguresFromItsFirstFrame) {
  fillStore = [](PreferenceStore& p) { p.SetString("BestVolleys", "{\"1/0\":9}"); };
  LaunchStages({"R..", "5..", ".R.", "...", "...", "...", "...", "...", "..."},
               {"R......", "9......", ".......", ".......", ".......", ".......", ".......", ".......", "RRRRRRR"});
  const Text& record = *GC().GameEndMenu->GetComponent<EndPanel>()->RecordText;
  StartLevel();
  AimAndFire(GC().RemainingBricks[0]->GetTransform().Position());
  TickUntil([&] { return Shown(GC().GameEndMenu); }, 600);
  ASSERT_EQ(GC().GameEndMenuStatusText->text, "Clear!");
  EXPECT_EQ(record.text, "Volleys: 1    Best: 1");
  const Color clearColor = GC().GameEndMenuStatusText->color;

  // Another stage's level, whose stored best is 9, lost: its first frame says so in the
  // loss's look, not with the clear's figures.
  GC().PlayLevel(1, 0, true);
  TickUntil([&] { return GC().PlayerCanClick; });
  StartLevel();
  for (int step = 0; step < 12 && !Shown(GC().GameEndMenu); ++step) {
    AimAndFire({0, 0.5f, 6});
    GC().TakeAllBalls();
    TickUntil([&] { return !GC().WaitForBalls; }, 600);
    // The end-line check comes a tenth of a second after the step: stop at its very frame.
    TickUntil([&] { return Shown(GC().GameEndMenu); }, 12);
  }
  ASSERT_EQ(GC().GameEndMenuStatusText->text, "Lose!");
  EXPECT_NE(record.text.find("Best: 9"), std::string::npos) << record.text;
  EXPECT_FALSE(GC().GameEndMenuStatusText->color == clearColor);
}

// Fast-forward plays the field only: a panel or an advert over it holds real time, and
// Recall ends it.
TEST_F(CrossedRules, FastForwardRunsOnlyTheFieldInViewAndRecallEndsIt) {
  FireALongVolleyAtThreeTimesSpeed();
  Tick();
  ASSERT_EQ(E().TicksPerFrame(), 3);
  Click("LevelsButton");
  Tick();
  EXPECT_EQ(E().TicksPerFrame(), 1) << "the browser is over the field";
  Click("CloseLevelsButton");
  Tick(2);
  EXPECT_EQ(E().TicksPerFrame(), 3) << "the field is back in view at the chosen speed";
  Advertisment& ads = *S().FindObjectOfType<Advertisment>();
  ads.RequestInterstitialAds();
  Tick(70);
  ads.showInterstitialAd();
  Tick();
  ASSERT_FALSE(Ads().OnScreen().empty());
  EXPECT_EQ(E().TicksPerFrame(), 1) << "an advert is over the field";
  PressKey(Key::Escape);
  Tick();
  EXPECT_EQ(E().TicksPerFrame(), 3);
  Click("TakeAllBallsButton");
  Tick();
  EXPECT_EQ(E().TicksPerFrame(), 1) << "Recall ends the fast volley";
  TickUntil([&] { return !GC().WaitForBalls; }, 600);
  EXPECT_EQ(E().TicksPerFrame(), 1);
}

// A notice counts real time, not the fast-forwarded field's.
TEST_F(CrossedRules, ANoticeShownDuringAFastVolleyStaysItsWholeTime) {
  FireALongVolleyAtThreeTimesSpeed();
  PressKey(Key::H);
  ASSERT_EQ(E().TicksPerFrame(), 3);
  // 4 s of real time are 240 frames of 3 ticks each.
  for (int frame = 0; frame < 230; ++frame)
    for (int t = 0; t < E().TicksPerFrame(); ++t) Tick();
  EXPECT_TRUE(Shown("StoreErasedNotice"));
  for (int frame = 0; frame < 20; ++frame)
    for (int t = 0; t < E().TicksPerFrame(); ++t) Tick();
  EXPECT_FALSE(Shown("StoreErasedNotice"));
}

}  // namespace
}  // namespace bv::test
