/*
 * Emits bursts, moves and ages their particles each tick, and derives the colour and size to draw
 * from age. Stored particles keep their starting colour and size; the fade is computed on request.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "engine/scene/scene.h"

namespace bv {
namespace {
// The game destroys a burst's object 2 s after making it.
constexpr float kMaxLifetime = 1.95f;
}  // namespace

void ParticleSystem::Play() {
  // The burst counter makes repeated bursts differ, while the same seed and count give the same
  // sequence.
  std::mt19937 rng(seed * 7919u + bursts_++);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  Vector3 origin = GetTransform().Position();
  float life = std::clamp(startLifetime, 0.0f, kMaxLifetime);
  for (int i = 0; i < burstCount; ++i) {
    // Uniform on the sphere: z uniform in -1..1, angle uniform around it.
    float z = 2.0f * unit(rng) - 1.0f;
    float a = 2.0f * std::numbers::pi_v<float> * unit(rng);
    // Rounding could push 1 - z * z below zero, hence the max.
    float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    Vector3 dir{r * std::cos(a), z, r * std::sin(a)};
    float speed = startSpeed * (0.5f + 0.5f * unit(rng));
    particles_.push_back({origin, dir * speed, 0.0f, life * (0.6f + 0.4f * unit(rng)), startColor, startSize});
  }
}

void ParticleSystem::Start() {
  if (playOnStart) Play();
}

void ParticleSystem::Update() {
  float dt = GetScene().GetTime().delta;
  // Drag 2.5 at a step of 0.02 keeps 0.95 of the velocity; the max stops a long step from
  // reversing it.
  float keep = std::max(0.0f, 1.0f - drag * dt);
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity = p.velocity * keep + Vector3::Down() * (gravity * dt);
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
}

Color ParticleSystem::CurrentColor(const Particle& p) {
  // A zero lifetime counts as fully aged, which avoids dividing by zero.
  float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
  Color c = p.color;
  c.a *= 1.0f - t;
  return c;
}

float ParticleSystem::CurrentSize(const Particle& p) const {
  float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
  return p.size * (1.0f + (endSizeFactor - 1.0f) * t);
}

}  // namespace bv
