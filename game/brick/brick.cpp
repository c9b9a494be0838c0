#include "game/brick/brick.h"

#include <string>

#include "engine/render/mesh_renderer.h"
#include "engine/render/text_label.h"
#include "engine/scene/scene.h"
#include "game/brick/brick_grid.h"
#include "game/brick/hit_pulse.h"

namespace bv {

void Brick::SetLabel(const std::string& text) {
  if (auto* label = label_.Get(*this)) label->text = text;
}

void Brick::Start() {
  if (Properties.BrickType == BrickType::Unbreakable) {
    Properties.MovementType = BrickMovement::Static;
    ConnectedWithUnbreakable = true;
  } else {
    SetLabel(std::to_string(Properties.Damage));
    MainPosition = GetTransform().LocalPosition();
    MovedPosition = GetMovePosition();
    GameObject* body = GetGameObject().ChildObject(0);
    MeshRenderer* mesh = body ? body->GetComponent<MeshRenderer>() : nullptr;
    if (auto* label = GetGameObject().GetComponentInChildren<TextLabel>(); label && mesh) {
      // Black or white, whichever stands out more from the brick, and opaque: a counter is
      // read at a glance, on pale bricks as on dark ones. Either way round the ratio is at
      // least 4.58:1, and its shadow is the other one, faint.
      const Color c = mesh->DrawnColor();
      const bool dark = ContrastRatio(c, Color::Black()) >= ContrastRatio(c, Color::White());
      label->color = dark ? Color::Black() : Color::White();
      label->shadowColor = dark ? Color(1, 1, 1, 0.35f) : Color(0, 0, 0, 0.55f);
    }
  }
  Invoke("CheckCollideWithUnbreakable", 0.1f);
  // Its movement is fixed from here on, and a brick that does not move has nothing to do in
  // Update: most of a level's bricks stay out of the update pass.
  if (Properties.MovementType == BrickMovement::Static) StopUpdates();
}

bool Brick::CallMethod(std::string_view method) {
  if (method == "CheckCollideWithUnbreakable") {
    CheckCollideWithUnbreakable();
    return true;
  }
  return false;
}

void Brick::Hit(Ball*) {
  if (Properties.BrickType == BrickType::Unbreakable) return;
  // A brick already on its way out takes no further hit this frame: counting it again
  // would burst it twice and could clear the level twice.
  if (GetGameObject().IsDestroyRequested()) return;
  Properties.Damage -= 1;
  onHit.Invoke(*this);
  if (Properties.Damage <= 0) {
    onBurst.Invoke(*this);
    if (BrickGrid* grid = Spawner.Get()) grid->PlayBrickDestroySound();
    GetScene().Destroy(&GetGameObject());
  } else if (auto* pulse = pulse_.Get(*this)) {
    pulse->Play();
  }
  SetLabel(std::to_string(Properties.Damage));
}

// --- Movement and descent -------------------------------------------------------------

float Brick::EaseFloat(float f) { return f * f / ((f * f - f) * 2.0f + 1.0f); }

Vector3 Brick::GetMovePosition() const {
  const float d = static_cast<float>(Properties.MoveDistance);
  Vector3 offset;
  switch (Properties.MovementType) {
    case BrickMovement::Static: break;
    case BrickMovement::Forward: offset = {0, 0, d}; break;
    case BrickMovement::Back: offset = {0, 0, -d}; break;
    case BrickMovement::Left: offset = {-d, 0, 0}; break;
    case BrickMovement::Right: offset = {d, 0, 0}; break;
    // The diagonals move one row forward or back, whatever the distance.
    case BrickMovement::ForRight: offset = {d, 0, 1}; break;
    case BrickMovement::ForLeft: offset = {-d, 0, 1}; break;
    case BrickMovement::BackRight: offset = {d, 0, -1}; break;
    case BrickMovement::BackLeft: offset = {-d, 0, -1}; break;
  }
  return MainPosition + offset;
}

Vector3 Brick::MoveBetweenPos(float t) const {
  Vector3 d = MainPosition - MovedPosition;
  Vector3 offset;
  switch (Properties.MovementType) {
    case BrickMovement::Left:
    case BrickMovement::Right: offset.x = d.x * t; break;
    case BrickMovement::Forward:
    case BrickMovement::Back: offset.z = d.z * t; break;
    case BrickMovement::ForRight:
    case BrickMovement::ForLeft:
    case BrickMovement::BackRight:
    case BrickMovement::BackLeft:
      offset.x = d.x * t;
      offset.z = d.z * t;
      break;
    case BrickMovement::Static: break;
  }
  return MainPosition - offset;
}

void Brick::Update() {
  if (Properties.MovementType == BrickMovement::Static) return;
  Transform& t = GetTransform();
  if (canMove) {
    if (const BrickGrid* grid = Spawner.Get()) t.SetLocalPosition(MoveBetweenPos(EaseFloat(grid->MoveClock())));
  } else {
    Vector3 p = t.LocalPosition();
    t.SetLocalPosition(p - (p - MainPosition) * 0.5f);
  }
}

void Brick::Down(float Zpos) {
  if (ConnectedWithUnbreakable) return;
  // The cell links are looked up where bricks were built, so a held brick that had stepped
  // before it was held is not found below by them: without this a loose brick would step
  // into its cell and the two would be drawn one over the other.
  const BrickGrid* grid = Spawner.Get();
  if (grid && grid->HeldBrickAt({BrickPosition.x, BrickPosition.y - 1})) {
    ConnectedWithUnbreakable = true;
    return;
  }
  Transform& t = GetTransform();
  const float step = t.LocalScale().z;
  t.SetLocalPosition(t.LocalPosition() - Vector3::Forward() * step);
  if (Properties.MovementType != BrickMovement::Static) {
    MainPosition = MainPosition - Vector3::Forward() * step;
    MovedPosition = GetMovePosition();
  }
  BrickPosition.y -= 1;
  StartRoutine(CheckPosR(Zpos));
}

void Brick::CheckPos(float minZPos) { StartRoutine(CheckPosR(minZPos)); }

Routine Brick::CheckPosR(float minZPos) {
  co_await WaitSeconds(0.1f);
  Transform& t = GetTransform();
  const float halfDepth = t.LocalScale().z * -0.5f;
  const bool mainTest = t.Position().z + halfDepth < minZPos;
  const Vector3 movedWorld = t.Parent() ? t.Parent()->TransformPoint(MovedPosition) : MovedPosition;
  const bool movedTest = movedWorld.z + halfDepth < minZPos;
  CheckCollideWithUnbreakable();
  if (mainTest || movedTest) onCrossedEndLine.Invoke(*this);
}

// --- Links to unbreakable bricks ------------------------------------------------------

void Brick::CheckCollideWithUnbreakable() {
  if (Properties.BrickType == BrickType::Unbreakable) return;
  const BrickGrid* grid = Spawner.Get();
  if (!grid || !grid->LinksToUnbreakable()) return;
  const int x = BrickPosition.x, y = BrickPosition.y;
  Brick* below = grid->GetBrickByPosition({x, y - 1});
  if (below && below->Properties.BrickType == BrickType::Unbreakable) {
    ConnectedWithUnbreakable = true;
    UpdateConnectivity(x, y + 1);
  }
}

void Brick::UpdateConnectivity(int x, int y) {
  if (Properties.BrickType != BrickType::Normal) return;
  const BrickGrid* grid = Spawner.Get();
  Brick* b = grid ? grid->GetBrickByPosition({x, y}) : nullptr;
  if (!b || b->ConnectedWithUnbreakable) return;
  b->ConnectedWithUnbreakable = true;
  b->UpdateConnectivity(x, y + 1);
}

}  // namespace bv
