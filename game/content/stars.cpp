/*
 * Rates a clear by its volleys and keeps the best star count of each level in the preference
 * store. ApplyStarBars writes the bars into the GameLevel entries themselves and StarsForClear
 * reads them from there, so bars have to be loaded before a clear is rated, or it earns one star.
 * Stored counts travel as JSON text: StarsWrite builds a text of one level, and MergeStarsText
 * joins it with the stored one.
 */
#include "game/content/stars.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/json_read.h"
#include "engine/core/text_file.h"
#include "engine/prefs/preference_store.h"
#include "game/progress/level_records.h"

namespace bv {
namespace {

// The per-level records of the stars' text, as the bests are read, less any count a star
// record cannot hold.
LevelRecords StarsFromText(std::string_view text) {
  LevelRecords stars = ReadLevelRecords(text);
  // A count above three is dropped, not lowered to three, so a stored 7 reads as no record and a
  // later 1 can take its place.
  std::erase_if(stars, [](const auto& entry) { return entry.second > kMaxStars; });
  return stars;
}

}  // namespace

// A bar of zero or less counts as not measured. With bars 3 and 5, three volleys give 3 stars,
// five give 2 and six give 1.
int StarsForClear(const GameLevel& level, int volleys) {
  if (level.ThreeStarVolleys > 0 && volleys <= level.ThreeStarVolleys) return 3;
  if (level.TwoStarVolleys > 0 && volleys <= level.TwoStarVolleys) return 2;
  return 1;
}

void ApplyStarBars(std::vector<GameStage>& stages, std::string_view json, std::vector<std::string>& problems) {
  const std::optional<JsonDocument> doc = JsonDocument::Parse(json);
  if (!doc || !doc->Root().IsObject()) {
    problems.push_back("stars.json: not an object of level maps to [three, two]; every clear earns one star");
    return;
  }
  // Each level asks once; a repeated key counts as its last value.
  std::unordered_map<std::string_view, JsonValue> byMap;
  for (auto it = doc->Root().begin(); it != doc->Root().end(); ++it) byMap.insert_or_assign(it.Key(), *it);
  for (GameStage& stage : stages)
    for (GameLevel& level : stage.Levels) {
      const auto it = byMap.find(level.LevelMapPath);
      if (it == byMap.end()) continue;
      long long bar[2] = {};
      size_t k = 0;
      // The size test keeps k inside bar. A value of another shape leaves both bars 0, which the
      // test below rejects.
      if (it->second.IsArray() && it->second.Size() == 2)
        for (JsonValue v : it->second) bar[k++] = v.IsInteger() ? v.Int64() : 0;
      // [4, 7] passes and [7, 4] does not. The upper limit also lets both numbers fit int32_t.
      const bool usable = bar[0] >= 1 && bar[1] >= bar[0] && bar[1] < 1000000;
      if (!usable) {
        problems.push_back("stars.json: \"" + level.LevelMapPath + "\" is not [three, two] with 1 <= three <= two; the level earns one star a clear");
        continue;
      }
      level.ThreeStarVolleys = int32_t(bar[0]);
      level.TwoStarVolleys = int32_t(bar[1]);
    }
}

void LoadStarBars(std::vector<GameStage>& stages, const std::filesystem::path& file, std::vector<std::string>& problems) {
  std::error_code ec;
  // With ec given, a failed lookup returns false instead of throwing, so it is treated as a
  // missing file.
  if (!std::filesystem::exists(file, ec)) return;
  std::string why;
  constexpr size_t kMaxBytes = size_t{1} << 20;
  if (std::optional<std::string> text = ReadTextFile(file, kMaxBytes, &why))
    ApplyStarBars(stages, *text, problems);
  else
    problems.push_back(file.string() + ": cannot be read (" + why + "); every clear earns one star");
}

std::map<std::string, int> ReadStars(const PreferenceStore& store) { return StarsFromText(store.GetString(kStarsKey)); }

std::string MergeStarsText(const std::string* stored, std::string_view mine) {
  return ToJson(MergeLevelRecords(stored ? StarsFromText(*stored) : LevelRecords{}, StarsFromText(mine), KeepMore));
}

// The clamp turns 0 into 1, so this is for clears only; a loss must not reach it.
PreferenceStore::StringMergeWrite StarsWrite(int stage, int level, int stars) {
  return {kStarsKey, ToJson({{LevelRecordEntry(stage, level), std::clamp(stars, 1, kMaxStars)}}), MergeStarsText};
}

void RecordStars(PreferenceStore& store, int stage, int level, int stars) {
  const PreferenceStore::StringMergeWrite write = StarsWrite(stage, level, stars);
  store.MergeStrings({&write, 1});
}

int StageStars(const std::map<std::string, int>& stars, int stage, int levelCount) {
  int sum = 0;
  // A level without a record adds nothing, and records at or past levelCount are not counted.
  for (int l = 0; l < levelCount; ++l)
    if (const auto it = stars.find(LevelRecordEntry(stage, l)); it != stars.end()) sum += it->second;
  return sum;
}

std::string StarGlyphs(int stars) {
  std::string s;
  for (int i = 0; i < kMaxStars; ++i) s += i < stars ? "\u2605" : "\u2606";
  return s;
}

}  // namespace bv
