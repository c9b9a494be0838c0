/*
 * Reads, writes and merges the per-level records, a map from a stage and level key to a number.
 */
#include "game/progress/level_records.h"

#include <nlohmann/json.hpp>

namespace bv {

std::string LevelRecordEntry(int stage, int level) { return std::to_string(stage) + "/" + std::to_string(level); }

// Parsing without exceptions gives a non-object for bad text, hence no records. Unfit entries are
// skipped singly; 1 to 999999 pass.
LevelRecords ReadLevelRecords(std::string_view text) {
  LevelRecords records;
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) return records;
  for (const auto& [key, value] : j.items())
    if (value.is_number_integer() && value.get<long long>() > 0 && value.get<long long>() < 1000000)
      records[key] = value.get<int>();
  return records;
}

std::string ToJson(const LevelRecords& records) { return nlohmann::json(records).dump(); }

LevelRecords MergeLevelRecords(const LevelRecords& stored, const LevelRecords& mine, RecordBetter better) {
  LevelRecords out = stored;
  // Levels only one side has are kept; where both have one, better gets mine first.
  for (const auto& [level, value] : mine) {
    auto [it, added] = out.emplace(level, value);
    if (!added && better(value, it->second)) it->second = value;
  }
  return out;
}

}  // namespace bv
