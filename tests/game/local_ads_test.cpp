// The local advertising service with the game's stand-in adverts: when loads end and how,
// the advert overlay, the video's countdown, reward and close, and leaving the game from a
// video.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../engine/ui/ui_fixture.h"
#include "engine/core/log.h"
#include "engine/platform/local_ads_service.h"
#include "engine/ui/text.h"
#include "game/ads/advert_overlay.h"

namespace bv {
namespace {

// The interface fixture's scene and event system, so the overlay is pressed as a player would.
class LocalAds : public test::UiTest {
 protected:
  // The frame number is read as the listener runs, so an entry such as "31:loaded" fixes both what
  // was told and the frame it was told in.
  std::vector<std::string> heard;  // "<frame>:<notification>"

  // Some tests count the engine's log lines, so lines left from an earlier test must go before
  // each one starts.
  void SetUp() override {
    SetLogEcho(false);
    ClearEngineLines();
  }
  void TearDown() override { SetLogEcho(true); }

  // The service listens from the first frame on; frames are counted from 1.
  std::unique_ptr<LocalAdsService> Make(LocalAdsSettings s) {
    auto service = std::make_unique<LocalAdsService>(scene, s, std::make_unique<AdvertOverlays>(scene));
    RewardedVideoAd& v = service->SharedRewardedVideo();
    // Each listener keeps its own copy of this lambda, since they are called long after Make has
    // returned. It also holds the fixture's address, so the service must not outlive the fixture.
    auto note = [this](std::string what) { heard.push_back(std::to_string(scene.GetTime().frame) + ":" + what); };
    v.onLoaded.AddListener([note](RewardedVideoAd&) { note("loaded"); });
    v.onFailedToLoad.AddListener([note](RewardedVideoAd&, const std::string& m) { note("failed " + m); });
    v.onRewarded.AddListener([note](RewardedVideoAd&, const AdReward& r) {
      // The cast keeps the text free of decimals, so an amount of 1 reads as "rewarded Unlock 1".
      note("rewarded " + r.type + " " + std::to_string(static_cast<int>(r.amount)));
    });
    v.onClosed.AddListener([note](RewardedVideoAd&) { note("closed"); });
    v.onLeavingApplication.AddListener([note](RewardedVideoAd&) { note("left"); });
    return service;
  }

  void Tick() {
    Frame([](Input&) {});
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) Tick();
  }
  // A press and release at the centre of a named element, over two frames.
  void Click(const std::string& name) {
    GameObject* g = scene.Find(name);
    // A failed ASSERT returns from this helper only; the calling test runs on, and its later
    // checks fail in turn.
    ASSERT_NE(g, nullptr) << name;
    Rect r = ScreenRectOf(*g);
    PointerPosition p{r.x + r.width / 2, r.y + r.height / 2};
    Frame([p](Input& in) { in.PointerDownAt(p); });
    Frame([p](Input& in) { in.PointerUpAt(p); });
  }
  std::string Countdown() {
    GameObject* g = scene.Find("AdvertCountdown");
    return g ? g->GetComponent<Text>()->text : "(none)";
  }
};

// Fill rates of 1 and 0 leave nothing to chance. The last two rows pair each forced outcome with
// the fill rate that would give the opposite, which shows that force wins over the draw.
TEST_F(LocalAds, ALoadEndsAfterItsDelayWithExactlyOneOutcome) {
  struct Case {
    float fill;
    AdsForce force;
    const char* outcome;
  } cases[] = {
      {1, AdsForce::None, "loaded"},
      {0, AdsForce::None, "failed No fill"},
      {0, AdsForce::Loaded, "loaded"},
      {1, AdsForce::Failed, "failed Forced failure"},
  };
  for (const Case& c : cases) {
    heard.clear();
    LocalAdsSettings s;
    s.fillRate = c.fill;
    s.force = c.force;
    s.loadDelay = 0.5f;
    auto ads = Make(s);
    Tick();
    // The cases share one scene, whose frame count runs on from case to case, so the expected
    // frame is reckoned from here. With the load asked for after frame 1, 29 ticks reach frame 30
    // in silence and the outcome comes in frame 31.
    const uint64_t asked = scene.GetTime().frame;
    ads->SharedRewardedVideo().Load(DefaultAdRequest(), "unit-v");
    EXPECT_TRUE(heard.empty()) << "never inside the call";
    Ticks(29);
    EXPECT_TRUE(heard.empty()) << "half a second is 30 frames";
    Ticks(1);
    ASSERT_EQ(heard.size(), 1u) << c.outcome;
    EXPECT_EQ(heard[0], std::to_string(asked + 30) + ":" + c.outcome);
    EXPECT_EQ(ads->SharedRewardedVideo().IsLoaded(), std::string(c.outcome) == "loaded");
    Ticks(60);
    EXPECT_EQ(heard.size(), 1u) << "one outcome per load";
  }
}

TEST_F(LocalAds, FillIsDrawnFromTheSeedSoRunsReplayAlike) {
  auto outcomes = [this](uint32_t seed) {
    LocalAdsSettings s;
    s.fillRate = 0.5f;
    s.loadDelay = 0;
    s.seed = seed;
    auto ads = Make(s);
    std::string seq;
    // With no delay a load ends in the next tick, so each pass adds one draw to the string. All
    // 200 draws come from one service and so from one run of its seed.
    for (int i = 0; i < 200; ++i) {
      auto inter = ads->CreateInterstitial("unit-i");
      inter->Load(DefaultAdRequest());
      Tick();
      seq += inter->IsLoaded() ? '1' : '0';
    }
    return seq;
  };
  const std::string a = outcomes(7);
  EXPECT_EQ(a, outcomes(7));
  EXPECT_NE(a, outcomes(8));
  // Half of 200 is 100, with a standard deviation of about 7, so the bounds lie more than five
  // deviations out. They catch a fill rate that is ignored or badly skewed, not a small bias.
  const auto filled = std::count(a.begin(), a.end(), '1');
  EXPECT_GT(filled, 60);
  EXPECT_LT(filled, 140);
}

TEST_F(LocalAds, ASecondVideoLoadWhileOneIsOnItsWayIsIgnored) {
  LocalAdsSettings s;
  s.loadDelay = 1;
  auto ads = Make(s);
  Tick();
  ads->SharedRewardedVideo().Load(DefaultAdRequest(), "unit-v");
  Ticks(30);
  ads->SharedRewardedVideo().Load(DefaultAdRequest(), "unit-v");
  ASSERT_EQ(EngineLines().size(), 1u);
  EXPECT_NE(EngineLines()[0].find("already loading"), std::string::npos);
  // The first load is due 60 frames after it was asked for, 30 ticks into this wait. A second
  // load, had it been started, would have ended 60 ticks in, so the wait is long enough to hear
  // it.
  Ticks(90);
  EXPECT_EQ(heard.size(), 1u) << "the first load's outcome only, on time";
}

TEST_F(LocalAds, AVideoWatchedToTheEndRewardsThenClosesAndKeepsRunningAcrossASceneLoad) {
  LocalAdsSettings s;
  s.loadDelay = 0;
  s.videoSeconds = 2;
  s.reward = {"Unlock", 1};
  auto ads = Make(s);
  // Scene 0 builds nothing, so an overlay found after the load below can only be one that outlived
  // the old scene.
  scene.SetSceneList({{"empty", [](Scene&) {}}});
  RewardedVideoAd& video = ads->SharedRewardedVideo();
  video.Load(DefaultAdRequest(), "unit-v");
  Tick();
  video.Show();
  EXPECT_FALSE(video.IsLoaded()) << "a shown video is used up";
  EXPECT_EQ(ads->OnScreen(), std::vector<LocalAdsService::OverlayKind>{LocalAdsService::OverlayKind::RewardedVideo});
  GameObject* overlay = scene.Find("AdvertOverlay");
  ASSERT_NE(overlay, nullptr);
  EXPECT_GE(overlay->GetComponent<Canvas>()->sortOrder, 30000);
  EXPECT_EQ(Countdown(), "Reward in 2");
  // The countdown rounds up: after 59 frames a little over one second is left and it still reads
  // 2; the 60th frame leaves exactly one second.
  Ticks(59);
  EXPECT_EQ(Countdown(), "Reward in 2");
  Tick();
  EXPECT_EQ(Countdown(), "Reward in 1") << "one second shown, one to go";
  ASSERT_TRUE(scene.LoadSceneNow(0));
  ASSERT_NE(scene.Find("AdvertOverlay"), nullptr) << "the advert is the service's, not the scene's";
  // The video was shown after the scene's first frame, so two seconds, 120 frames, end in frame
  // 121. Another Tick before Show would shift this number.
  const uint64_t shown = 1;
  heard.clear();
  Ticks(59);
  EXPECT_TRUE(heard.empty());
  Tick();
  // The order matters as well as the frame: the reward is told before the close, both in the same
  // frame.
  EXPECT_EQ(heard, (std::vector<std::string>{std::to_string(shown + 120) + ":rewarded Unlock 1",
                                             std::to_string(shown + 120) + ":closed"}));
  EXPECT_EQ(scene.Find("AdvertOverlay"), nullptr);
  EXPECT_TRUE(ads->OnScreen().empty());
}

TEST_F(LocalAds, TheCloseButtonEndsAVideoEarlyWithoutRewardAndTheOverlayTakesEveryPress) {
  LocalAdsSettings s;
  s.loadDelay = 0;
  auto ads = Make(s);
  // A game button under the overlay, where its close button sits.
  GameObject& game = scene.CreateObject("GameCanvas");
  game.AddComponent<Canvas>().sortOrder = 100;
  GameObject& under = scene.CreateObject("Under", &game.GetTransform());
  // Stretched over its whole canvas, the button lies beneath both the advert's card and its close
  // button, so a press that leaked through either would be counted.
  under.AddComponent<UiRect>().Stretch();
  under.AddComponent<UiImage>();
  int gameClicks = 0;
  under.AddComponent<Button>().onClick.AddListener([&] { ++gameClicks; });

  ads->SharedRewardedVideo().Load(DefaultAdRequest(), "unit-v");
  Tick();
  ads->SharedRewardedVideo().Show();
  heard.clear();
  Click("AdvertCard");
  EXPECT_EQ(gameClicks, 0) << "the overlay swallows presses";
  EXPECT_TRUE(heard.empty());
  Click("AdvertCloseButton");
  EXPECT_EQ(gameClicks, 0);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_NE(heard[0].find(":closed"), std::string::npos);
  // The video's length is left at its default here. These 400 frames, about 6.7 seconds, must
  // outlast it, or a late reward would go unheard.
  Ticks(400);
  EXPECT_EQ(heard.size(), 1u) << "no reward after an early close";
  Click("Under");
  EXPECT_EQ(gameClicks, 1) << "the game takes presses again";
}

TEST_F(LocalAds, LosingTheFocusLeavesAVideoButNotAnInterstitial) {
  LocalAdsSettings s;
  s.loadDelay = 0;
  auto ads = Make(s);
  ads->OnApplicationFocusLost();  // nothing on screen: nothing to leave
  auto inter = ads->CreateInterstitial("unit-i");
  inter->Load(DefaultAdRequest());
  ads->SharedRewardedVideo().Load(DefaultAdRequest(), "unit-v");
  Tick();
  heard.clear();
  // Both adverts are on screen at once, so the one loss of focus below has to tell them apart: the
  // video goes and the interstitial stays.
  inter->Show();
  ads->SharedRewardedVideo().Show();
  ads->OnApplicationFocusLost();
  EXPECT_TRUE(heard.empty()) << "the leave comes with the service's next step";
  Tick();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_NE(heard[0].find(":left"), std::string::npos);
  EXPECT_EQ(ads->OnScreen(), std::vector<LocalAdsService::OverlayKind>{LocalAdsService::OverlayKind::Interstitial});
  Ticks(400);
  EXPECT_EQ(heard.size(), 1u) << "a left video neither rewards nor closes";
}

TEST_F(LocalAds, AnInterstitialStaysOnScreenAfterItsDestroyUntilClosed) {
  LocalAdsSettings s;
  s.loadDelay = 0.2f;
  auto ads = Make(s);
  auto early = ads->CreateInterstitial("unit-i");
  early->Load(DefaultAdRequest());
  early->Destroy();  // released while it loads
  auto inter = ads->CreateInterstitial("unit-i");
  inter->Show();
  EXPECT_TRUE(ads->OnScreen().empty()) << "not loaded: nothing shows";
  inter->Load(DefaultAdRequest());
  // 0.2 seconds are 12 frames, enough for both loads to have ended. The destroyed one must still
  // not count as loaded.
  Ticks(12);
  EXPECT_FALSE(early->IsLoaded());
  ASSERT_TRUE(inter->IsLoaded());
  inter->Show();
  inter->Destroy();
  EXPECT_FALSE(inter->IsLoaded());
  // Ten seconds pass with the game's handle already destroyed: the overlay neither times out nor
  // goes with the handle, and only its close button takes it down.
  Ticks(600);
  ASSERT_EQ(ads->OnScreen(), std::vector<LocalAdsService::OverlayKind>{LocalAdsService::OverlayKind::Interstitial});
  EXPECT_EQ(scene.Find("AdvertCountdown"), nullptr) << "no countdown on an interstitial";
  Click("AdvertCloseButton");
  EXPECT_TRUE(ads->OnScreen().empty());
  EXPECT_EQ(scene.Find("AdvertOverlay"), nullptr);
  EXPECT_TRUE(heard.empty()) << "interstitials raise none of the video's notifications";
}

}  // namespace
}  // namespace bv
