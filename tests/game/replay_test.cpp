// A session played in the window and recorded replays headless to the very same state.
#include <nlohmann/json.hpp>

#include "../engine/render/gl_test_support.h"
#include "engine/app/input_recorder.h"
#include "engine/app/window_run.h"
#include "engine/render/gl/gl_window.h"
#include "game/bot/bot.h"
#include "game/scene/game_snapshot.h"
#include "game_fixture.h"

namespace bv::test {
namespace {

const std::map<char, Px> kLegend = {
    {'R', {230, 80, 80, 255}}, {'B', {80, 120, 230, 255}},
    {'5', {0, 0, 0, 13}},  // value 5
    {'9', {0, 0, 0, 51}},  // value 20
};

constexpr int kWidth = 270, kHeight = 480;  // small, so llvmpipe draws every tick quickly

class Replay : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    if (std::string why = WhyNoGlWindow(); !why.empty()) GTEST_SKIP() << "no GL window on this machine: " << why;
  }

  nlohmann::json ReplayHeadless(const std::filesystem::path& script, const std::string& name) {
    app.reset();
    ClearConsole();
    Launch();
    const auto withDump = dir / (name + ".txt"), dump = dir / (name + ".json");
    std::ifstream in(script);
    std::ofstream(withDump) << in.rdbuf() << "dump " << dump.string() << "\n";
    HeadlessOptions h;
    h.scriptPath = withDump.string();
    h.width = kWidth;
    h.height = kHeight;
    EXPECT_EQ(RunHeadless(app->GetEngine(), h, GameScriptHooks()), 0);
    std::ifstream d(dump);
    return nlohmann::json::parse(d);
  }
};

// Input no bot gives: a press and release in one frame, a release and press in one frame,
// drags, keys (H erases the store, which the game writes again later).
void Synthetic(uint64_t frame, Input& in) {
  switch (frame) {
    case 3: in.PointerMoveTo({40, 300}); break;
    case 5: in.PointerDownAt({135, 300}), in.PointerUpAt({135, 300}); break;  // refused: the intro plays
    case 7: in.PointerDownAt({100, 350}); break;
    case 8: in.PointerMoveTo({101.25f, 351.5f}); break;
    case 9: in.PointerUpAt({102, 352}), in.PointerDownAt({102.5f, 352}); break;
    case 10: in.PointerUpAt({103, 353}), in.KeyDown(Key::Space); break;
    case 12: in.KeyDown(Key::H); break;
    default: break;
  }
}

TEST_F(Replay, AWindowSessionRecordedThenReplayedTwiceHeadlessEndsInTheSameState) {
  SaveMap("a.png", DrawMap({"RB.", "59.", "R.B", ".R.", "B.R", "...", "...", "..."}, kLegend));
  SaveMap("b.png", DrawMap({"RB.", "59.", ".B.", "R.R", "...", "...", "...", "..."}, kLegend));
  WriteCatalogue(OneStage({"a.png", "b.png"}, ",\"DamageMin\":2"));
  ClearConsole();
  Launch();

  const auto script = dir / "session.txt";
  nlohmann::json recorded;
  {
    InputRecorder recorder(script);
    ASSERT_TRUE(recorder.IsOpen());
    BotOptions bo;
    std::ostringstream botOut;
    bo.out = &botOut;
    bo.levels = 2;
    bo.quitWhenDone = false;
    Bot bot(app->GetEngine(), bo);
    WindowOptions w;
    w.width = kWidth;
    w.height = kHeight;
    w.frames = 2400;
    w.onTickInput = [&](Engine& e, Input& in) {
      const uint64_t frame = e.GetScene().GetTime().frame;
      Synthetic(frame, in);
      if (frame > 20) bot.Feed(in);
      recorder.Record(in);
    };
    ASSERT_EQ(RunWindowed(app->GetEngine(), w), 0);
    EXPECT_EQ(recorder.Frames(), 2400);
    EXPECT_FALSE(bot.Results().empty()) << "the session plays a level: " << botOut.str();
    recorded = nlohmann::json::parse(GameSnapshot(app->GetEngine()));
  }
  {
    std::ifstream in(script);
    std::string first;
    std::getline(in, first);
    EXPECT_NE(first.find(std::to_string(kWidth) + "x" + std::to_string(kHeight)), std::string::npos) << first;
  }

  const nlohmann::json first = ReplayHeadless(script, "replay1");
  const nlohmann::json second = ReplayHeadless(script, "replay2");
  EXPECT_EQ(recorded["frame"], 2401) << "the launch tick and the window's";
  EXPECT_FALSE(recorded["bricks"].empty() && recorded["stages"][0]["UnlockedLevels"] == 1)
      << "the session got somewhere";
  // Everything, the console included: the game's own lines come out the same in both.
  EXPECT_EQ(first, recorded) << "replay:\n" << first.dump() << "\nrecorded:\n" << recorded.dump();
  EXPECT_EQ(second, first);
}

}  // namespace
}  // namespace bv::test
