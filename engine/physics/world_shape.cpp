/*
 * Turns a collider's transform and own fields into a world-space volume plus a flat footprint for
 * its 2D body, and finds where a ray enters that volume. ComputeWorldShape fills in everything
 * except the bounds, which SetBounds adds afterwards from the finished centre, rotation and
 * extents. IntersectRay uses those bounds, when present, to dismiss a ray cheaply before the exact
 * box or sphere test. The ray tests rely on a unit direction, so that their parameter t is a world
 * distance.
 */
#include "engine/physics/world_shape.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace bv::detail {
namespace {

constexpr float kMinBodyExtent = 1e-3f;
constexpr float kRadToDeg = 57.29577951308232f;
constexpr float kInf = std::numeric_limits<float>::infinity();

Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// A quarter turn takes forward to +x, and atan2(1, 0) gives 90. The fallback agrees: the same turn
// takes right to -z, so atan2(-r.z, r.x) is 90 too.
float YawOf(const Quaternion& rotation) {
  Vector3 f = rotation * Vector3::Forward();
  if (f.x * f.x + f.z * f.z > 1e-8f) return std::atan2(f.x, f.z) * kRadToDeg;
  Vector3 r = rotation * Vector3::Right();  // facing straight up or down: use the side axis
  return std::atan2(-r.z, r.x) * kRadToDeg;
}

float Coord(Vector3 v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

Vector3 Axis(int axis, float sign) {
  Vector3 v;
  (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = sign;
  return v;
}

// Works in the box's own frame; rotating keeps lengths, so t stays a world distance. The ray is
// inside the box between the latest entry and the earliest exit over the three slabs. With half
// extent 1, an origin at x = -5 and direction +x, t1 = 4 and t2 = 6: it enters at 4 through the -x
// face.
std::optional<RayEntry> IntersectBox(const WorldShape& s, Vector3 origin, Vector3 direction, float maxDistance) {
  Quaternion inverse = s.rotation.Inverse();
  Vector3 o = inverse * (origin - s.center);
  Vector3 d = inverse * direction;
  float enter = -kInf, exit = kInf;
  int enterAxis = -1;
  float enterSign = 0;
  for (int i = 0; i < 3; ++i) {
    float oi = Coord(o, i), di = Coord(d, i), hi = Coord(s.half, i);
    if (std::fabs(di) < 1e-12f) {
      if (std::fabs(oi) > hi) return std::nullopt;  // parallel to this slab and outside it
      continue;
    }
    float t1 = (-hi - oi) / di, t2 = (hi - oi) / di;
    float nearT = std::min(t1, t2), farT = std::max(t1, t2);
    // Strictly greater, so a ray that meets an edge exactly takes its normal from the lower axis.
    if (nearT > enter) {
      enter = nearT;
      enterAxis = i;
      enterSign = di > 0 ? -1.0f : 1.0f;
    }
    exit = std::min(exit, farT);
  }
  // enter < 0 means the origin is inside (or the box is behind): neither is a hit.
  if (enterAxis < 0 || enter > exit || enter < 0 || enter > maxDistance) return std::nullopt;
  return RayEntry{enter, s.rotation * Axis(enterAxis, enterSign)};
}

// Solves the quadratic with leading coefficient 1, which holds for a unit direction only. Radius 1
// seen head-on from 5 away: b = -5, c = 24, disc = 1, so t = 4.
std::optional<RayEntry> IntersectSphere(const WorldShape& s, Vector3 origin, Vector3 direction, float maxDistance) {
  Vector3 m = origin - s.center;
  float b = Dot(m, direction);
  float c = Dot(m, m) - s.radius * s.radius;
  if (c < 0 || b >= 0) return std::nullopt;  // starts inside, or heading away or along it
  float disc = b * b - c;
  if (disc < 0) return std::nullopt;
  float t = std::max(0.0f, -b - std::sqrt(disc));
  if (t > maxDistance) return std::nullopt;
  // A sphere of radius 0 has no surface direction and would divide by zero, so its normal points
  // back along the ray.
  Vector3 normal = s.radius > 0 ? (origin + direction * t - s.center) / s.radius : -direction;
  return RayEntry{t, normal};
}

// Far more than the exact tests' rounding, far less than anything a player could see.
constexpr float kBoundsMargin = 1e-3f;

}  // namespace

// Unlike the exact tests, enter starts at 0, so an origin inside the box counts as meeting it.
bool SegmentMeetsBox(Vector3 lo, Vector3 hi, Vector3 origin, Vector3 direction, float maxDistance) {
  float enter = 0, exit = maxDistance;
  for (int i = 0; i < 3; ++i) {
    const float o = Coord(origin, i), d = Coord(direction, i), l = Coord(lo, i), h = Coord(hi, i);
    // Handled apart because an origin exactly on a face would give 0 / 0 below.
    if (d == 0) {
      if (o < l || o > h) return false;
      continue;
    }
    float t1 = (l - o) / d, t2 = (h - o) / d;
    if (t1 > t2) std::swap(t1, t2);
    enter = std::max(enter, t1);
    exit = std::min(exit, t2);
    if (enter > exit) return false;
  }
  return true;
}

void SetBounds(WorldShape& s) {
  Vector3 extent(s.radius, s.radius, s.radius);  // of the volume along each world axis
  if (!s.sphere) {
    extent = Vector3::Zero();
    // Half extents (2, 1, 1) turned 90 degrees about y give extents (1, 1, 2).
    for (int i = 0; i < 3; ++i) extent += Abs(s.rotation * Axis(i, 1)) * Coord(s.half, i);
  }
  // Grows with the volume, as rounding does: a largest extent of 10 gives 0.011.
  const float pad = kBoundsMargin * (1 + std::max({extent.x, extent.y, extent.z}));
  const Vector3 e = extent + Vector3(pad, pad, pad);
  s.boundsMin = s.center - e;
  s.boundsMax = s.center + e;
  s.hasBounds = true;
}

bool Footprint::IsDegenerate() const {
  return circle ? radius < kMinBodyExtent : std::min(halfX, halfY) < kMinBodyExtent;
}

WorldShape ComputeWorldShape(const Collider& collider, const ShapeParams& params) {
  const Transform& t = collider.GetTransform();
  WorldShape s;
  s.sphere = collider.ShapeKind() == ColliderShape::Sphere;
  s.rotation = t.Rotation();
  s.position = t.Position();
  s.center = t.TransformPoint(params.center);
  Vector3 scale = Abs(t.LossyScale());
  Footprint& f = s.footprint;
  f.circle = s.sphere;
  f.offsetX = params.center.x * scale.x;
  f.offsetY = params.center.z * scale.z;
  if (s.sphere) {
    // A sphere stays round under uneven scale by taking the largest: radius 0.5 at scale (1, 2, 3)
    // becomes 1.5.
    s.radius = std::fabs(params.radius) * std::max({scale.x, scale.y, scale.z});
    s.top = s.center.y + s.radius;
    f.radius = s.radius;
    if (!f.TurnsAlike()) s.yaw = YawOf(s.rotation);
    return s;
  }
  // Absolute values keep the half extents non-negative under mirrored scales, as the slab test
  // needs.
  s.half = Scale(Abs(params.size), scale) * 0.5f;
  // The highest corner: each box axis contributes its half extent times its vertical part.
  s.top = s.center.y;
  for (int i = 0; i < 3; ++i) s.top += std::fabs((s.rotation * Axis(i, 1)).y) * Coord(s.half, i);
  f.halfX = s.half.x;
  f.halfY = s.half.z;
  s.yaw = YawOf(s.rotation);
  return s;
}

std::optional<RayEntry> IntersectRay(const WorldShape& shape, Vector3 origin, Vector3 direction, float maxDistance) {
  if (shape.hasBounds && !SegmentMeetsBox(shape.boundsMin, shape.boundsMax, origin, direction, maxDistance))
    return std::nullopt;
  return shape.sphere ? IntersectSphere(shape, origin, direction, maxDistance)
                      : IntersectBox(shape, origin, direction, maxDistance);
}

}  // namespace bv::detail
