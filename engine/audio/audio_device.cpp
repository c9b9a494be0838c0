/*
 * Holds the bookkeeping that audio backends share: the scene registration and a bounded log of
 * started sounds. Play writes the log entry, then hands over to the backend's Start. The silent
 * backend ignores that call and answers IsPlaying from the source's clock.
 */
#include "engine/audio/audio_device.h"

#include "engine/audio/audio_source.h"
#include "engine/scene/scene.h"

namespace bv {

AudioDevice::~AudioDevice() {
  // Another device may have registered since; clearing the service then would disconnect that one.
  if (registered_ && registered_->GetService<AudioDevice>() == this)
    registered_->SetService<AudioDevice>(nullptr);
}

void AudioDevice::Register(Scene& scene) {
  scene.SetService<AudioDevice>(this);
  registered_ = &scene;
}

void AudioDevice::Play(const AudioSource& source) {
  if (played_.size() == kPlayedLogCapacity) played_.pop_front();
  // A source without a clip is logged too, under an empty name.
  played_.push_back({source.Clip() ? source.Clip()->Name() : std::string(), source.Volume(),
                     source.Pitch(), source.GetScene().GetTime().frame});
  Start(source);
}

namespace {

// Hears nothing; the sources' own game-time clock says when a sound has run out.
class SilentAudioDevice final : public AudioDevice {
 public:
  bool IsSilent() const override { return true; }
  void Stop(const AudioSource&) override {}
  void Apply(const AudioSource&) override {}
  bool IsPlaying(const AudioSource& source) const override { return source.PlayingByGameTime(); }

 protected:
  void Start(const AudioSource&) override {}
};

}  // namespace

std::unique_ptr<AudioDevice> CreateSilentAudioDevice() { return std::make_unique<SilentAudioDevice>(); }

}  // namespace bv
