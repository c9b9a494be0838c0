/*
 * Connects the game to the advertising service found in the scene. Awake settles which adapter
 * stays, then Start takes the shared rewarded video and binds its notifications to the handlers
 * here. Each handler lowers the request flag, then invokes its event and empties it. Requests and
 * shows go the other way, from the game to the service; without a service they log and do nothing.
 */
#include "game/ads/advertisment.h"

#include "engine/core/log.h"
#include "engine/platform/ads_service.h"
#include "engine/scene/scene.h"

namespace bv {

void Advertisment::Awake() {
  // Leaves before Instance is assigned, so a later adapter never replaces the retained one.
  if (Instance && Instance.Get() != this) {
    GetScene().Destroy(&GetGameObject());
    return;
  }
  Instance = this;
  GetScene().KeepOnLoad(GetGameObject());
}

void Advertisment::Start() {
  // A newcomer destroyed at creation gets no start step from the scene; this guards an
  // adapter whose object was kept alive some other way.
  if (Instance.Get() != this) return;
  auto* service = GetScene().GetService<AdsService>();
  if (!service) {
    LogEngine("ads", "no advertising service in the scene: register one with Scene::SetService<AdsService> "
                     "before the scene starts; adverts stay off");
    return;
  }
  rewardBasedVideo = &service->SharedRewardedVideo();
  // Bound to this adapter, so the service skips them once the adapter is gone.
  RewardedVideoAd& v = *rewardBasedVideo;
  v.onRewarded.Bind(this, [](Advertisment& a, RewardedVideoAd& s, const AdReward& r) {
    a.HandleRewardBasedVideoRewarded(s, r);
  });
  v.onFailedToLoad.Bind(this, [](Advertisment& a, RewardedVideoAd& s, const std::string& m) {
    a.HandleRewardBasedVideoFailedToLoad(s, m);
  });
  v.onLoaded.Bind(this, [](Advertisment& a, RewardedVideoAd& s) { a.HandleRewardBasedVideoLoaded(s); });
  v.onClosed.Bind(this, [](Advertisment& a, RewardedVideoAd& s) { a.HandleRewardBasedVideoClosed(s); });
  // Leaving the application counts as a close: it runs the closed listeners and clears them, so a
  // close reported afterwards finds no run-time listeners left.
  v.onLeavingApplication.Bind(this, [](Advertisment& a, RewardedVideoAd& s) { a.HandleRewardBasedVideoClosed(s); });
}

// --- Notifications ----------------------------------------------------------------------

void Advertisment::HandleRewardBasedVideoLoaded(RewardedVideoAd&) {
  RewardedVideoAdReady = false;
  AdsLoadedEvents.Invoke();
  AdsLoadedEvents.RemoveAllListeners();
  LogConsole("Ads Loaded");
}

void Advertisment::HandleRewardBasedVideoFailedToLoad(RewardedVideoAd&, const std::string&) {
  // Lowered before the event runs, so a listener that requests another video is not turned away by
  // the pending check.
  RewardedVideoAdReady = false;
  AdsFailedToLoadEvents.Invoke();
  AdsFailedToLoadEvents.RemoveAllListeners();
  LogConsole("Failed to load Ad");
}

void Advertisment::HandleRewardBasedVideoClosed(RewardedVideoAd&) {
  RewardedVideoAdReady = false;
  AdsClosedEvents.Invoke();
  AdsClosedEvents.RemoveAllListeners();
  LogConsole("Ad Closed");
}

void Advertisment::HandleRewardBasedVideoRewarded(RewardedVideoAd&, const AdReward&) {
  RewardedVideoAdReady = false;
  // The close that follows a reward must not reach the listener of an early close.
  AdsClosedEvents.RemoveAllListeners();
  AdsRewardedEvents.Invoke();
  AdsRewardedEvents.RemoveAllListeners();
  LogConsole("Video Ad Rewarded");
}

// --- Requests and shows -----------------------------------------------------------------

void Advertisment::RequestRewardBasedVideo() {
  // These go even when a request is already pending, so a caller adds its listeners after this
  // call, not before. Closed listeners are left in place.
  AdsRewardedEvents.RemoveAllListeners();
  AdsLoadedEvents.RemoveAllListeners();
  AdsFailedToLoadEvents.RemoveAllListeners();
  if (RewardedVideoAdReady) return;
  if (!rewardBasedVideo) {
    LogEngine("ads", "a rewarded video was requested before the adapter started, or with no advertising service");
    return;
  }
  rewardBasedVideo->Load(DefaultAdRequest(), VidId);
  RewardedVideoAdReady = true;
}

void Advertisment::ShowRewardedVideoAds() {
  // Asks the video itself, since RewardedVideoAdReady is already false once loading has finished.
  if (rewardBasedVideo && rewardBasedVideo->IsLoaded()) {
    rewardBasedVideo->Show();
    RewardedVideoAdReady = false;
  } else {
    LogConsole("Rewarded Video Ads Not Loaded");
  }
}

void Advertisment::RequestInterstitialAds() {
  // One interstitial at a time: the held one blocks new requests, even if its load failed, until
  // showInterstitialAd drops it.
  if (Interstitial) return;
  auto* service = GetScene().GetService<AdsService>();
  if (!service) {
    LogEngine("ads", "an interstitial was requested with no advertising service in the scene");
    return;
  }
  Interstitial = service->CreateInterstitial(IntId);
  Interstitial->Load(DefaultAdRequest());
}

void Advertisment::showInterstitialAd() {
  if (Interstitial && Interstitial->IsLoaded())
    Interstitial->Show();
  else
    LogConsole("Interstitial Not Loaded!");
  // Dropped even when it was not loaded; otherwise the check in RequestInterstitialAds would
  // refuse every later request.
  if (Interstitial) {
    Interstitial->Destroy();
    Interstitial.reset();
  }
}

}  // namespace bv
