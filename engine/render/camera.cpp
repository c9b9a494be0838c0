/*
 * Picks the scene's main camera and converts between world space and screen pixels. Both
 * conversions and the projection matrix take their vertical angle from FieldOfViewFor, so picking
 * stays in step with drawing on narrow screens. Nothing is cached: each call reads the transform
 * afresh.
 */
#include "engine/render/camera.h"

#include <cmath>
#include <numbers>

#include "engine/scene/scene.h"

namespace bv {
namespace {
// Turns the full vertical angle into 1 / tan(half angle): 90 degrees gives 1, 60 gives about 1.73.
float FocalLength(float fovDegrees) { return 1.0f / std::tan(fovDegrees * std::numbers::pi_v<float> / 360.0f); }
float Aspect(int w, int h) { return h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.0f; }
}  // namespace

Camera* Camera::Main(const Scene& scene) {
  // Walked in place, without the lists a tag search and a component search would make:
  // game code asks for the main camera at every brick hit.
  for (GameObject* g : scene.Objects()) {
    if (!g || !g->ActiveInHierarchy() || g->Tag() != "MainCamera") continue;
    for (const auto& component : g->Components())
      if (auto* c = dynamic_cast<Camera*>(component.get()); c && c->IsEnabled()) return c;
  }
  return nullptr;
}

float Camera::FieldOfViewFor(float aspect) const {
  if (minAspect <= 0 || aspect <= 0 || aspect >= minAspect) return fieldOfView;
  // Widens the half angle's tangent, not the angle: 60 degrees with minAspect 1 on a 0.5 screen
  // doubles 0.577 to 1.155, about 98 degrees.
  const float halfTan = std::tan(fieldOfView * std::numbers::pi_v<float> / 360.0f) * minAspect / aspect;
  return std::atan(halfTan) * 360.0f / std::numbers::pi_v<float>;
}

Ray Camera::ScreenPointToRay(PointerPosition p, int screenWidth, int screenHeight) const {
  float f = FocalLength(FieldOfViewFor(Aspect(screenWidth, screenHeight)));
  float ndcX = screenWidth > 0 ? 2.0f * p.x / static_cast<float>(screenWidth) - 1.0f : 0.0f;
  float ndcY = screenHeight > 0 ? 1.0f - 2.0f * p.y / static_cast<float>(screenHeight) : 0.0f;
  // z stays 1, so scaling by nearClipPlane below lands exactly on the near plane; normalizing
  // first would pull off-centre points short of it.
  Vector3 view{ndcX * Aspect(screenWidth, screenHeight) / f, ndcY / f, 1.0f};
  const Transform& t = GetTransform();
  Quaternion rot = t.Rotation();
  return {t.Position() + rot * (view * nearClipPlane), (rot * view).Normalized()};
}

Ray Camera::ScreenPointToRay(PointerPosition p) const {
  const Input& in = GetScene().GetInput();
  return ScreenPointToRay(p, in.ScreenWidth(), in.ScreenHeight());
}

Vector3 Camera::WorldToScreenPoint(Vector3 world, int screenWidth, int screenHeight) const {
  const Transform& t = GetTransform();
  Vector3 v = t.Rotation().Inverse() * (world - t.Position());
  // A point level with the eye has no projection; returning early avoids dividing by a depth near
  // zero.
  if (std::fabs(v.z) < 1e-6f) return {0, 0, v.z};
  float f = FocalLength(FieldOfViewFor(Aspect(screenWidth, screenHeight)));
  float ndcX = f / Aspect(screenWidth, screenHeight) * v.x / v.z;
  float ndcY = f * v.y / v.z;
  return {(ndcX + 1.0f) * 0.5f * static_cast<float>(screenWidth),
          (1.0f - ndcY) * 0.5f * static_cast<float>(screenHeight), v.z};
}

Matrix4x4 Camera::WorldToCameraMatrix() const {
  const Transform& t = GetTransform();
  return Matrix4x4::InverseRigid(t.Position(), t.Rotation());
}

Matrix4x4 Camera::ProjectionMatrix(float aspect) const {
  return Matrix4x4::Perspective(FieldOfViewFor(aspect), aspect, nearClipPlane, farClipPlane);
}

}  // namespace bv
