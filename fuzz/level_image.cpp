// Level images as the game meets them: PNG bytes decoded into an Image, then built into a
// grid in either generation mode, with or without a movement map, under stage settings
// that went through the catalogue's own checks. The input is
//   [flags] [DamageMin, MinMaxDamage x, y: 4 bytes each, little-endian]
//   [map length: 2 bytes] [map] [movement PNG: the rest]
// flags bit 0: brightness mode; bit 1: use the movement PNG; bits 2-4: the side padding;
// bit 5: the map is raw pixels ([width] [height] [RGBA...], up to 64 a side) instead of a
// PNG, so the grid scan meets any pixels without first getting past the PNG checksums;
// bit 6: InverseDamage.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "engine/image/image.h"
#include "engine/image/png_plain.h"
#include "fuzz_game.h"
#include "game/brick/brick.h"
#include "game/content/stage_catalogue.h"
#include "game/generation/bricks_spawner.h"

namespace {

std::shared_ptr<const bv::Image> Decode(std::span<const uint8_t> bytes) {
  bv::ImageLoadResult r = bv::DecodePng(bytes, "fuzz.png");
  // The plain decoder must never take a file libspng refuses, nor give other pixels.
  const bv::ImageLoadResult lib = bv::DecodePngWithLibrary(bytes, "fuzz.png");
  if (r.image.has_value() != lib.image.has_value() || r.error != lib.error ||
      (r.image && !std::ranges::equal(r.image->Rgba8(), lib.image->Rgba8())))
    std::abort();
  if (!r.image) return nullptr;
  return std::make_shared<bv::Image>(std::move(*r.image));
}

std::shared_ptr<const bv::Image> Raw(std::span<const uint8_t> bytes) {
  if (bytes.size() < 2) return nullptr;
  const int w = 1 + bytes[0] % 64, h = 1 + bytes[1] % 64;
  std::vector<uint8_t> px(static_cast<size_t>(w * h * 4), 0);
  std::memcpy(px.data(), bytes.data() + 2, std::min(px.size(), bytes.size() - 2));
  return std::make_shared<bv::Image>(bv::Image::FromRgba8(w, h, std::move(px)));
}

int32_t Int32(const uint8_t* p) {
  uint32_t v = 0;
  std::memcpy(&v, p, 4);
  return static_cast<int32_t>(v);
}

// The stage's numbers as an authored catalogue would hold them, read the way the game
// reads one.
bv::GameStage Stage(int32_t damageMin, int32_t lo, int32_t hi, bool brightness) {
  const std::string json = R"({"stages":[{"StageName":"F","Locked":false,"UnlockedLevels":1,"DamageMin":)" +
                           std::to_string(damageMin) + R"(,"MinMaxDamage":[)" + std::to_string(lo) + "," +
                           std::to_string(hi) + R"(],"GenerateType":")" +
                           (brightness ? "DamageByBrightess" : "DamageByPixel") +
                           R"(","Levels":[{"LevelMap":"none.png"}]}]})";
  return bv::ParseStageCatalogue(json, "/nonexistent", "fuzz.json").stages.at(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kHeader = 1 + 12 + 2;
  if (size < kHeader) return 0;
  const uint8_t flags = data[0];
  const size_t mapLen = std::min<size_t>(size - kHeader, data[13] | (data[14] << 8));
  std::span<const uint8_t> rest(data + kHeader, size - kHeader);
  auto map = (flags & 32) ? Raw(rest.first(mapLen)) : Decode(rest.first(mapLen));
  auto movement = (flags & 2) ? Decode(rest.subspan(mapLen)) : nullptr;
  if (!map) return 0;

  bv::fuzz::FuzzGame& g = bv::fuzz::Game();
  bv::GameController& gc = *g.gc;
  bv::GameStage& stage = gc.Stages[0];
  const bv::GameStage read = Stage(Int32(data + 1), Int32(data + 5), Int32(data + 9), flags & 1);
  stage.DamageMin = read.DamageMin;
  stage.MinMaxDamage = read.MinMaxDamage;
  stage.GenerateType = read.GenerateType;
  bv::GameLevel& level = stage.Levels[0];
  level.LevelMap = map;
  level.MovementMap = movement;
  level.AllSidePadding = (flags >> 2) & 7;
  level.InverseDamage = flags & 64;
  gc.CurrentStage = 0;
  gc.CurrentLevel = 0;
  bv::BricksSpawner& spawner = *gc._BrickSpawner;
  spawner.CurrentLevel = &level;

  spawner.GenerateBricks();
  // A few frames of the build: bricks are made one a frame, take their movement, start,
  // and check their links to the unbreakable bricks 0.1 s later.
  for (int i = 0; i < 8; ++i) g.app->GetEngine().Tick(false);
  if (!gc.RemainingBricks.Empty())
    if (bv::Brick* b = gc.RemainingBricks[0].Get())
      for (int y = -1; y <= map->Height() && y < 64; ++y)
        for (int x = -1; x <= map->Width() && x < 64; ++x) spawner.SetBrickMovement(x, y, *b);
  // The grid goes again, so every input leaves the scene as it found it (and the leak check
  // between inputs has nothing to look at).
  spawner.StopGenerate();
  gc.Restart(true);
  g.app->GetEngine().Tick(false);
  bv::fuzz::TrimLogs();
  return 0;
}
