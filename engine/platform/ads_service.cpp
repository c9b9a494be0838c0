/*
 * Holds the advert interfaces' out-of-line destructors and the request without keywords.
 */
#include "engine/platform/ads_service.h"

namespace bv {

AdRequest DefaultAdRequest() { return AdRequest{}; }

RewardedVideoAd::~RewardedVideoAd() = default;
InterstitialAd::~InterstitialAd() = default;

}  // namespace bv
