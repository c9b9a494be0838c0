#pragma once
// Rotations. Angles are in degrees. A positive turn about the vertical axis takes +z
// towards +x; Euler angles apply z first, then x, then y (roll, pitch, yaw).
#include "engine/core/vector3.h"

namespace bv {

struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }
  static Quaternion AngleAxis(float degrees, Vector3 axis);
  static Quaternion Euler(float xDeg, float yDeg, float zDeg);
  static Quaternion Euler(Vector3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
  // Forward along `forward`, up as close to `up` as it allows. A zero forward gives identity.
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::Up());

  // Euler angles in degrees, each in [0, 360), such that Euler(EulerAngles()) == *this.
  Vector3 EulerAngles() const;
  Quaternion Inverse() const { return {-x, -y, -z, w}; }
  Quaternion Normalized() const;

  constexpr Quaternion operator*(const Quaternion& q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
            w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
  }
  constexpr Vector3 operator*(Vector3 v) const {
    // v' = v + 2w(q x v) + 2 q x (q x v)
    Vector3 q{x, y, z};
    Vector3 t = Cross(q, v) * 2.0f;
    return v + t * w + Cross(q, t);
  }
  constexpr bool operator==(const Quaternion&) const = default;
};

// The angle in degrees between two rotations (0 when they turn a vector the same way).
float Angle(const Quaternion& a, const Quaternion& b);

}  // namespace bv
