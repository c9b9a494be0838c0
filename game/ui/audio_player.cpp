/*
 * Forwards sound requests to an AudioSource looked up on each call, on this object, its parent or
 * its children. Nothing is cached, and a missing source makes the request do nothing.
 */
#include "game/ui/audio_player.h"

#include "engine/audio/audio_source.h"
#include "engine/scene/game_object.h"

namespace bv {

AudioSource* AudioPlayer::Own() const { return GetComponent<AudioSource>(); }

// Only the three calls without arguments can be reached by name; others return false.
bool AudioPlayer::CallMethod(std::string_view m) {
  if (m == "Play") Play();
  else if (m == "PlayParent") PlayParent();
  else if (m == "PlayChild") PlayChild();
  else return false;
  return true;
}

void AudioPlayer::Play() {
  if (AudioSource* s = Own()) s->Play();
}

void AudioPlayer::CheckChildStatusAndPlay(int ChildIndex) {
  // The sign is tested before the cast, since -1 would become a huge size_t. The child only gates
  // the sound: the source played is this object's own.
  GameObject* child = ChildIndex >= 0 ? GetGameObject().ChildObject(static_cast<size_t>(ChildIndex)) : nullptr;
  if (child && child->ActiveInHierarchy()) Play();
}

void AudioPlayer::PlayParent() {
  Transform* parent = GetTransform().Parent();
  if (!parent) return;
  if (auto* s = parent->GetGameObject().GetComponent<AudioSource>()) s->Play();
}

void AudioPlayer::PlayChild() {
  if (auto* s = GetGameObject().GetComponentInChildren<AudioSource>()) s->Play();
}

void AudioPlayer::SetPitch(float Pitch) {
  if (AudioSource* s = Own()) s->SetPitch(Pitch);
}

void AudioPlayer::SetVolume(float Volume) {
  if (AudioSource* s = Own()) s->SetVolume(Volume);
}

void AudioPlayer::AddPitch(float Pitch) {
  if (AudioSource* s = Own()) s->SetPitch(s->Pitch() + Pitch);
}

void AudioPlayer::AddVolume(float Volume) {
  if (AudioSource* s = Own()) s->SetVolume(s->Volume() + Volume);
}

}  // namespace bv
