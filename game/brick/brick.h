#pragma once
// One block of the playfield grid: its record, its counter label, its hits, its swing
// between home and target, its step towards the end line and its link to an unbreakable
// brick below it. What befalls it (a counted hit, its burst, crossing the end line) it raises
// as events that the level binds when the brick is built.
#include "engine/core/event.h"
#include "engine/core/vector2int.h"
#include "engine/scene/behaviour.h"
#include "game/brick/brick_properties.h"

namespace bv {

class Ball;
class BrickGrid;
class HitPulse;
class TextLabel;

class Brick : public Cloneable<Brick, Behaviour> {
 public:
  BrickProperties Properties;
  bool canMove = true;
  bool ConnectedWithUnbreakable = false;
  Vector2Int BrickPosition;
  // The grid builder that made the brick (left unset on unbreakable bricks).
  ObjectRef<BrickGrid> Spawner;

  // A ball's hit counted on a breakable brick.
  Event<Brick&> onHit;
  // The counter ran out: raised before the destroy sound and the brick's own destruction.
  Event<Brick&> onBurst;
  // The check after a step down found the brick, or the far end of its swing, past the end
  // line; raised once for every brick that crossed.
  Event<Brick&> onCrossedEndLine;

  // The creation step: counter label, home and target, and the link check 0.1 s later.
  void Start() override;
  // Follows the shared movement clock, or glides home once the level is lost.
  void Update() override;

  // One counted ball hit. Unbreakable bricks ignore it.
  void Hit(Ball* b);
  // One step towards the end line at z = Zpos; then, 0.1 s later, the end-line check.
  void Down(float Zpos);
  void CheckPos(float minZPos);
  void CheckCollideWithUnbreakable();
  void UpdateConnectivity(int x, int y);

  bool CallMethod(std::string_view method) override;

  Vector3 HomePosition() const { return MainPosition; }
  Vector3 TargetPosition() const { return MovedPosition; }

  // Shared with tests: the easing of the swing, 0 at 0, 1 at 1, symmetric.
  static float EaseFloat(float f);

 private:
  Vector3 GetMovePosition() const;
  Vector3 MoveBetweenPos(float t) const;
  Routine CheckPosR(float minZPos);
  void SetLabel(const std::string& text);

  Vector3 MainPosition;
  Vector3 MovedPosition;
  // Every hit rewrites the label and plays the pulse.
  ChildComponent<TextLabel> label_;
  SiblingComponent<HitPulse> pulse_;
};

}  // namespace bv
