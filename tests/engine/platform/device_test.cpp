// Device: what reaches the recording device, which web addresses are let through, and
// that quitting reaches the application.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/recording_device.h"
#include "engine/platform/sdl_device.h"
#include "engine/scene/scene.h"
#include "engine/scene/systems.h"

namespace bv {
namespace {

class FakeApplication : public Application {
 public:
  void Quit() override { ++quits; }
  bool QuitRequested() const override { return quits > 0; }
  int quits = 0;
};

// The log is shared by the whole process, so echoing is switched off for a test and back on after
// it.
class Devices : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLogEcho(false);
    ClearEngineLines();
  }
  void TearDown() override { SetLogEcho(true); }
  Scene scene_;
  FakeApplication app_;
};

TEST_F(Devices, RecordingDeviceKeepsEveryVibrationInOrder) {
  RecordingDevice device;
  // The repeated 30 and the 0 show that the recording neither merges equal durations nor drops a
  // zero.
  for (int64_t ms : {30, 80, 30, 0}) device.Vibrate(ms);
  EXPECT_EQ(device.Vibrations(), (std::vector<int64_t>{30, 80, 30, 0}));
}

TEST_F(Devices, OnlyPrintableHttpAndHttpsAddressesAreOpened) {
  const char* accepted[] = {
      "http://example.org",
      "https://example.org/privacy-policy.html?lang=en#top",
      "HTTPS://Example.org/",
      "hTtP://192.168.0.1:8080/x",
  };
  // The first three have other schemes; the rest are empty, hold a space, control character or
  // non-ASCII byte, lack a host, or misspell or omit the scheme.
  const std::string refused[] = {
      "file:///etc/passwd",
      "javascript:alert(1)",
      "ftp://example.org/file",
      "",
      "https://example.org/\nrm -rf ~",
      "https://example.org/a b",
      " https://example.org",
      "https://example.org\t",
      "https://ex\xc3\xa4mple.org",
      "http://",
      "https:///etc/passwd",
      "http:/example.org",
      "httpx://example.org",
      "example.org",
  };
  RecordingDevice device;
  for (const char* url : accepted) {
    SCOPED_TRACE(url);
    EXPECT_TRUE(device.OpenUrl(url));
  }
  EXPECT_EQ(device.OpenedUrls(), std::vector<std::string>(std::begin(accepted), std::end(accepted)));
  EXPECT_TRUE(EngineLines().empty());

  for (const std::string& url : refused) {
    SCOPED_TRACE(url);
    ClearEngineLines();
    EXPECT_FALSE(device.OpenUrl(url));
    // This must be an ASSERT: the next line reads element 0, which an empty log does not have.
    ASSERT_EQ(EngineLines().size(), 1u);
    EXPECT_EQ(EngineLines()[0].find('\n'), std::string::npos) << "the refusal stays on one line";
  }
  // Still four, the accepted ones: a refused address goes to its own list and never among the
  // opened.
  EXPECT_EQ(device.OpenedUrls().size(), std::size(accepted));
  EXPECT_EQ(device.RefusedUrls(), std::vector<std::string>(std::begin(refused), std::end(refused)));
}

TEST_F(Devices, TheSdlDeviceRefusesTheSameAddressesBeforeSdlSeesThem) {
  SdlDevice device(scene_);
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "https://a.org/\n", ""}) {
    SCOPED_TRACE(url);
    ClearEngineLines();
    EXPECT_FALSE(device.OpenUrl(url));
    ASSERT_EQ(EngineLines().size(), 1u);
    EXPECT_NE(EngineLines()[0].find("refused"), std::string::npos) << EngineLines()[0];
  }
}

// The privacy policy ships with the game as a page: it opens as the file in the game's
// folder, never as a name the browser would look up, and no other file is reachable.
TEST_F(Devices, AShippedPageOpensAsTheFileInTheGamesFolder) {
  namespace fs = std::filesystem;
  // The space and the # are there to be escaped, since a bare # in a URL would start a fragment.
  // The process id keeps simultaneous runs apart.
  const fs::path folder = fs::temp_directory_path() / ("bv pages #" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::ofstream(folder / "privacy.html") << "<p>policy</p>";
  std::ofstream(folder / "secret.txt") << "not a page";

  RecordingDevice device;
  EXPECT_FALSE(device.OpenUrl("privacy.html")) << "no folder set: nothing to open";
  ASSERT_EQ(EngineLines().size(), 1u);
  EXPECT_NE(EngineLines()[0].find("privacy.html"), std::string::npos) << EngineLines()[0];

  device.SetShippedPagesFolder(folder);
  EXPECT_TRUE(device.OpenUrl("privacy.html"));
  // The expected address comes from FileUrl itself, so the literal checks below pin down the
  // escaping independently: space to %20, # to %23.
  const std::string encoded = FileUrl(fs::absolute(folder)) + "/privacy.html";
  EXPECT_EQ(device.OpenedUrls(), (std::vector<std::string>{encoded}));
  EXPECT_EQ(encoded.find(' '), std::string::npos);
  EXPECT_NE(encoded.find("bv%20pages%20%23"), std::string::npos) << encoded;

  ClearEngineLines();
  EXPECT_FALSE(device.OpenUrl("terms.html")) << "a page that is not there";
  EXPECT_EQ(EngineLines().size(), 1u);
  // secret.txt does exist in the folder, so its refusal comes from the name and not from a missing
  // file.
  for (const char* name : {"../privacy.html", "pages/privacy.html", "/privacy.html", ".html", ".privacy.html",
                           "secret.txt", "privacy.htm", "priv acy.html", "privacy.html\n"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(IsShippedPageName(name));
    EXPECT_FALSE(device.OpenUrl(name));
  }
  EXPECT_EQ(device.OpenedUrls().size(), 1u);
  fs::remove_all(folder);
}

TEST_F(Devices, QuitReachesTheScenesApplication) {
  scene_.SetService<Application>(&app_);
  SdlDevice sdl(scene_);
  sdl.Quit();
  EXPECT_EQ(app_.quits, 1);

  // Given a scene, this device both counts the request and forwards it, so the shared counter goes
  // from 1 to 2.
  RecordingDevice recording(&scene_);
  recording.Quit();
  EXPECT_EQ(app_.quits, 2);
  EXPECT_EQ(recording.QuitRequests(), 1);

  RecordingDevice detached;  // no scene: only recorded
  detached.Quit();
  EXPECT_EQ(detached.QuitRequests(), 1);
  EXPECT_EQ(app_.quits, 2);
  EXPECT_TRUE(EngineLines().empty());
}

// Each test gets a fresh fixture, so no application is registered in this scene.
TEST_F(Devices, QuitWithoutAnApplicationSaysSo) {
  SdlDevice device(scene_);
  device.Quit();
  ASSERT_EQ(EngineLines().size(), 1u);
  EXPECT_NE(EngineLines()[0].find("Application"), std::string::npos);
}

TEST_F(Devices, VibratingWithoutAControllerSaysSoOnce) {
  SdlDevice device(scene_);
  if (device.ControllerCount() > 0) GTEST_SKIP() << "a game controller is attached to this machine";
  device.Vibrate(30);
  device.Vibrate(80);
  // Three calls, the last with zero length, must still leave a single line.
  device.Vibrate(0);
  ASSERT_EQ(EngineLines().size(), 1u);
  EXPECT_NE(EngineLines()[0].find("no game controller"), std::string::npos);
}

}  // namespace
}  // namespace bv
