#pragma once
// A burst of particles: on Play (and by default at its object's Start, after the creator
// has set `startColor`) it emits `burstCount` particles at its object's world position,
// flying outwards in random directions. Each particle fades from `startColor` (alpha
// included) to transparent and shrinks over its lifetime, which is at most `startLifetime`
// and always under 2 s, so a burst whose object is destroyed 2 s later has already ended.
// Simulated in Update with the tick's time step, windowed or headless alike.
#include <cstdint>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/vector3.h"
#include "engine/render/drawable.h"

namespace bv {

class ParticleSystem : public Cloneable<ParticleSystem, Drawable> {
 public:
  ParticleSystem() : Cloneable(DrawableKind::Particles) {}

  Color startColor = Color::White();
  float startLifetime = 0.7f;  // seconds; particles live 60..100% of it, capped below 2 s
  float startSpeed = 3.0f;     // world units per second
  float startSize = 0.25f;     // world units, the billboard's side
  float endSizeFactor = 0.3f;  // size at the end of life, as a fraction of the start size
  float drag = 2.5f;           // fraction of speed lost per second
  float gravity = 0.0f;        // world units per second squared, downwards
  int burstCount = 24;
  bool playOnStart = true;
  uint32_t seed = 1;  // each burst draws directions from this; copies burst alike

  struct Particle {
    Vector3 position;
    Vector3 velocity;
    float age;
    float lifetime;
    Color color;  // start colour, as emitted
    float size;   // start size
  };

  // Emits a burst now, in addition to particles still alive.
  void Play();
  // Removes every particle at once.
  void Clear() { particles_.clear(); }
  bool IsAlive() const { return !particles_.empty(); }
  const std::vector<Particle>& Particles() const { return particles_; }

  // The colour and size a particle is drawn with at its current age.
  static Color CurrentColor(const Particle& p);
  float CurrentSize(const Particle& p) const;

  void Start() override;
  void Update() override;

 private:
  std::vector<Particle> particles_;
  uint32_t bursts_ = 0;
};

}  // namespace bv
