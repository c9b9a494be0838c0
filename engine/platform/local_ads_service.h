#pragma once
// The advertising service of a build with no network: loads end after a delay of game time
// with loaded or failed as the settings say, and a shown advert is a full-screen overlay
// above everything else, drawn by the layer above through an AdvertScreen:
//   - an interstitial stays until its close is asked for;
//   - a rewarded video counts down; at its end the reward is granted (onRewarded) and the
//     video closes (onClosed); a close asked for earlier ends it with onClosed alone.
// The overlay must swallow every press, so the game behind it cannot be played meanwhile.
//
// Ticking: the service puts a small object of its own in the scene ("LocalAdsService",
// kept across scene loads) whose frame step advances loads and countdowns, so every
// notification is raised inside a frame's behaviour updates, never inside the call that
// asked for it. Overlays must be kept across scene loads too: the advert belongs to the
// service, not to the scene that showed it.
//
// The scene must outlive the service.
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/object_ref.h"
#include "engine/platform/ads_service.h"

namespace bv {

class GameObject;
class Scene;

enum class AdsForce { None, Loaded, Failed };
enum class AdvertKind { Interstitial, RewardedVideo };

// One advert on screen, as the layer above draws it. Destroying it takes it off the screen.
class AdvertView {
 public:
  virtual ~AdvertView() = default;
  // A rewarded video's progress, when it opens and at every step of the service after:
  // the seconds still to watch (unrounded, never below 0) and the share watched, 0..1.
  virtual void ShowProgress(double secondsLeft, double shareWatched) = 0;
};

// Where the local service's adverts are drawn. How an advert looks is the game's business;
// when it opens, counts down and closes is the service's.
class AdvertScreen {
 public:
  virtual ~AdvertScreen() = default;
  // Puts an advert on screen, over every canvas ordered below `sortOrder` and kept across
  // scene loads. `requestClose` is the player's close (the service closes it in its next
  // step); it must not be called once the view is destroyed.
  virtual std::unique_ptr<AdvertView> Open(AdvertKind kind, int sortOrder, std::function<void()> requestClose) = 0;
};

struct LocalAdsSettings {
  float fillRate = 1.0f;        // share of loads that end loaded, 0..1
  float loadDelay = 1.0f;       // game seconds from a load request to its outcome
  AdsForce force = AdsForce::None;  // for demos: every load ends this way, whatever the fill
  float videoSeconds = 5.0f;    // how long a rewarded video runs before its reward
  AdReward reward{"Reward", 1};
  uint32_t seed = 1;            // fill is drawn from this, so a replayed run fills alike
  int sortOrder = 30000;        // the overlay canvas's; above every canvas of the game
};

class LocalAdsService final : public AdsService {
 public:
  // `screen` draws the adverts and must not be null.
  LocalAdsService(Scene& scene, LocalAdsSettings settings, std::unique_ptr<AdvertScreen> screen);
  ~LocalAdsService() override;
  LocalAdsService(const LocalAdsService&) = delete;
  LocalAdsService& operator=(const LocalAdsService&) = delete;

  RewardedVideoAd& SharedRewardedVideo() override;
  std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId) override;
  void OnApplicationFocusLost() override { focusLost_ = true; }
  // Closes the topmost advert, in the service's next step as its close button does.
  bool TakeBackPress() override;

  const LocalAdsSettings& Settings() const { return settings_; }

  using OverlayKind = AdvertKind;
  // Adverts on screen, the newest (topmost) last.
  std::vector<OverlayKind> OnScreen() const;
  bool AdvertOnScreen() const override { return !overlays_.empty(); }

 private:
  class Ticker;
  class Video;
  class Interstitial;
  struct PendingLoad {
    uint64_t dueFrame;
    std::weak_ptr<Interstitial> interstitial;  // expired or empty: the video's load
    bool forVideo;
  };
  struct Overlay {
    uint64_t id;
    OverlayKind kind;
    uint64_t shownFrame;
    std::unique_ptr<AdvertView> view;
    bool closeRequested = false;
  };

  // The ticker's frame step: the focus loss, loads that are due, then the countdowns.
  void Advance();
  void Schedule(PendingLoad load);
  void Complete(const PendingLoad& load);
  bool DrawFill();
  void Open(OverlayKind kind);
  void UpdateCountdown(Overlay& o);
  // Removes the overlay; a video raises its end notification(s) afterwards.
  enum class End { Closed, Rewarded, Left };
  void Finish(uint64_t overlayId, End how);

  Scene& scene_;
  LocalAdsSettings settings_;
  std::unique_ptr<AdvertScreen> screen_;
  std::mt19937 rng_;
  std::unique_ptr<Video> video_;
  ObjectRef<GameObject> tickerObject_;
  std::vector<PendingLoad> pending_;
  std::vector<Overlay> overlays_;
  uint64_t nextOverlayId_ = 1;
  bool focusLost_ = false;
};

}  // namespace bv
