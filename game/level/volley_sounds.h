#pragma once
// The volley heard: a soft sound as each ball leaves the launcher and a quiet one when the
// last ball is home. The launch sound has one source, restarted by each ball and not sooner
// than MinLaunchGap after the last, so fifty balls never stack into noise. A volley that the
// level ends in gets no homecoming sound: the clear or the loss has its own.
#include "engine/scene/behaviour.h"

namespace bv {

class AudioSource;
class GameController;

class VolleySounds : public Cloneable<VolleySounds, Behaviour> {
 public:
  ObjectRef<GameController> Controller;
  ObjectRef<AudioSource> LaunchSource;
  ObjectRef<AudioSource> HomeSource;
  float MinLaunchGap = 0.05f;  // seconds of game time

  void Update() override;

 private:
  int lastToFire_ = -1;  // -1: no volley under way
  float sinceLaunch_ = 1;
};

}  // namespace bv
