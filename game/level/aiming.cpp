// Aiming and shooting: the aim step and its guide line, the pointer-over-UI test, the
// volley routine, recalling a volley and resizing the balls.
#include <cmath>

#include "engine/physics/raycast.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/scene.h"
#include "engine/ui/ui_event_system.h"
#include "game/ball/ball.h"
#include "game/brick/brick.h"
#include "game/level/game_controller.h"

namespace bv {

// Sets ShootTarget, the point ShootBalls turns each ball towards, and draws the guide line to it
// with one bounce. Line points are stored as offsets from the line's own position O.
void GameController::Control() {
  LineRenderer* line = ShootLineRenderer.Get();
  if (!line) return;
  if (line->PositionCount() < 3) line->SetPositionCount(3);
  Scene& scene = GetScene();
  const Vector3 O = line->GetTransform().Position();

  // Aim point: where the pointer's camera ray meets the scene, at the origin's height.
  Vector3 P = O;
  if (Camera* cam = Camera::Main(scene)) {
    Ray ray = cam->ScreenPointToRay(GetInput().Pointer());
    // Only x and z come from the hit; keeping O's height makes the aim direction level.
    if (auto hit = Raycast(scene, ray.origin, ray.direction)) P = {hit->point.x, O.y, hit->point.z};
  }
  const Vector3 d = (P - O).Normalized();

  // Nothing in reach: the line runs straight, with its middle point halfway so that all three
  // points stay in use. A ShootLineDistance of 10 puts them at 5 and 10.
  auto hit = Raycast(scene, O, d, ShootLineDistance);
  if (!hit) {
    ShootTarget = O + d * ShootLineDistance;
    Vector3 p2 = ShootTarget - O;
    line->SetPosition(2, p2);
    line->SetPosition(1, p2 / 2.0f);
    return;
  }
  ShootTarget = hit->point;
  const Vector3 r = Reflect(d, hit->normal);
  // The bounce gets the length left over: with 10 in all and a wall at 6, it runs 4 further, or
  // less if it meets something first.
  const float L = ShootLineDistance - Distance(ShootTarget, O);
  Vector3 E = hit->point + r * L;
  if (auto bounce = Raycast(scene, ShootTarget, r, L)) E = bounce->point;
  Vector3 A = ShootTarget - O;
  Vector3 B = E - O;
  // A stub of a bounce that ends nearer than the bounce point is not drawn.
  if (Distance(A, B) < 1.0f && A.Magnitude() > B.Magnitude()) B = A;
  line->SetPosition(1, A);
  line->SetPosition(2, B);
}

bool GameController::isPointerOverUI() const {
  auto* events = GetScene().GetService<UiEventSystem>();
  return events && events->IsPointerOverUi(GetScene().GetInput().Pointer());
}

Routine GameController::ShootBalls() {
  if (!CanShootBalls) co_await NextFrame();
  // Starts at 1, so a BallStartCount of 5 makes four balls, to join one that is already there.
  for (int i = 1; i < BallStartCount; ++i) MakeBall();
  // Read after the MakeBall loop, so that nothing the loop does to the list counts as a change.
  // Any later change ends the routine, because the index i may no longer fit the list.
  const auto version = RemainingBalls.GetVersion();
  for (size_t i = 0; i < RemainingBalls.Count(); ++i) {
    co_await WaitUntil([this] { return !Paused; });
    if (RemainingBalls.ChangedSince(version)) co_return;
    if (Ball* ball = RemainingBalls[i].Get()) {
      Transform& t = ball->GetTransform();
      t.SetRotation(Quaternion::LookRotation(ShootTarget - t.Position(), Vector3::Up()));
      ball->Shooted = true;
    }
    co_await WaitSeconds(ShootDelayPerBall);
    if (RemainingBalls.ChangedSince(version)) co_return;
  }
  CanShootBalls = false;
}

void GameController::TakeAllBalls() {
  if (!WaitForBalls || TakeAllBallClicked) return;
  if (ShootRoutine.IsSet()) StopRoutine(ShootRoutine);
  // The stopped routine never reaches its own last line, which clears this flag, so it is cleared
  // here.
  CanShootBalls = false;
  StepBricksDown();
  for (size_t i = 0; i < RemainingBalls.Count(); ++i) {
    Ball* ball = RemainingBalls[i].Get();
    if (!ball) continue;
    ball->ForceBack = true;
    ball->MovingToSpawner = true;
    if (auto* trail = ball->GetComponent<TrailRenderer>()) trail->SetEnabled(false);
  }
  // Makes a second recall return at the top, so the bricks are not stepped down twice for one
  // volley.
  TakeAllBallClicked = true;
}

void GameController::ChangeBallSize(float Size) {
  // The size replaces the old scale and does not multiply it: passing 2 twice gives 2, not 4.
  BallSize = Size;
  for (size_t i = 0; i < RemainingBalls.Count(); ++i)
    if (Ball* ball = RemainingBalls[i].Get()) ball->GetTransform().SetLocalScale({Size, Size, Size});
}

}  // namespace bv
