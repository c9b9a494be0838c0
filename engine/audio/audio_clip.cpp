#include "engine/audio/audio_clip.h"

#include <SDL.h>

#include <atomic>
#include <cassert>
#include <cstring>
#include <filesystem>

#include "engine/core/log.h"

namespace bv {
namespace {

std::atomic<uint64_t> g_nextSerial{1};

// Converts SDL's decoded buffer to interleaved signed 16-bit samples in host order.
bool ConvertToS16(const SDL_AudioSpec& wav, const Uint8* data, Uint32 length, int channels,
                  std::vector<int16_t>& out) {
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, AUDIO_S16SYS,
                        static_cast<Uint8>(channels), wav.freq) < 0)
    return false;
  std::vector<Uint8> work(static_cast<size_t>(length) * static_cast<size_t>(cvt.len_mult));
  std::memcpy(work.data(), data, length);
  cvt.buf = work.data();
  cvt.len = static_cast<int>(length);
  if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) return false;
  size_t bytes = cvt.needed ? static_cast<size_t>(cvt.len_cvt) : length;
  out.resize(bytes / sizeof(int16_t));
  std::memcpy(out.data(), work.data(), out.size() * sizeof(int16_t));
  return true;
}

}  // namespace

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples)
    : name_(std::move(name)),
      sampleRate_(sampleRate),
      channels_(channels),
      samples_(std::move(samples)),
      serial_(g_nextSerial++) {
  assert(sampleRate > 0 && "AudioClip: the sample rate must be positive");
  assert((channels == 1 || channels == 2) && "AudioClip: only mono and stereo clips are played");
  assert(samples_.size() % static_cast<size_t>(channels) == 0 &&
         "AudioClip: the sample count must be a whole number of frames");
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, int sampleRate, int channels,
                                                  std::vector<int16_t> samples) {
  return std::make_shared<AudioClip>(std::move(name), sampleRate, channels, std::move(samples));
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::string& path) {
  SDL_AudioSpec wav;
  Uint8* data = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV(path.c_str(), &wav, &data, &length)) {
    LogEngine("audio", "cannot load sound '" + path + "': " + SDL_GetError());
    return nullptr;
  }
  int channels = wav.channels >= 2 ? 2 : 1;
  std::vector<int16_t> samples;
  bool converted = length > 0 && ConvertToS16(wav, data, length, channels, samples);
  SDL_FreeWAV(data);
  if (length > 0 && !converted) {
    LogEngine("audio", "cannot convert sound '" + path + "' to 16-bit PCM: " + SDL_GetError());
    return nullptr;
  }
  if (samples.size() < static_cast<size_t>(channels)) {
    LogEngine("audio", "sound '" + path + "' holds no samples; export it again");
    return nullptr;
  }
  samples.resize(samples.size() - samples.size() % static_cast<size_t>(channels));
  return FromSamples(std::filesystem::path(path).stem().string(), wav.freq, channels,
                     std::move(samples));
}

}  // namespace bv
