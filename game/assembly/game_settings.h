#pragma once
// The game's own settings that are not authored per scene object: addresses and the
// advertising identifiers (assets/settings.json).
#include <filesystem>
#include <string>

namespace bv {

struct GameSettings {
  std::string privacyPolicyUrl = "privacy.html";  // a page shipped beside this file
  std::string interstitialUnit = "local-interstitial-1";
  std::string rewardedVideoUnit = "local-rewarded-1";
  std::string applicationId = "local-brickvolley-app";
};

// Missing or unreadable files and members keep the defaults, with one log line.
GameSettings LoadGameSettings(const std::filesystem::path& file);

}  // namespace bv
