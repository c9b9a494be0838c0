/*
 * Plays the part of an ad network whose outcomes are dictated by the caller. Load only records the
 * request and marks it pending; a Finish call later settles it, and Show consumes the loaded ad,
 * so each further show needs another load. The shared video also raises notifications, and its
 * flags change before the matching handler runs, so a handler sees the new state.
 */
#include "engine/platform/scripted_ads_service.h"

#include <cassert>

namespace bv {

// --- Interstitial ---------------------------------------------------------------------

void ScriptedInterstitial::Load(const AdRequest& request) {
  loads_.push_back(request);
  // After Destroy the request is still recorded, but no new load becomes pending.
  if (!destroyed_) pending_ = true;
}

void ScriptedInterstitial::Show() {
  // Counted before the check: two calls after one finished load give showCalls_ 2 and shows_ 1.
  ++showCalls_;
  if (!IsLoaded()) return;
  ++shows_;
  loaded_ = false;
}

void ScriptedInterstitial::FinishLoad(bool loaded) {
  assert(pending_ && "FinishLoad needs a load on its way: call Load first (a destroyed interstitial never loads)");
  pending_ = false;
  loaded_ = loaded;
}

// --- Rewarded video -------------------------------------------------------------------

class ScriptedAdsService::Video final : public RewardedVideoAd {
 public:
  void Load(const AdRequest& request, const std::string& unitId) override {
    units.push_back(unitId);
    requests.push_back(request);
    pending = true;
  }
  bool IsLoaded() const override { return loaded; }
  void Show() override {
    if (!loaded) return;
    loaded = false;
    onScreen = true;
    ++shows;
  }

  std::vector<std::string> units;
  std::vector<AdRequest> requests;
  bool pending = false;
  bool loaded = false;
  bool onScreen = false;
  int shows = 0;
};

ScriptedAdsService::ScriptedAdsService() : video_(std::make_unique<Video>()) {}
// Defined here because destroying the unique_ptr needs the complete Video type, which the header
// only declares.
ScriptedAdsService::~ScriptedAdsService() = default;

RewardedVideoAd& ScriptedAdsService::SharedRewardedVideo() { return *video_; }

std::shared_ptr<InterstitialAd> ScriptedAdsService::CreateInterstitial(const std::string& unitId) {
  interstitials_.push_back(std::make_shared<ScriptedInterstitial>(unitId));
  // The caller shares ownership with the list, so both see the same state.
  return interstitials_.back();
}

const std::vector<std::string>& ScriptedAdsService::VideoLoads() const { return video_->units; }
const std::vector<AdRequest>& ScriptedAdsService::VideoRequests() const { return video_->requests; }
bool ScriptedAdsService::VideoLoadPending() const { return video_->pending; }
int ScriptedAdsService::VideoShows() const { return video_->shows; }
bool ScriptedAdsService::VideoOnScreen() const { return video_->onScreen; }

void ScriptedAdsService::FinishVideoLoad(bool loaded, const std::string& message) {
  assert(video_->pending && "FinishVideoLoad needs a video load on its way");
  // Cleared before the handlers run, so a handler that calls Load again leaves the new load
  // pending.
  video_->pending = false;
  video_->loaded = loaded;
  if (loaded)
    video_->onLoaded.Invoke(*video_);
  else
    video_->onFailedToLoad.Invoke(*video_, message);
}

void ScriptedAdsService::WatchVideoToTheEnd(const AdReward& reward) {
  assert(video_->onScreen && "no video on screen: Show a loaded video first");
  // The reward handler runs while the video still counts as on screen; RaiseClosed then clears
  // that.
  RaiseRewarded(reward);
  RaiseClosed();
}

void ScriptedAdsService::CloseVideo() {
  assert(video_->onScreen && "no video on screen: Show a loaded video first");
  RaiseClosed();
}

void ScriptedAdsService::LeaveApplication() {
  assert(video_->onScreen && "no video on screen: Show a loaded video first");
  // Leaving ends the showing without onClosed; a later CloseVideo would assert, while RaiseClosed
  // can still deliver the close.
  video_->onScreen = false;
  video_->onLeavingApplication.Invoke(*video_);
}

void ScriptedAdsService::RaiseRewarded(const AdReward& reward) { video_->onRewarded.Invoke(*video_, reward); }

void ScriptedAdsService::RaiseClosed() {
  video_->onScreen = false;
  video_->onClosed.Invoke(*video_);
}

}  // namespace bv
