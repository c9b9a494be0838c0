// A session played in the window and recorded replays headless to the very same state.
#include <nlohmann/json.hpp>

#include "../engine/render/gl_test_support.h"
#include "engine/app/input_recorder.h"
#include "engine/app/window_run.h"
#include "engine/render/gl/gl_window.h"
#include "game/assembly/game_snapshot.h"
#include "game/bot/bot.h"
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

// Fast-forward runs whole ticks per drawn frame and nothing else: a bot level played with it
// held at 2x then 3x ends in exactly the state of the same level at normal speed, and the
// recorded session (its button presses included) replays headless to that state too.
TEST_F(Replay, FastForwardGivesTheSameLevelAsNormalSpeedAndReplaysAlike) {
  SaveMap("a.png", DrawMap({"9999", "RBRB", "5955", "R.B.", "....", "....", "....", "...."}, kLegend));
  WriteCatalogue(OneStage({"a.png"}, ",\"DamageMin\":4"));

  struct Played {
    nlohmann::json state;
    long ticks = 0, drawn = 0, fastFrames = 0;
  };
  auto play = [&](bool fastForward, const std::filesystem::path& recordTo) {
    app.reset();
    ClearConsole();
    Launch();
    Played p;
    InputRecorder recorder(recordTo);
    EXPECT_TRUE(recorder.IsOpen());
    BotOptions bo;
    std::ostringstream botOut;
    bo.out = &botOut;
    bo.levels = 1;
    bo.recallAfter = 100;  // never: the volleys play out at whatever speed
    Bot bot(app->GetEngine(), bo);
    Engine& engine = app->GetEngine();
    bool release = false;
    Rect at;
    WindowOptions w;
    w.width = kWidth;
    w.height = kHeight;
    w.frames = 20000;
    w.onTickInput = [&](Engine& e, Input& in) {
      ++p.ticks;
      if (release) {
        in.PointerUpAt({at.x + at.width / 2, at.y + at.height / 2});
        release = false;
      } else if (GameObject* b = e.GetScene().Find("FastForwardButton"); fastForward && b && e.TicksPerFrame() < 3) {
        at = ScreenRect(*b, kWidth, kHeight);
        in.PointerDownAt({at.x + at.width / 2, at.y + at.height / 2});
        release = true;
      }
      bot.Feed(in);
      recorder.Record(in);
    };
    w.onFrame = [&](Engine& e) {
      ++p.drawn;
      if (e.TicksPerFrame() == 3) ++p.fastFrames;
    };
    EXPECT_EQ(RunWindowed(engine, w), 0);
    EXPECT_EQ(bot.Results().size(), 1u) << botOut.str();
    EXPECT_TRUE(bot.Problems().empty()) << botOut.str();
    p.state = nlohmann::json::parse(GameSnapshot(engine));
    return p;
  };

  const Played normal = play(false, dir / "normal.txt");
  const Played fast = play(true, dir / "fast.txt");
  EXPECT_EQ(normal.drawn, normal.ticks);
  EXPECT_GT(fast.fastFrames, 30) << "the volleys were watched at 3x";
  EXPECT_LT(fast.drawn, fast.ticks);
  EXPECT_EQ(fast.ticks, normal.ticks);
  EXPECT_EQ(fast.state, normal.state) << "fast:\n" << fast.state.dump() << "\nnormal:\n" << normal.state.dump();
  EXPECT_EQ(ReplayHeadless(dir / "fast.txt", "fast_replay"), fast.state);
}

}  // namespace
}  // namespace bv::test
