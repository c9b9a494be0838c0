/*
 * Turns the stage progress record into JSON text and back, and merges two records index by index.
 * MergeStageDataText joins the steps: it parses both texts with GameStagesDataFromJson, passes the
 * records to MergeStageData and writes the outcome with ToJson. Parsing is all or nothing: one
 * member of the wrong type rejects the whole record. The functions share no state, but the order
 * of the list entries carries meaning, so nothing here sorts or compacts them.
 */
#include "game/progress/game_stages_data.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace bv {

std::string ToJson(const GameStagesData& data) {
  nlohmann::ordered_json j;
  j["UnlockedStageLevels"] = data.UnlockedStageLevels;
  j["UnlockedStages"] = data.UnlockedStages;
  // Started as an explicit array because a default-constructed JSON value is null, and a record
  // without entries would then be written as null.
  nlohmann::ordered_json ads = nlohmann::ordered_json::array();
  for (const GameStageAdsUnlockedLevel& a : data.AdsUnlockedLevels) {
    nlohmann::ordered_json entry;
    entry["AdsUnlockedLevels"] = a.AdsUnlockedLevels;
    ads.push_back(std::move(entry));
  }
  j["AdsUnlockedLevels"] = std::move(ads);
  // Empty lists must still be arrays, never null.
  for (const char* key : {"UnlockedStageLevels", "UnlockedStages"})
    if (j[key].is_null()) j[key] = nlohmann::ordered_json::array();
  return j.dump();
}

namespace {

// Appends as it goes, so a failure part way leaves the earlier numbers in `out`. The callers
// return at once on false and drop the half-filled record.
bool ReadIntList(const nlohmann::json& j, std::vector<int32_t>& out) {
  if (!j.is_array()) return false;
  for (const auto& v : j) {
    if (!v.is_number_integer()) return false;
    long long x = v.get<long long>();
    if (x < INT32_MIN || x > INT32_MAX) return false;
    out.push_back(static_cast<int32_t>(x));
  }
  return true;
}

}  // namespace

std::optional<GameStagesData> GameStagesDataFromJson(std::string_view text, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<GameStagesData> {
    if (error) *error = why;
    return std::nullopt;
  };
  // With exceptions switched off, bad text yields a discarded value instead of a throw, so that is
  // tested before anything reads `j`.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) return fail("it is not valid JSON");
  if (!j.is_object()) return fail("it is not a JSON object");
  GameStagesData d;
  // A member that is absent reads as an empty list, as a record written by an older game.
  if (j.contains("UnlockedStageLevels") && !ReadIntList(j["UnlockedStageLevels"], d.UnlockedStageLevels))
    return fail("\"UnlockedStageLevels\" is not a list of integers");
  if (j.contains("UnlockedStages")) {
    const auto& a = j["UnlockedStages"];
    if (!a.is_array()) return fail("\"UnlockedStages\" is not a list of true/false");
    for (const auto& v : a) {
      if (!v.is_boolean()) return fail("\"UnlockedStages\" is not a list of true/false");
      d.UnlockedStages.push_back(v.get<bool>());
    }
  }
  if (j.contains("AdsUnlockedLevels")) {
    const auto& a = j["AdsUnlockedLevels"];
    if (!a.is_array()) return fail("\"AdsUnlockedLevels\" is not a list");
    for (const auto& v : a) {
      GameStageAdsUnlockedLevel entry;
      if (!v.is_object()) return fail("an entry of \"AdsUnlockedLevels\" is not an object");
      if (v.contains("AdsUnlockedLevels") && !ReadIntList(v["AdsUnlockedLevels"], entry.AdsUnlockedLevels))
        return fail("an entry of \"AdsUnlockedLevels\" does not hold a list of integers");
      d.AdsUnlockedLevels.push_back(std::move(entry));
    }
  }
  return d;
}

GameStagesData MergeStageData(const GameStagesData& stored, const GameStagesData& mine) {
  GameStagesData out = mine;
  // Stops at the shorter list. With mine {3, 1} and stored {2, 4, 5} the result is {3, 4}: the
  // larger number wins at each index and the third stored entry is dropped.
  for (size_t i = 0; i < out.UnlockedStageLevels.size() && i < stored.UnlockedStageLevels.size(); ++i)
    out.UnlockedStageLevels[i] = std::max(out.UnlockedStageLevels[i], stored.UnlockedStageLevels[i]);
  // The flag means locked: a stage stays locked only when both sides have it locked.
  for (size_t i = 0; i < out.UnlockedStages.size() && i < stored.UnlockedStages.size(); ++i)
    out.UnlockedStages[i] = out.UnlockedStages[i] && stored.UnlockedStages[i];
  for (size_t i = 0; i < out.AdsUnlockedLevels.size() && i < stored.AdsUnlockedLevels.size(); ++i) {
    // A reference into `out`, so the additions land in the result. Mine {2, 5} and stored {5, 7}
    // give {2, 5, 7}.
    std::vector<int32_t>& levels = out.AdsUnlockedLevels[i].AdsUnlockedLevels;
    for (int32_t level : stored.AdsUnlockedLevels[i].AdsUnlockedLevels)
      if (std::find(levels.begin(), levels.end(), level) == levels.end()) levels.push_back(level);
  }
  return out;
}

std::string MergeStageDataText(const std::string* stored, std::string_view mine) {
  if (!stored) return std::string(mine);
  std::optional<GameStagesData> theirs = GameStagesDataFromJson(*stored, nullptr);
  std::optional<GameStagesData> ours = GameStagesDataFromJson(mine, nullptr);
  // Hands back mine's text exactly as given, not parsed and rewritten, even when mine is the one
  // that cannot be read.
  if (!theirs || !ours) return std::string(mine);
  return ToJson(MergeStageData(*theirs, *ours));
}

}  // namespace bv
