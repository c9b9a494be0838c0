#include "engine/anim/animation_clip.h"

#include <algorithm>
#include <cmath>

namespace bv {
namespace {

// The two keys around `time` and how far between them it lies, eased if asked.
template <class T, class Blend>
T SampleKeys(const Track<T>& track, float time, Blend blend) {
  const auto& keys = track.keys;
  if (keys.empty()) return T{};
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  auto next = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const Keyframe<T>& k) { return t < k.time; });
  auto prev = next - 1;
  float span = next->time - prev->time;
  float u = span > 0 ? (time - prev->time) / span : 1.0f;
  if (track.interpolation == Interpolation::Smooth) u = u * u * (3 - 2 * u);
  return blend(prev->value, next->value, u);
}

}  // namespace

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
  float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  Quaternion end = b;
  if (dot < 0) {  // q and -q are the same rotation; take the nearer one
    end = {-b.x, -b.y, -b.z, -b.w};
    dot = -dot;
  }
  float wa = 1 - t, wb = t;
  if (dot < 0.9995f) {  // otherwise the arc is so short that a straight blend is exact enough
    float theta = std::acos(std::min(dot, 1.0f));
    float s = std::sin(theta);
    wa = std::sin((1 - t) * theta) / s;
    wb = std::sin(t * theta) / s;
  }
  return Quaternion{wa * a.x + wb * end.x, wa * a.y + wb * end.y, wa * a.z + wb * end.z,
                    wa * a.w + wb * end.w}
      .Normalized();
}

Vector3 Sample(const Track<Vector3>& track, float time) {
  return SampleKeys(track, time, [](Vector3 a, Vector3 b, float u) { return Lerp(a, b, u); });
}

Quaternion Sample(const Track<Quaternion>& track, float time) {
  return SampleKeys(track, time, [](const Quaternion& a, const Quaternion& b, float u) { return Slerp(a, b, u); });
}

}  // namespace bv
