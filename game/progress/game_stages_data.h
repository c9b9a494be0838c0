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

}  // namespace bv
