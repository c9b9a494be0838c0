#pragma once
// The advertising service the game's adapter talks to: one shared rewarded video, and
// interstitials made per advert unit.
//
// Wiring: the game makes one service at start-up (a LocalAdsService, local_ads_service.h,
// or in tests a ScriptedAdsService, scripted_ads_service.h) and registers it with
// Scene::SetService<AdsService>. The service must outlive the scene's objects.
//
// Threads: every call is made, and every notification raised, on the main thread; loads
// never complete inside the call that asks for them.
//
// Rewarded video, one load and show:
//   idle --Load--> loading --(exactly one of) onLoaded / onFailedToLoad--> loaded / idle
//   loaded --Show--> on screen --onRewarded (watched to the end), then onClosed--> idle
//                              --onClosed (closed early, no reward)------------> idle
//                              --onLeavingApplication (player left the game)---> idle
// Show with nothing loaded does nothing. The video object lives as long as its service.
//
// Interstitial: made --Load--> loading --> loaded or not --Show--> on screen until closed.
// It raises no notifications. Destroy releases it: it then never loads or shows, and a
// load still on its way is dropped.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"

namespace bv {

// What a load asks for. The game asks with no options at all (DefaultAdRequest); an
// advertising network's targeting keywords would go here.
struct AdRequest {
  std::vector<std::string> keywords;
};

AdRequest DefaultAdRequest();

// What a rewarded video grants when watched to the end.
struct AdReward {
  std::string type;
  double amount = 0;
};

class RewardedVideoAd {
 public:
  virtual ~RewardedVideoAd();

  // Asks for a video of advert unit `unitId`; the outcome arrives later as onLoaded or
  // onFailedToLoad. The adapter never asks again while a load is on its way; the local
  // service would ignore such a request with one log line.
  virtual void Load(const AdRequest& request, const std::string& unitId) = 0;
  virtual bool IsLoaded() const = 0;
  // Puts the loaded video on screen and uses it up, so IsLoaded is false afterwards.
  virtual void Show() = 0;

  // Notifications; each passes the video that raised it, then its data.
  Event<RewardedVideoAd&> onLoaded;
  Event<RewardedVideoAd&, const std::string&> onFailedToLoad;  // why, for people
  Event<RewardedVideoAd&, const AdReward&> onRewarded;
  Event<RewardedVideoAd&> onClosed;
  Event<RewardedVideoAd&> onLeavingApplication;
};

class InterstitialAd {
 public:
  virtual ~InterstitialAd();

  virtual void Load(const AdRequest& request) = 0;
  virtual bool IsLoaded() const = 0;
  // Puts the loaded advert on screen; it stays there until the player closes it, even if
  // the interstitial is destroyed meanwhile. Not loaded: does nothing.
  virtual void Show() = 0;
  virtual void Destroy() = 0;
  virtual const std::string& UnitId() const = 0;
};

class AdsService {
 public:
  virtual ~AdsService() = default;

  virtual RewardedVideoAd& SharedRewardedVideo() = 0;
  virtual std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId) = 0;

  // The game's window lost the focus (the player switched away). A rewarded video on
  // screen then counts as left: onLeavingApplication follows within the next frame.
  virtual void OnApplicationFocusLost() {}

  // The device's back button went down. An advert on screen takes it and closes, as on a
  // phone (a rewarded video so closed counts as closed early: onClosed, no reward); the
  // result says whether one did, and the game must then not see the press.
  virtual bool TakeBackPress() { return false; }
};

}  // namespace bv
