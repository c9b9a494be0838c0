#include "game/generation/bricks_spawner.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene.h"
#include "game/brick/brick.h"
#include "game/brick/play_conditions.h"
#include "game/content/map_rules.h"

namespace bv {

int32_t BricksSpawner::ClampToFive(int32_t value) { return maprules::ClampToFive(value); }

void BricksSpawner::SetObjectColor(GameObject* g, Color c) {
  MeshRenderer* mesh = g ? g->GetComponent<MeshRenderer>() : nullptr;
  if (!mesh) return;
  MaterialPropertyBlock block;
  // Reads the block the renderer already has, so its other properties survive the colour change.
  mesh->GetPropertyBlock(block);
  block.SetColor("_Color", c);
  mesh->SetPropertyBlock(block);
}

// Puts the grid's origin at the left border and scales the spawner so that levelSize cells span
// the gap between the borders: a gap of 10 and 20 cells give a scale of 0.5. Without both borders
// the spawner stays as it is.
void BricksSpawner::PlaceSpawner(float levelSize) {
  GameObject* left = SpawnBorder_Left.Get();
  GameObject* right = SpawnBorder_Right.Get();
  if (!left || !right) return;
  Vector3 l = left->GetTransform().Position();
  float span = right->GetTransform().Position().x - l.x;
  Transform& t = GetTransform();
  t.SetPosition({l.x, 0.5f, l.z});
  t.SetLocalScale(Vector3::One() / (levelSize / span));
}

Brick* BricksSpawner::CreateBrick(const GameObject& tmpl, Vector3 localPosition) {
  GameObject& g = GetScene().Instantiate(tmpl, &GetTransform());
  // Replaces the template's own scale, so that a brick fills one cell and takes its scene size
  // from the spawner.
  g.GetTransform().SetLocalScale(Vector3::One());
  g.GetTransform().SetLocalPosition(localPosition);
  return g.GetComponent<Brick>();
}

void BricksSpawner::GenerateBricks() {
  DamageColors.clear();
  DamageValues.clear();
  UnbreakableBricks.clear();
  PossibleBricks.clear();
  BricksPosition.clear();
  if (!CurrentStage) return;
  onGridCleared.Invoke();
  for (GameObject* old : GetScene().FindGameObjectsWithTag("Bricks")) GetScene().Destroy(old);

  const Image* map = CurrentLevel ? CurrentLevel->LevelMap.get() : nullptr;
  if (!map || map->IsEmpty()) {
    LogEngine("level", "this level has no readable map image, so it builds no bricks");
    return;
  }
  const int W = map->Width(), H = map->Height();
  const int P = CurrentLevel->AllSidePadding;
  // Placed for this level before the end line is aligned to it, also when the map has no
  // unbreakable brick to place it during the scan: the last level's placement would
  // otherwise decide where this level's end line stands.
  PlaceSpawner(static_cast<float>(W + P));

  Routine routine;
  if (CurrentStage->GenerateType == GameStageGeneratorType::DamageByPixel) {
    if (H < 2) {
      LogEngine("level", "a colour-mode map needs a palette row and a value row; this one has " + std::to_string(H) +
                             " row(s) and builds no bricks");
      return;
    }
    // Palette: the top row's opaque pixels, their values in the alpha of the row below.
    for (int x = 0; x < W; ++x) {
      Color p = map->Pixel(x, H - 1);
      if (p.a == 0) continue;
      DamageColors.push_back({p.r, p.g, p.b, 1});
      DamageValues.push_back(maprules::PaletteValue(map->Pixel(x, H - 2).a));
    }
    // Grid: every cell gets a slot; unbreakable bricks are made now, the rest listed.
    const Color unbreakable = map->Pixel(W - 1, H - 1);
    const GameObject* unbreakableTmpl = UnbreakableBrick.Get();
    for (int y = 0; y <= H - 3; ++y) {
      for (int x = 0; x < W; ++x) {
        BricksPosition.emplace_back();
        Color pixel = map->Pixel(x, y);
        if (pixel.a == 0) continue;
        int k = 0;
        for (size_t i = 0; i < DamageColors.size(); ++i)
          if (DamageColors[i] == pixel) k = static_cast<int>(i);
        if (pixel == unbreakable) {
          if (!unbreakableTmpl) continue;
          GameObject& g = GetScene().Instantiate(*unbreakableTmpl, &GetTransform());
          Brick* b = g.GetComponent<Brick>();
          if (b) b->Properties.BrickType = BrickType::Unbreakable;
          PlaceSpawner(static_cast<float>(W + P));
          if (b) onBrickBuilt.Invoke(*b);
          g.GetTransform().SetLocalScale(Vector3::One());
          g.GetTransform().SetLocalPosition({x + P * 0.5f + 0.5f, 0, y - P * 0.5f - (H - 2) + 0.5f});
          UnbreakableBricks.emplace_back(b);
          BricksPosition[static_cast<size_t>(x + W * y)] = ObjectRef<Brick>(b);
          if (b) b->BrickPosition = {x, y};
        } else {
          PossibleBricks.push_back({static_cast<float>(x), static_cast<float>(y), static_cast<float>(k)});
        }
      }
    }
    if (DamageValues.empty() && !PossibleBricks.empty())
      LogEngine("level", "the map '" + CurrentLevel->LevelMapPath +
                             "' has bricks but no palette in its top row; its bricks take one hit each");
    routine = GenerateByPixelData();
  } else if (CurrentStage->GenerateType == GameStageGeneratorType::DamageByBrightess) {
    MinimumBrightnessFound = 0.5f;
    MaximumBrightnessFound = 0.5f;
    for (int y = 0; y <= H - 1; ++y) {
      for (int x = 0; x < W; ++x) {
        Color pixel = map->Pixel(x, y);
        if (pixel.a == 0) continue;
        const float b = GetBrightnessValue(pixel);
        if (b < MinimumBrightnessFound) MinimumBrightnessFound = b;
        if (b > MaximumBrightnessFound) MaximumBrightnessFound = b;
        PossibleBricks.push_back({static_cast<float>(x), static_cast<float>(y), b});
      }
    }
    routine = GenerateByBrightnessData();
  } else {
    return;
  }
  GenerateRoutine = StartRoutine(std::move(routine));
}

Routine BricksSpawner::GenerateByPixelData() { return BuildLoop(false); }
Routine BricksSpawner::GenerateByBrightnessData() { return BuildLoop(true); }

Routine BricksSpawner::BuildLoop(bool brightness) {
  // Held by the routine itself and captured by reference: a temporary that owns something,
  // inside a co_await expression, is destroyed twice by GCC 12.
  const std::shared_ptr<const PlayConditions> conditions = Conditions;
  onBuilding.Invoke(true);
  MoveTick = 0;
  MoveIdx = false;
  // Keep a whole number of cells between the grid's origin and the end line, counted from
  // where the scene put the line: shifted from wherever the last build left it, the line
  // crept up the field with every retry and every change of grid width.
  if (GameObject* endLine = CubeEndLine.Get()) {
    Transform& e = endLine->GetTransform();
    if (!endLineHome_) endLineHome_ = e.Position();
    const float cell = GetTransform().LocalScale().z;
    float dis = std::fmod(GetTransform().Position().z - endLineHome_->z, cell);
    // A home already a whole number of cells away can come out a hair short of one cell in
    // floats; that is no shift, not a shift of a whole cell.
    if (std::fabs(std::fabs(dis) - std::fabs(cell)) < 1e-4f * std::fabs(cell)) dis = 0;
    e.SetPosition(*endLineHome_ + Vector3::Forward() * dis);
  }
  for (int i = static_cast<int>(PossibleBricks.size()) - 1; i >= 0; --i) {
    co_await WaitUntil([&conditions] { return !conditions || !conditions->Paused; });
    if (static_cast<size_t>(i) >= PossibleBricks.size()) break;  // emptied by StopGenerate
    Vector3 entry = PossibleBricks[static_cast<size_t>(i)];
    if (brightness)
      CreateBrightnessBrick(entry);
    else
      CreatePixelBrick(entry);
    co_await WaitSeconds(0.01f);
  }
  onBuilding.Invoke(false);
  PossibleBricks.clear();
}

Brick* BricksSpawner::CreateGridBrick(const Vector3& entry, int gridRows) {
  const GameObject* tmpl = brick.Get();
  if (!tmpl || !CurrentLevel || !CurrentLevel->LevelMap) return nullptr;
  const int W = CurrentLevel->LevelMap->Width(), P = CurrentLevel->AllSidePadding;
  Brick* b = CreateBrick(*tmpl, {entry.x + P * 0.5f + 0.5f, 0, entry.y - P * 0.5f - gridRows + 0.5f});
  PlaceSpawner(static_cast<float>(W + P));
  return b;
}

void BricksSpawner::Enlist(Brick& b, const Vector3& entry) {
  const Image& map = *CurrentLevel->LevelMap;
  SetObjectColor(b.GetGameObject().ChildObject(0), map.Pixel(static_cast<int>(entry.x), static_cast<int>(entry.y)));
  b.Spawner = this;
  onBrickBuilt.Invoke(b);
}

void BricksSpawner::CreatePixelBrick(const Vector3& entry) {
  const int H = CurrentLevel && CurrentLevel->LevelMap ? CurrentLevel->LevelMap->Height() : 0;
  // The palette and value rows are not part of the grid, hence two rows fewer than the image.
  Brick* b = CreateGridBrick(entry, H - 2);
  if (!b) return;
  const int W = CurrentLevel->LevelMap->Width();
  const float x = entry.x, y = entry.y;
  const size_t k = static_cast<size_t>(static_cast<int>(entry.z));
  // The stage's DamageMin lowers the palette value: 30 with a minimum of 5 leaves 25 hits. Without
  // a palette entry the brick takes one hit.
  b->Properties.Damage = (k < DamageValues.size() ? DamageValues[k] - CurrentStage->DamageMin : 1);
  BricksPosition[static_cast<size_t>(static_cast<int>(x + y * static_cast<float>(W)))] = ObjectRef<Brick>(b);
  b->BrickPosition = {static_cast<int32_t>(x), static_cast<int32_t>(y)};
  SetBrickMovement(static_cast<int>(x), static_cast<int>(y), *b);
  b->Properties.MoveDistance = 1;
  Enlist(*b, entry);
}

// Sets only the counter: position, movement type and move distance keep the template's values, and
// no cell slot is filled.
void BricksSpawner::CreateBrightnessBrick(const Vector3& entry) {
  const int H = CurrentLevel && CurrentLevel->LevelMap ? CurrentLevel->LevelMap->Height() : 0;
  Brick* b = CreateGridBrick(entry, H);
  if (!b) return;
  b->Properties.Damage = GetDamageByBrightness(entry.z);
  Enlist(*b, entry);
}

void BricksSpawner::StopGenerate() {
  if (GenerateRoutine.IsSet()) StopRoutine(GenerateRoutine);
  // BuildLoop checks its index against this list after each pause wait, so an emptied list ends it
  // too.
  PossibleBricks.clear();
}

// Cells outside the grid read as the nearest edge cell: with W = 10, x = 10 gives column 9. Cells
// that are transparent or not built yet give null.
Brick* BricksSpawner::GetBrickByPosition(Vector2Int p) const {
  const Image* map = CurrentLevel ? CurrentLevel->LevelMap.get() : nullptr;
  if (!map || map->IsEmpty() || BricksPosition.empty()) return nullptr;
  const int W = map->Width(), H = map->Height();
  const int x = std::clamp(p.x, 0, W - 1);
  const int y = std::clamp(p.y, 0, std::max(0, H - 3));
  const size_t i = static_cast<size_t>(x + y * W);
  return i < BricksPosition.size() ? BricksPosition[i].Get() : nullptr;
}

bool BricksSpawner::LinksToUnbreakable() const {
  return CurrentStage && CurrentStage->GenerateType == GameStageGeneratorType::DamageByPixel;
}

Brick* BricksSpawner::HeldBrickAt(Vector2Int cell) const {
  for (const ObjectRef<Brick>& ref : BricksPosition)
    if (Brick* b = ref.Get(); b && b->ConnectedWithUnbreakable && b->BrickPosition == cell) return b;
  return nullptr;
}

void BricksSpawner::SetBrickMovement(int xPos, int yPos, Brick& b) {
  const Image* m = CurrentLevel ? CurrentLevel->MovementMap.get() : nullptr;
  if (!m || m->IsEmpty()) {
    b.Properties.MovementType = BrickMovement::Static;
    return;
  }
  b.Properties.MovementType = maprules::MovementAt(*m, xPos, yPos);
}

float BricksSpawner::GetBrightnessValue(Color c) const { return c.Brightness(); }

int32_t BricksSpawner::GetDamageByBrightness(float brightness) const {
  const Vector2Int range = CurrentStage ? CurrentStage->MinMaxDamage : Vector2Int{10, 30};
  const bool inverse = CurrentLevel && CurrentLevel->InverseDamage;
  return maprules::BrightnessCounter(brightness, MinimumBrightnessFound, MaximumBrightnessFound, range, inverse);
}

// Drops the request while the cooldown runs, so many bricks breaking together make one sound. The
// tick starts at 0, so the first one also has to wait out the delay.
void BricksSpawner::PlayBrickDestroySound() {
  if (BrickDestroySoundTick < BrickDestroySoundDelay) return;
  if (auto* source = GetComponent<AudioSource>()) source->Play();
  BrickDestroySoundTick = 0;
}

void BricksSpawner::Update() {
  const bool paused = Conditions && Conditions->Paused;
  const float dt = DeltaTime();
  if (!paused) MoveTick += MoveIdx ? -dt : dt;
  // Kept within 0..1. Sixty float steps of 1/60 land a few ulps short of an end, which would
  // give every half swing a 61st frame, so a residue far below one step counts as the end.
  constexpr float kEndResidue = 1e-4f;
  if (MoveTick > 1 - kEndResidue) MoveTick = 1;
  if (MoveTick < kEndResidue) MoveTick = 0;
  if (MoveTick >= 1 || MoveTick <= 0) {
    if (MoveIdx) {
      MoveIdx = false;
      return;
    }
    MoveIdx = true;
  }
  BrickDestroySoundTick = std::clamp(BrickDestroySoundTick + dt, 0.0f, BrickDestroySoundDelay);
}

}  // namespace bv
