// The OpenAL Soft backend: one AL source per AudioSource, made the first time it plays,
// and one AL buffer per clip, uploaded the first time any source plays it.
#include <AL/al.h>
#include <AL/alc.h>

#include <unordered_map>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"

namespace bv {
namespace {

class OpenAlDevice final : public AudioDevice {
 public:
  OpenAlDevice(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {}
  ~OpenAlDevice() override;

  bool IsSilent() const override { return false; }
  void Stop(const AudioSource& source) override;
  void Apply(const AudioSource& source) override;
  bool IsPlaying(const AudioSource& source) const override;

 protected:
  void Start(const AudioSource& source) override;

 private:
  struct Voice {
    ObjectId owner;
    ALuint source = 0;
  };
  struct Buffer {
    std::weak_ptr<AudioClip> clip;
    ALuint buffer = 0;
  };

  const Voice* FindVoice(const AudioSource& s) const;
  ALuint VoiceFor(const AudioSource& s);
  ALuint BufferFor(const std::shared_ptr<AudioClip>& clip);
  void ReleaseDeadVoices();
  void ReleaseUnusedBuffers();

  ALCdevice* device_;
  ALCcontext* context_;
  std::unordered_map<uint32_t, Voice> voices_;     // by the AudioSource's object index
  std::unordered_map<uint64_t, Buffer> buffers_;   // by clip serial
  bool warnedUpload_ = false;
};

OpenAlDevice::~OpenAlDevice() {
  for (auto& [index, v] : voices_) {
    alSourceStop(v.source);
    alDeleteSources(1, &v.source);
  }
  for (auto& [serial, b] : buffers_) alDeleteBuffers(1, &b.buffer);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context_);
  alcCloseDevice(device_);
}

const OpenAlDevice::Voice* OpenAlDevice::FindVoice(const AudioSource& s) const {
  auto it = voices_.find(s.Id().index);
  return it != voices_.end() && it->second.owner == s.Id() ? &it->second : nullptr;
}

ALuint OpenAlDevice::VoiceFor(const AudioSource& s) {
  ReleaseDeadVoices();
  Voice& v = voices_[s.Id().index];
  v.owner = s.Id();
  if (v.source == 0) {
    alGetError();
    alGenSources(1, &v.source);
    if (alGetError() != AL_NO_ERROR) {
      voices_.erase(s.Id().index);
      return 0;
    }
    // Game sounds are not placed in space: no distance fall-off, no panning.
    alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(v.source, AL_POSITION, 0, 0, 0);
  }
  return v.source;
}

// Sources are components that can vanish without a word to the device (a destroyed
// object stops its sound through OnDisable, but is never "released"), so voices whose
// owner is gone are collected whenever a new one may be needed.
void OpenAlDevice::ReleaseDeadVoices() {
  for (auto it = voices_.begin(); it != voices_.end();) {
    if (Object::Find(it->second.owner)) {
      ++it;
      continue;
    }
    alSourceStop(it->second.source);
    alDeleteSources(1, &it->second.source);
    it = voices_.erase(it);
  }
}

void OpenAlDevice::ReleaseUnusedBuffers() {
  for (auto it = buffers_.begin(); it != buffers_.end();) {
    alGetError();
    if (it->second.clip.expired()) alDeleteBuffers(1, &it->second.buffer);
    // A buffer still attached to a source cannot be deleted; try again next time.
    bool gone = it->second.clip.expired() && alGetError() == AL_NO_ERROR;
    it = gone ? buffers_.erase(it) : std::next(it);
  }
}

ALuint OpenAlDevice::BufferFor(const std::shared_ptr<AudioClip>& clip) {
  auto it = buffers_.find(clip->Serial());
  if (it != buffers_.end()) return it->second.buffer;
  ReleaseUnusedBuffers();
  ALuint buffer = 0;
  alGetError();
  alGenBuffers(1, &buffer);
  const auto& samples = clip->Samples();
  alBufferData(buffer, clip->Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples.data(),
               static_cast<ALsizei>(samples.size() * sizeof(int16_t)), clip->SampleRate());
  if (alGetError() != AL_NO_ERROR) {
    if (!warnedUpload_)
      LogEngine("audio", "cannot upload sound '" + clip->Name() + "' to OpenAL; it stays silent");
    warnedUpload_ = true;
    alDeleteBuffers(1, &buffer);
    return 0;
  }
  buffers_[clip->Serial()] = {clip, buffer};
  return buffer;
}

void OpenAlDevice::Start(const AudioSource& s) {
  ALuint buffer = BufferFor(s.Clip());
  ALuint source = buffer ? VoiceFor(s) : 0;
  if (!source) return;
  alSourceStop(source);  // a buffer can only be swapped on a stopped source
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcei(source, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
  bool held = s.Pitch() <= 0;
  alSourcef(source, AL_GAIN, held ? 0.0f : s.Volume());
  alSourcef(source, AL_PITCH, held ? 1.0f : s.Pitch());
  alSourcePlay(source);
  if (held) {
    alSourcePause(source);
    alSourcef(source, AL_GAIN, s.Volume());
  }
}

void OpenAlDevice::Stop(const AudioSource& s) {
  const Voice* v = FindVoice(s);
  if (!v) return;
  alSourceStop(v->source);
  // Detached so that the clip's buffer can be freed once no source holds the clip.
  alSourcei(v->source, AL_BUFFER, 0);
}

void OpenAlDevice::Apply(const AudioSource& s) {
  const Voice* v = FindVoice(s);
  if (!v) return;
  alSourcef(v->source, AL_GAIN, s.Volume());
  // A pitch of 0 holds the sound where it is, as the silent clock does; OpenAL itself would
  // still crawl on.
  ALint state = AL_STOPPED;
  alGetSourcei(v->source, AL_SOURCE_STATE, &state);
  if (s.Pitch() <= 0) {
    if (state == AL_PLAYING) alSourcePause(v->source);
    return;
  }
  alSourcef(v->source, AL_PITCH, s.Pitch());
  if (state == AL_PAUSED) alSourcePlay(v->source);
}

bool OpenAlDevice::IsPlaying(const AudioSource& s) const {
  const Voice* v = FindVoice(s);
  if (!v) return false;
  ALint state = AL_STOPPED;
  alGetSourcei(v->source, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING || state == AL_PAUSED;
}

}  // namespace

std::unique_ptr<AudioDevice> OpenAudioDevice() {
  ALCdevice* device = alcOpenDevice(nullptr);
  ALCcontext* context = device ? alcCreateContext(device, nullptr) : nullptr;
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    if (device) alcCloseDevice(device);
    LogEngine("audio",
              "no audio device: running silent; check that a sound server (PipeWire or "
              "PulseAudio) or ALSA output is available, or pick an OpenAL driver with "
              "ALSOFT_DRIVERS (e.g. ALSOFT_DRIVERS=pulse)");
    return CreateSilentAudioDevice();
  }
  return std::make_unique<OpenAlDevice>(device, context);
}

}  // namespace bv
