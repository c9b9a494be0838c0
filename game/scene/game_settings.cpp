/*
 * Overlays values from a JSON file on the built-in settings, so a field that is absent or not a
 * string keeps its default.
 */
#include "game/scene/game_settings.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace bv {

GameSettings LoadGameSettings(const std::filesystem::path& file) {
  GameSettings s;
  std::ifstream in(file, std::ios::binary);
  if (!in) return s;
  // The false turns exceptions off: malformed text comes back as a discarded value, which the next
  // test catches.
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    LogEngine("settings", file.string() + " is not a JSON object; the built-in settings are used");
    return s;
  }
  auto read = [&](const nlohmann::json& obj, const char* key, std::string& out) {
    // The contains test must come first, since operator[] on a const object requires the key to
    // exist.
    if (obj.contains(key) && obj[key].is_string()) out = obj[key].get<std::string>();
  };
  read(j, "privacyPolicyUrl", s.privacyPolicyUrl);
  if (j.contains("adverts") && j["adverts"].is_object()) {
    const auto& a = j["adverts"];
    read(a, "interstitialUnit", s.interstitialUnit);
    read(a, "rewardedVideoUnit", s.rewardedVideoUnit);
    read(a, "applicationId", s.applicationId);
  }
  return s;
}

}  // namespace bv
