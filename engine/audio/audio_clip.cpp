#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>

#include "engine/core/log.h"

namespace bv {
namespace {

// Atomic, so clips built on different threads still get distinct serials. Counting starts at 1, so
// the first clip does not get 0.
std::atomic<uint64_t> g_nextSerial{1};

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatMuLaw = 7;  // G.711: 8 bits a sample on a logarithmic scale
constexpr uint16_t kFormatExtensible = 0xFFFE;
// Far beyond any effect or tune the game ships; refuses a header that claims gigabytes.
constexpr size_t kMaxWavBytes = size_t{256} << 20;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// Built byte by byte, lowest first, so neither the host's byte order nor the pointer's alignment
// matters: 44 AC 00 00 in hex reads as 44100.
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

struct WavFormat {
  uint16_t tag = 0;
  int channels = 0;
  int rate = 0;
  int bits = 0;
};

int16_t FromMuLaw(uint8_t code) {
  const int u = ~code & 0xFF;
  const int magnitude = ((((u & 0x0F) << 3) + 0x84) << ((u & 0x70) >> 4)) - 0x84;
  return static_cast<int16_t>(u & 0x80 ? -magnitude : magnitude);
}

// One sample of any supported encoding as 16-bit: 8-bit is unsigned, wider integers keep
// their top 16 bits, floats are clamped to [-1, 1], mu-law is expanded.
int16_t SampleAt(const WavFormat& f, const uint8_t* p) {
  if (f.tag == kFormatMuLaw) return FromMuLaw(p[0]);
  if (f.tag == kFormatFloat) {
    double v;
    if (f.bits == 32) {
      float x;
      uint32_t u = U32(p);
      std::memcpy(&x, &u, 4);
      v = x;
    } else {
      uint64_t u = U32(p) | static_cast<uint64_t>(U32(p + 4)) << 32;
      std::memcpy(&v, &u, 8);
    }
    if (!(v == v)) v = 0;  // NaN
    return static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
  }
  switch (f.bits) {
    case 8: return static_cast<int16_t>((p[0] - 128) * 256);
    case 16: return static_cast<int16_t>(U16(p));
    default: return static_cast<int16_t>(U16(p + f.bits / 8 - 2));  // 24 and 32 bits: the top two bytes
  }
}

// Where a file's samples are, once its header has been read.
struct WavData {
  WavFormat format;   // as stored: the file's own channel count
  size_t offset = 0;  // of the first frame
  size_t frames = 0;
};

int OutChannels(int channels) { return channels >= 2 ? 2 : 1; }

// Empty when the file is a RIFF/WAVE file this reader decodes, else why not.
std::string ReadWavHeader(std::span<const uint8_t> file, WavData& data) {
  WavFormat& format = data.format;
  if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0)
    return "not a RIFF/WAVE file";
  bool haveFormat = false;
  for (size_t at = 12; at + 8 <= file.size();) {
    const uint8_t* chunk = file.data() + at;
    const size_t size = U32(chunk + 4);
    const size_t available = std::min(size, file.size() - at - 8);
    const uint8_t* body = chunk + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (available < 16) return "the format chunk is cut short";
      format.tag = U16(body);
      format.channels = U16(body + 2);
      format.rate = static_cast<int>(U32(body + 4));
      format.bits = U16(body + 14);
      if (format.tag == kFormatExtensible) {
        if (available < 26) return "the format chunk is cut short";
        format.tag = U16(body + 24);  // the sub-format's first two bytes are the plain tag
      }
      const bool pcm = format.tag == kFormatPcm && (format.bits == 8 || format.bits == 16 || format.bits == 24 || format.bits == 32);
      const bool flt = format.tag == kFormatFloat && (format.bits == 32 || format.bits == 64);
      const bool muLaw = format.tag == kFormatMuLaw && format.bits == 8;
      if (!pcm && !flt && !muLaw)
        return "encoding " + std::to_string(format.tag) + " at " + std::to_string(format.bits) +
               " bits is not read (PCM of 8 to 32 bits, float and 8-bit mu-law are)";
      if (format.channels < 1 || format.rate < 1 || format.rate > 1000000) return "the format chunk is malformed";
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) return "the data comes before its format";
      const size_t frameBytes = static_cast<size_t>(format.channels) * static_cast<size_t>(format.bits / 8);
      data.offset = at + 8;
      data.frames = available / frameBytes;  // a file cut inside its data keeps what is there
      return {};
    }
    at += 8 + size + (size & 1);  // chunks are padded to an even length
  }
  return haveFormat ? "it has no data chunk" : "it has no format chunk";
}

std::vector<int16_t> DecodeWav(const WavData& data, const uint8_t* body) {
  const WavFormat& format = data.format;
  const int channels = format.channels;
  const size_t frameBytes = static_cast<size_t>(channels) * static_cast<size_t>(format.bits / 8);
  std::vector<int16_t> samples(data.frames * static_cast<size_t>(OutChannels(channels)));
  // What the game ships: 16-bit PCM, stored as this machine keeps its integers.
  if (std::endian::native == std::endian::little && format.tag == kFormatPcm && format.bits == 16 && channels <= 2) {
    std::memcpy(samples.data(), body, samples.size() * sizeof(int16_t));
    return samples;
  }
  for (size_t i = 0; i < data.frames; ++i) {
    const uint8_t* frame = body + i * frameBytes;
    if (channels <= 2) {
      for (int c = 0; c < channels; ++c)
        samples[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
            SampleAt(format, frame + c * format.bits / 8);
      continue;
    }
    // More than two channels: the even ones to the left, the odd ones to the right.
    long sum[2] = {0, 0};
    int count[2] = {0, 0};
    for (int c = 0; c < channels; ++c) {
      sum[c % 2] += SampleAt(format, frame + c * format.bits / 8);
      ++count[c % 2];
    }
    for (int side = 0; side < 2; ++side)
      samples[i * 2 + static_cast<size_t>(side)] = static_cast<int16_t>(sum[side] / count[side]);
  }
  return samples;
}

}  // namespace

// A file's bytes kept until the first call for its samples.
struct AudioClip::Encoded {
  std::unique_ptr<uint8_t[]> bytes;
  WavData data;
};

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples)
    : name_(std::move(name)),
      sampleRate_(sampleRate),
      channels_(channels),
      frames_(samples.size() / static_cast<size_t>(channels)),
      samples_(std::move(samples)),
      serial_(g_nextSerial++) {
  assert(sampleRate > 0 && "AudioClip: the sample rate must be positive");
  assert((channels == 1 || channels == 2) && "AudioClip: only mono and stereo clips are played");
  assert(samples_.size() % static_cast<size_t>(channels) == 0 &&
         "AudioClip: the sample count must be a whole number of frames");
}

AudioClip::AudioClip(std::string name, std::unique_ptr<Encoded> encoded)
    : name_(std::move(name)),
      sampleRate_(encoded->data.format.rate),
      channels_(OutChannels(encoded->data.format.channels)),
      frames_(encoded->data.frames),
      encoded_(std::move(encoded)),
      serial_(g_nextSerial++) {}

AudioClip::~AudioClip() = default;

const std::vector<int16_t>& AudioClip::Samples() const {
  if (encoded_) {
    samples_ = DecodeWav(encoded_->data, encoded_->bytes.get() + encoded_->data.offset);
    encoded_.reset();
  }
  return samples_;
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, int sampleRate, int channels,
                                                  std::vector<int16_t> samples) {
  return std::make_shared<AudioClip>(std::move(name), sampleRate, channels, std::move(samples));
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::string& path) {
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(path, ec);
  std::ifstream in(path, std::ios::binary);
  if (ec || !in) {
    LogEngine("audio", "cannot load sound '" + path + "': " + (ec ? ec.message() : "it cannot be opened"));
    return nullptr;
  }
  if (bytes > kMaxWavBytes) {
    LogEngine("audio", "cannot load sound '" + path + "': larger than 256 MiB");
    return nullptr;
  }
  // Not zeroed first: the read fills it, and a start reads every sound.
  auto encoded = std::make_unique<Encoded>();
  encoded->bytes = std::unique_ptr<uint8_t[]>(new uint8_t[static_cast<size_t>(bytes)]);
  in.read(reinterpret_cast<char*>(encoded->bytes.get()), static_cast<std::streamsize>(bytes));
  const std::span<const uint8_t> file(encoded->bytes.get(), static_cast<size_t>(bytes));
  if (std::string why = in ? ReadWavHeader(file, encoded->data) : "it cannot be read"; !why.empty()) {
    LogEngine("audio", "cannot load sound '" + path + "': " + why);
    return nullptr;
  }
  if (encoded->data.frames == 0) {
    LogEngine("audio", "sound '" + path + "' holds no samples; export it again");
    return nullptr;
  }
  return std::shared_ptr<AudioClip>(new AudioClip(std::filesystem::path(path).stem().string(), std::move(encoded)));
}

}  // namespace bv
