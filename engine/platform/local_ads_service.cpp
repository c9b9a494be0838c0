/*
 * Simulates an advert network in game time. Load calls queue a PendingLoad with a due frame, and
 * Show calls add an overlay through the AdvertScreen. The ticker then calls Advance once per
 * update, which ends loads through Complete and overlays through Finish, the two places that raise
 * the video's notifications. Closes and focus losses only set flags for Advance to act on.
 * Overlays are tracked by id, because listeners may add more while a step is running.
 */
#include "engine/platform/local_ads_service.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/scene/scene.h"

namespace bv {

namespace {

// Rounds up to whole ticks. The 1e-3 absorbs division error: a ratio of 50.0000001 gives 50
// frames, not 51. Zero or negative seconds are clamped to 0 before the unsigned cast, then raised
// to 1.
uint64_t FramesFor(float seconds) {
  // Never the frame of the request itself: a load always completes later.
  const double frames = std::ceil(static_cast<double>(seconds) / static_cast<double>(kTickSeconds) - 1e-3);
  return std::max<uint64_t>(1, static_cast<uint64_t>(std::max(0.0, frames)));
}

}  // namespace

// --- The ticker: the service's place in the frame -------------------------------------

class LocalAdsService::Ticker final : public Cloneable<Ticker> {
 public:
  // Set by the service's constructor and cleared by its destructor; a ticker without a service
  // does nothing.
  LocalAdsService* service = nullptr;
  void Update() override {
    if (service) service->Advance();
  }
};

// --- Rewarded video -------------------------------------------------------------------

class LocalAdsService::Video final : public RewardedVideoAd {
 public:
  explicit Video(LocalAdsService& service) : service_(service) {}

  void Load(const AdRequest&, const std::string& unitId) override {
    if (loading) {
      LogEngine("ads", "a rewarded video is already loading; the request for unit '" + unitId + "' is ignored");
      return;
    }
    loading = true;
    unit = unitId;
    // The 0 is a placeholder, since Schedule fills in the due frame. The empty weak pointer goes
    // with `forVideo`, which makes Complete use the shared video.
    service_.Schedule({0, {}, true});
  }
  bool IsLoaded() const override { return loaded; }
  void Show() override {
    if (!loaded) {
      LogEngine("ads", "Show of a rewarded video that has not loaded; nothing is shown (check IsLoaded first)");
      return;
    }
    // A show uses up the load, so the next one needs another Load to succeed first.
    loaded = false;
    service_.Open(OverlayKind::RewardedVideo);
  }

  // True from an accepted Load until Complete, which keeps at most one video load pending.
  bool loading = false;
  bool loaded = false;
  std::string unit;

 private:
  LocalAdsService& service_;
};

// --- Interstitial ---------------------------------------------------------------------

// Must not be used once its service is gone.
class LocalAdsService::Interstitial final : public InterstitialAd,
                                            public std::enable_shared_from_this<LocalAdsService::Interstitial> {
 public:
  Interstitial(LocalAdsService& service, std::string unitId) : service_(service), unit_(std::move(unitId)) {}

  void Load(const AdRequest&) override {
    if (destroyed) {
      LogEngine("ads", "Load of a destroyed interstitial of unit '" + unit_ + "'; create a new one instead");
      return;
    }
    if (loading) return;
    loading = true;
    // A weak reference, so a pending load doesn't keep a released interstitial alive. It requires
    // the object to be owned by a shared_ptr, as CreateInterstitial arranges.
    service_.Schedule({0, weak_from_this(), false});
  }
  bool IsLoaded() const override { return loaded && !destroyed; }
  void Show() override {
    if (!IsLoaded()) return;
    loaded = false;
    service_.Open(OverlayKind::Interstitial);
  }
  void Destroy() override {
    // A load still pending stays in the queue; Complete sees this flag when it falls due and drops
    // the result.
    destroyed = true;
    loading = loaded = false;
  }
  const std::string& UnitId() const override { return unit_; }

  bool loading = false;
  bool loaded = false;
  bool destroyed = false;

 private:
  LocalAdsService& service_;
  std::string unit_;
};

// --- The service ----------------------------------------------------------------------

LocalAdsService::LocalAdsService(Scene& scene, LocalAdsSettings settings, std::unique_ptr<AdvertScreen> screen)
    : scene_(scene),
      settings_(std::move(settings)),
      screen_(std::move(screen)),
      rng_(settings_.seed),
      video_(std::make_unique<Video>(*this)) {
  assert(screen_ && "LocalAdsService: give it a screen to draw its adverts on");
  GameObject& g = scene_.CreateObject("LocalAdsService");
  scene_.KeepOnLoad(g);
  g.AddComponent<Ticker>().service = this;
  tickerObject_ = &g;
}

LocalAdsService::~LocalAdsService() {
  if (GameObject* g = tickerObject_.Get()) {
    // Unhooked before the object is destroyed, so an Update that still reaches the ticker cannot
    // call into a dead service.
    if (Ticker* t = g->GetComponent<Ticker>()) t->service = nullptr;
    scene_.Destroy(g);
  }
  // Takes the adverts off the screen while the other members still exist, and raises no
  // notification for them.
  overlays_.clear();
}

RewardedVideoAd& LocalAdsService::SharedRewardedVideo() { return *video_; }

std::shared_ptr<InterstitialAd> LocalAdsService::CreateInterstitial(const std::string& unitId) {
  return std::make_shared<Interstitial>(*this, unitId);
}

std::vector<LocalAdsService::OverlayKind> LocalAdsService::OnScreen() const {
  std::vector<OverlayKind> kinds;
  for (const Overlay& o : overlays_) kinds.push_back(o.kind);
  return kinds;
}

// Returns whether the adverts took the press. With two on screen, two presses before the next step
// mark the top one and then the one below.
bool LocalAdsService::TakeBackPress() {
  if (overlays_.empty()) return false;
  // The topmost advert not already closing; a press while every one is closing is still
  // the adverts', not the game's.
  for (auto it = overlays_.rbegin(); it != overlays_.rend(); ++it)
    if (!it->closeRequested) {
      it->closeRequested = true;
      break;
    }
  return true;
}

void LocalAdsService::Schedule(PendingLoad load) {
  load.dueFrame = scene_.GetTime().frame + FramesFor(settings_.loadDelay);
  pending_.push_back(std::move(load));
}

// Forced outcomes and rates at or beyond 0 and 1 return without touching the generator, so only
// fractional rates advance the seeded sequence. At a rate of 0.3 a draw of 0.25 loads and one of
// 0.3 does not.
bool LocalAdsService::DrawFill() {
  if (settings_.force != AdsForce::None) return settings_.force == AdsForce::Loaded;
  if (settings_.fillRate >= 1) return true;
  if (settings_.fillRate <= 0) return false;
  return std::uniform_real_distribution<float>(0, 1)(rng_) < settings_.fillRate;
}

void LocalAdsService::Complete(const PendingLoad& load) {
  if (!load.forVideo) {
    std::shared_ptr<Interstitial> i = load.interstitial.lock();
    if (!i || i->destroyed) return;  // released while it loaded
    // An interstitial raises nothing here; its owner learns the outcome by asking IsLoaded.
    i->loading = false;
    i->loaded = DrawFill();
    return;
  }
  // Cleared before the notifications, so that a listener can call Load again from inside one. For
  // the same reason `loaded` is set before onLoaded, whose listener may call Show at once.
  video_->loading = false;
  if (DrawFill()) {
    video_->loaded = true;
    video_->onLoaded.Invoke(*video_);
  } else {
    video_->onFailedToLoad.Invoke(*video_, settings_.force == AdsForce::Failed ? "Forced failure" : "No fill");
  }
}

// The order settles ties within one step. A focus loss ends a video as Left even if its close was
// also asked for, and a close beats a countdown that would have finished now, so no reward is
// given.
void LocalAdsService::Advance() {
  const uint64_t now = scene_.GetTime().frame;
  // Listeners may show, load or close adverts while this runs: walk ids and snapshots,
  // never the live lists.
  auto ids = [this](auto&& pick) {
    std::vector<uint64_t> out;
    for (const Overlay& o : overlays_)
      if (pick(o)) out.push_back(o.id);
    return out;
  };

  if (focusLost_) {
    focusLost_ = false;
    for (uint64_t id : ids([](const Overlay& o) { return o.kind == OverlayKind::RewardedVideo; }))
      Finish(id, End::Left);
  }
  for (uint64_t id : ids([](const Overlay& o) { return o.closeRequested; })) Finish(id, End::Closed);

  // Due loads are moved out of the queue before any of them completes, because a listener's Load
  // appends to `pending_`. That new load is due at least one frame later.
  std::vector<PendingLoad> due;
  std::erase_if(pending_, [&](const PendingLoad& p) {
    if (p.dueFrame > now) return false;
    due.push_back(p);
    return true;
  });
  for (const PendingLoad& p : due) Complete(p);

  for (uint64_t id : ids([](const Overlay& o) { return o.kind == OverlayKind::RewardedVideo; })) {
    // Looked up afresh for each id: a listener's Show during an earlier Finish can grow the vector
    // and invalidate iterators. A video shown during this step's completions is visited here too,
    // with no time elapsed yet.
    auto it = std::find_if(overlays_.begin(), overlays_.end(), [id](const Overlay& o) { return o.id == id; });
    if (it == overlays_.end()) continue;
    if (Time::Between(it->shownFrame, now) >= settings_.videoSeconds)
      Finish(id, End::Rewarded);
    else
      UpdateCountdown(*it);
  }
}

void LocalAdsService::Open(OverlayKind kind) {
  Overlay o;
  o.id = nextOverlayId_++;
  o.kind = kind;
  o.shownFrame = scene_.GetTime().frame;
  const uint64_t id = o.id;
  // Each new advert draws over the ones already on screen; a close takes effect in the
  // service's next step, with every other notification.
  o.view = screen_->Open(kind, settings_.sortOrder + static_cast<int>(overlays_.size()), [this, id] {
    for (Overlay& shown : overlays_)
      if (shown.id == id) shown.closeRequested = true;
  });
  overlays_.push_back(std::move(o));
  // Gives a video its first progress report right away, before the service's next step.
  UpdateCountdown(overlays_.back());
}

void LocalAdsService::Finish(uint64_t overlayId, End how) {
  auto it = std::find_if(overlays_.begin(), overlays_.end(), [overlayId](const Overlay& o) { return o.id == overlayId; });
  if (it == overlays_.end()) return;
  // Copied because the overlay is erased before anyone is notified. Listeners therefore find this
  // advert already gone from AdvertOnScreen and can show another.
  const OverlayKind kind = it->kind;
  it->view.reset();
  overlays_.erase(it);
  if (kind != OverlayKind::RewardedVideo) return;
  switch (how) {
    case End::Rewarded:
      // The reward goes out before the close, so an onClosed listener can already know whether it
      // was earned.
      video_->onRewarded.Invoke(*video_, settings_.reward);
      video_->onClosed.Invoke(*video_);
      break;
    case End::Closed: video_->onClosed.Invoke(*video_); break;
    case End::Left: video_->onLeavingApplication.Invoke(*video_); break;
  }
}

void LocalAdsService::UpdateCountdown(Overlay& o) {
  if (o.kind != OverlayKind::RewardedVideo) return;
  const double elapsed = Time::Between(o.shownFrame, scene_.GetTime().frame);
  const double left = std::max(0.0, static_cast<double>(settings_.videoSeconds) - elapsed);
  // With a 5 second video, 2 seconds in gives 3 left and a share of 0.4. A length of zero counts
  // as fully watched, which avoids dividing by it.
  const double done = settings_.videoSeconds > 0 ? std::min(1.0, elapsed / settings_.videoSeconds) : 1.0;
  o.view->ShowProgress(left, done);
}

}  // namespace bv
