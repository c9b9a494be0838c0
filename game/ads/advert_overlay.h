#pragma once
// The desktop's stand-in for an advert network's adverts: a plain card that says what it is,
// drawn for the local advertising service (engine/platform/local_ads_service.h):
//   - an interstitial: a card and a close button ("AdvertCloseButton");
//   - a rewarded video: the same card with a countdown ("AdvertCountdown") and a bar.
// Each advert is a canvas of its own ("AdvertOverlay") whose backdrop covers the screen and
// takes every press; it is kept across scene loads, as the service keeps the advert.
#include <functional>
#include <memory>

#include "engine/platform/local_ads_service.h"

namespace bv {

class Scene;

class AdvertOverlays final : public AdvertScreen {
 public:
  // The scene must outlive every view made here.
  explicit AdvertOverlays(Scene& scene) : scene_(scene) {}

  std::unique_ptr<AdvertView> Open(AdvertKind kind, int sortOrder, std::function<void()> requestClose) override;

 private:
  Scene& scene_;
};

}  // namespace bv
