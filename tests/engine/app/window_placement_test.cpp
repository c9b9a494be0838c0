#include "engine/app/window_placement.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/app/settings_file.h"

namespace bv {
namespace {

namespace fs = std::filesystem;

const ScreenArea kFullHd{0, 0, 1920, 1040};        // a 1080p monitor less a 40 px panel
const ScreenArea kRight{1920, 0, 2560, 1440};      // a second monitor to its right
const ScreenArea kPhone{0, 0, 1080, 2340};

TEST(WindowPlacement, OpensAtTheLargestPortraitThatFitsOrWhereItWasOrAtTheAskedSize) {
  struct Case {
    const char* name;
    std::vector<ScreenArea> displays;
    std::optional<WindowPlacement> saved;
    std::optional<ScreenArea> asked;
    WindowPlacement want;
  } cases[] = {
      // 1000 px of room under the title bar: 992 tall in whole 9:16 steps, centred across.
      {"fits a landscape monitor", {kFullHd}, {}, {}, {{681, 40, 558, 992}, false}},
      {"fits a tall screen by its width", {kPhone}, {}, {}, {{0, 210, 1080, 1920}, false}},
      {"the asked size wins, centred", {kFullHd}, WindowPlacement{{5, 5, 400, 700}, true}, ScreenArea{0, 0, 720, 1280},
       {{600, -120, 720, 1280}, false}},
      {"kept where it was", {kFullHd, kRight}, WindowPlacement{{2000, 100, 600, 1000}, false}, {},
       {{2000, 100, 600, 1000}, false}},
      {"kept fullscreen", {kFullHd}, WindowPlacement{{100, 50, 450, 800}, true}, {}, {{100, 50, 450, 800}, true}},
      {"a monitor since unplugged: the fit again", {kFullHd}, WindowPlacement{{2000, 100, 600, 1000}, false}, {},
       {{681, 40, 558, 992}, false}},
      {"too tall for its display: shrunk and moved onto it", {kFullHd}, WindowPlacement{{1500, 300, 720, 1280}, false},
       {}, {{1200, 40, 720, 1000}, false}},
      {"no display known: a phone-sized screen", {}, {}, {}, {{13, 40, 693, 1232}, false}},
      // 728 px of room: 720 tall; 9:16 would be 405 across, under the readable minimum.
      {"a low laptop screen: the readable width", {{0, 0, 1366, 768}}, {}, {}, {{413, 40, 540, 720}, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WindowPlacement got = PlaceWindow(c.displays, c.saved, c.asked);
    EXPECT_EQ(got.area.x, c.want.area.x);
    EXPECT_EQ(got.area.y, c.want.area.y);
    EXPECT_EQ(got.area.width, c.want.area.width);
    EXPECT_EQ(got.area.height, c.want.area.height);
    EXPECT_EQ(got.fullscreen, c.want.fullscreen);
  }
}

TEST(WindowPlacement, ThePlaceSurvivesTheSettingsFileAndHandEditsInIt) {
  const fs::path file = fs::temp_directory_path() / ("bv_settings_" + std::to_string(::getpid()) + ".conf");
  // Keys are written with and without spaces around the equals sign, as a person might; both must
  // be read.
  std::ofstream(file) << "# my settings\nads-fill = 0\nwindow-x = 12\nwindow-y=34\nwindow-width = 450\n"
                         "window-height = 800\nfullscreen = 1\nsomething = kept\n";
  SettingsFile s = SettingsFile::Load(file);
  EXPECT_EQ(s.GetFloat("ads-fill"), 0.0f);
  ASSERT_EQ(ReadPlacement(s), (WindowPlacement{{12, 34, 450, 800}, true}));

  // Negative coordinates are valid places and must survive the round trip.
  WritePlacement(s, {{-1500, 20, 540, 960}, false});
  ASSERT_TRUE(s.Save());
  const SettingsFile again = SettingsFile::Load(file);
  EXPECT_EQ(ReadPlacement(again), (WindowPlacement{{-1500, 20, 540, 960}, false})) << "a monitor left of the primary";
  EXPECT_EQ(again.Get("something"), "kept");
  std::ifstream in(file);
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "# my settings") << "comments stay";

  // Nonsense reads as no saved place, never as a window of no size.
  for (const char* bad : {"window-width = 0", "window-width = wide", "window-width = 99999999999", "window-y = 1e9"}) {
    // The bad line follows a good one for the same key, so the later line has to count; a reader
    // that kept the first would find a valid place.
    std::ofstream(file) << "window-x = 1\nwindow-y = 2\nwindow-width = 450\nwindow-height = 800\n" << bad << "\n";
    EXPECT_EQ(ReadPlacement(SettingsFile::Load(file)), std::nullopt) << bad;
  }
  fs::remove(file);
  EXPECT_EQ(ReadPlacement(SettingsFile::Load(file)), std::nullopt) << "no file";
}

TEST(WindowPlacement, ASettingsFileThatCannotBeReadIsNeverReplaced) {
  const fs::path file = fs::temp_directory_path() / ("bv_big_settings_" + std::to_string(::getpid()) + ".conf");
  // Over 100 KiB, which Load does not take in, so the settings in memory lack what the file holds.
  const std::string mine = "# the player's own notes\n" + std::string(100 * 1024, 'x') + "\n";
  std::ofstream(file) << mine;
  SettingsFile s = SettingsFile::Load(file);
  EXPECT_EQ(ReadPlacement(s), std::nullopt);
  WritePlacement(s, {{10, 10, 450, 800}, false});
  // Save reports success although it leaves the file alone, so the proof is in the file: the same
  // bytes as before and no temporary file beside it.
  EXPECT_TRUE(s.Save());
  std::ifstream in(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), mine);
  EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
  fs::remove(file);
}

// A window manager that puts a new window's frame where the window was asked to go (as
// openbox does): the inside lands the frame's left and top further on. Start after start,
// on a 1920x1080 screen, the whole frame stays on the screen and the window opens where the
// last one closed, with no creep.
TEST(WindowPlacement, UnderAManagerThatPlacesTheFrameTheWindowNeitherCreepsNorLeavesTheScreen) {
  const std::vector<ScreenArea> screen = {{0, 0, 1920, 1080}};
  struct Manager {
    const char* name;
    FrameExtents frame;
    bool placesFrame;  // else the inside goes where asked
  } managers[] = {
      {"frame at the asked point", {1, 20, 1, 5}, true},
      {"inside at the asked point", {1, 20, 1, 5}, false},
      {"no manager", {0, 0, 0, 0}, false},
  };
  for (const Manager& m : managers) {
    SCOPED_TRACE(m.name);
    std::optional<WindowPlacement> saved;
    std::vector<ScreenArea> places;
    for (int start = 0; start < 4; ++start) {
      const WindowPlacement planned = PlaceWindow(screen, saved, std::nullopt);
      const auto [askX, askY] = AskedPoint(planned);
      const int landX = m.placesFrame ? m.frame.left : 0, landY = m.placesFrame ? m.frame.top : 0;
      const ScreenArea landed{askX + landX, askY + landY, planned.area.width, planned.area.height};
      const WindowPlacement settled = SettlePlacement(screen, planned, askX, askY, landed, m.frame);
      const ScreenArea& a = settled.area;
      EXPECT_GE(a.x - m.frame.left, 0) << "start " << start;
      EXPECT_GE(a.y - m.frame.top, 0) << "start " << start;
      EXPECT_LE(a.x + a.width + m.frame.right, 1920) << "start " << start;
      EXPECT_LE(a.y + a.height + m.frame.bottom, 1080) << "start " << start << ": the bottom on the screen";
      if (start > 0) {
        EXPECT_EQ(landed, a) << "start " << start << ": asked right at once, nothing to move";
      }
      places.push_back(a);
      saved = settled;  // as written at the end of the run, the window not moved meanwhile
    }
    for (const ScreenArea& p : places) EXPECT_EQ(p, places.front()) << "every start at the same place";
    EXPECT_EQ(places.front().height, 1040) << "the largest 9:16 window with room for the frame";
  }
}

// A place the player left the window at, half off the screen or under a frame too tall
// for it, is brought back whole; the frame and landing offset survive the settings file.
TEST(WindowPlacement, ASavedPlaceKeepsItsWholeFrameOnItsDisplay) {
  const FrameExtents f{4, 30, 4, 8};
  EXPECT_EQ(KeepFrameOn({-100, -50, 500, 900}, f, kFullHd), (ScreenArea{4, 30, 500, 900}));
  EXPECT_EQ(KeepFrameOn({1700, 600, 500, 900}, f, kFullHd), (ScreenArea{1416, 132, 500, 900}));
  EXPECT_EQ(KeepFrameOn({100, 100, 500, 1100}, f, kFullHd), (ScreenArea{100, 30, 500, 1002})) << "shrunk to fit";
  EXPECT_EQ(PlaceWindow({kFullHd}, WindowPlacement{{10, 5, 450, 800}, false, f, 4, 30}, std::nullopt).area,
            (ScreenArea{10, 30, 450, 800}));

  const fs::path file = fs::temp_directory_path() / ("bv_frame_" + std::to_string(::getpid()) + ".conf");
  SettingsFile s = SettingsFile::Load(file);
  const WindowPlacement p{{12, 34, 450, 800}, true, f, 4, 30};
  WritePlacement(s, p);
  ASSERT_TRUE(s.Save());
  EXPECT_EQ(ReadPlacement(SettingsFile::Load(file)), p);
  // A last run's file without the frame lines: the allowance, landing where asked.
  std::ofstream(file) << "window-x = 12\nwindow-y = 34\nwindow-width = 450\nwindow-height = 800\nwindow-frame-top = -3\n";
  const auto old = ReadPlacement(SettingsFile::Load(file));
  ASSERT_TRUE(old);
  EXPECT_EQ(old->frame, FrameExtents{});
  EXPECT_EQ(old->landX, 0);
  fs::remove(file);
}

}  // namespace
}  // namespace bv
