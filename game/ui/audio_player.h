#pragma once
// Plays and tunes audio sources next to it; every operation is the target of a binding
// (a button, an animation event).
#include "engine/scene/behaviour.h"

namespace bv {

class AudioSource;

class AudioPlayer : public Cloneable<AudioPlayer, Behaviour> {
 public:
  void Play();
  void CheckChildStatusAndPlay(int ChildIndex);
  void PlayParent();
  void PlayChild();
  void SetPitch(float Pitch);
  void SetVolume(float Volume);
  void AddPitch(float Pitch);
  void AddVolume(float Volume);

  bool CallMethod(std::string_view method) override;

 private:
  AudioSource* Own() const;
};

}  // namespace bv
