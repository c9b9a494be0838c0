/*
 * Builds and applies the matrices that take a point from mesh space through the world and the
 * camera to clip space. Products read right to left: in `a * b`, `b` acts on the point first.
 */
#include "engine/render/matrix4x4.h"

#include <cmath>
#include <numbers>

namespace bv {

Matrix4x4 Matrix4x4::TRS(Vector3 position, Quaternion q, Vector3 scale) {
  Vector3 right = q * Vector3::Right() * scale.x;
  Vector3 up = q * Vector3::Up() * scale.y;
  Vector3 forward = q * Vector3::Forward() * scale.z;
  return {{right.x, right.y, right.z, 0, up.x, up.y, up.z, 0, forward.x, forward.y, forward.z, 0, position.x,
           position.y, position.z, 1}};
}

Matrix4x4 Matrix4x4::InverseRigid(Vector3 position, Quaternion rotation) {
  Quaternion inv = rotation.Inverse();
  Matrix4x4 r = TRS(Vector3::Zero(), inv, Vector3::One());
  // Undoing a placement subtracts the position before rotating back, so the translation column is
  // the negated position already rotated.
  Vector3 t = inv * -position;
  r.At(0, 3) = t.x;
  r.At(1, 3) = t.y;
  r.At(2, 3) = t.z;
  return r;
}

Matrix4x4 Matrix4x4::Perspective(float verticalFovDegrees, float aspect, float near, float far) {
  // Degrees times pi / 360 is half the angle in radians: 90 degrees gives tan(45) = 1, so f = 1.
  float f = 1.0f / std::tan(verticalFovDegrees * std::numbers::pi_v<float> / 360.0f);
  Matrix4x4 p;
  p.m[0] = f / aspect;
  p.m[5] = f;
  // With near 1 and far 3 this is 2 and m[14] is -3: depth 1 gives (2 - 3) / 1 = -1, depth 3 gives
  // (6 - 3) / 3 = 1.
  p.m[10] = (far + near) / (far - near);
  p.m[11] = 1;  // w = view depth
  p.m[14] = -2 * far * near / (far - near);
  // The matrix starts as identity; a 1 left here would be added to w.
  p.m[15] = 0;
  return p;
}

Matrix4x4 Matrix4x4::ScreenOrtho(float width, float height) {
  Matrix4x4 o;
  o.m[0] = 2 / width;
  o.m[5] = -2 / height;
  o.m[12] = -1;
  // Negative to flip y: at 800 x 600, pixel (0, 0) lands on (-1, 1) and (800, 600) on (1, -1).
  o.m[13] = 1;
  return o;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
  Matrix4x4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += At(row, k) * o.At(k, c);
      r.At(row, c) = s;
    }
  return r;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  Vector3 a = MultiplyPoint3x4(p);
  float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
  return w != 0 ? a / w : a;
}

Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// Leaves out the translation column, since a direction has no place.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
          m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

}  // namespace bv
