#pragma once
// The audio backend, offered to AudioSources as a scene service.
//
// Wiring: the engine makes one device at start-up, OpenAudioDevice() for a windowed run
// (OpenAL Soft, or silent when no output opens) or CreateSilentAudioDevice() for headless
// runs, and calls Register(scene). Audio has no slot in the tick: sources talk to the
// device when the game calls them, and the OpenAL mixer runs on its own thread. The
// device must be destroyed before the scene it is registered with (it unregisters itself,
// so the scene's teardown, which stops every source, no longer reaches it). No window is
// needed.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace bv {

class AudioSource;
class Scene;

struct PlayedSound {
  std::string clip;
  float volume = 1;
  float pitch = 1;
  uint64_t frame = 0;  // the scene's frame in which the sound started
};

class AudioDevice {
 public:
  AudioDevice() = default;
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;
  virtual ~AudioDevice();

  // Makes this device the one every AudioSource of `scene` plays through.
  void Register(Scene& scene);

  // True for the silent backend: nothing is heard, but the bookkeeping is the same.
  virtual bool IsSilent() const = 0;

  // Every sound started, oldest first, by either backend, so tests and headless runs can
  // tell what the player would have heard. Only the latest kPlayedLogCapacity are kept.
  static constexpr size_t kPlayedLogCapacity = 4096;
  const std::deque<PlayedSound>& PlayedLog() const { return played_; }
  void ClearPlayedLog() { played_.clear(); }

  // --- Called by AudioSource ----------------------------------------------------------
  // Starts the source's clip from its beginning at the source's volume and pitch.
  void Play(const AudioSource& source);
  virtual void Stop(const AudioSource& source) = 0;
  // The source's volume or pitch changed while it may be playing.
  virtual void Apply(const AudioSource& source) = 0;
  // Whether the sound started by the last Play() of a started source still sounds.
  virtual bool IsPlaying(const AudioSource& source) const = 0;

 protected:
  virtual void Start(const AudioSource& source) = 0;

 private:
  std::deque<PlayedSound> played_;
  Scene* registered_ = nullptr;
};

// OpenAL Soft on the system's default output. When no output device opens: one log line
// saying so and what to check, and a silent device.
std::unique_ptr<AudioDevice> OpenAudioDevice();
std::unique_ptr<AudioDevice> CreateSilentAudioDevice();

}  // namespace bv
