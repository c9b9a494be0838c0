#pragma once
// 4x4 matrices for placing meshes and projecting them. Column-major, as GL reads them,
// and for column vectors: M * p. Spaces follow the world's: x right, y up, z forward.
#include "engine/core/quaternion.h"
#include "engine/core/vector3.h"

namespace bv {

struct Matrix4x4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // m[column * 4 + row]

  static Matrix4x4 Identity() { return {}; }
  // Translation * rotation * scale: how a transform maps its local space to its parent's.
  static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
  // The inverse of TRS(position, rotation, 1): world to the space of a camera so placed.
  static Matrix4x4 InverseRigid(Vector3 position, Quaternion rotation);
  // Perspective for a camera looking along +z: depth `near`..`far` maps to -1..1.
  static Matrix4x4 Perspective(float verticalFovDegrees, float aspect, float near, float far);
  // Screen pixels (origin top-left, y down) to GL clip space, for the UI.
  static Matrix4x4 ScreenOrtho(float width, float height);

  float& At(int row, int column) { return m[column * 4 + row]; }
  float At(int row, int column) const { return m[column * 4 + row]; }

  Matrix4x4 operator*(const Matrix4x4& o) const;
  // Full projective transform: divides by w (left as is when w is 0).
  Vector3 MultiplyPoint(Vector3 p) const;
  // Affine part only (no divide): for placement matrices.
  Vector3 MultiplyPoint3x4(Vector3 p) const;
  Vector3 MultiplyVector(Vector3 v) const;
};

}  // namespace bv
