#pragma once
// The game's one adapter over the advertising service (engine/platform/ads_service.h): it
// requests and shows the interstitial and the rewarded video, and turns the video's
// notifications into the four advert events the progress manager listens to. When adverts
// appear and what a reward opens is the progress manager's business, not this one's.
//
// One adapter for the whole run: the first one made becomes Instance and survives scene
// loads; one made later (the scene was loaded again) destroys its own object at once and
// never starts, so the retained adapter keeps its subscriptions and pending requests.
//
// Rewarded video: idle (RewardedVideoAdReady false) -> requested (true) -> idle again on
// loaded, failed, closed, left, rewarded, or when shown. While requested, further requests
// send nothing to the service.
// Interstitial: none -> requested (Interstitial set, loading) -> none after the show
// attempt, loaded or not.
#include <memory>
#include <string>

#include "engine/core/event.h"
#include "engine/scene/behaviour.h"

namespace bv {

class InterstitialAd;
class RewardedVideoAd;
struct AdReward;

// Scene-bound listeners run first, then run-time ones; every handler below clears the
// run-time listeners of its event right after running them, so each fires at most once.
using AdsFunc = Event<>;

class Advertisment : public Cloneable<Advertisment, Behaviour> {
 public:
  std::string IntId;
  std::string VidId;
  std::string AppId;  // held for the service's records; no call takes it
  std::shared_ptr<InterstitialAd> Interstitial;
  // The service's shared video, taken at start; the service outlives the scene.
  RewardedVideoAd* rewardBasedVideo = nullptr;
  AdsFunc AdsLoadedEvents;
  AdsFunc AdsRewardedEvents;
  AdsFunc AdsFailedToLoadEvents;
  AdsFunc AdsClosedEvents;
  bool RewardedVideoAdReady = false;

  // The retained adapter; reads as empty before the first one is made and after it goes.
  static inline ObjectRef<Advertisment> Instance;

  void Awake() override;
  void Start() override;

  // The service's notifications; sender and data are not used.
  void HandleRewardBasedVideoLoaded(RewardedVideoAd& sender);
  void HandleRewardBasedVideoFailedToLoad(RewardedVideoAd& sender, const std::string& message);
  void HandleRewardBasedVideoClosed(RewardedVideoAd& sender);
  void HandleRewardBasedVideoRewarded(RewardedVideoAd& sender, const AdReward& reward);

  void RequestInterstitialAds();
  void showInterstitialAd();
  void RequestRewardBasedVideo();
  void ShowRewardedVideoAds();
};

}  // namespace bv
