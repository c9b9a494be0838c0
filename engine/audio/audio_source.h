#pragma once
// A component that plays one clip at a time with its own volume and pitch. It reaches the
// sound hardware through the scene's AudioDevice service (audio_device.h); with no device
// registered it keeps the same bookkeeping silently, so game code runs the same in tests.
//
// States: stopped -> Play() -> playing -> (clip ran out | Stop() | object deactivated)
// -> stopped. Play() while playing restarts from the beginning. Play() on an inactive
// object or a disabled source does nothing (one log line per source).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/scene/component.h"

namespace bv {

class AudioDevice;
class Scene;

class AudioSource final : public Cloneable<AudioSource> {
 public:
  AudioSource() = default;
  // A copy takes the settings and clip; it is not playing and has counted no plays.
  AudioSource(const AudioSource& o);

  // Starts the clip whenever the source becomes active and enabled (so a panel's sound
  // plays each time the panel opens).
  bool playOnAwake = false;
  // Plays the clip over and over until stopped (background music).
  bool loop = false;

  const std::shared_ptr<AudioClip>& Clip() const { return clip_; }
  // Stops the sound of the previous clip.
  void SetClip(std::shared_ptr<AudioClip> clip);

  void Play();
  void Stop();
  bool IsPlaying() const;
  // Every Play() taken by an active source, with or without a clip.
  int PlayCount() const { return playCount_; }

  // 0..1; applied at once to a sound that is playing.
  float Volume() const { return volume_; }
  void SetVolume(float volume);
  // Playback speed (1 = as recorded), clamped to 0..3: the backend cannot play backwards,
  // and faster than 3 a short effect is only a click. Applied at once.
  float Pitch() const { return pitch_; }
  void SetPitch(float pitch);

  // Whether the clip would still sound after the game time since Play() at the pitches
  // set since then. Silent backends answer IsPlaying() with this.
  bool PlayingByGameTime() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  AudioDevice* Device() const;
  double Now() const;
  // Seconds of the clip played so far by game time.
  double PlayedSeconds() const;

  std::shared_ptr<AudioClip> clip_;
  float volume_ = 1;
  float pitch_ = 1;
  int playCount_ = 0;
  bool playing_ = false;     // started and not stopped; the clip may have run out since
  double bankedSeconds_ = 0;  // clip seconds played before the last pitch change
  double bankedAt_ = 0;       // game time of Play() or of the last pitch change
  bool warnedInactive_ = false;
};

// Every AudioSource on an object active in the hierarchy (enabled or not), in creation
// order: the sources that a volume change reaches. Sources on inactive objects are not
// found; keep a list of them where they must be reached too.
std::vector<AudioSource*> FindAudioSources(Scene& scene);

}  // namespace bv
