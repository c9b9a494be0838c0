// The advertising adapter and the advert flows, over a scripted advertising service: the
// adapter's listener rules, unlocking by video, and the between-level cycle of four.
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/platform/scripted_ads_service.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_image.h"
#include "game/ads/advertisment.h"
#include "game/browser/game_level_open.h"
#include "game/progress/game_stages_data.h"
#include "game/ui/interface_script.h"
#include "game_fixture.h"

namespace bv::test {
namespace {

const std::map<char, Px> kLegend = {
    {'R', {230, 80, 80, 255}},
    {'9', {0, 0, 0, 255}},  // value 100: keeps the level from being cleared by chance
};

// Each launch builds a new app and points `ads` and `prefs` at that app's own objects. References
// taken with Adapter() or Manager() therefore belong to one launch, and tests that loop over cases
// fetch them again each time round.
class Adverts : public GameFixture {
 protected:
  // Borrowed: the app owns the service, so the pointer is good only until the next launch resets
  // the app.
  ScriptedAdsService* ads = nullptr;

  // Stage A: open, `unlocked` levels open and `adsLevels` open by video, 5 levels.
  // Stage B: locked, level 0 listed as open by video, 3 levels.
  void LaunchStages(int unlocked = 1, const std::string& adsLevels = "[]") {
    // The top two rows are a key, not bricks: they pair the colour R with the value 100. The
    // bricks are the two in the last row. All levels of both stages share this map.
    SaveMap("m.png", DrawMap({"R..", "9..", "R.R"}, kLegend));
    // Joins n copies of one level entry, with a comma before each but the first. levels(2) gives
    // {"LevelMap":"m.png"},{"LevelMap":"m.png"}.
    auto levels = [](int n) {
      std::string s;
      for (int i = 0; i < n; ++i) s += std::string(i ? "," : "") + "{\"LevelMap\":\"m.png\"}";
      return s;
    };
    // Stage B leaves out "Locked" and "UnlockedLevels", so the tests that need it locked rest on
    // the catalogue's defaults.
    WriteCatalogue("{\"stages\":[{\"StageName\":\"A\",\"Locked\":false,\"UnlockedLevels\":" + std::to_string(unlocked) +
                   ",\"AdsUnlockedLevels\":" + adsLevels + ",\"Levels\":[" + levels(5) +
                   "]},{\"StageName\":\"B\",\"AdsUnlockedLevels\":[0],\"Levels\":[" + levels(3) + "]}]}");
    LaunchScripted();
  }

  // As Launch, with the scripted service in place of the local one.
  void LaunchScripted() {
    // The adapter is one per process: the last run's must be gone before this one starts.
    app.reset();
    // The preferences are filled before the app starts, so the start already finds the privacy
    // policy answered and its notice does not lie over the menus the tests click.
    auto store = std::make_unique<MemoryPreferenceStore>();
    store->SetString("Privacy Policy", "SET");
    // Both raw pointers are taken before the moves below, which leave the unique_ptrs empty.
    prefs = store.get();
    auto scripted = std::make_unique<ScriptedAdsService>();
    ads = scripted.get();
    GameAppOptions o;
    o.content.catalogueFile = dir / "stages.json";
    o.content.soundsDir = std::filesystem::path(BV_SOURCE_DIR) / "assets" / "sounds";
    o.prefs = std::move(store);
    o.adsService = std::move(scripted);
    app = std::make_unique<GameApp>(std::move(o));
    ASSERT_TRUE(app->Start());
    // One frame lets the scene's start-up work run. The console is cleared after it, so tests can
    // compare whole logs or index them from 0.
    Tick();
    ClearConsole();
  }

  Advertisment& Adapter() { return *S().FindObjectOfType<Advertisment>(); }
  // An empty reference counts as not shown. Only the panel's own active flag is read, not its
  // parents'.
  bool Shown(const ObjectRef<GameObject>& panel) { return panel && panel->ActiveSelf(); }
  std::vector<std::string> Console() { return ConsoleLines(); }
  int Clicks() { return S().FindObjectOfType<InterfaceScript>()->ClickAudio->PlayCount(); }
  const GameStage& Stage(int i) { return GC().Stages[static_cast<size_t>(i)]; }

  // A click on a locked level of the browser, then on the panel's watch button.
  void WatchFor(int stage, int level) {
    // The browser and the panel each get a frame before the next step, so the click lands on a
    // panel that has been through a tick. It returns with the video requested but not loaded.
    Manager().OpenLevelsMenu(stage);
    Tick();
    Manager().OpenLockedLevel(stage, level);
    Tick();
    // The stage's lock decides first: in a locked stage the stage panel is the one that opens,
    // whichever level was clicked.
    ClickElement(app->GetEngine(), GC().Stages[static_cast<size_t>(stage)].Locked ? "StageLockedMenuWatchButton"
                                                                                  : "LevelLockedMenuWatchButton");
  }
  // The video loads, is shown and is watched to the end.
  void WatchToTheEnd() {
    // The end of the load runs the attempt's loaded listener, and that listener shows the video;
    // the assertion proves it did. Watching to the end then raises the reward first and the close
    // after it.
    ads->FinishVideoLoad(true);
    ASSERT_TRUE(ads->VideoOnScreen());
    ads->WatchVideoToTheEnd();
  }
};

// --- The adapter -------------------------------------------------------------------------

TEST_F(Adverts, EachNotificationRunsAndClearsOnlyItsOwnListenersThenLogs) {
  // The values double as indexes into `events` below, so the two orders must match.
  enum Ev { Loaded, Failed, Closed, Rewarded };
  struct Case {
    const char* name;
    std::function<void(ScriptedAdsService&)> raise;
    Ev ran;
    std::vector<Ev> cleared;  // besides the one that ran
    const char* line;
  } cases[] = {
      {"loaded", [](ScriptedAdsService& s) { s.FinishVideoLoad(true); }, Loaded, {}, "Ads Loaded"},
      {"failed", [](ScriptedAdsService& s) { s.FinishVideoLoad(false); }, Failed, {}, "Failed to load Ad"},
      {"closed", [](ScriptedAdsService& s) { s.CloseVideo(); }, Closed, {}, "Ad Closed"},
      {"left", [](ScriptedAdsService& s) { s.LeaveApplication(); }, Closed, {}, "Ad Closed"},
      // The close that follows a reward must find no close listener.
      {"rewarded", [](ScriptedAdsService& s) { s.RaiseRewarded(); }, Rewarded, {Closed}, "Video Ad Rewarded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LaunchStages();
    Advertisment& a = Adapter();
    a.RequestRewardBasedVideo();
    // A close or a reward needs a video on screen, so those cases load and show one first. The
    // other two must keep the load outstanding, because ending it is what they raise.
    const bool onScreen = c.ran == Closed || c.ran == Rewarded;
    if (onScreen) {
      ads->FinishVideoLoad(true);
      a.ShowRewardedVideoAds();
      a.RewardedVideoAdReady = true;  // the handler must clear it whatever came before
    }
    AdsFunc* events[] = {&a.AdsLoadedEvents, &a.AdsFailedToLoadEvents, &a.AdsClosedEvents, &a.AdsRewardedEvents};
    // Listeners note the console's length as they run. A length equal to `before` proves that the
    // adapter had not logged yet.
    std::vector<std::pair<int, size_t>> ran;  // event, console lines when it ran
    for (int e = 0; e < 4; ++e) events[e]->AddListener([&ran, e] { ran.push_back({e, ConsoleLines().size()}); });
    // Measured after the set-up, so the "Ads Loaded" line of the on-screen cases is not counted.
    const size_t before = ConsoleLines().size();
    c.raise(*ads);
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0].first, c.ran);
    EXPECT_EQ(ran[0].second, before) << "the log line comes after the listeners";
    ASSERT_EQ(ConsoleLines().size(), before + 1);
    EXPECT_EQ(ConsoleLines().back(), c.line);
    EXPECT_FALSE(a.RewardedVideoAdReady);
    for (int e = 0; e < 4; ++e) {
      // For "rewarded", ran is 3 and cleared holds 2: events 2 and 3 end with no listener, while 0
      // and 1 keep theirs.
      const bool gone = e == c.ran || std::find(c.cleared.begin(), c.cleared.end(), e) != c.cleared.end();
      EXPECT_EQ(events[e]->ListenerCount(), gone ? 0u : 1u) << "event " << e;
    }
  }
}

TEST_F(Adverts, ASecondVideoRequestWhileOneIsOutstandingSendsNothingButClearsListeners) {
  LaunchStages();
  Advertisment& a = Adapter();
  a.RequestRewardBasedVideo();
  ASSERT_EQ(ads->VideoLoads(), std::vector<std::string>{a.VidId});
  EXPECT_FALSE(a.VidId.empty());
  EXPECT_TRUE(ads->VideoRequests()[0].keywords.empty()) << "a request with no options";
  // Whatever its name suggests, the flag is set by the request and cleared by the notification
  // that ends it, a successful load included. It marks a request in progress, not a video ready to
  // show.
  EXPECT_TRUE(a.RewardedVideoAdReady);
  for (AdsFunc* e : {&a.AdsLoadedEvents, &a.AdsFailedToLoadEvents, &a.AdsClosedEvents, &a.AdsRewardedEvents})
    e->AddListener([] {});
  // The flag is still set, so no second load goes out, yet the listeners of three events are
  // dropped before that is decided or regardless of it.
  a.RequestRewardBasedVideo();
  EXPECT_EQ(ads->VideoLoads().size(), 1u);
  EXPECT_EQ(a.AdsLoadedEvents.ListenerCount(), 0u);
  EXPECT_EQ(a.AdsFailedToLoadEvents.ListenerCount(), 0u);
  EXPECT_EQ(a.AdsRewardedEvents.ListenerCount(), 0u);
  EXPECT_EQ(a.AdsClosedEvents.ListenerCount(), 1u) << "close listeners stay";
  // Once the load has ended a request goes out again.
  ads->FinishVideoLoad(false);
  // The failed load cleared the flag, which is what lets this request through.
  a.RequestRewardBasedVideo();
  EXPECT_EQ(ads->VideoLoads().size(), 2u);
}

TEST_F(Adverts, TwoInterstitialRequestsMakeOneAndEveryShowAttemptDiscardsIt) {
  LaunchStages();
  Advertisment& a = Adapter();
  a.showInterstitialAd();
  EXPECT_EQ(Console(), std::vector<std::string>{"Interstitial Not Loaded!"}) << "never requested";
  a.RequestInterstitialAds();
  a.RequestInterstitialAds();
  ASSERT_EQ(ads->Interstitials().size(), 1u);
  // The test holds its own handle, so it can still ask the advert whether it was destroyed after
  // the adapter has let go of it.
  const auto first = ads->Interstitials()[0];
  EXPECT_EQ(first->UnitId(), a.IntId);
  EXPECT_EQ(first->Loads().size(), 1u);
  // A show attempt uses the advert up even when it fails: it is destroyed and the adapter's member
  // goes back to null. Without that reset the next request would count as a repeat and create
  // nothing.
  a.showInterstitialAd();  // still loading
  EXPECT_EQ(Console().back(), "Interstitial Not Loaded!");
  EXPECT_TRUE(first->IsDestroyed());
  EXPECT_EQ(a.Interstitial, nullptr);

  a.RequestInterstitialAds();
  ASSERT_EQ(ads->Interstitials().size(), 2u) << "the next request starts afresh";
  const auto second = ads->Interstitials()[1];
  second->FinishLoad(true);
  ClearConsole();
  a.showInterstitialAd();
  EXPECT_EQ(second->Shows(), 1);
  EXPECT_TRUE(second->IsDestroyed());
  EXPECT_EQ(a.Interstitial, nullptr);
  // A show that succeeds logs nothing.
  EXPECT_TRUE(Console().empty());
}

TEST_F(Adverts, ShowingAVideoThatIsNotLoadedOnlyLogs) {
  LaunchStages();
  Advertisment& a = Adapter();
  int heard = 0;
  for (AdsFunc* e : {&a.AdsLoadedEvents, &a.AdsFailedToLoadEvents, &a.AdsClosedEvents, &a.AdsRewardedEvents})
    e->AddListener([&heard] { ++heard; });
  a.RequestRewardBasedVideo();
  // Unlike an interstitial, a video that is not loaded survives a failed show: its request stays
  // outstanding and no listener runs.
  a.ShowRewardedVideoAds();
  EXPECT_EQ(Console(), std::vector<std::string>{"Rewarded Video Ads Not Loaded"});
  EXPECT_EQ(ads->VideoShows(), 0);
  EXPECT_EQ(heard, 0);
  EXPECT_TRUE(a.RewardedVideoAdReady) << "the request is still outstanding";
}

TEST_F(Adverts, AReloadedSceneKeepsExactlyOneAdapterWithItsPendingRequest) {
  LaunchStages();
  ObjectRef<Advertisment> first(&Adapter());
  EXPECT_EQ(Advertisment::Instance, first);
  first->RequestRewardBasedVideo();
  S().LoadScene(0);
  Tick(2);
  // The reloaded scene must not leave an adapter of its own beside the kept one. A second
  // subscriber would also log each notification twice.
  ASSERT_EQ(S().FindObjectsOfType<Advertisment>().size(), 1u);
  EXPECT_EQ(ObjectRef<Advertisment>(&Adapter()), first);
  EXPECT_TRUE(first->RewardedVideoAdReady);
  // One subscription to the service, not two.
  ads->FinishVideoLoad(true);
  EXPECT_EQ(Console(), std::vector<std::string>{"Ads Loaded"});
  // The new scene's manager reaches the kept adapter.
  Manager().FinishedLevelCount = 1;
  // A count of 1 means the level now starting is the second of the cycle, the one that requests an
  // interstitial.
  Manager().RequestAds();
  EXPECT_EQ(ads->Interstitials().size(), 1u);
}

// --- Unlocking by video ------------------------------------------------------------------

TEST_F(Adverts, AVideoWatchedToTheEndOpensTheLevelAndShowsTheBrowserInItsVideoLook) {
  LaunchStages(1);
  Game_Manager& m = Manager();
  // The steps of WatchFor are written out here so that the panels can be checked between them.
  m.OpenLevelsMenu(0);
  Tick();
  m.OpenLockedLevel(0, 2);
  EXPECT_TRUE(Shown(m.LevelLockedMenu));
  EXPECT_FALSE(Shown(m.StageLockedMenu));
  EXPECT_FALSE(Shown(m.LevelAndStageMenu));
  Tick();
  const int clicks = Clicks();
  ClickElement(app->GetEngine(), "LevelLockedMenuWatchButton");
  EXPECT_EQ(Clicks(), clicks + 1) << "the watch handler plays the click once";
  EXPECT_FALSE(Shown(m.LevelLockedMenu));
  EXPECT_TRUE(Shown(m.AdsLoadingMenu));
  EXPECT_EQ(ads->VideoLoads().size(), 1u);

  ads->FinishVideoLoad(true);
  EXPECT_EQ(ads->VideoShows(), 1);
  EXPECT_FALSE(Shown(m.AdsLoadingMenu));
  ads->WatchVideoToTheEnd();
  // The reward listener logs the unlock before the adapter logs the reward, and the close comes
  // last. This line counts stages and levels from 1: stage 0, level 2 reads "Stage 1Level 3".
  EXPECT_EQ(Console(), (std::vector<std::string>{"Ads Loaded", "Stage 1Level 3 Unlocked.", "Video Ad Rewarded",
                                                 "Ad Closed"}));
  EXPECT_EQ(Stage(0).AdsUnlockedLevels, std::vector<int32_t>{2});
  EXPECT_EQ(Stage(0).UnlockedLevels, 1) << "level 1 is still locked, so 2 is only listed";
  EXPECT_TRUE(Shown(m.LevelAndStageMenu));
  EXPECT_FALSE(Shown(m.AdsClosedMenu)) << "the close after the reward finds no listener";
  EXPECT_EQ(m.CurrentShowedStageId, 0);
  auto stored = GameStagesDataFromJson(prefs->GetString("StageData"), nullptr);
  ASSERT_TRUE(stored);
  // The outer list has one entry per stage; the inner one holds that stage's level indexes.
  EXPECT_EQ(stored->AdsUnlockedLevels[0].AdsUnlockedLevels, std::vector<int32_t>{2})
      << "the reward is stored at once, not at the next level's save";

  Tick(12);
  const GameLevelOpen* third = nullptr;
  // The browser has been opened twice by now, so buttons already marked for destruction are passed
  // over.
  for (GameLevelOpen* b : S().FindObjectsOfType<GameLevelOpen>())
    if (b->LevelId == 2 && !b->GetGameObject().IsDestroyRequested()) third = b;
  ASSERT_NE(third, nullptr);
  EXPECT_TRUE(third->Unlocked);
  EXPECT_EQ(third->GetComponent<UiImage>()->color, third->AdsUnlockedColor);
}

// UnlockedLevels is a count, so it is also the index of the first closed level. In the first case
// level 1 is that index: the count goes to 2, level 2 is listed so it goes on to 3, and level 3 is
// not listed so it stops. In the second case level 3 lies past index 1, which is not listed, so
// the count stays at 1.
TEST_F(Adverts, TheUnlockArithmetic) {
  struct Case {
    int unlocked;
    const char* listed;
    int level;
    int unlockedAfter;
    // The watched level is appended, not sorted in, and levels absorbed into the open range stay
    // listed.
    std::vector<int32_t> listedAfter;
    const char* line;
  } cases[] = {
      {1, "[2]", 1, 3, {2, 1}, "Stage 1Level 2 Unlocked."},  // the listed run joins the open range
      {1, "[]", 3, 1, {3}, "Stage 1Level 4 Unlocked."},      // beyond the open range: only listed
      {2, "[]", 2, 3, {2}, "Stage 1Level 3 Unlocked."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    LaunchStages(c.unlocked, c.listed);
    WatchFor(0, c.level);
    WatchToTheEnd();
    EXPECT_EQ(Stage(0).UnlockedLevels, c.unlockedAfter);
    EXPECT_EQ(Stage(0).AdsUnlockedLevels, c.listedAfter);
    // Entry 0 is the adapter's "Ads Loaded"; the unlock line follows it.
    EXPECT_EQ(Console()[1], c.line);
  }
}

TEST_F(Adverts, ALockedStageOffersTheStageVideoEvenForAListedLevelAndOpensAtItsFirstLevel) {
  LaunchStages();
  Game_Manager& m = Manager();
  m.OpenLockedLevel(1, 0);
  EXPECT_TRUE(Shown(m.StageLockedMenu));
  EXPECT_FALSE(Shown(m.LevelLockedMenu));
  // The attempt hooks only the stage panel's button, so the level panel's button must have no
  // listener here.
  EXPECT_EQ(m.WatchAdsToUnlockLevelBtn->onClick.ListenerCount(), 0u);
  WatchFor(1, 0);
  WatchToTheEnd();
  EXPECT_EQ(Console()[1], "Stage 1 Unlocked.") << "stage numbers here count from 0";
  EXPECT_FALSE(Stage(1).Locked);
  EXPECT_EQ(Stage(1).UnlockedLevels, 1) << "the first level, not the clicked one";
  // This 0 comes from the catalogue: a stage video adds nothing to the list.
  EXPECT_EQ(Stage(1).AdsUnlockedLevels, std::vector<int32_t>{0});
  EXPECT_EQ(m.CurrentShowedStageId, 1);
  EXPECT_TRUE(Shown(m.LevelAndStageMenu));
}

TEST_F(Adverts, TheStageVideoOpensTheTenthShippedStageAndTheRecordKeepsTenEntries) {
  UseShippedContent();
  LaunchScripted();
  ASSERT_EQ(GC().Stages.size(), 10u);
  // Level 3 is clicked on purpose: the count of 1 below shows that the clicked level plays no part
  // in what a stage video opens.
  WatchFor(9, 3);
  WatchToTheEnd();
  EXPECT_EQ(Console()[1], "Stage 9 Unlocked.");
  EXPECT_FALSE(Stage(9).Locked);
  EXPECT_EQ(Stage(9).UnlockedLevels, 1);
  EXPECT_TRUE(Stage(8).Locked) << "only the stage watched for";
  EXPECT_EQ(Manager().CurrentShowedStageId, 9);
  // Stored at once: a game closed from the browser keeps the stage it paid a video for.
  auto stored = GameStagesDataFromJson(prefs->GetString("StageData"), nullptr);
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->UnlockedStages.size(), 10u);
  // An opened stage is stored as false here, whatever the field's name suggests.
  EXPECT_FALSE(stored->UnlockedStages[9]);
  EXPECT_EQ(stored->UnlockedStageLevels[9], 1);
}

TEST_F(Adverts, AVideoThatFailsClosesEarlyOrIsLeftShowsItsPanelAndOpensNothing) {
  struct Case {
    const char* name;
    std::function<void(ScriptedAdsService&)> end;
    // Tells which panel must appear: the failed-load one, or the closed one that an early close
    // and leaving the application share.
    bool failed;
  } cases[] = {
      {"failed", [](ScriptedAdsService& s) { s.FinishVideoLoad(false); }, true},
      {"closed early",
       [](ScriptedAdsService& s) {
         s.FinishVideoLoad(true);
         s.CloseVideo();
       },
       false},
      {"left",
       [](ScriptedAdsService& s) {
         s.FinishVideoLoad(true);
         s.LeaveApplication();
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LaunchStages();
    Game_Manager& m = Manager();
    WatchFor(0, 3);
    // In the last two cases the successful load shows the video by itself through the attempt's
    // listener, so there is something to close or leave.
    c.end(*ads);
    EXPECT_EQ(Shown(m.AdsFailedToLoadMenu), c.failed);
    EXPECT_EQ(Shown(m.AdsClosedMenu), !c.failed);
    EXPECT_FALSE(Shown(m.AdsLoadingMenu));
    EXPECT_TRUE(Stage(0).AdsUnlockedLevels.empty());
    EXPECT_EQ(Stage(0).UnlockedLevels, 1);
    // Its button takes the player back to the browser.
    Tick();
    ClickElement(app->GetEngine(), c.failed ? "AdsFailedToLoadMenuOkButton" : "AdsClosedMenuOkButton");
    EXPECT_FALSE(Shown(m.AdsFailedToLoadMenu));
    EXPECT_FALSE(Shown(m.AdsClosedMenu));
    EXPECT_TRUE(Shown(m.LevelAndStageMenu));
  }
}

TEST_F(Adverts, ACloseListenerOfAFailedAttemptStaysUntilTheNextClose) {
  LaunchStages();
  Game_Manager& m = Manager();
  WatchFor(0, 3);
  ads->FinishVideoLoad(false);
  m.AdsFailedToLoadMenu->SetActive(false);
  // The failure cleared only its own event's listeners, so the attempt's close listener is still
  // waiting.
  EXPECT_EQ(Adapter().AdsClosedEvents.ListenerCount(), 1u);
  // The between-level video later: its close still reaches the failed attempt's listener.
  m.FinishedLevelCount = 3;
  m.RequestAds();
  EXPECT_EQ(ads->VideoLoads().size(), 2u);
  EXPECT_EQ(Adapter().AdsClosedEvents.ListenerCount(), 1u);
  ads->FinishVideoLoad(true);
  // The new request removed the attempt's loaded listener, so nothing shows this video unless the
  // test does.
  Adapter().ShowRewardedVideoAds();
  ads->CloseVideo();
  EXPECT_FALSE(Shown(m.AdsClosedMenu)) << "the failed attempt showed no video, so this close is not its own";
  EXPECT_EQ(Adapter().AdsClosedEvents.ListenerCount(), 0u);
  EXPECT_TRUE(Stage(0).AdsUnlockedLevels.empty());
}

TEST_F(Adverts, OnlyTheLatestAttemptAnswersTheWatchButtonAndCancelKeepsOnlyTheCloseListener) {
  LaunchStages();
  Game_Manager& m = Manager();
  m.OpenLockedLevel(0, 2);
  // The second attempt replaces the first one's click listener. If both stayed, one video would
  // open levels 2 and 3.
  m.OpenLockedLevel(0, 3);
  EXPECT_EQ(m.WatchAdsToUnlockLevelBtn->onClick.ListenerCount(), 1u);
  Tick();
  ClickElement(app->GetEngine(), "LevelLockedMenuWatchButton");
  WatchToTheEnd();
  EXPECT_EQ(Stage(0).AdsUnlockedLevels, std::vector<int32_t>{3});

  WatchFor(0, 4);
  Tick();
  ClickElement(app->GetEngine(), "AdsLoadingCancelButton");
  const Advertisment& a = Adapter();
  EXPECT_EQ(a.AdsLoadedEvents.ListenerCount() + a.AdsFailedToLoadEvents.ListenerCount() +
                a.AdsRewardedEvents.ListenerCount(),
            0u);
  EXPECT_EQ(a.AdsClosedEvents.ListenerCount(), 1u);
  EXPECT_FALSE(Shown(m.AdsLoadingMenu));
  EXPECT_TRUE(Shown(m.LevelAndStageMenu));
  ads->FinishVideoLoad(true);  // the outstanding load ends with no one listening
  // Cancelling removed the loaded listener, so the late load no longer puts a video on screen.
  EXPECT_EQ(ads->VideoShows(), 1) << "only the first attempt's video was shown";
  EXPECT_EQ(Stage(0).AdsUnlockedLevels, std::vector<int32_t>{3});
}

// --- Between-level adverts ---------------------------------------------------------------

class AdvertCycle : public Adverts {
 protected:
  // Level 0 loses with one brick over the end line, level 1 with three.
  void LaunchLosses() {
    // Below the two key rows there is a single brick, on the bottom row; one step down takes it
    // over the end line.
    SaveMap("one.png", DrawMap({"R..", "9..", "...", "...", "...", "...", "...", "...", "R.."}, kLegend));
    // Of the nine bricks only the three on the bottom row cross the line at the first step.
    SaveMap("three.png", DrawMap({"R..", "9..", "...", "...", "...", "...", "RRR", "RRR", "RRR"}, kLegend));
    WriteCatalogue(OneStage({"one.png", "three.png"}, ",\"UnlockedLevels\":2"));
    LaunchScripted();
  }
  // Prepares the level, starts it with a tap, fires, recalls the volley at once so the
  // bricks step down, and returns when the loss shows.
  void PlayALoss(int level) {
    GC().PlayLevel(0, level, true);
    TickUntil([&] { return GC().PlayerCanClick; });
    Engine& e = app->GetEngine();
    // Press and release at the same point start the level without firing.
    TickWith(e, [](Input& in) { in.PointerDownAt({360, 560}); });
    TickWith(e, [](Input& in) { in.PointerUpAt({360, 560}); });
    TickUntil([&] { return !GC().WaitForBricks; });
    TickWith(e, [](Input& in) { in.PointerDownAt({360, 560}); });
    // Released 40 pixels from the press, the drag counts as an aim and fires; the assertion below
    // checks that a volley is out.
    TickWith(e, [](Input& in) { in.PointerUpAt({360, 600}); });
    ASSERT_TRUE(GC().WaitForBalls);
    GC().TakeAllBalls();
    // TickUntil gives the number of frames it took, so a result under the limit means the end
    // panel did appear.
    ASSERT_LT(TickUntil([&] { return GC().GameEndMenu->ActiveSelf(); }, 60), 60);
    ASSERT_EQ(GC().GameEndMenuStatusText->text, "Lose!");
  }
  // Frames from now until `cond` holds.
  template <class F>
  int FramesUntil(F cond) {
    // The limit lies well above the 150 frames the tests expect, so a late show is reported with
    // its real delay.
    return TickUntil(cond, 400);
  }
};

// At 60 frames a second, 2.5 seconds are 150 frames. The count rises when a level ends, while
// adverts are requested at a level's start: a count of 1 requests the interstitial and a count of
// 3 the video.
TEST_F(AdvertCycle, AnInterstitialAfterTheSecondLevelAndAVideoAfterTheFourthEachTwoAndAHalfSecondsOn) {
  LaunchLosses();
  Game_Manager& m = Manager();
  PlayALoss(0);
  EXPECT_EQ(m.FinishedLevelCount, 1);
  EXPECT_TRUE(ads->Interstitials().empty());

  // Second level (a retry counts as a new level): requested at its start, shown 2.5 s after it ends.
  PlayALoss(0);
  EXPECT_EQ(Console(), std::vector<std::string>{"Request Int"});
  ASSERT_EQ(ads->Interstitials().size(), 1u);
  const auto inter = ads->Interstitials()[0];
  // The load ends while the delay is running, so the advert is ready when its show falls due.
  inter->FinishLoad(true);
  EXPECT_EQ(m.FinishedLevelCount, 2);
  EXPECT_EQ(FramesUntil([&] { return inter->Shows() == 1; }), 150);
  EXPECT_TRUE(inter->IsDestroyed());

  PlayALoss(0);
  EXPECT_EQ(m.FinishedLevelCount, 3);
  EXPECT_EQ(ads->Interstitials().size(), 1u) << "nothing is requested at the third start";
  EXPECT_TRUE(ads->VideoLoads().empty());

  // Fourth: the video.
  PlayALoss(0);
  EXPECT_EQ(Console(), (std::vector<std::string>{"Request Int", "Request Vid"}));
  ASSERT_EQ(ads->VideoLoads().size(), 1u);
  ads->FinishVideoLoad(true);
  EXPECT_EQ(m.FinishedLevelCount, 0) << "the count starts again at the fourth end";
  EXPECT_EQ(FramesUntil([&] { return ads->VideoShows() == 1; }), 150);
  ads->WatchVideoToTheEnd();
  EXPECT_TRUE(Stage(0).AdsUnlockedLevels.empty()) << "a between-level video opens nothing";

  // From a count of 1, one loss with three bricks over the line passes 2, 3 and 4.
  PlayALoss(0);
  ClearConsole();
  // The count rises once per brick over the line, not once per level: 1 goes to 2, 3 and 4, and 4
  // wraps to 0. Passing 2 and 4 schedules both shows, though only the interstitial was requested
  // at the start.
  PlayALoss(1);
  EXPECT_EQ(Console(), std::vector<std::string>{"Request Int"});
  EXPECT_EQ(m.FinishedLevelCount, 0);
  // Stops one frame short of the delay to show that nothing comes early; the next frame brings
  // both attempts. The interstitial never finished loading and no video was requested, so both
  // only log.
  Tick(149);
  EXPECT_EQ(Console().size(), 1u);
  Tick();
  EXPECT_EQ(Console(), (std::vector<std::string>{"Request Int", "Interstitial Not Loaded!", "Rewarded Video Ads Not Loaded"}));
  EXPECT_TRUE(ads->Interstitials().back()->IsDestroyed());
}

TEST_F(AdvertCycle, ABetweenLevelVideoClosedEarlyAfterACancelledUnlockOpensNothing) {
  SaveMap("one.png", DrawMap({"R..", "9..", "...", "...", "...", "...", "...", "...", "R.."}, kLegend));
  WriteCatalogue(OneStage({"one.png", "one.png"}, ",\"UnlockedLevels\":1"));
  LaunchScripted();
  Game_Manager& m = Manager();
  // Watch for the locked second level, then cancel while its video loads.
  m.OpenLevelsMenu(0);
  Tick();
  m.OpenLockedLevel(0, 1);
  Tick();
  ClickElement(app->GetEngine(), "LevelLockedMenuWatchButton");
  Tick();
  ClickElement(app->GetEngine(), "AdsLoadingCancelButton");
  // Ends the cancelled load. While it was outstanding, the fourth level's video request would send
  // nothing.
  ads->FinishVideoLoad(false);
  // Cancelling brought the browser back. It is hidden here so that the check at the end can tell
  // whether the close reopened it.
  m.LevelAndStageMenu->SetActive(false);

  // Four losses of one brick each bring the count to 4, which makes the video due.
  for (int i = 0; i < 4; ++i) PlayALoss(0);
  ads->FinishVideoLoad(true);
  ASSERT_EQ(FramesUntil([&] { return ads->VideoShows() == 1; }), 150);
  // The cancelled attempt's close listener is still attached and hears this close, but it must
  // leave the panels alone because its own video was never shown.
  ads->CloseVideo();
  Tick();
  EXPECT_FALSE(Shown(m.AdsClosedMenu));
  EXPECT_FALSE(Shown(m.LevelAndStageMenu));
  EXPECT_TRUE(GC().GameEndMenu->ActiveSelf()) << "the end panel stays for its Retry";
  EXPECT_EQ(Stage(0).UnlockedLevels, 1);
}

}  // namespace
}  // namespace bv::test
