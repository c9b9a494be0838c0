#pragma once
// A sound as 16-bit PCM in memory, mono or stereo. Clips are shared: every AudioSource that
// plays the pop sound holds the same clip, and a backend uploads it once.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bv {

class AudioClip {
 public:
  // Reads a WAV file (PCM of 8, 16, 24 or 32 bits, or 32/64-bit float, plain or extensible)
  // and converts it to 16-bit PCM at its own rate, keeping mono as mono and folding more
  // than two channels to stereo. A missing, unreadable or otherwise encoded file gives null
  // and one log line. Read here rather than by SDL so that a headless run, which loads
  // every sound, needs none of the desktop's libraries.
  // The clip is named after the file without its folder and extension ("pop"). Only the
  // header is read through here; the samples are decoded at the first call for them, so a
  // run that plays nothing (headless) never pays for it.
  static std::shared_ptr<AudioClip> LoadWav(const std::string& path);

  // A clip from interleaved samples (tests, generated sounds). `channels` is 1 or 2 and
  // the sample count a multiple of it.
  static std::shared_ptr<AudioClip> FromSamples(std::string name, int sampleRate, int channels,
                                                std::vector<int16_t> samples);

  const std::string& Name() const { return name_; }
  int SampleRate() const { return sampleRate_; }
  int Channels() const { return channels_; }
  // Interleaved samples, Channels() per frame. Decodes a loaded file's on the first call:
  // call it from one thread (the one that uploads clips).
  const std::vector<int16_t>& Samples() const;
  size_t FrameCount() const { return frames_; }
  float Duration() const { return static_cast<float>(FrameCount()) / static_cast<float>(sampleRate_); }
  // Distinct for every clip made in this process; backends key their upload caches on it
  // because a freed clip's address can be reused by the next one.
  uint64_t Serial() const { return serial_; }

  AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples);
  ~AudioClip();

 private:
  struct Encoded;
  AudioClip(std::string name, std::unique_ptr<Encoded> encoded);

  std::string name_;
  int sampleRate_;
  int channels_;
  size_t frames_;
  mutable std::vector<int16_t> samples_;
  mutable std::unique_ptr<Encoded> encoded_;  // until the samples are first asked for
  uint64_t serial_;
};

}  // namespace bv
