#pragma once
// An AdsService for tests: nothing completes by itself. The test says when a load ends and
// how, and when a video on screen rewards, closes or is left; each of these raises its
// notification at once, inside the test's call. Every request, show and destroy is kept.
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/ads_service.h"

namespace bv {

class ScriptedInterstitial final : public InterstitialAd {
 public:
  explicit ScriptedInterstitial(std::string unitId) : unitId_(std::move(unitId)) {}

  void Load(const AdRequest& request) override;
  bool IsLoaded() const override { return loaded_ && !destroyed_; }
  void Show() override;
  void Destroy() override { destroyed_ = true; }
  const std::string& UnitId() const override { return unitId_; }

  // Ends the load on its way: loaded or not. Asserts that one is on its way.
  void FinishLoad(bool loaded);

  const std::vector<AdRequest>& Loads() const { return loads_; }
  bool LoadPending() const { return pending_; }
  // Shows of a loaded interstitial, the ones that reached the screen.
  int Shows() const { return shows_; }
  // Every Show call, loaded or not.
  int ShowCalls() const { return showCalls_; }
  bool IsDestroyed() const { return destroyed_; }

 private:
  std::string unitId_;
  std::vector<AdRequest> loads_;
  bool pending_ = false;
  bool loaded_ = false;
  bool destroyed_ = false;
  int shows_ = 0;
  int showCalls_ = 0;
};

class ScriptedAdsService final : public AdsService {
 public:
  ScriptedAdsService();
  ~ScriptedAdsService() override;

  RewardedVideoAd& SharedRewardedVideo() override;
  std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId) override;
  // Counted only; the test raises the leave itself with LeaveApplication.
  void OnApplicationFocusLost() override { ++focusLosses_; }

  // --- The rewarded video ----------------------------------------------------------------
  // Unit ids of every Load call, in order, including any made while one was on its way.
  const std::vector<std::string>& VideoLoads() const;
  const std::vector<AdRequest>& VideoRequests() const;
  bool VideoLoadPending() const;
  // Show calls that found a loaded video.
  int VideoShows() const;
  bool VideoOnScreen() const;
  // Ends the load on its way with onLoaded, or with onFailedToLoad(message). Asserts that
  // a load is on its way.
  void FinishVideoLoad(bool loaded, const std::string& message = "No fill");
  // The video on screen ends: watched to the end (onRewarded, then onClosed), closed early
  // (onClosed), or left (onLeavingApplication). Each asserts a video is on screen.
  void WatchVideoToTheEnd(const AdReward& reward = {"Reward", 1});
  void CloseVideo();
  void LeaveApplication();
  // Raises a single notification as it is, whatever the state: for orders a real network
  // may use (a reward with no close after it, a close before the reward).
  void RaiseRewarded(const AdReward& reward = {"Reward", 1});
  void RaiseClosed();

  // --- Interstitials ---------------------------------------------------------------------
  // Every interstitial made, in order; they stay here after Destroy.
  const std::vector<std::shared_ptr<ScriptedInterstitial>>& Interstitials() const { return interstitials_; }

  int FocusLosses() const { return focusLosses_; }

 private:
  class Video;
  std::unique_ptr<Video> video_;
  std::vector<std::shared_ptr<ScriptedInterstitial>> interstitials_;
  int focusLosses_ = 0;
};

}  // namespace bv
