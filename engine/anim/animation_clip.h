#pragma once
// An animation clip: keyframed local position and rotation of the animated object's own
// transform, plus events that call an operation by name at given times. Clips are plain
// data, authored in code by the scene (the camera's intro, a panel's fade).
#include <string>
#include <utility>
#include <vector>

#include "engine/core/quaternion.h"
#include "engine/core/vector3.h"

namespace bv {

enum class Interpolation {
  Linear,
  Smooth,  // eases in and out of every key (smoothstep between two keys)
};

template <class T>
struct Keyframe {
  float time = 0;
  T value{};
};

// Keys in any order (the animator sorts them). Before the first key the value is the first
// key's, after the last the last key's. An empty track leaves that part of the transform
// alone, so a clip that only fires events moves nothing.
template <class T>
struct Track {
  std::vector<Keyframe<T>> keys;
  Interpolation interpolation = Interpolation::Linear;
  bool IsEmpty() const { return keys.empty(); }
};

struct AnimationEvent {
  float time = 0;       // seconds from the clip's start, within 0..length
  std::string method;   // called through Component::CallMethod on the animator's object
};

struct AnimationClip {
  AnimationClip() = default;
  AnimationClip(std::string name_, float length_, bool loop_ = false)
      : name(std::move(name_)), length(length_), loop(loop_) {}

  std::string name;  // the state's name in an Animator
  float length = 0;  // seconds; a looping clip needs a positive length
  bool loop = false;
  Track<Vector3> localPosition;
  Track<Quaternion> localRotation;
  std::vector<AnimationEvent> events;
};

// The track's value at `time` seconds. Rotations take the shorter way round.
Vector3 Sample(const Track<Vector3>& track, float time);
Quaternion Sample(const Track<Quaternion>& track, float time);

// Spherical interpolation along the shorter arc.
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);

}  // namespace bv
