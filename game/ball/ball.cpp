#include "game/ball/ball.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/scene.h"
#include "game/brick/brick.h"
#include "game/brick/play_conditions.h"

namespace bv {

namespace {
constexpr const char* kBottomBorderName = "Border Bottom";
}  // namespace

void Ball::StopAndReturn() {
  Shooted = false;
  if (auto* body = body_.Get(*this)) body->SetVelocity(Vector3::Zero());
  MovingToSpawner = true;
}

void Ball::Reflect(const Contact& contact) {
  if (contact.points.empty()) return;
  Vector3 v = GetTransform().Forward();
  Vector3 r = bv::Reflect(v, contact.points[0].normal);
  GetTransform().SetRotation(Quaternion::LookRotation(r, Vector3::Up()));
}

void Ball::Hide() {
  if (auto* mesh = mesh_.Get(*this)) mesh->SetEnabled(false);
  if (auto* trail = trail_.Get(*this)) trail->SetEnabled(false);
}

void Ball::Update() {
  PlayConditions* play = Conditions.get();
  if (!play) return;
  Rigidbody* body = body_.Get(*this);
  SphereCollider* sphere = sphere_.Get(*this);
  const float dt = DeltaTime();
  Transform& t = GetTransform();

  // 1. Motion: held still until shot and while paused; the ramp switches physics on and off.
  if (!Shooted || play->Paused) {
    if (body) body->SetVelocity(Vector3::Zero());
    AwakeStartTick = std::clamp(AwakeStartTick - dt, 0.0f, 1.0f);
    if (AwakeStartTick >= 1 - dt) {
      if (body) body->Sleep();
      if (sphere) sphere->SetEnabled(false);
    }
  } else {
    AwakeStartTick = std::clamp(AwakeStartTick + dt, 0.0f, 1.0f);
    // The ramp alone would leave a ball paused for less than a second after a long flight
    // with its physics off (it falls from 1 but never reaches 0 again), and the ball would
    // pass through bricks and walls: a flying ball whose collider is off gets it back now.
    const bool physicsOff = sphere && !sphere->IsEnabled() && !MovingToSpawner;
    if (AwakeStartTick <= dt || physicsOff) {
      if (body) body->WakeUp();
      if (sphere) sphere->SetEnabled(true);
    }
    if (body) body->SetVelocity(t.Forward().Normalized() * Speed * play->BallMasterSpeed);
  }

  // 2. The one-time turn of a ball flying faster than its limit.
  if (!Drived && body && body->Velocity().Magnitude() > 6 * Speed) {
    float x = t.Forward().x;
    // A heading with no sideways part has no side to turn to; such a ball keeps its heading.
    if (x != 0) t.RotateLocal(Vector3::Up(), 45.0f * x / std::fabs(x));
    Drived = true;
  }

  // 3. Field check against the borders' world positions.
  Vector3 p = t.Position();
  if (play->Field(GetTime().frame).Outside(p)) StopAndReturn();
  if (!MovingToSpawner) return;

  // 4. The return glide: a fixed fraction of the way per frame, whatever the frame time.
  if (sphere) sphere->SetEnabled(false);
  if (body) body->Sleep();
  GameObject* launcher = play->Launcher.Get();
  if (!launcher) return;
  const Vector3 home = launcher->GetTransform().Position();
  p = t.Position();
  t.SetPosition(p - (p - home) * ArrivalSpeed);
  if (Distance(t.Position(), home) < 0.1f) {
    SetEnabled(false);
    onArrived.Invoke(*this, !ForceBack);
  }
}

void Ball::OnContactBegin(const Contact& contact) {
  if (!contact.other || !Conditions || Conditions->Paused) return;
  const bool bottom = contact.other->Name() == kBottomBorderName;
  if (bottom && HasCollideWithSomeSurface) {
    StopAndReturn();
    return;
  }
  if (!bottom) HasCollideWithSomeSurface = true;
  Reflect(contact);
  if (contact.other->CompareTag("Bricks")) {
    if (Brick* brick = contact.other->GetComponent<Brick>()) {
      brick->Hit(this);
      onBrickHit.Invoke(*brick);
    }
  }
}

void Ball::OnContactStay(const Contact& contact) {
  if (!Conditions || Conditions->Paused) return;
  CollisionStayTick += DeltaTime();
  if (contact.other && contact.other->CompareTag("Bricks") && CollisionStayTick > 0.5f && !contact.points.empty()) {
    Transform& t = GetTransform();
    const Vector3 p = contact.points[0].point;
    const Vector3 pos = t.Position();
    if (Distance(pos, p) < 0.5f * t.LocalScale().z) {
      Vector3 away = Vector3(pos.x - p.x, 0, pos.z - p.z).Normalized();
      t.SetPosition(pos + away * t.LocalScale().Magnitude());
    }
  }
  if (CollisionStayTick > 0.05f) Reflect(contact);
}

void Ball::OnContactEnd(const Contact&) { CollisionStayTick = 0; }

}  // namespace bv
