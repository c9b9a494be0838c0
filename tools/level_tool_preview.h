#pragma once
// Reads a level map the way the game's grid builder does and draws it large, so a designer
// can check a level by looking at it: every brick in its colour with its counter, unbreakable
// bricks hatched, moving bricks with an arrow of their direction.
#include <cstdint>
#include <vector>

#include "engine/core/color.h"
#include "engine/image/image.h"
#include "game/brick/brick_properties.h"

namespace bv::leveltext {

using MoveKind = BrickMovement;

struct PreviewCell {
  bool brick = false;
  bool unbreakable = false;
  bool offPalette = false;  // colour mode: matches no palette colour, so it took entry 0's value
  Color colour = Color::Clear();
  int32_t counter = 0;
  MoveKind move = MoveKind::Static;
};

struct PreviewOptions {
  bool brightness = false;  // the stage's GenerateType is DamageByBrightess
  int32_t minDamage = 10;   // the stage's MinMaxDamage, brightness mode only
  int32_t maxDamage = 30;
  bool inverse = false;   // the level's InverseDamage, brightness mode only
  int32_t damageMin = 0;  // the stage's DamageMin, colour mode only
};

struct LevelReading {
  int width = 0;
  int rows = 0;                       // grid rows: the map's height less the palette and value rows in colour mode
  std::vector<Color> paletteColours;  // colour mode: as the game lists them, top-right included
  std::vector<int32_t> paletteValues;
  bool hasUnbreakable = false;
  Color unbreakableColour = Color::Clear();
  std::vector<PreviewCell> cells;  // row by row, the top row first

  const PreviewCell& At(int x, int rowFromTop) const { return cells[static_cast<size_t>(rowFromTop * width + x)]; }
};

// `movement` may be null (every brick static); brightness levels never read it. A colour map
// of fewer than two rows reads as an empty grid.
LevelReading ReadLevel(const Image& map, const Image* movement, const PreviewOptions& options);

// `cellSize` pixels a cell (16 or more keeps the counters legible); a legend of the palette
// with its counters sits above the grid.
Image RenderPreview(const LevelReading& level, const PreviewOptions& options, int cellSize = 32);

}  // namespace bv::leveltext
