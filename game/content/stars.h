#pragma once
// Stars: a clear earns one to three from its volleys, against bars measured for each level by
// the player model (tools/measure_stars.py writes them to stars.json beside the catalogue):
// three at or under the good player's median, two at or under the casual player's, one for
// any other clear. A level without measured bars gives one star for every clear.
//
// The player's best stars are kept under "Stars", a JSON object of "stage/level" (both counted
// from 0, as the best volleys) to 1..3. They are never lowered, and a write merges with what
// another copy of the game on the same store may have written since.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs/preference_store.h"
#include "game/content/game_stage.h"

namespace bv {

inline constexpr const char* kStarsKey = "Stars";
inline constexpr int kMaxStars = 3;

int StarsForClear(const GameLevel& level, int volleys);

// Sets each level's bars from stars.json's text (level map path to [three, two]); levels the
// file does not name keep none. One line in `problems` for a file that cannot be used.
void ApplyStarBars(std::vector<GameStage>& stages, std::string_view json, std::vector<std::string>& problems);
// The same from `file`; a missing file is no problem (every clear earns one star).
void LoadStarBars(std::vector<GameStage>& stages, const std::filesystem::path& file, std::vector<std::string>& problems);

// The stored best stars; a missing or unreadable value reads as none.
std::map<std::string, int> ReadStars(const PreferenceStore& store);
// For PreferenceStore::MergeString: the higher of each level's stars in both texts.
std::string MergeStarsText(const std::string* stored, std::string_view mine);
// The merge that keeps `stars` for the level unless the store holds more already, for a
// save to carry.
PreferenceStore::StringMergeWrite StarsWrite(int stage, int level, int stars);
// Keeps `stars` for the level unless the store holds more already, in a write of its own.
void RecordStars(PreferenceStore& store, int stage, int level, int stars);
// Stars earned in stage `stage` of `levelCount` levels.
int StageStars(const std::map<std::string, int>& stars, int stage, int levelCount);

// "★★☆": `stars` filled of three.
std::string StarGlyphs(int stars);

}  // namespace bv
