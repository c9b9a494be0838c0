/*
 * Reads the settings file over a set of built-in values: the result starts as the defaults, and
 * each later step either returns them untouched or replaces single members, so the caller gets a
 * filled struct whatever the file holds.
 */
#include "game/assembly/game_settings.h"

#include <system_error>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/text_file.h"

namespace bv {

GameSettings LoadGameSettings(const std::filesystem::path& file) {
  GameSettings s;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return s;  // no settings file: the built-in ones
  constexpr size_t kMaxSettingsBytes = size_t{1} << 20;
  std::string why;
  std::optional<std::string> text = ReadTextFile(file, kMaxSettingsBytes, &why);
  if (!text) {
    LogEngine("settings", file.string() + " cannot be read (" + why + "); the built-in settings are used");
    return s;
  }
  // With exceptions off, malformed text comes back as a discarded value, not a throw.
  nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    LogEngine("settings", file.string() + " is not a JSON object; the built-in settings are used");
    return s;
  }
  // An absent key or a value of another type leaves the default; an empty string replaces it.
  auto read = [&](const nlohmann::json& obj, const char* key, std::string& out) {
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
