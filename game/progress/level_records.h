#pragma once
// Records kept per level in the store, one JSON object of "stage/level" (both counted from
// 0) to a positive whole number under a key of their own: the fewest volleys of a clear
// ("BestVolleys"), and any other record of the same shape.
//
// Copies of the game that share a data folder each hold the records they loaded, so a save
// merges level by level with what the file holds by then, keeping the better value of each
// level; a level only one side knows is kept as it is. To keep a new record this way, add
// its key and merge to kLevelRecords, as the stars are: every progress save then merges it in
// the same write as "StageData". A new record goes with the progress it came with, as the
// end panel's bests and stars go with the level end's save:
//   manager.SaveStageData(std::span(&write, 1));  // write: {key, ToJson(records), merge}
#include <array>
#include <map>
#include <string>
#include <string_view>

namespace bv {

using LevelRecords = std::map<std::string, int>;

std::string LevelRecordEntry(int stage, int level);
// A missing or unreadable text reads as no records; entries that are not a whole number in
// 1 .. 999999 are left out.
LevelRecords ReadLevelRecords(std::string_view text);
std::string ToJson(const LevelRecords& records);

// Whether `candidate` is a better record than `current`.
using RecordBetter = bool (*)(int candidate, int current);
inline bool KeepFewer(int candidate, int current) { return candidate < current; }
inline bool KeepMore(int candidate, int current) { return candidate > current; }

LevelRecords MergeLevelRecords(const LevelRecords& stored, const LevelRecords& mine, RecordBetter better);

// MergeLevelRecords on stored texts, in the shape PreferenceStore::MergeString takes.
template <RecordBetter Better>
std::string MergeLevelRecordsText(const std::string* stored, std::string_view mine) {
  return ToJson(MergeLevelRecords(stored ? ReadLevelRecords(*stored) : LevelRecords{}, ReadLevelRecords(mine), Better));
}

struct LevelRecordKind {
  const char* key;
  std::string (*merge)(const std::string* stored, std::string_view mine);
};

// The stars' own merge (stars.h): the higher of each level, 1 to 3.
std::string MergeStarsText(const std::string* stored, std::string_view mine);

inline constexpr std::array kLevelRecords = {
    LevelRecordKind{"BestVolleys", MergeLevelRecordsText<KeepFewer>},
    LevelRecordKind{"Stars", MergeStarsText},
};

}  // namespace bv
