// Loading WAV files into 16-bit clips, and the sound files the game ships with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"

namespace bv {
namespace {

namespace fs = std::filesystem;

// A minimal RIFF/WAVE file: one fmt chunk (PCM = 1, IEEE float = 3) and one data chunk.
std::string WavBytes(uint16_t formatTag, uint16_t channels, uint32_t rate, uint16_t bits,
                     const std::vector<uint8_t>& data) {
  std::string out;
  // The integers are copied in the host's byte order, so the header is valid only on a
  // little-endian machine, which is the order RIFF uses.
  auto put = [&](const void* p, size_t n) { out.append(static_cast<const char*>(p), n); };
  auto u32 = [&](uint32_t v) { put(&v, 4); };
  auto u16 = [&](uint16_t v) { put(&v, 2); };
  // Bytes per frame across all channels: 16-bit stereo gives 2 * 16 / 8 = 4.
  uint16_t block = static_cast<uint16_t>(channels * bits / 8);
  put("RIFF", 4);
  // The RIFF size leaves out its own 8-byte chunk header: 4 bytes for "WAVE", 8 + 16 for the fmt
  // chunk and 8 for the data chunk's header make 36, plus the samples.
  u32(static_cast<uint32_t>(36 + data.size()));
  put("WAVEfmt ", 8);
  u32(16);
  u16(formatTag);
  u16(channels);
  u32(rate);
  u32(rate * block);
  u16(block);
  u16(bits);
  put("data", 4);
  u32(static_cast<uint32_t>(data.size()));
  put(data.data(), data.size());
  return out;
}

// Raw memory of the values, so multi-byte samples come out in host order, like the header fields.
template <class T>
std::vector<uint8_t> Bytes(const std::vector<T>& v) {
  std::vector<uint8_t> b(v.size() * sizeof(T));
  std::memcpy(b.data(), v.data(), b.size());
  return b;
}

// Gives each test an empty log and a scratch directory named after the process id, so test
// processes running side by side don't overwrite each other's files.
class WavFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLogEcho(false);
    ClearEngineLines();
    dir_ = fs::path(::testing::TempDir()) / ("bv_wav_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    SetLogEcho(true);
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    fs::path p = dir_ / name;
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // the caller loads the path.
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  fs::path dir_;
};

TEST_F(WavFiles, ConvertsEveryFormatTo16BitKeepingRateAndLayout) {
  struct Case {
    const char* file;
    std::string bytes;
    int channels;
    std::vector<int16_t> expected;  // first samples after conversion
  };
  const Case cases[] = {
      // 8-bit is unsigned: 128 is silence, 255 nearly full scale.
      {"u8_mono.wav", WavBytes(1, 1, 11025, 8, {128, 255, 0, 128}), 1, {0, 32512, -32768, 0}},
      {"s16_stereo.wav",
       WavBytes(1, 2, 44100, 16, Bytes<int16_t>({1000, -1000, 300, -300})),
       2,
       {1000, -1000, 300, -300}},
      {"f32_mono.wav",
       WavBytes(3, 1, 22050, 32, Bytes<float>({0.0f, 0.5f, -0.5f, 1.0f})),
       1,
       {0, 16383, -16383, 32767}},
      // Wider integers keep their top 16 bits.
      {"s24_mono.wav", WavBytes(1, 1, 8000, 24, {0x00, 0x00, 0x40, 0xff, 0xff, 0xbf}), 1, {16384, -16385}},
      {"s32_stereo.wav", WavBytes(1, 2, 8000, 32, Bytes<int32_t>({1 << 30, -(1 << 30)})), 2, {16384, -16384}},
      // G.711 mu-law: 0xFF and 0x7F are the two zeros, 0x80 and 0x00 the extremes.
      {"ulaw_mono.wav", WavBytes(7, 1, 16000, 8, {0xFF, 0x7F, 0x80, 0x00, 0xEF, 0x6F}), 1,
       {0, 0, 32124, -32124, 132, -132}},
      // Cut inside its data: the whole frames that are there, and no more.
      {"s16_cut.wav", WavBytes(1, 1, 8000, 16, Bytes<int16_t>({7, -7, 9})).substr(0, 44 + 5), 1, {7, -7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto clip = AudioClip::LoadWav(Write(c.file, c.bytes));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Channels(), c.channels);
    // The length is known before the samples are decoded, and the decoding works from what
    // was read at load, not from the file as it is now.
    EXPECT_EQ(clip->FrameCount() * static_cast<size_t>(c.channels), c.expected.size());
    Write(c.file, "overwritten since");
    ASSERT_EQ(clip->Samples().size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_NEAR(clip->Samples()[i], c.expected[i], 2) << i;
  }
  auto stereo = AudioClip::LoadWav(Write("s16_stereo.wav", cases[1].bytes));
  EXPECT_EQ(stereo->SampleRate(), 44100);
  EXPECT_EQ(stereo->FrameCount(), 2u);
  EXPECT_EQ(stereo->Name(), "s16_stereo");
  EXPECT_TRUE(EngineLines().empty());
}

TEST_F(WavFiles, FoldsMoreThanTwoChannelsToStereo) {
  // 400 interleaved values make 100 four-channel frames. Folding must keep the frame count, and
  // with it the duration of 100 / 8000 = 0.0125 s.
  std::vector<int16_t> quad(4 * 100, 2000);
  auto clip = AudioClip::LoadWav(Write("quad.wav", WavBytes(1, 4, 8000, 16, Bytes(quad))));
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->Channels(), 2);
  EXPECT_EQ(clip->FrameCount(), 100u);
  EXPECT_FLOAT_EQ(clip->Duration(), 100.0f / 8000.0f);
}

TEST_F(WavFiles, BadFilesGiveNullAndOneLogLineEach) {
  std::string good = WavBytes(1, 1, 8000, 16, Bytes<int16_t>(std::vector<int16_t>(800, 5)));
  // The truncated case keeps 30 bytes: 12 of RIFF header, 8 of fmt chunk header and 10 of the
  // chunk's 16.
  const std::pair<const char*, std::string> cases[] = {
      {"missing.wav", ""},                         // not written below
      {"text.wav", "this is not a sound file\n"},  // no RIFF header
      {"truncated.wav", good.substr(0, 30)},       // cut inside the fmt chunk
      {"empty_data.wav", WavBytes(1, 1, 8000, 16, {})},
      {"adpcm.wav", WavBytes(2, 1, 8000, 4, {0x12, 0x34})},  // an encoding not read
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    // Cleared per case, so that the count of one below belongs to this file alone.
    ClearEngineLines();
    // The name is a char pointer; wrapping it in a string compares the text and not the address.
    std::string path = std::string(name) == "missing.wav" ? (dir_ / name).string() : Write(name, bytes);
    EXPECT_EQ(AudioClip::LoadWav(path), nullptr);
    ASSERT_EQ(EngineLines().size(), 1u);
    EXPECT_NE(EngineLines()[0].find(path), std::string::npos) << EngineLines()[0];
  }
}

// The shipped effects must load, last about as long as intended, stay at or below
// -6 dBFS and start and end near silence, so that starting or cutting one never clicks.
TEST(ShippedSounds, LoadQuietAndFadedAtBothEnds) {
  const std::pair<const char*, float> sounds[] = {
      {"pop", 0.04f}, {"brick_destroyed", 0.15f}, {"clear", 0.8f}, {"lose", 0.8f}, {"click", 0.02f},
      {"launch", 0.045f}, {"home", 0.35f}};
  for (const auto& [name, seconds] : sounds) {
    SCOPED_TRACE(name);
    auto clip = AudioClip::LoadWav(std::string(BV_SOURCE_DIR) + "/assets/sounds/" + name + ".wav");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Channels(), 1);
    EXPECT_TRUE(clip->SampleRate() == 22050 || clip->SampleRate() == 44100);
    EXPECT_NEAR(clip->Duration(), seconds, 0.01f);
    int peak = 0;
    for (int16_t s : clip->Samples()) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_LE(peak, static_cast<int>(32768 * std::pow(10.0, -6.0 / 20.0)) + 1);
    EXPECT_GT(peak, 32768 / 8) << "practically silent";
    EXPECT_LT(std::abs(clip->Samples().front()), 200);
    EXPECT_LT(std::abs(clip->Samples().back()), 200);
  }
}

// The music is a long loop, quiet under the effects, whose end runs on into its start.
TEST(ShippedSounds, TheMusicIsALongQuietSeamlessLoop) {
  auto clip = AudioClip::LoadWav(std::string(BV_SOURCE_DIR) + "/assets/sounds/music.wav");
  ASSERT_NE(clip, nullptr);
  EXPECT_GE(clip->Duration(), 30.0f);
  int peak = 0;
  for (int16_t s : clip->Samples()) peak = std::max(peak, std::abs(static_cast<int>(s)));
  EXPECT_LE(peak, static_cast<int>(32768 * std::pow(10.0, -20.0 / 20.0)));
  EXPECT_GT(peak, static_cast<int>(32768 * std::pow(10.0, -30.0 / 20.0)));
  const std::vector<int16_t>& s = clip->Samples();
  EXPECT_LT(std::abs(s.front() - s.back()), peak / 8) << "no jump at the seam";
}

}  // namespace
}  // namespace bv
