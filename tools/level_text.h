#pragma once
// Level sources: a readable text grid that level_tool turns into the level map (and movement
// map) PNGs the game reads. The format is described in docs/levels.md.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/image/image.h"

namespace bv::leveltext {

enum class LevelMode { Colour, Brightness };

// A level made from one source: the images plus the per-level fields of its stages.json entry.
struct BuiltLevel {
  std::string name;  // output files are <name>.png and, with movement, <name>_move.png
  LevelMode mode = LevelMode::Colour;
  int32_t padding = 2;
  bool inverse = false;
  Image levelMap;
  std::optional<Image> movementMap;
};

// Exactly one of the two is set. Every error is one line "file:line: what is wrong", or
// "file: ..." when it belongs to no line (a missing section).
struct BuildResult {
  std::optional<BuiltLevel> level;
  std::vector<std::string> errors;
};

// `fileName` is only used in messages and as the default level name (its stem).
BuildResult BuildLevel(std::string_view sourceText, const std::string& fileName);
BuildResult BuildLevelFile(const std::filesystem::path& source);

std::string LevelMapFileName(const BuiltLevel& level);
std::string MovementMapFileName(const BuiltLevel& level);

// The level's entry for stages.json, one line, with paths under `levelsDir` (as the catalogue
// sees them, e.g. "levels").
std::string StageEntryJson(const BuiltLevel& level, const std::string& levelsDir);

// The value the game reads back from a value-row alpha byte: the alpha as 0..1 in float,
// times 100, truncated, then rounded to a multiple of 5 (remainders 3 and 4 round up).
int32_t ValueFromAlpha(uint8_t alpha);
// The alpha byte that stores `value`, or nothing when no byte reads back as exactly `value`.
std::optional<uint8_t> AlphaForValue(int32_t value);

}  // namespace bv::leveltext
