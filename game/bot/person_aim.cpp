// The player model's aim: what a person does with the guide line and an unsteady hand.
#include <algorithm>
#include <cmath>

#include "engine/physics/collider.h"
#include "engine/physics/raycast.h"
#include "engine/render/line_renderer.h"
#include "game/ball/ball.h"
#include "game/bot/bot.h"
#include "game/brick/brick.h"
#include "game/level/game_controller.h"

namespace bv {
namespace {

constexpr float kPi = 3.14159265f;
// A person sweeps the aim across the field and stops where the line looks best; the bot's
// steps of two degrees are finer than anyone tells apart by eye.
// A shot that did nothing last time is remembered, roughly.
constexpr float kFailedAimDegrees = 4;
// The hand's error is cut off here, in deviations: nobody aims at the floor by mistake.
constexpr double kMaxErrorDeviations = 2.5;

Vector3 FromDegrees(float deg) {
  const float a = deg * kPi / 180.0f;
  return {std::cos(a), 0, std::sin(a)};
}

}  // namespace

PlayerModel PlayerModel::For(BotSkill skill) {
  PlayerModel m;
  switch (skill) {
    case BotSkill::Good:
      // Steadier, watches the end line and deals with the lowest bricks before they come
      // down, reads the bounce, and fires none of the shots again that did nothing while the
      // bricks stood as they do.
      m.aimErrorDegrees = 2;
      m.urgencyWeight = 4;
      m.weakWeight = 2;
      m.lowestBrickShare = 0.5f;
      m.bounceWeight = 0.3f;
      m.gapValue = 1;
      m.failuresRemembered = 1000;
      break;
    case BotSkill::Casual:
      // A few degrees off, goes for the bricks it can finish off and does not watch the end
      // line (only its plain shots go for the lowest brick), goes by where the line first
      // ends and never by its bounce, and keeps only the last shot that did nothing in mind.
      // Of all the levers, what a player goes for moves the clear rate most: a steadier hand
      // barely helps in this game.
      m.aimErrorDegrees = 4;
      m.urgencyWeight = 0;
      m.weakWeight = 4;
      m.lowestBrickShare = 0.25f;
      m.bounceWeight = 0;
      m.gapValue = 1;
      m.failuresRemembered = 1;
      break;
    case BotSkill::Perfect: break;
  }
  return m;
}

uint64_t Bot::NextRandom() {
  // splitmix64: the same numbers on every platform and standard library, unlike the
  // distributions of <random>.
  uint64_t z = (random_ += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

double Bot::Uniform() { return static_cast<double>(NextRandom() >> 11) * (1.0 / 9007199254740992.0); }

double Bot::Gaussian() {
  // Box-Muller, written out for the same reason.
  const double u = 1.0 - Uniform();  // (0, 1]: the logarithm stays finite
  const double v = Uniform();
  return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * 3.141592653589793 * v);
}

float Bot::GuideLineScore(GameController& gc, const PlayerModel& model, Vector3 origin, Vector3 direction) const {
  // The same two legs the game draws while aiming: to the first thing the line meets, then
  // its bounce, together as long as ShootLineDistance.
  uint32_t mask = kDefaultRaycastLayers;
  if (const GameObject* tmpl = gc.BallPrefabs.Get())
    if (const auto* sphere = tmpl->GetComponent<SphereCollider>()) mask &= ~LayerBit(sphere->Layer());
  const GameObject* top = gc.TopBorder.Get();
  float score = 0, left = gc.ShootLineDistance, weight = 1;
  Vector3 from = origin, dir = direction;
  for (int leg = 0; leg < 2 && left > 0; ++leg) {
    auto hit = Raycast(engine_.GetScene(), from, dir, left, mask);
    if (!hit || !hit->object) break;
    if (hit->object == top) {
      score += weight * model.gapValue;
      break;
    }
    if (const Brick* b = hit->object->GetComponent<Brick>()) {
      if (b->Properties.BrickType == BrickType::Normal) score += weight * BrickWorth(gc, *b, hit->point.z, model);
      break;  // nobody reads the line past the brick it ends on
    }
    if (hit->object == gc.BottomBorder.Get()) break;
    left -= hit->distance;
    dir = Reflect(dir, hit->normal);
    from = hit->point + hit->normal * 1e-3f;
    weight = model.bounceWeight;
  }
  return score;
}

Vector3 Bot::PersonDirection(GameController& gc) {
  const PlayerModel model = PlayerModel::For(options_.skill);
  const Vector3 origin = gc.ShootLineRenderer->GetTransform().Position();
  float aim = 90;
  const Brick* lowest = nullptr;
  float lowestZ = 0;
  for (const ObjectRef<Brick>& r : gc.RemainingBricks) {
    const Brick* b = r.Get();
    if (!b || b->Properties.BrickType != BrickType::Normal) continue;
    const Vector3 p = b->GetTransform().Position();
    const bool nearer = lowest && std::fabs(p.x - origin.x) < std::fabs(lowest->GetTransform().Position().x - origin.x);
    if (!lowest || p.z < lowestZ - 1e-3f || (p.z < lowestZ + 1e-3f && nearer)) {
      lowest = b;
      lowestZ = p.z;
    }
  }
  // Every draw is taken every shot, so one choice does not shift the chance of the next.
  const bool plain = Uniform() < model.lowestBrickShare;
  const double error = std::clamp(Gaussian(), -kMaxErrorDeviations, kMaxErrorDeviations) * model.aimErrorDegrees;
  const double guess = Uniform();
  if (plain && lowest) {
    const Vector3 to = lowest->GetTransform().Position() - origin;
    aim = std::atan2(to.z, to.x) * 180.0f / kPi;
  } else {
    float best = -1e9f;
    for (float deg = kMinAimDegrees; deg <= kMaxAimDegrees + 1e-3f; deg += kAimStepDegrees) {
      float s = GuideLineScore(gc, model, origin, FromDegrees(deg)) - 1e-4f * std::fabs(deg - 90);
      const size_t remembered = std::min(failedAims_.size(), model.failuresRemembered);
      for (size_t k = failedAims_.size() - remembered; k < failedAims_.size(); ++k)
        if (std::fabs(deg - failedAims_[k]) <= kFailedAimDegrees) s -= 100;
      if (s > best) {
        best = s;
        aim = deg;
      }
    }
    // Where the line shows nothing worth a shot (every brick behind stone, or every shot
    // that shows one already tried), a person fires somewhere and sees what happens.
    if (best <= 0) aim = kMinAimDegrees + static_cast<float>(guess) * (kMaxAimDegrees - kMinAimDegrees);
  }
  aim = std::clamp(aim + static_cast<float>(error), kMinAimDegrees, kMaxAimDegrees);
  return FromDegrees(aim);
}

}  // namespace bv
