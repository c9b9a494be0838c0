#pragma once
// A polyline drawn as a flat ribbon that turns to face the camera.
//
// By default the points are offsets from the world position of the line's own object (its
// rotation and scale play no part): a point written as `target - origin` lands on
// `target` wherever the object sits in the hierarchy. With `useWorldSpace` they are world
// positions.
#include <cassert>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/vector3.h"
#include "engine/render/drawable.h"

namespace bv {

class LineRenderer : public Cloneable<LineRenderer, Drawable> {
 public:
  LineRenderer() : Cloneable(DrawableKind::Line) {}

  float width = 0.1f;  // world units
  Color color = Color::White();
  bool useWorldSpace = false;

  int PositionCount() const { return static_cast<int>(points_.size()); }
  // New points start at the origin; points past the new count are dropped.
  void SetPositionCount(int count) {
    assert(count >= 0 && "a line cannot have a negative number of points");
    points_.resize(static_cast<size_t>(count));
  }
  void SetPosition(int index, Vector3 p) {
    assert(index >= 0 && index < PositionCount() && "SetPosition: index outside the line's points");
    points_[static_cast<size_t>(index)] = p;
  }
  Vector3 GetPosition(int index) const {
    assert(index >= 0 && index < PositionCount() && "GetPosition: index outside the line's points");
    return points_[static_cast<size_t>(index)];
  }
  // The point in world space, as drawn.
  Vector3 WorldPosition(int index) const;

 private:
  std::vector<Vector3> points_;
};

}  // namespace bv
