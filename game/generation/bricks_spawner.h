#pragma once
// The grid builder: turns the current level's map into a grid of bricks over several frames
// (one breakable brick per 0.01 s), and keeps the movement clock all moving bricks follow
// and the rate limit of the brick-destroy sound. It reports the grid's making as events the
// level binds, and reads whether play is paused from the conditions the level hands it.
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/event.h"
#include "engine/core/vector2int.h"
#include "game/brick/brick_grid.h"
#include "game/content/game_stage.h"

namespace bv {

class Brick;
struct PlayConditions;

class BricksSpawner : public Cloneable<BricksSpawner, BrickGrid> {
 public:
  // Point into the level's catalogue, which is never resized while the scene runs; the level
  // hands both down before it asks for a build.
  const GameLevel* CurrentLevel = nullptr;
  GameStage* CurrentStage = nullptr;
  std::shared_ptr<const PlayConditions> Conditions;
  std::vector<Color> DamageColors;
  std::vector<int32_t> DamageValues;
  float MinimumBrightnessFound = 0;
  float MaximumBrightnessFound = 1;
  ObjectRef<GameObject> brick;             // template of every breakable brick
  ObjectRef<GameObject> UnbreakableBrick;  // template of every unbreakable brick
  float BrickSize = 2;                     // inert setting
  ObjectRef<GameObject> SpawnBorder_Left;
  ObjectRef<GameObject> SpawnBorder_Right;
  ObjectRef<GameObject> CubeEndLine;
  std::vector<Vector3> PossibleBricks;
  std::vector<ObjectRef<Brick>> UnbreakableBricks;
  std::vector<ObjectRef<Brick>> BricksPosition;
  RoutineHandle GenerateRoutine;
  float MoveTick = 0;
  float BrickDestroySoundDelay = 0.3f;
  float BrickDestroySoundTick = 0;
  bool MoveIdx = false;

  // A build begins: the old grid is going, and with it every list of its bricks.
  Event<> onGridCleared;
  // One brick made, unbreakable or not, in the order they are made.
  Event<Brick&> onBrickBuilt;
  // True as the one-by-one making of the breakable bricks begins, false once every one stands.
  Event<bool> onBuilding;

  // Builds the grid of CurrentLevel: removes the old grid, reads the map, places the
  // unbreakable bricks at once and starts the routine that makes the others.
  void GenerateBricks();
  void StopGenerate();
  Brick* GetBrickByPosition(Vector2Int position) const override;
  Brick* HeldBrickAt(Vector2Int cell) const override;
  float MoveClock() const override { return MoveTick; }
  bool LinksToUnbreakable() const override;
  void SetObjectColor(GameObject* g, Color c);
  void SetBrickMovement(int xPos, int yPos, Brick& brick);
  float GetBrightnessValue(Color c) const;
  int32_t GetDamageByBrightness(float brightness) const;
  void PlayBrickDestroySound() override;

  void Update() override;

  static int32_t ClampToFive(int32_t value);

 private:
  Routine GenerateByPixelData();
  Routine GenerateByBrightnessData();
  Routine BuildLoop(bool brightness);
  void PlaceSpawner(float levelSize);
  Brick* CreateBrick(const GameObject& tmpl, Vector3 localPosition);
  // A copy of the brick template in cell (entry.x, entry.y) of a grid of `gridRows` rows,
  // with the spawner placed for the level; null without a template or map.
  Brick* CreateGridBrick(const Vector3& entry, int gridRows);
  // The steps both modes end a brick with: its pixel's colour, the link back to this
  // spawner, and the report that it is built.
  void Enlist(Brick& b, const Vector3& entry);
  void CreatePixelBrick(const Vector3& entry);
  void CreateBrightnessBrick(const Vector3& entry);

  // The end line's place in the scene before any build moved it.
  std::optional<Vector3> endLineHome_;
};

}  // namespace bv
