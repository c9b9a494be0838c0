/*
 * Turns the progress record into JSON text and back, and merges two records so that neither side's
 * progress is lost for the stages both have. Reading is all or nothing: one wrong member or entry
 * refuses the whole record. MergeStageDataText joins the three steps, reading both texts, merging
 * them and writing the result, and is the merge that a progress save hands to the store.
 */
#include "game/progress/game_stages_data.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/json_read.h"

namespace bv {

std::string ToJson(const GameStagesData& data) {
  nlohmann::ordered_json j;
  j["UnlockedStageLevels"] = data.UnlockedStageLevels;
  j["UnlockedStages"] = data.UnlockedStages;
  // Starts as an array because a default value is null; with no stages it would be written as
  // null, and GameStagesDataFromJson would then refuse the whole record.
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

// Appends as it goes, so out may be partly filled on failure; the caller drops its whole record
// then. The range is checked in 64 bits before narrowing, so 2147483648 is refused instead of
// wrapping to a negative number.
bool ReadIntList(JsonValue j, std::vector<int32_t>& out) {
  if (!j.IsArray()) return false;
  for (JsonValue v : j) {
    if (!v.IsInteger()) return false;
    long long x = v.Int64();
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
  const std::optional<JsonDocument> doc = JsonDocument::Parse(text);
  if (!doc) return fail("it is not valid JSON");
  const JsonValue j = doc->Root();
  if (!j.IsObject()) return fail("it is not a JSON object");
  GameStagesData d;
  // A member that is absent reads as an empty list, as a record written by an older game.
  if (const auto levels = j.Find("UnlockedStageLevels"); levels && !ReadIntList(*levels, d.UnlockedStageLevels))
    return fail("\"UnlockedStageLevels\" is not a list of integers");
  if (const auto a = j.Find("UnlockedStages")) {
    if (!a->IsArray()) return fail("\"UnlockedStages\" is not a list of true/false");
    for (JsonValue v : *a) {
      if (!v.IsBool()) return fail("\"UnlockedStages\" is not a list of true/false");
      d.UnlockedStages.push_back(v.Bool());
    }
  }
  if (const auto a = j.Find("AdsUnlockedLevels")) {
    if (!a->IsArray()) return fail("\"AdsUnlockedLevels\" is not a list");
    for (JsonValue v : *a) {
      GameStageAdsUnlockedLevel entry;
      if (!v.IsObject()) return fail("an entry of \"AdsUnlockedLevels\" is not an object");
      if (const auto levels = v.Find("AdsUnlockedLevels"); levels && !ReadIntList(*levels, entry.AdsUnlockedLevels))
        return fail("an entry of \"AdsUnlockedLevels\" does not hold a list of integers");
      // An entry without the inner list is still added, empty, because later entries are matched
      // to stages by position.
      d.AdsUnlockedLevels.push_back(std::move(entry));
    }
  }
  return d;
}

// Starts from mine and changes only positions that both sides have. Stored levels 5, 2, 9 with
// mine 3, 4 give 5, 4, the 9 having no stage here. Ad-opened levels 1, 4 in mine and 4, 2 stored
// give 1, 4, 2.
GameStagesData MergeStageData(const GameStagesData& stored, const GameStagesData& mine) {
  GameStagesData out = mine;
  for (size_t i = 0; i < out.UnlockedStageLevels.size() && i < stored.UnlockedStageLevels.size(); ++i)
    out.UnlockedStageLevels[i] = std::max(out.UnlockedStageLevels[i], stored.UnlockedStageLevels[i]);
  // The flag means locked: a stage stays locked only when both sides have it locked.
  for (size_t i = 0; i < out.UnlockedStages.size() && i < stored.UnlockedStages.size(); ++i)
    out.UnlockedStages[i] = out.UnlockedStages[i] && stored.UnlockedStages[i];
  for (size_t i = 0; i < out.AdsUnlockedLevels.size() && i < stored.AdsUnlockedLevels.size(); ++i) {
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
  if (!theirs || !ours) return std::string(mine);
  return ToJson(MergeStageData(*theirs, *ours));
}

}  // namespace bv
