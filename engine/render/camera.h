#pragma once
// A perspective camera: its object's placement is the eye, its forward axis (+z) the view
// direction, its up axis the screen's up. Screen points are in pixels with the origin at
// the top-left, as the pointer reports them (engine/input/input.h).
#include "engine/core/color.h"
#include "engine/core/ray.h"
#include "engine/input/input.h"
#include "engine/render/matrix4x4.h"
#include "engine/scene/component.h"

namespace bv {

class Scene;

class Camera : public Cloneable<Camera> {
 public:
  float fieldOfView = 60;  // vertical, degrees
  // 0, or a width/height ratio: on a screen narrower than it the vertical angle widens so the
  // horizontal view stays as wide as at that ratio (a portrait scene fits its width on any
  // taller phone instead of losing its sides).
  float minAspect = 0;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  Color backgroundColor{0.10f, 0.11f, 0.16f, 1};

  // The first enabled camera on an active object tagged "MainCamera", or null.
  static Camera* Main(const Scene& scene);

  // From the near plane through the screen point, away from the eye.
  Ray ScreenPointToRay(PointerPosition p, int screenWidth, int screenHeight) const;
  // Same, for the screen size the input last reported.
  Ray ScreenPointToRay(PointerPosition p) const;
  // x, y: screen pixels (origin top-left); z: depth along the view direction in world
  // units, negative for points behind the eye (their x and y are then meaningless).
  Vector3 WorldToScreenPoint(Vector3 world, int screenWidth, int screenHeight) const;

  // The vertical angle, in degrees, actually used on a screen of this width/height ratio.
  float FieldOfViewFor(float aspect) const;

  Matrix4x4 WorldToCameraMatrix() const;
  Matrix4x4 ProjectionMatrix(float aspect) const;
};

}  // namespace bv
