// AudioSource bookkeeping: what plays, for how long, and what stops it. Run on the silent
// device and on no device at all; both keep time by the game's clock.
#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/audio_device.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/scene/scene.h"
#include "tests/engine/core/scene_fixture.h"

namespace bv {
namespace {

// Runs whole ticks of the shared fixture, one unless told otherwise.
void Tick(Scene& s, int frames = 1) {
  for (int i = 0; i < frames; ++i) test::Tick(s);
}

// A clip of exactly `frames` ticks at 60 Hz (48000 Hz: 800 samples per tick).
std::shared_ptr<AudioClip> ClipOfTicks(const char* name, int frames) {
  // The clip is mono, so samples equal frames: 6 ticks are 4800 samples, or 0.1 s.
  return AudioClip::FromSamples(name, 48000, 1, std::vector<int16_t>(800 * frames, 100));
}

// Each test runs twice: with true a silent device is registered with the scene, with false device_
// stays null and the sources find no device. The expectations are the same, so play time can't
// depend on a device being there.
class AudioSources : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    SetLogEcho(false);
    ClearEngineLines();
    if (GetParam()) {
      device_ = CreateSilentAudioDevice();
      device_->Register(scene_);
    }
    Tick(scene_);
  }
  void TearDown() override { SetLogEcho(true); }

  // The scene owns the returned source; the reference holds as long as its object does.
  AudioSource& NewSource(const char* clip = "pop", int ticks = 6) {
    auto& s = scene_.CreateObject("speaker").AddComponent<AudioSource>();
    s.SetClip(ClipOfTicks(clip, ticks));
    return s;
  }

  Scene scene_;
  // Declared after scene_, so it is destroyed first and can unregister from a scene that still
  // exists.
  std::unique_ptr<AudioDevice> device_;
};

INSTANTIATE_TEST_SUITE_P(SilentDeviceOrNone, AudioSources, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "SilentDevice" : "NoDevice"; });

TEST_P(AudioSources, PlayLastsTheClipsDurationInGameTime) {
  AudioSource& s = NewSource("pop", 6);
  EXPECT_FALSE(s.IsPlaying());
  s.Play();
  EXPECT_TRUE(s.IsPlaying());
  // After 5 ticks 4000 of the 4800 samples are used up; the sixth tick must end the sound itself,
  // not the one after it.
  Tick(scene_, 5);
  EXPECT_TRUE(s.IsPlaying());
  Tick(scene_);
  EXPECT_FALSE(s.IsPlaying());
  EXPECT_EQ(s.PlayCount(), 1);
}

TEST_P(AudioSources, ALoopingSourcePlaysUntilStopped) {
  AudioSource& s = NewSource("music", 6);
  s.loop = true;
  s.Play();
  Tick(scene_, 20);
  EXPECT_TRUE(s.IsPlaying()) << "past three lengths of its clip";
  EXPECT_EQ(s.PlayCount(), 1) << "one start, not one per pass";
  s.Stop();
  EXPECT_FALSE(s.IsPlaying());
}

TEST_P(AudioSources, PlayWhilePlayingRestartsFromTheBeginning) {
  AudioSource& s = NewSource("pop", 6);
  s.Play();
  Tick(scene_, 4);
  s.Play();
  // Nine ticks after the first Play a 6-tick clip would be over, so still playing proves the
  // restart. The second run ends on tick 4 + 6 = 10.
  Tick(scene_, 5);
  EXPECT_TRUE(s.IsPlaying()) << "the restart should have 6 ticks of its own";
  Tick(scene_);
  EXPECT_FALSE(s.IsPlaying());
  EXPECT_EQ(s.PlayCount(), 2);
}

TEST_P(AudioSources, PitchScalesTheRemainingTime) {
  AudioSource& s = NewSource("pop", 12);
  s.Play();
  Tick(scene_, 4);  // 4 of 12 ticks played
  s.SetPitch(2);    // the remaining 8 take 4
  // Three ticks at double pitch use 6 of the 8 remaining, which leaves 2 for the fourth tick.
  Tick(scene_, 3);
  EXPECT_TRUE(s.IsPlaying());
  Tick(scene_);
  EXPECT_FALSE(s.IsPlaying());

  s.SetPitch(0);  // held: never runs out
  s.Play();
  // More than eight times the clip's length at normal pitch.
  Tick(scene_, 100);
  EXPECT_TRUE(s.IsPlaying());
}

// Four ways to end a sound, each on a source of its own so that no case depends on the one before.
// All take effect at once, without a tick in between.
TEST_P(AudioSources, StopAndDeactivationEndTheSound) {
  AudioSource& a = NewSource();
  a.Play();
  a.Stop();
  EXPECT_FALSE(a.IsPlaying());

  AudioSource& b = NewSource();
  b.Play();
  b.GetGameObject().SetActive(false);
  EXPECT_FALSE(b.IsPlaying());
  b.GetGameObject().SetActive(true);
  EXPECT_FALSE(b.IsPlaying()) << "reactivation does not resume a stopped sound";

  AudioSource& c = NewSource();
  c.Play();
  c.SetEnabled(false);
  EXPECT_FALSE(c.IsPlaying());

  AudioSource& d = NewSource();
  d.Play();
  d.SetClip(ClipOfTicks("other", 6));
  EXPECT_FALSE(d.IsPlaying()) << "a new clip stops the old one";
}

TEST_P(AudioSources, InactiveSourcesRefusePlayWithOneLogLine) {
  AudioSource& s = NewSource();
  s.GetGameObject().SetActive(false);
  s.Play();
  s.Play();
  EXPECT_FALSE(s.IsPlaying());
  EXPECT_EQ(s.PlayCount(), 0);
  // Both calls are refused, but the second adds no line of its own.
  EXPECT_EQ(EngineLines().size(), 1u);
}

TEST_P(AudioSources, PlayWithoutClipCountsButSoundsNothing) {
  auto& s = scene_.CreateObject("mute").AddComponent<AudioSource>();
  s.Play();
  // PlayCount counts accepted Play calls, audible or not. A missing clip still counts, unlike the
  // refused calls on an inactive object.
  EXPECT_EQ(s.PlayCount(), 1);
  EXPECT_FALSE(s.IsPlaying());
  if (device_) {
    EXPECT_TRUE(device_->PlayedLog().empty());
  }
}

TEST_P(AudioSources, PlayOnAwakePlaysEachTimeTheObjectIsActivated) {
  GameObject& panel = scene_.CreateObject("panel");
  // The panel is inactive before the component is added, so nothing can start until the clip and
  // playOnAwake are set. Adding the source to an active object would activate it with the flag
  // still off.
  panel.SetActive(false);
  auto& s = panel.AddComponent<AudioSource>();
  s.SetClip(ClipOfTicks("open", 6));
  s.playOnAwake = true;
  panel.SetActive(true);
  // No tick has run since SetActive, so activation itself starts the sound.
  EXPECT_TRUE(s.IsPlaying());
  panel.SetActive(false);
  panel.SetActive(true);
  EXPECT_EQ(s.PlayCount(), 2);

  auto& quiet = NewSource();  // off by default
  EXPECT_FALSE(quiet.IsPlaying());
  EXPECT_EQ(quiet.PlayCount(), 0);
}

TEST_P(AudioSources, VolumeAndPitchAreClamped) {
  AudioSource& s = NewSource();
  // Volume is held to 0..1 and pitch to 0..3; each list tries a value below, inside and above its
  // range.
  const std::pair<float, float> volumes[] = {{-0.5f, 0}, {0.25f, 0.25f}, {1.5f, 1}};
  for (auto [in, out] : volumes) {
    s.SetVolume(in);
    EXPECT_FLOAT_EQ(s.Volume(), out);
  }
  const std::pair<float, float> pitches[] = {{-1, 0}, {1.5f, 1.5f}, {9, 3}};
  for (auto [in, out] : pitches) {
    s.SetPitch(in);
    EXPECT_FLOAT_EQ(s.Pitch(), out);
  }
}

TEST_P(AudioSources, CopiesTakeSettingsButNotPlayback) {
  GameObject& tpl = scene_.CreateTemplate("speaker");
  auto& s = tpl.AddComponent<AudioSource>();
  s.SetClip(ClipOfTicks("pop", 6));
  s.SetVolume(0.5f);
  s.SetPitch(1.25f);
  auto* copy = scene_.Instantiate(tpl).GetComponent<AudioSource>();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Clip(), s.Clip()) << "clips are shared, not duplicated";
  EXPECT_FLOAT_EQ(copy->Volume(), 0.5f);
  EXPECT_FLOAT_EQ(copy->Pitch(), 1.25f);

  copy->Play();
  // This copies a live object in the middle of playback, not a template. The copy must begin idle
  // with its own count at zero.
  auto* second = scene_.Instantiate(copy->GetGameObject()).GetComponent<AudioSource>();
  EXPECT_FALSE(second->IsPlaying());
  EXPECT_EQ(second->PlayCount(), 0);
}

TEST_P(AudioSources, FindAudioSourcesReachesActiveObjectsOnly) {
  AudioSource& a = NewSource();
  AudioSource& hidden = NewSource();
  hidden.GetGameObject().SetActive(false);
  GameObject& parent = scene_.CreateObject("closed panel");
  // The button is active itself but sits under a closed parent, so the search has to judge the
  // whole chain of parents.
  scene_.CreateObject("button", &parent.GetTransform()).AddComponent<AudioSource>();
  parent.SetActive(false);
  AudioSource& disabled = NewSource();
  disabled.SetEnabled(false);

  auto found = FindAudioSources(scene_);
  // A disabled component is still found, since only the object's activity counts. Comparing
  // vectors also fixes the order, here that of creation.
  EXPECT_EQ(found, (std::vector<AudioSource*>{&a, &disabled}));
}

TEST(SilentDevice, RecordsEveryStartedSoundWithItsSettingsAndFrame) {
  SetLogEcho(false);
  Scene scene;
  auto device = CreateSilentAudioDevice();
  device->Register(scene);
  EXPECT_TRUE(device->IsSilent());
  Tick(scene, 3);
  auto& s = scene.CreateObject("camera").AddComponent<AudioSource>();
  s.SetClip(ClipOfTicks("pop", 6));
  s.SetVolume(0.5f);
  s.SetPitch(1.5f);
  s.Play();
  Tick(scene, 2);
  // At pitch 1.5 the 6-tick clip lasts 4 ticks, so this restarts a sound that is still playing.
  // The restart gets its own record, stamped with frame 3 + 2 = 5.
  s.Play();

  ASSERT_EQ(device->PlayedLog().size(), 2u);
  const PlayedSound& first = device->PlayedLog()[0];
  EXPECT_EQ(first.clip, "pop");
  EXPECT_FLOAT_EQ(first.volume, 0.5f);
  EXPECT_FLOAT_EQ(first.pitch, 1.5f);
  EXPECT_EQ(first.frame, 3u);
  EXPECT_EQ(device->PlayedLog()[1].frame, 5u);
  SetLogEcho(true);
}

TEST(SilentDevice, UnregistersWhenDestroyedSoTheSceneCanOutliveIt) {
  Scene scene;
  Tick(scene);
  auto& s = scene.CreateObject("camera").AddComponent<AudioSource>();
  s.SetClip(ClipOfTicks("pop", 6));
  {
    // The inner block destroys the device while its sound is playing and the scene lives on, which
    // the fixture's member order never does.
    auto device = CreateSilentAudioDevice();
    device->Register(scene);
    s.Play();
    EXPECT_EQ(scene.GetService<AudioDevice>(), device.get());
  }
  EXPECT_EQ(scene.GetService<AudioDevice>(), nullptr);
  s.Stop();  // must not reach the destroyed device (the sanitizer build would catch it)
  // With the service gone the source falls back to keeping time without a device, so Play still
  // works.
  s.Play();
  EXPECT_TRUE(s.IsPlaying());
}

}  // namespace
}  // namespace bv
