#include "engine/platform/local_ads_service.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"

namespace bv {

namespace {

constexpr float kBarWidth = 480;
constexpr Color kBackdrop{0.03f, 0.04f, 0.07f, 0.97f};
constexpr Color kCard{0.94f, 0.95f, 0.98f, 1};
constexpr Color kInk{0.10f, 0.11f, 0.16f, 1};
constexpr Color kMuted{0.38f, 0.41f, 0.50f, 1};
constexpr Color kBright{0.98f, 0.72f, 0.25f, 1};

GameObject& Element(Scene& scene, Transform& parent, const char* name) {
  GameObject& g = scene.CreateObject(name, &parent);
  g.AddComponent<UiRect>();
  return g;
}

UiImage& Fill(GameObject& g, Color color, float cornerRadius = 0) {
  UiImage& img = g.AddComponent<UiImage>();
  img.color = color;
  img.cornerRadius = cornerRadius;
  return img;
}

Text& Line(Scene& scene, Transform& card, const char* name, const std::string& text, float y, float size, Color color) {
  GameObject& row = Element(scene, card, name);
  row.GetComponent<UiRect>()->Pinned({0.5f, 0}, {560, size * 1.6f}, {0, y});
  Text& t = row.AddComponent<Text>();
  t.text = text;
  t.fontSize = size;
  t.color = color;
  t.bold = true;
  return t;
}

uint64_t FramesFor(float seconds) {
  // Never the frame of the request itself: a load always completes later.
  const double frames = std::ceil(static_cast<double>(seconds) / static_cast<double>(kTickSeconds) - 1e-3);
  return std::max<uint64_t>(1, static_cast<uint64_t>(std::max(0.0, frames)));
}

}  // namespace

// --- The ticker: the service's place in the frame -------------------------------------

class LocalAdsService::Ticker final : public Cloneable<Ticker> {
 public:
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
    service_.Schedule({0, {}, true});
  }
  bool IsLoaded() const override { return loaded; }
  void Show() override {
    if (!loaded) {
      LogEngine("ads", "Show of a rewarded video that has not loaded; nothing is shown (check IsLoaded first)");
      return;
    }
    loaded = false;
    service_.Open(OverlayKind::RewardedVideo);
  }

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
    service_.Schedule({0, weak_from_this(), false});
  }
  bool IsLoaded() const override { return loaded && !destroyed; }
  void Show() override {
    if (!IsLoaded()) return;
    loaded = false;
    service_.Open(OverlayKind::Interstitial);
  }
  void Destroy() override {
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

LocalAdsService::LocalAdsService(Scene& scene, LocalAdsSettings settings)
    : scene_(scene), settings_(std::move(settings)), rng_(settings_.seed), video_(std::make_unique<Video>(*this)) {
  GameObject& g = scene_.CreateObject("LocalAdsService");
  scene_.KeepOnLoad(g);
  g.AddComponent<Ticker>().service = this;
  tickerObject_ = &g;
}

LocalAdsService::~LocalAdsService() {
  if (GameObject* g = tickerObject_.Get()) {
    if (Ticker* t = g->GetComponent<Ticker>()) t->service = nullptr;
    scene_.Destroy(g);
  }
  for (Overlay& o : overlays_) {
    if (Button* b = o.close.Get()) b->onClick.RemoveAllListeners();
    if (GameObject* g = o.root.Get()) scene_.Destroy(g);
  }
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
    i->loading = false;
    i->loaded = DrawFill();
    return;
  }
  video_->loading = false;
  if (DrawFill()) {
    video_->loaded = true;
    video_->onLoaded.Invoke(*video_);
  } else {
    video_->onFailedToLoad.Invoke(*video_, settings_.force == AdsForce::Failed ? "Forced failure" : "No fill");
  }
}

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

  std::vector<PendingLoad> due;
  std::erase_if(pending_, [&](const PendingLoad& p) {
    if (p.dueFrame > now) return false;
    due.push_back(p);
    return true;
  });
  for (const PendingLoad& p : due) Complete(p);

  for (uint64_t id : ids([](const Overlay& o) { return o.kind == OverlayKind::RewardedVideo; })) {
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
  BuildOverlay(o);
  overlays_.push_back(o);
  UpdateCountdown(overlays_.back());
}

void LocalAdsService::Finish(uint64_t overlayId, End how) {
  auto it = std::find_if(overlays_.begin(), overlays_.end(), [overlayId](const Overlay& o) { return o.id == overlayId; });
  if (it == overlays_.end()) return;
  const OverlayKind kind = it->kind;
  if (GameObject* g = it->root.Get()) scene_.Destroy(g);
  overlays_.erase(it);
  if (kind != OverlayKind::RewardedVideo) return;
  switch (how) {
    case End::Rewarded:
      video_->onRewarded.Invoke(*video_, settings_.reward);
      video_->onClosed.Invoke(*video_);
      break;
    case End::Closed: video_->onClosed.Invoke(*video_); break;
    case End::Left: video_->onLeavingApplication.Invoke(*video_); break;
  }
}

void LocalAdsService::BuildOverlay(Overlay& o) {
  const bool video = o.kind == OverlayKind::RewardedVideo;
  GameObject& root = scene_.CreateObject("AdvertOverlay");
  scene_.KeepOnLoad(root);
  // Each new advert draws over the ones already on screen.
  root.AddComponent<Canvas>().sortOrder = settings_.sortOrder + static_cast<int>(overlays_.size());
  o.root = &root;

  GameObject& backdrop = Element(scene_, root.GetTransform(), "AdvertBackdrop");
  backdrop.GetComponent<UiRect>()->Stretch();
  Fill(backdrop, kBackdrop);

  // A clean card that says plainly what it is: the desktop has no advertising network, so
  // this stands in where the phone shows a real advert.
  GameObject& card = Element(scene_, backdrop.GetTransform(), "AdvertCard");
  card.GetComponent<UiRect>()->Centered({600, 700});
  Fill(card, kCard, 30);
  Transform& c = card.GetTransform();
  GameObject& badge = Element(scene_, c, "AdvertBadge");
  badge.GetComponent<UiRect>()->Pinned({0, 0}, {64, 36}, {28, 28});
  Fill(badge, kBright, 10);
  GameObject& badgeText = Element(scene_, badge.GetTransform(), "AdvertBadgeText");
  badgeText.GetComponent<UiRect>()->Stretch();
  Text& bt = badgeText.AddComponent<Text>();
  bt.text = "Ad";
  bt.fontSize = 24;
  bt.bold = true;
  bt.color = kInk;
  Line(scene_, c, "AdvertKind", video ? "Video advert" : "Advert", 86, 48, kInk);
  Line(scene_, c, "AdvertStandIn", "This space stands in for an advert", 168, 26, kMuted);
  // The art: a row of bricks in the game's colours on a calm panel.
  GameObject& art = Element(scene_, c, "AdvertArt");
  art.GetComponent<UiRect>()->Pinned({0.5f, 0}, {520, 220}, {0, 226});
  Fill(art, video ? Color(0.20f, 0.27f, 0.45f, 1) : Color(0.18f, 0.36f, 0.32f, 1), 22);
  const Color bricks[] = {{0.95f, 0.42f, 0.40f, 1}, {0.98f, 0.72f, 0.25f, 1}, {0.36f, 0.86f, 0.52f, 1},
                          {0.30f, 0.56f, 0.95f, 1}};
  for (int i = 0; i < 4; ++i) {
    GameObject& b = Element(scene_, art.GetTransform(), "AdvertArtBrick");
    b.GetComponent<UiRect>()->Pinned({0.5f, 0.5f}, {84, 84}, {-165.0f + 110.0f * static_cast<float>(i), 0});
    Fill(b, bricks[i], 16);
  }
  if (video) {
    o.countdown = &Line(scene_, c, "AdvertCountdown", "", 486, 36, kInk);
    GameObject& back = Element(scene_, c, "AdvertBarBack");
    back.GetComponent<UiRect>()->Pinned({0.5f, 0}, {kBarWidth, 20}, {0, 560});
    Fill(back, {0.80f, 0.83f, 0.90f, 1}, 10);
    GameObject& bar = Element(scene_, back.GetTransform(), "AdvertBar");
    UiRect& r = *bar.GetComponent<UiRect>();
    r.anchorMin = {0, 0};
    r.anchorMax = {0, 1};
    r.pivot = {0, 0.5f};
    r.sizeDelta = {0, 0};
    Fill(bar, kBright, 10);
    o.bar = &r;
    Line(scene_, c, "AdvertHint", "Watch to the end for the reward", 612, 24, kMuted);
  } else {
    Line(scene_, c, "AdvertHint", "Close it to go back to the game", 520, 26, kMuted);
  }

  // The close button sits on the card's corner, where it stays beside the advert on any screen;
  // finger-sized (88 units: 44 CSS px on a 360 px wide phone).
  GameObject& close = Element(scene_, c, "AdvertCloseButton");
  close.GetComponent<UiRect>()->Pinned({1, 0}, {88, 88}, {-12, 12});
  Fill(close, {0.22f, 0.24f, 0.32f, 1}, 44);
  Button& button = close.AddComponent<Button>();
  const uint64_t id = o.id;
  // The close takes effect in the service's next step, with every other notification.
  button.onClick.AddListener([this, id] {
    for (Overlay& shown : overlays_)
      if (shown.id == id) shown.closeRequested = true;
  });
  o.close = &button;
  GameObject& x = Element(scene_, close.GetTransform(), "AdvertCloseLabel");
  x.GetComponent<UiRect>()->Stretch();
  Text& t = x.AddComponent<Text>();
  t.text = "X";
  t.fontSize = 34;
  t.color = Color::White();
  t.bold = true;
}

void LocalAdsService::UpdateCountdown(Overlay& o) {
  if (o.kind != OverlayKind::RewardedVideo) return;
  const double elapsed = Time::Between(o.shownFrame, scene_.GetTime().frame);
  const double left = std::max(0.0, static_cast<double>(settings_.videoSeconds) - elapsed);
  if (Text* t = o.countdown.Get()) t->text = "Reward in " + std::to_string(static_cast<int>(std::ceil(left - 1e-6)));
  if (UiRect* r = o.bar.Get()) {
    const double done = settings_.videoSeconds > 0 ? std::min(1.0, elapsed / settings_.videoSeconds) : 1.0;
    r->sizeDelta = {static_cast<float>(done) * kBarWidth, 0};
  }
}

}  // namespace bv
