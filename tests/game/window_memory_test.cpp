// Resident memory of a long windowed run levels off. Under SDL's offscreen driver a swap
// does not wait for llvmpipe, and frames that were never waited for pile up in the driver
// (about 10 KiB a drawn frame at this size, 250 KiB at 720x1280), so this guards the
// window's frame throttle. Small, so CI pays a few seconds for it; tools/window_memory.sh
// runs the full-size soak in both the offscreen and the Xvfb mode.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "../engine/render/gl_test_support.h"
#include "engine/app/window_run.h"
#include "engine/render/gl/gl_window.h"
#include "game/bot/bot.h"
#include "game/level/game_controller.h"
#include "game_fixture.h"

namespace bv::test {
namespace {

const std::map<char, Px> kLegend = {{'R', {230, 80, 80, 255}}, {'9', {0, 0, 0, 51}}};

// The peak resident memory so far, from /proc.
long PeakResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

class WindowMemory : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    if (std::string why = WhyNoGlWindow(); !why.empty()) GTEST_SKIP() << "no GL window on this machine: " << why;
  }
};

TEST_F(WindowMemory, TenThousandDrawnFramesOfPlayLeaveResidentMemoryFlat) {
  SaveMap("a.png", DrawMap({"R.R.R", "9....", "RRRRR", ".R.R.", "R.R.R", ".....", ".....", "....."}, kLegend));
  WriteCatalogue(OneStage({"a.png", "a.png", "a.png"}, ",\"DamageMin\":2"));
  Launch();
  std::ostringstream botOut;
  BotOptions bo;
  bo.out = &botOut;
  bo.quitWhenDone = false;
  Bot bot(app->GetEngine(), bo);
  WindowOptions w;
  w.width = 180;
  w.height = 320;
  w.frames = 10000;
  w.onTickInput = [&](Engine& e, Input& in) {
    if (e.GetScene().GetTime().frame > 20) bot.Feed(in);
  };
  long frame = 0, settled = -1, last = -1, inVolley = 0;
  w.onFrame = [&](Engine& e) {
    if (++frame == 500) settled = PeakResidentKiB();
    last = PeakResidentKiB();
    if (GameController* gc = GameController::Find(e.GetScene()); gc && gc->WaitForBalls) ++inVolley;
  };
  ASSERT_EQ(RunWindowed(app->GetEngine(), w), 0);
  ASSERT_GT(settled, 0) << "no /proc/self/status";
  EXPECT_GT(inVolley, 1000) << "balls flew for a good part of the run: " << botOut.str();
  std::printf("peak resident memory: %ld KiB after 500 frames, %ld KiB after 10000\n", settled, last);
  EXPECT_LT(last - settled, 24 * 1024) << "peak resident memory grew from " << settled << " KiB after 500 frames to "
                                       << last << " KiB after 10000";
}

}  // namespace
}  // namespace bv::test
