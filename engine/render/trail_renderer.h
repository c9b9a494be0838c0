#pragma once
// A fading ribbon behind a moving object. Every frame (in Update, so ticks that are run but
// not drawn keep the history; in a scene that is never drawn it records nothing) it records its object's world position and forgets positions older than
// `time` seconds of game time; the ribbon narrows and fades from the object to the tail.
// A disabled trail records and draws nothing and starts empty when enabled again, so no
// streak joins the place it was switched off to the place it comes back.
#include <deque>

#include "engine/core/color.h"
#include "engine/core/vector3.h"
#include "engine/render/drawable.h"

namespace bv {

class TrailRenderer : public Cloneable<TrailRenderer, Drawable> {
 public:
  TrailRenderer() : Cloneable(DrawableKind::Trail) {}

  float time = 0.3f;  // seconds a recorded position lives
  float startWidth = 0.2f;
  float endWidth = 0.0f;
  Color startColor = Color::White();
  Color endColor{1, 1, 1, 0};
  float minVertexDistance = 0.05f;  // a move shorter than this adds no point
  bool emitting = true;             // false: keeps fading what it has, records nothing new

  struct Point {
    Vector3 position;
    double time;  // game seconds when recorded
  };
  // Oldest first.
  const std::deque<Point>& Points() const { return points_; }
  void Clear() { points_.clear(); }

  void OnEnable() override { Clear(); }
  void Update() override;
  bool UpdatesOnlyWhenDrawn() const override { return true; }

 private:
  std::deque<Point> points_;
};

}  // namespace bv
