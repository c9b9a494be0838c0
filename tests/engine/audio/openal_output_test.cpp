// The OpenAL backend heard through OpenAL Soft's wave-file driver: a played clip must reach
// the output, and Stop() and volume changes must reach it while the sound plays.
//
// OpenAL Soft chooses its output driver once per process, so every case runs this test
// binary again as a child with the driver set through the environment; the child plays,
// closes the device (which completes the file) and exits, and the parent reads the file.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/scene/scene.h"

extern char** environ;

namespace bv {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::shared_ptr<AudioClip> Tone(float seconds) {
  const int rate = 22050;
  std::vector<int16_t> s(static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<int16_t>(12000 * std::sin(2 * M_PI * 440 * static_cast<double>(i) / rate));
  return AudioClip::FromSamples("tone", rate, 1, std::move(s));
}

// --- The child's side --------------------------------------------------------------------

int ChildPlay(const std::string& mode) {
  auto device = OpenAudioDevice();
  if (device->IsSilent()) return 2;
  Scene scene;
  device->Register(scene);
  scene.BeginFrame();
  auto& source = scene.CreateObject("speaker").AddComponent<AudioSource>();
  source.SetClip(Tone(mode == "play" ? 0.25f : 2.0f));
  source.Play();
  if (!source.IsPlaying()) return 3;
  auto start = Clock::now();
  auto waitFor = [&](double seconds) {
    while (Clock::now() - start < std::chrono::duration<double>(seconds))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  };
  if (mode == "play") {
    while (source.IsPlaying() && Clock::now() - start < std::chrono::seconds(5))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (source.IsPlaying()) return 4;
  } else {
    waitFor(0.2);
    if (mode == "stop") source.Stop();
    if (mode == "mute") source.SetVolume(0);
    if (mode == "stop" && source.IsPlaying()) return 5;
  }
  waitFor(1.0);  // a sound that was not cut would still be heard until here
  device.reset();
  return 0;
}

int ChildNoDriver() {
  SetLogEcho(false);
  auto device = OpenAudioDevice();
  int lines = 0;
  for (const auto& l : EngineLines()) lines += l.find("no audio device: running silent") != std::string::npos;
  return device->IsSilent() && lines == 1 && EngineLines().size() == 1 ? 0 : 1;
}

// Every test starts here: in a child it does the child's work and exits.
void RunChildIfAsked() {
  const char* mode = std::getenv("BV_AUDIO_CHILD");
  if (!mode) return;
  std::exit(std::string(mode) == "nodriver" ? ChildNoDriver() : ChildPlay(mode));
}

// --- The parent's side -------------------------------------------------------------------

class OpenAlOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    RunChildIfAsked();
    dir_ = fs::path(::testing::TempDir()) / ("bv_openal_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    std::ofstream(dir_ / "alsoft.conf") << "[wave]\nfile = " << (dir_ / "out.wav").string() << "\n";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs this test again in a child with `driver` and `mode`; returns its exit code.
  int RunChild(const std::string& mode, const std::string& driver) {
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
      std::string v = *e;
      if (v.rfind("ALSOFT_DRIVERS=", 0) && v.rfind("ALSOFT_CONF=", 0) && v.rfind("BV_AUDIO_CHILD=", 0))
        vars.push_back(v);
    }
    vars.push_back("ALSOFT_DRIVERS=" + driver);
    vars.push_back("ALSOFT_CONF=" + (dir_ / "alsoft.conf").string());
    vars.push_back("BV_AUDIO_CHILD=" + mode);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::vector<char*> argv{self.data(), filter.data(), nullptr};
    std::vector<char*> envp;
    for (auto& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }

  struct Heard {
    float seconds = 0;  // from the first to the last loud sample
    int peak = 0;
  };
  Heard ReadOutput() {
    SetLogEcho(false);
    auto out = AudioClip::LoadWav((dir_ / "out.wav").string());
    SetLogEcho(true);
    Heard h;
    if (!out) return h;
    const auto& s = out->Samples();
    size_t first = s.size(), last = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      int a = std::abs(static_cast<int>(s[i]));
      h.peak = std::max(h.peak, a);
      if (a > 1000) {
        first = std::min(first, i);
        last = i;
      }
    }
    if (first < s.size())
      h.seconds = static_cast<float>(last - first) / static_cast<float>(out->Channels() * out->SampleRate());
    return h;
  }

  fs::path dir_;
};

TEST_F(OpenAlOutput, APlayedClipIsHeardForItsLength) {
  ASSERT_EQ(RunChild("play", "wave"), 0);
  Heard h = ReadOutput();
  EXPECT_GT(h.peak, 6000) << "the tone should reach the output at about its own level";
  EXPECT_NEAR(h.seconds, 0.25f, 0.05f);
}

TEST_F(OpenAlOutput, StopAndVolumeReachASoundThatIsPlaying) {
  for (const char* mode : {"stop", "mute"}) {
    SCOPED_TRACE(mode);
    fs::remove(dir_ / "out.wav");
    ASSERT_EQ(RunChild(mode, "wave"), 0);
    Heard h = ReadOutput();
    EXPECT_GT(h.peak, 6000);
    // The 2 s tone is cut after 0.2 s; allow for the mixer's latency.
    EXPECT_GT(h.seconds, 0.1f);
    EXPECT_LT(h.seconds, 0.6f);
  }
}

TEST_F(OpenAlOutput, NoOutputDeviceMeansSilentWithOneClearLine) {
  EXPECT_EQ(RunChild("nodriver", "bv-no-such-driver"), 0);
}

}  // namespace
}  // namespace bv
