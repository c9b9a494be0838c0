/*
 * Tracks whether one clip is playing and how far it has got by game time, and passes starts, stops
 * and changes to a playing sound on to the scene's AudioDevice when there is one. With a device,
 * IsPlaying() takes its answer; without one, the banked seconds and the clip's length decide.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/audio/audio_device.h"
#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace bv {

AudioSource::AudioSource(const AudioSource& o)
    : Cloneable(o), playOnAwake(o.playOnAwake), loop(o.loop), clip_(o.clip_), volume_(o.volume_), pitch_(o.pitch_) {}

AudioDevice* AudioSource::Device() const { return GetScene().GetService<AudioDevice>(); }

double AudioSource::Now() const { return GetScene().GetTime().now; }

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  // Setting the clip it already has lets a playing sound run on.
  if (clip == clip_) return;
  Stop();
  clip_ = std::move(clip);
}

void AudioSource::Play() {
  if (!IsActiveAndEnabled()) {
    if (!warnedInactive_)
      LogEngine("audio", "Play() on the audio source of '" + GetGameObject().Name() +
                             "' ignored: the source is disabled or its object inactive");
    warnedInactive_ = true;
    return;
  }
  ++playCount_;
  if (!clip_) return;
  playing_ = true;
  bankedSeconds_ = 0;
  bankedAt_ = Now();
  if (AudioDevice* d = Device()) d->Play(*this);
}

void AudioSource::Stop() {
  if (!playing_) return;
  playing_ = false;
  if (AudioDevice* d = Device()) d->Stop(*this);
}

bool AudioSource::IsPlaying() const {
  if (!playing_) return false;
  if (AudioDevice* d = Device()) return d->IsPlaying(*this);
  return PlayingByGameTime();
}

void AudioSource::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  if (AudioDevice* d = playing_ ? Device() : nullptr) d->Apply(*this);
}

void AudioSource::SetPitch(float pitch) {
  pitch = std::clamp(pitch, 0.0f, 3.0f);
  if (playing_) {
    // Banked at the old pitch, before pitch_ changes: 2 s at pitch 1 and then 1 s at pitch 2 make
    // 2 + 1 * 2 = 4 clip seconds, not 3 * 2 = 6.
    bankedSeconds_ = PlayedSeconds();
    bankedAt_ = Now();
  }
  pitch_ = pitch;
  if (AudioDevice* d = playing_ ? Device() : nullptr) d->Apply(*this);
}

double AudioSource::PlayedSeconds() const { return bankedSeconds_ + (Now() - bankedAt_) * pitch_; }

bool AudioSource::PlayingByGameTime() const {
  // At pitch 0 the played seconds stand still, so the clip does not run out.
  return playing_ && clip_ && (loop || PlayedSeconds() < static_cast<double>(clip_->Duration()));
}

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

std::vector<AudioSource*> FindAudioSources(Scene& scene) {
  return scene.FindObjectsOfType<AudioSource>();
}

}  // namespace bv
