#pragma once
// The stage catalogue: stages in play order, each with its levels, the settings level
// generation reads, and the player's progress in it. Only the progress fields (Locked,
// UnlockedLevels, AdsUnlockedLevels) are stored; everything else always comes from the
// authored catalogue (assets/stages.json).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/vector2int.h"
#include "engine/image/image.h"
#include "game/content/level_image.h"

namespace bv {

enum class GameStageGeneratorType : int32_t { DamageByPixel = 0, DamageByBrightess = 1 };

struct GameLevel {
  LevelImage LevelMap;     // null when the authored image could not be read
  LevelImage MovementMap;  // null: every brick is static
  int32_t AllSidePadding = 0;
  bool InverseDamage = false;
  std::string LevelMapPath;  // where the map came from, for messages and tools
  // The most volleys of a clear that earn three and two stars; 0: not measured (stars.h).
  int32_t ThreeStarVolleys = 0;
  int32_t TwoStarVolleys = 0;
};

struct GameStage {
  std::string StageName = "Game Stage";
  int32_t DamageMin = 0;
  int32_t BallCountAdd = 0;
  bool Locked = true;
  int32_t UnlockedLevels = 0;
  std::vector<int32_t> AdsUnlockedLevels;
  std::vector<GameLevel> Levels;
  GameStageGeneratorType GenerateType = GameStageGeneratorType::DamageByPixel;
  Vector2Int MinMaxDamage{10, 30};
};

}  // namespace bv
