#pragma once
// The stored progress record: one JSON object under the key "StageData", entries matched to
// catalogue stages by position. Note that UnlockedStages holds each stage's Locked flag
// (true = locked), whatever its name says; both directions use that meaning.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bv {

struct GameStageAdsUnlockedLevel {
  std::vector<int32_t> AdsUnlockedLevels;
};

struct GameStagesData {
  std::vector<int32_t> UnlockedStageLevels;
  std::vector<bool> UnlockedStages;
  std::vector<GameStageAdsUnlockedLevel> AdsUnlockedLevels;
};

// Compact JSON, members in declaration order, no whitespace.
std::string ToJson(const GameStagesData& data);
// Any standard JSON text of that shape; empty with `error` set when it does not parse or
// a member has the wrong type.
std::optional<GameStagesData> GameStagesDataFromJson(std::string_view text, std::string* error);

// This run's record `mine` combined with `stored`, which another copy of the game on the same
// data folder may have written since this one loaded: per stage the larger UnlockedLevels,
// open when either side has it open, and the ad-opened levels of both (mine first, each
// once). The result has mine's entries, one per stage of this run's catalogue; a stored
// entry that mine lacks a field for is ignored, as loading would.
GameStagesData MergeStageData(const GameStagesData& stored, const GameStagesData& mine);
// The same on stored texts, for PreferenceStore::MergeString: a stored text that is missing
// or cannot be read leaves mine as it is.
std::string MergeStageDataText(const std::string* stored, std::string_view mine);

}  // namespace bv
