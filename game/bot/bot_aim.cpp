// The look-ahead bot's aim: candidate directions traced for a few bounces, as wide as a
// ball, scored by the bricks they meet; then the screen point whose ray gives the chosen one.
#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/physics/collider.h"
#include "engine/physics/raycast.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/scene/scene.h"
#include "engine/ui/ui_event_system.h"
#include "game/ball/ball.h"
#include "game/bot/bot.h"
#include "game/brick/brick.h"
#include "game/level/game_controller.h"

namespace bv {
namespace {

constexpr const char* kBottomBorder = "Border Bottom";
constexpr int kTraceBounces = 3;
// The look-ahead bot weighs the bricks it meets as a player of the default weights would.
constexpr PlayerModel kLookAheadWeights{};
constexpr float kFailedAimDegrees = 3;
constexpr float kTraceLength = 60;
// Later legs of a traced path count less: the balls spread and the bricks change.
constexpr float kLegWeight[kTraceBounces + 1] = {1.0f, 0.7f, 0.45f, 0.3f};

}  // namespace

std::optional<RaycastHit> Bot::SweepBall(Vector3 from, Vector3 dir, float maxDistance, uint32_t mask) const {
  // A ball is no line: three rays, along its middle and its two edges, stand in for the
  // swept disc, and the nearest hit is where the ball meets something.
  const Vector3 side = Vector3(-dir.z, 0, dir.x) * ballRadius_;
  std::optional<RaycastHit> nearest;
  for (float k : {0.0f, -1.0f, 1.0f}) {
    auto hit = Raycast(engine_.GetScene(), from + side * k, dir, maxDistance, mask);
    if (hit && (!nearest || hit->distance < nearest->distance)) nearest = hit;
  }
  if (nearest) nearest->point = from + dir * nearest->distance;  // the ball's centre then
  return nearest;
}

float Bot::BrickWorth(GameController& gc, const Brick& brick, float z, const PlayerModel& model) const {
  // Urgency grows from the top of the field to the end line; weak bricks are worth more, as
  // the shot may clear them.
  const float endZ = gc.CubeEndLine ? gc.CubeEndLine->GetTransform().Position().z : z;
  const float topZ = gc.TopBorder ? gc.TopBorder->GetTransform().Position().z : endZ + 17;
  const float span = std::max(1.0f, topZ - endZ);
  const float urgency = std::clamp((topZ - z) / span, 0.0f, 1.0f);
  const float weak = 1.0f / static_cast<float>(1 + std::max(0, brick.Properties.Damage));
  return 1 + model.urgencyWeight * urgency + model.weakWeight * weak;
}

float Bot::ScoreDirection(GameController& gc, Vector3 origin, Vector3 direction) const {
  uint32_t mask = kDefaultRaycastLayers;
  if (const GameObject* tmpl = gc.BallPrefabs.Get())
    if (const auto* sphere = tmpl->GetComponent<SphereCollider>()) mask &= ~LayerBit(sphere->Layer());
  float score = 0, left = kTraceLength;
  Vector3 from = origin, dir = direction;
  for (int leg = 0; leg <= kTraceBounces && left > 0; ++leg) {
    auto hit = SweepBall(from, dir, left, mask);
    if (!hit) break;
    GameObject* g = hit->object;
    if (!g || g->Name() == kBottomBorder) break;  // a ball that reaches the bottom goes home
    if (const Brick* b = g->GetComponent<Brick>(); b && b->Properties.BrickType == BrickType::Normal)
      score += kLegWeight[leg] * BrickWorth(gc, *b, hit->point.z, kLookAheadWeights);
    left -= hit->distance;
    dir = Reflect(dir, hit->normal);
    // Off the surface, so the next leg does not meet the collider it leaves.
    from = hit->point + hit->normal * 1e-3f;
  }
  return score;
}

Vector3 Bot::ChooseDirection(GameController& gc) const {
  const Vector3 origin = gc.ShootLineRenderer->GetTransform().Position();
  float best = -1e9f;
  Vector3 bestDir = Vector3::Forward();
  // A retry plays the level exactly as before unless something differs: each attempt
  // samples the candidates between the last attempt's.
  const float offset = std::fmod(static_cast<float>(attempts_) * 0.7f, kAimStepDegrees);
  for (float deg = kMinAimDegrees + offset; deg <= kMaxAimDegrees + 1e-3f; deg += kAimStepDegrees) {
    const float a = deg * 3.14159265f / 180.0f;
    const Vector3 d{std::cos(a), 0, std::sin(a)};
    // Ties go to the shot nearest straight ahead: it stays longest among the bricks.
    float s = ScoreDirection(gc, origin, d) - 1e-4f * std::fabs(deg - 90);
    // A shot that wore nothing down last time, with the bricks where they are, would only
    // do the same again.
    for (float failed : failedAims_)
      if (std::fabs(deg - failed) <= kFailedAimDegrees) s -= 100;
    if (s > best) {
      best = s;
      bestDir = d;
    }
  }
  return bestDir;
}

bool Bot::ScreenPointFor(GameController& gc, const Input& input, Vector3 direction, PointerPosition& out) const {
  Scene& scene = engine_.GetScene();
  Camera* cam = Camera::Main(scene);
  if (!cam) return false;
  const Vector3 origin = gc.ShootLineRenderer->GetTransform().Position();
  float bestErr = 1e9f;
  // Near the launcher first: the pointer's ray there meets the floor, not a brick.
  for (float dist : {3.0f, 2.0f, 4.0f, 1.5f, 5.0f, 6.0f, 8.0f}) {
    PointerPosition p;
    if (!FreeFieldPoint(input, origin + direction * dist, p)) continue;
    // The game turns the pointer back into an aim point the same way; check it agrees.
    Ray ray = cam->ScreenPointToRay(p, input.ScreenWidth(), input.ScreenHeight());
    auto hit = Raycast(scene, ray.origin, ray.direction);
    if (!hit) continue;
    const Vector3 d = (Vector3(hit->point.x, origin.y, hit->point.z) - origin).Normalized();
    const float err = Distance(d, direction);
    if (err < bestErr) {
      bestErr = err;
      out = p;
    }
    if (err < 0.003f) break;
  }
  return bestErr < 0.05f;
}

void Bot::Aim(GameController& gc, const Input& input) {
  if (!gc.ShootLineRenderer) {
    Problem("the level has no guide line to aim from");
    phase_ = Phase::Done;
    return;
  }
  ballRadius_ = 0;
  if (const Ball* ball = gc.RemainingBalls.Empty() ? nullptr : gc.RemainingBalls[0].Get())
    if (const auto* sphere = ball->GetComponent<SphereCollider>()) {
      const Vector3 s = ball->GetTransform().LossyScale();
      ballRadius_ = sphere->Radius() * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    }
  const Vector3 direction = options_.skill == BotSkill::Perfect ? ChooseDirection(gc) : PersonDirection(gc);
  PointerPosition p;
  // With the field covered for now, the next frame tries again.
  if (!ScreenPointFor(gc, input, direction, p) && !ScreenPointFor(gc, input, Vector3::Forward(), p)) return;
  lastAimDegrees_ = std::atan2(direction.z, direction.x) * 180.0f / 3.14159265f;
  lastDamage_ = RemainingDamage(gc);
  // The press aims (the aim step runs in the frame of the press); the release fires.
  queue_.push_back({Step::Down, p});
  queue_.push_back({Step::Up, p});
  volleyStartTick_ = ticks_ + 1;  // the release
  volleySeen_ = false;
  volleyBalls_ = 0;
  phase_ = Phase::Firing;
}

}  // namespace bv
