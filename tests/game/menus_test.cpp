// Settings, panels and the stage and level browser.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/app/window_mode.h"
#include "engine/audio/audio_clip.h"
#include "engine/app/desktop.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_source.h"
#include "engine/platform/recording_device.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "game/assembly/game_settings.h"
#include "game/browser/game_level_open.h"
#include "game/browser/game_stage_open.h"
#include "game/ui/interface_script.h"
#include "game/ui/menu.h"
#include "game_fixture.h"

namespace bv::test {
namespace {

const std::map<char, Px> kLegend = {{'R', {255, 0, 0, 255}}, {'1', {0, 0, 0, 26}}};

class Menus : public GameFixture {
 protected:
  // Stage A: 6 levels, 2 open, level 4 by video. Stage B: locked, level 1 listed by video.
  // Stage C: locked, 12 levels.
  void LaunchStages(const std::function<void(PreferenceStore&)>& fill = {}) {
    SaveMap("m.png", DrawMap({"R..", "1..", "R.R"}, kLegend));
    auto levels = [](int n) {
      std::string s;
      for (int i = 0; i < n; ++i) s += std::string(i ? "," : "") + "{\"LevelMap\":\"m.png\"}";
      return s;
    };
    WriteCatalogue("{\"stages\":[{\"StageName\":\"A\",\"Locked\":false,\"UnlockedLevels\":2,\"AdsUnlockedLevels\":[4,1],"
                   "\"Levels\":[" + levels(6) + "]},{\"StageName\":\"B\",\"AdsUnlockedLevels\":[1],\"Levels\":[" +
                   levels(3) + "]},{\"StageName\":\"C\",\"Levels\":[" + levels(12) + "]}]}");
    Launch({}, fill);
  }
  GameObject& Named(const char* name) {
    GameObject* g = S().Find(name);
    EXPECT_NE(g, nullptr) << name;
    return *g;
  }
  GameObject& Content() { return *Manager().StageListContent; }
  GameStageOpen* ShownEntry() {
    for (Transform* c : Content().GetTransform().Children())
      if (c->GetGameObject().ActiveInHierarchy()) return c->GetGameObject().GetComponent<GameStageOpen>();
    return nullptr;
  }
  std::vector<GameLevelOpen*> Buttons() {
    GameStageOpen* e = ShownEntry();
    std::vector<GameLevelOpen*> out;
    if (!e || !e->LevelGrid()) return out;
    for (Transform* c : e->LevelGrid()->GetTransform().Children())
      if (!c->GetGameObject().IsDestroyRequested()) out.push_back(c->GetGameObject().GetComponent<GameLevelOpen>());
    return out;
  }
  void PressEscape() {
    struct Esc : InputFeeder {
      void Feed(Input& in) override { in.KeyDown(Key::Escape); }
    } esc;
    app->GetEngine().SetInputFeeder(&esc);
    Tick();
    app->GetEngine().SetInputFeeder(nullptr);
  }
};

TEST_F(Menus, AFirstRunStoresTheDefaultsAndShowsThePrivacyNoticeOnce) {
  firstRun = true;
  LaunchStages();
  Tick();
  EXPECT_EQ(prefs->GetFloat("Volume"), 1.0f);
  EXPECT_EQ(prefs->GetInt("Vibrate"), 1);
  EXPECT_EQ(prefs->GetString("Privacy Policy"), "SET");
  EXPECT_TRUE(Manager().PrivacyPolicyMenu->ActiveSelf());
  EXPECT_FALSE(Manager().PrivacyPolicyShown);
  EXPECT_EQ(S().FindObjectOfType<InterfaceScript>()->VolumeSlider->Value(), 1.0f);
  EXPECT_TRUE(Manager().VibrateToggle->IsOn());

  // A later run with vibration switched off and a quieter volume.
  app.reset();
  firstRun = false;
  LaunchStages([](PreferenceStore& p) {
    p.SetInt("Vibrate", 0);
    p.SetFloat("Volume", 0.25f);
  });
  Tick();
  EXPECT_FALSE(Manager().PrivacyPolicyMenu->ActiveSelf());
  EXPECT_TRUE(Manager().PrivacyPolicyShown);
  EXPECT_FALSE(Manager().VibrateToggle->IsOn());
  EXPECT_EQ(S().FindObjectOfType<InterfaceScript>()->VolumeSlider->Value(), 0.25f);
  Manager().Vibrate(30);
  EXPECT_TRUE(dynamic_cast<RecordingDevice&>(app->GetDevice()).Vibrations().empty()) << "the switch is off";
  Manager().VibrateToggle->SetIsOn(true);
  EXPECT_EQ(prefs->GetInt("Vibrate"), 1) << "the toggle writes the stored key";
  Manager().Vibrate(30);
  EXPECT_EQ(dynamic_cast<RecordingDevice&>(app->GetDevice()).Vibrations(), (std::vector<int64_t>{30}));
}

TEST_F(Menus, TheVolumeSliderStoresAndAppliesTheVolume) {
  LaunchStages();
  S().FindObjectOfType<InterfaceScript>()->SetVolume(0.25f);
  EXPECT_EQ(prefs->GetFloat("Volume"), 0.25f);
  for (AudioSource* s : FindAudioSources(S())) EXPECT_EQ(s->Volume(), 0.25f) << s->GetGameObject().Name();
  // The music is one of them, and it loops on past the length of its clip.
  AudioSource* music = S().Find("Music")->GetComponent<AudioSource>();
  ASSERT_TRUE(music->Clip());
  Tick(static_cast<int>(music->Clip()->Duration() * 60) + 60);
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_EQ(music->Volume(), 0.25f);
}

TEST_F(Menus, TheCameraShakeOnlyMovesBackAndRestoresThePose) {
  LaunchStages();
  Tick(80);  // the intro is over
  Transform& cam = Camera::Main(S())->GetTransform();
  const Vector3 p0 = cam.Position();
  const Vector3 e0 = cam.LocalEulerAngles();
  Manager().ShakeCamera();
  bool moved = false;
  for (int i = 0; i < 70; ++i) {
    Vector3 d = cam.Position() - p0;
    for (float c : {d.x, d.y, d.z}) {
      EXPECT_LE(c, 1e-4f);
      moved |= c < -1.0f;
    }
    Tick();
  }
  EXPECT_TRUE(moved);
  EXPECT_NEAR(Distance(cam.Position(), p0), 0, 1e-4f);
  EXPECT_LT(Angle(Quaternion::Euler(cam.LocalEulerAngles()), Quaternion::Euler(e0)), 0.01f);
  Manager().CameraShakeDuration = 0;
  Manager().ShakeCamera();
  EXPECT_NEAR(Distance(cam.Position(), p0), 0, 1e-4f) << "a shake of no length only restores";
}

TEST_F(Menus, APanelKeepsExactlyOneBackdropJustBeforeIt) {
  LaunchStages();
  GameObject& options = *GC().OptionsMenu;
  Transform& canvas = *options.GetTransform().Parent();
  auto backdrops = [&] {
    int n = 0;
    for (Transform* c : canvas.Children()) n += c->GetGameObject().Name() == "DarkBackdrop" && !c->GetGameObject().IsDestroyRequested();
    return n;
  };
  options.SetActive(true);
  options.SetActive(false);
  options.SetActive(true);
  Tick();
  EXPECT_EQ(backdrops(), 1);
  const int at = options.GetTransform().SiblingIndex();
  EXPECT_EQ(canvas.Child(static_cast<size_t>(at - 1))->GetGameObject().Name(), "DarkBackdrop");
  options.SetActive(false);
  Tick();
  EXPECT_EQ(backdrops(), 0);
}

TEST_F(Menus, EscapeOpensTheOptionsAndASecondEscapeClosesThem) {
  LaunchStages();
  Tick(80);
  PressEscape();
  EXPECT_TRUE(GC().Paused);
  EXPECT_TRUE(GC().OptionsMenu->ActiveSelf()) << "the press that opened the panel does not also close it";
  PressEscape();
  EXPECT_FALSE(GC().OptionsMenu->ActiveSelf());
  EXPECT_FALSE(GC().Paused) << "Escape fired the panel's close button (Resume)";
  EXPECT_TRUE(GC().InGameMenu->ActiveSelf());
}

TEST_F(Menus, EscapeShowsThePanelToAppearUnlessTheCloseListenerHidThePanelItself) {
  LaunchStages();
  GameObject& panel = *Manager().PrivacyPolicyMenu;
  Menu& menu = *panel.GetComponent<Menu>();
  GameObject& next = S().CreateObject("Next");
  next.SetActive(false);
  menu.MenuAppearWhenClosed = &next;
  // The privacy notice's OK deactivates its own panel: the hide routine ends there.
  panel.SetActive(true);
  Tick();
  PressEscape();
  EXPECT_FALSE(panel.ActiveSelf());
  EXPECT_FALSE(next.ActiveSelf());
  // A close button that leaves the panel alone: hidden at the end of that frame, next shown.
  Button& plain = S().CreateObject("Plain").AddComponent<Button>();
  menu.CloseButton = &plain;
  int clicks = 0;
  plain.onClick.AddListener([&] { ++clicks; });
  panel.SetActive(true);
  Tick();
  PressEscape();
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(panel.ActiveSelf());
  EXPECT_TRUE(next.ActiveSelf());
}

TEST_F(Menus, PagingClampsAndShowsTheRightButtons) {
  LaunchStages();
  Manager().OpenLevelsMenu(0);
  Tick();
  EXPECT_FALSE(Manager().LevelListPrevBtn->ActiveSelf());
  EXPECT_TRUE(Manager().LevelListNextBtn->ActiveSelf());
  EXPECT_EQ(Manager().StageIndexInfoText->text, "1");
  EXPECT_EQ(Manager().StageInfoText->text, "A");
  Manager().MoveStageList(5);
  EXPECT_EQ(Manager().CurrentShowedStageId, 2);
  EXPECT_TRUE(Manager().LevelListPrevBtn->ActiveSelf());
  EXPECT_FALSE(Manager().LevelListNextBtn->ActiveSelf());
  Manager().MoveStageList(-9);
  EXPECT_EQ(Manager().CurrentShowedStageId, 0);
  EXPECT_EQ(ShownEntry()->StageId, 0);
  // Opening again at another stage ends, once the old entries are gone, on that stage.
  Manager().OpenLevelsMenu(1);
  Tick();
  ASSERT_NE(ShownEntry(), nullptr);
  EXPECT_EQ(ShownEntry()->StageId, 1);
  int shown = 0;
  for (Transform* c : Content().GetTransform().Children()) shown += c->GetGameObject().ActiveInHierarchy();
  EXPECT_EQ(shown, 1);
}

TEST_F(Menus, TheShippedCataloguePagesThroughAllTenStages) {
  UseShippedContent();
  Launch();
  ASSERT_EQ(GC().Stages.size(), 10u);
  Manager().OpenLevelsMenu(0);
  Tick();
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Manager().StageIndexInfoText->text, std::to_string(i + 1));
    EXPECT_EQ(Manager().StageInfoText->text, GC().Stages[static_cast<size_t>(i)].StageName);
    EXPECT_EQ(Manager().LevelListPrevBtn->ActiveSelf(), i > 0);
    EXPECT_EQ(Manager().LevelListNextBtn->ActiveSelf(), i < 9);
    ASSERT_NE(ShownEntry(), nullptr);
    EXPECT_EQ(ShownEntry()->StageId, i);
    Manager().MoveStageList(1);
    Tick();
  }
  EXPECT_EQ(Manager().CurrentShowedStageId, 9) << "paging stops at the last stage";
  Tick(13);
  ASSERT_EQ(Buttons().size(), 12u);
  for (GameLevelOpen* b : Buttons()) EXPECT_FALSE(b->Unlocked) << "a new player finds the tenth stage shut";
}

TEST_F(Menus, LevelButtonsAppearOnePerFrameInTheirThreeLooks) {
  LaunchStages();
  Manager().OpenLevelsMenu(0);
  std::vector<size_t> counts;
  for (int i = 0; i < 9; ++i) {
    Tick();
    counts.push_back(Buttons().size());
  }
  EXPECT_EQ(counts, (std::vector<size_t>{1, 2, 3, 4, 5, 6, 6, 6, 6}));
  const GameLevelOpen def;
  auto look = [](GameLevelOpen* b) { return b->GetComponent<UiImage>()->color; };
  auto locked = [](GameLevelOpen* b) { return b->GetGameObject().ChildObject(1)->ActiveSelf(); };
  auto buttons = Buttons();
  // Open by progress; open by progress and listed by video; locked; locked; by video; locked.
  EXPECT_EQ(look(buttons[0]), def.UnlockedColor);
  EXPECT_EQ(look(buttons[1]), def.AdsUnlockedColor);
  EXPECT_TRUE(buttons[1]->Unlocked);
  EXPECT_EQ(look(buttons[2]), def.LockedColor);
  EXPECT_TRUE(locked(buttons[2]));
  EXPECT_FALSE(buttons[2]->Unlocked);
  EXPECT_EQ(look(buttons[4]), def.AdsUnlockedColor);
  EXPECT_TRUE(buttons[4]->Unlocked);
  EXPECT_FALSE(locked(buttons[4]));
  EXPECT_EQ(buttons[0]->GetGameObject().ChildObject(0)->GetComponent<Text>()->text, "1");

  // A locked stage shows every level locked, even one listed by video.
  Manager().MoveStageList(1);
  Tick(5);
  for (GameLevelOpen* b : Buttons()) {
    EXPECT_FALSE(b->Unlocked);
    EXPECT_TRUE(locked(b));
  }
}

// The browser's progress marks and the stage line, read from the stored progress and the
// stored bests; and the locked stage's offer names the other way in.
TEST_F(Menus, LevelsAreMarkedClearedCurrentOrLockedAndTheStageShowsItsProgress) {
  LaunchStages([](PreferenceStore& p) {
    p.SetString("BestVolleys", R"({"0/0":4,"2/3":9})");
    p.SetString("Stars", R"({"0/0":2,"0/1":3,"2/3":3})");
  });
  Manager().OpenLevelsMenu(0);
  Tick(8);
  // Each open level shows its best stars, and the stage its total of all it offers; a
  // locked level shows none.
  auto stars = [&] {
    std::vector<std::string> out;
    for (GameLevelOpen* b : Buttons()) out.push_back(b->GetGameObject().ChildObject(4)->GetComponent<Text>()->text);
    return out;
  };
  EXPECT_EQ(stars(), (std::vector<std::string>{"\u2605\u2605\u2606", "\u2605\u2605\u2605", "", "", "", ""}));
  EXPECT_EQ(Named("StageStarsText").GetComponent<Text>()->text, "\u2605 5 of 18");
  auto badges = [&] {
    std::string out;  // c cleared, > current, . neither
    for (GameLevelOpen* b : Buttons()) {
      GameObject& g = b->GetGameObject();
      const bool cleared = g.ChildObject(2)->ActiveSelf(), current = g.ChildObject(3)->ActiveSelf();
      EXPECT_FALSE(cleared && current);
      out += cleared ? 'c' : current ? '>' : '.';
    }
    return out;
  };
  // Level 1 has a best; level 2, open, is next to play; the video-opened level 5 is open but
  // not the next; the rest are locked.
  EXPECT_EQ(badges(), "c>....");
  EXPECT_EQ(Named("StageProgressText").GetComponent<Text>()->text, "Stage 1 of 3    1/6");

  // A closed stage marks nothing, even a level with a best, and its offer says how else it opens.
  Manager().MoveStageList(2);
  Tick(14);
  EXPECT_EQ(badges(), "............");
  EXPECT_EQ(Named("StageProgressText").GetComponent<Text>()->text, "Stage 3 of 3    0/12");
  EXPECT_EQ(Named("StageStarsText").GetComponent<Text>()->text, "\u2605 3 of 36");
  Buttons()[0]->GetComponent<Button>()->onClick.Invoke();
  Tick();
  EXPECT_TRUE(Named("StageLockedMenu").ActiveSelf());
  EXPECT_EQ(Named("StageLockedWay").GetComponent<Text>()->text, "or clear Stage 2 to open it");

  // Progress kept before bests were: a level behind the open range counts as cleared, unless
  // the level after it was opened by a video.
  app.reset();
  LaunchStages([](PreferenceStore& p) {
    p.SetString("StageData", R"({"UnlockedStageLevels":[4,0,0],"UnlockedStages":[false,true,true],)"
                             R"("AdsUnlockedLevels":[{"AdsUnlockedLevels":[2]},{"AdsUnlockedLevels":[]},{"AdsUnlockedLevels":[]}]})");
    p.SetString("BestVolleys", "not json");
  });
  Manager().OpenLevelsMenu(0);
  Tick(8);
  // Level 3 was opened by video, so level 2 is not proven cleared and is the next to play.
  EXPECT_EQ(badges(), "c>c...");
}

// Losing the window's focus (the Pause key) pauses play as Escape does; with a panel over
// the level it changes nothing, so coming back never finds a panel closed behind its back.
TEST_F(Menus, LosingTheFocusPausesPlayWithTheOptionsPanel) {
  LaunchStages();
  Tick(5);
  auto pause = [&] { TickWith(app->GetEngine(), [](Input& in) { in.KeyDown(Key::Pause); }); };
  pause();
  EXPECT_TRUE(GC().Paused);
  EXPECT_TRUE(GC().OptionsMenu->ActiveSelf());
  EXPECT_FALSE(GC().InGameMenu->ActiveSelf());
  pause();
  EXPECT_TRUE(GC().OptionsMenu->ActiveSelf()) << "a second loss leaves the panel open";
  Named("ResumeButton").GetComponent<Button>()->onClick.Invoke();
  EXPECT_FALSE(GC().Paused);
  Manager().OpenLevelsMenu(0);
  Tick();
  pause();
  EXPECT_TRUE(Manager().LevelAndStageMenu->ActiveSelf());
  EXPECT_FALSE(GC().OptionsMenu->ActiveSelf());
}

TEST_F(Menus, ClickingAnOpenLevelPlaysItAndClosesTheBrowser) {
  LaunchStages();
  Manager().OpenLevelsMenu(0);
  Tick(4);
  GameLevelOpen* second = Buttons()[1];
  second->GetComponent<Button>()->onClick.Invoke();
  EXPECT_EQ(GC().CurrentLevel, 1);
  EXPECT_FALSE(Manager().LevelAndStageMenu->ActiveSelf());
  EXPECT_TRUE(GC().InGameMenu->ActiveSelf());
  Tick();
  EXPECT_TRUE(Content().GetTransform().Children().empty()) << "the entries are gone";
  EXPECT_EQ(GC().BeforePlayingLevelText->text, "Level 2");
}

// Where the game cannot end itself (a web page cannot close its tab), the options offer no
// Quit: Resume alone, in the middle.
TEST_F(Menus, TheOptionsOfferQuitOnlyWhereTheGameCanEndItself) {
  struct PageDevice final : Device {
    void Vibrate(int64_t) override {}
    void Quit() override {}
    bool CanQuit() const override { return false; }

   protected:
    bool OpenCheckedUrl(const std::string&) override { return true; }
  };
  static const Desktop page{CreateSilentAudioDevice, [](Scene&) -> std::unique_ptr<Device> { return std::make_unique<PageDevice>(); },
                            nullptr, nullptr};
  for (const Desktop* tried : {static_cast<const Desktop*>(nullptr), &page}) {
    SCOPED_TRACE(tried ? "a page" : "a desktop");
    platform = tried;
    Launch();
    GC().OptionsMenu->SetActive(true);
    Tick();
    EXPECT_EQ(S().Find("QuitButton") != nullptr, !tried);
    GameObject* resume = S().Find("ResumeButton");
    ASSERT_NE(resume, nullptr);
    EXPECT_EQ(resume->GetComponent<UiRect>()->anchoredPosition.x == 0.0f, tried != nullptr);
  }
}

TEST(ShippedSettings, ThePrivacyPolicyIsAPageThatShipsWithTheGame) {
  const std::filesystem::path assets = std::filesystem::path(BV_SOURCE_DIR) / "assets";
  const GameSettings settings = LoadGameSettings(assets / "settings.json");
  EXPECT_TRUE(IsShippedPageName(settings.privacyPolicyUrl)) << settings.privacyPolicyUrl;
  EXPECT_TRUE(std::filesystem::is_regular_file(assets / settings.privacyPolicyUrl));
  EXPECT_EQ(settings.privacyPolicyUrl, GameSettings{}.privacyPolicyUrl) << "the built-in default agrees";
}

// The scene reads its settings file once for the menus and the advert panels both: a broken
// file is reported once, not once per reader.
TEST_F(Menus, ABrokenSettingsFileIsReportedOnce) {
  settingsFile = dir / "settings.json";
  std::ofstream(settingsFile) << "[\"not an object\"]";
  ClearEngineLines();
  LaunchStages();
  const auto reported = std::count_if(EngineLines().begin(), EngineLines().end(), [](const std::string& l) {
    return l.find("settings.json is not a JSON object") != std::string::npos;
  });
  EXPECT_EQ(reported, 1);
}

TEST_F(Menus, OnlyWebAddressesAreOpened) {
  LaunchStages();
  auto& device = dynamic_cast<RecordingDevice&>(app->GetDevice());
  Manager().OpenURL("https://brickvolley.example.org/privacy");
  Manager().OpenURL("file:///etc/passwd");
  EXPECT_EQ(device.OpenedUrls(), (std::vector<std::string>{"https://brickvolley.example.org/privacy"}));
  EXPECT_EQ(device.RefusedUrls().size(), 1u);
}

// Reset progress asks first; confirmed, it erases the progress, the last level, the bests and
// the stars (not the settings), puts the catalogue's own progress back and starts the first level.
TEST_F(Menus, ResetProgressAsksThenStartsOverKeepingTheSettings) {
  LaunchStages([](PreferenceStore& p) {
    p.SetString("StageData", R"({"UnlockedStageLevels":[6,3,1],"UnlockedStages":[false,false,false],)"
                             R"("AdsUnlockedLevels":[{"AdsUnlockedLevels":[]},{"AdsUnlockedLevels":[2]},{"AdsUnlockedLevels":[]}]})");
    p.SetString("BestVolleys", R"({"0/0":4})");
    p.SetString("Stars", R"({"0/0":3})");
    p.SetInt("LatestOpenedStage", 1);
    p.SetInt("LatestOpenedLevel", 2);
    p.SetFloat("Volume", 0.25f);
  });
  Tick(3);
  ASSERT_EQ(GC().CurrentStage, 1);
  Named("PauseButton").GetComponent<Button>()->onClick.Invoke();
  Tick();
  auto reset = [&] {
    Named("ResetProgressButton").GetComponent<Button>()->onClick.Invoke();
    Tick();
    EXPECT_TRUE(Named("ResetProgressMenu").ActiveSelf());
  };
  reset();
  Named("ResetCancelButton").GetComponent<Button>()->onClick.Invoke();
  Tick();
  EXPECT_EQ(S().Find("ResetProgressMenu"), nullptr);
  EXPECT_TRUE(prefs->HasKey("Stars")) << "cancelled: nothing erased";
  EXPECT_TRUE(GC().OptionsMenu->ActiveSelf());

  reset();
  Named("ResetConfirmButton").GetComponent<Button>()->onClick.Invoke();
  Tick(3);
  EXPECT_FALSE(GC().OptionsMenu->ActiveSelf());
  EXPECT_FALSE(GC().Paused);
  EXPECT_EQ(GC().CurrentStage, 0);
  EXPECT_EQ(GC().CurrentLevel, 0);
  EXPECT_EQ(GC().Stages[0].UnlockedLevels, 2) << "as the catalogue ships it";
  EXPECT_EQ(GC().Stages[0].AdsUnlockedLevels, (std::vector<int32_t>{4, 1}));
  EXPECT_TRUE(GC().Stages[1].Locked);
  EXPECT_FALSE(prefs->HasKey("BestVolleys"));
  EXPECT_FALSE(prefs->HasKey("Stars"));
  EXPECT_EQ(nlohmann::json::parse(prefs->GetString("StageData"))["UnlockedStageLevels"], nlohmann::json::parse("[2,0,0]"))
      << "saved afresh as the first level starts";
  EXPECT_EQ(prefs->GetFloat("Volume"), 0.25f);
  EXPECT_EQ(prefs->GetString("Privacy Policy"), "SET");
}

// On the desktop the options offer fullscreen; the switch follows the window (F11 may change
// it behind the panel's back) and flipping it switches the window. The start card says click.
TEST_F(Menus, TheDesktopOffersFullscreenAndSaysClick) {
  struct FakeWindow : WindowMode {
    bool full = false;
    int changes = 0;
    bool IsFullscreen() const override { return full; }
    void SetFullscreen(bool on) override { full = on, ++changes; }
  } window;
  LaunchStages();
  EXPECT_EQ(Named("TapToStart").GetComponent<Text>()->text, "Tap the field to start");
  app.reset();
  desktop = true;
  LaunchStages();
  EXPECT_EQ(Named("TapToStart").GetComponent<Text>()->text, "Click the field to start");
  S().SetService<WindowMode>(&window);
  Named("PauseButton").GetComponent<Button>()->onClick.Invoke();
  Tick();
  Toggle& sw = *Named("FullscreenToggle").GetComponent<Toggle>();
  EXPECT_FALSE(sw.IsOn());
  window.full = true;  // F11
  Tick();
  EXPECT_TRUE(sw.IsOn());
  EXPECT_EQ(window.changes, 0);
  sw.SetIsOn(false);
  EXPECT_FALSE(window.full);
  EXPECT_EQ(window.changes, 1);
  S().SetService<WindowMode>(nullptr);
}

}  // namespace
}  // namespace bv::test

namespace bv::test {
namespace {

TEST_F(Menus, SetSceneLoadsTheSceneAgainAtTheEndOfTheFrame) {
  LaunchStages();
  ObjectRef<GameController> before(&GC());
  GC().Stages[0].UnlockedLevels = 4;  // in memory only, as after a clear before its save
  S().FindObjectOfType<InterfaceScript>()->SetScene(0);
  EXPECT_TRUE(before) << "still there until the frame ends";
  Tick();
  EXPECT_FALSE(before);
  Tick();
  ASSERT_NE(GameController::Find(S()), nullptr);
  EXPECT_EQ(S().FindObjectsOfType<GameController>().size(), 1u);
  EXPECT_EQ(GC().Stages[0].UnlockedLevels, 2) << "the new scene reads the stored progress";
}

}  // namespace
}  // namespace bv::test
