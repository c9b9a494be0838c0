#pragma once
// Loads the authored stage catalogue (stages.json and the level images beside it).
#include <filesystem>
#include <string>
#include <vector>

#include "game/content/game_stage.h"

namespace bv {

struct StageCatalogue {
  std::vector<GameStage> stages;
  // One line for every entry that was bad or missing; the catalogue holds what was usable.
  std::vector<std::string> problems;
};

// Reads `file` (relative level paths are taken from its folder). Never fails: bad entries
// are reported and skipped or defaulted, and an unusable file gives the built-in catalogue
// of one small stage, so the game always has something to play.
StageCatalogue LoadStageCatalogue(const std::filesystem::path& file);
StageCatalogue ParseStageCatalogue(std::string_view json, const std::filesystem::path& baseDir,
                                   const std::string& fileNameForMessages);
// The catalogue used when none can be read: one open stage of one generated level.
std::vector<GameStage> BuiltInCatalogue();

}  // namespace bv
