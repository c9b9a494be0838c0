/*
 * Checks input scripts from text to finished run, and the engine's command line options. The run
 * tests write a script to a temporary file, pass its path to RunHeadless, and judge the outcome by
 * the exit code, the scene's frame counter, a probe component and a dumped JSON snapshot. Each run
 * gets a fresh Engine, so its frame count starts at zero. The option tests start no engine: they
 * parse argument lists straight into a RunOptions.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/app/headless_run.h"
#include "engine/app/options.h"
#include "engine/core/log.h"
#include "engine/scene/behaviour.h"

namespace bv {
namespace {

// The process id in the name keeps test processes running side by side apart. The stream is a
// temporary, closed at the end of its statement, so the text is on file before the path is
// returned.
std::filesystem::path TempFile(const std::string& name, const std::string& text) {
  auto p = std::filesystem::temp_directory_path() / ("bv_headless_" + std::to_string(::getpid()) + "_" + name);
  std::ofstream(p) << text;
  return p;
}

// A file that can't be opened reads as an empty string, which the JSON parser then rejects.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(ScriptParser, ErrorsNameTheLineAndWhatIsWrong) {
  struct Case {
    const char* text;
    const char* expect;  // substring of the error, or "" for success
  };
  // Comments and blank lines count towards the line number. Pointer positions may have fractions,
  // as in 10.5, but frame counts may not, and a count too big for 64 bits is refused rather than
  // wrapped.
  const Case cases[] = {
      {"# comment only\n\nwait 3 # trailing comment\nquit\n", ""},
      {"down 10 20\nup 10.5 20\nkey escape\ndump out.json\n", ""},
      {"wait 2\nwiat 3\n", "s.txt:2: unknown command 'wiat'"},
      {"wait -1\n", "s.txt:1: 'wait' takes one whole number"},
      {"wait 99999999999999999999\n", "s.txt:1: 'wait' takes one whole number of frames, from 0 to 9223372036854775807"},
      {"wait 1.5\n", "s.txt:1: 'wait'"},
      {"down 10\n", "s.txt:1: 'down' takes two numbers"},
      {"move 1 nan\n", "s.txt:1: 'move'"},
      {"key F13\n", "s.txt:1: 'key' takes one key name"},
      {"key Space\nkey enter\nkey Return\nkey r\nkey F\n", ""},
      {"quit now\n", "'quit' takes nothing"},
      {"click\n", "'click' takes 1 argument"},
      {"click Restart\n", ""},
  };
  for (const Case& c : cases) {
    // Declares an extra verb, click, with one argument, so the parser can check its argument count
    // as it does for its own verbs.
    ScriptParseResult r = ParseScript(c.text, "s.txt", {{"click", 1}});
    // Success needs its own branch: searching for an empty string succeeds in any text, so a
    // failed parse would pass the check below.
    if (*c.expect == 0) {
      EXPECT_TRUE(r.Ok()) << c.text << " -> " << r.error;
    } else {
      EXPECT_NE(r.error.find(c.expect), std::string::npos) << c.text << " -> " << r.error;
    }
  }
}

// Counts the frames on which the pointer went down and remembers where.
class PointerProbe : public Cloneable<PointerProbe, Behaviour> {
 public:
  std::vector<std::pair<uint64_t, std::string>> seen;
  // The tests are independent, not an else chain, so events sharing a frame are all recorded, in
  // this order. The expected list in the run test relies on it.
  void Update() override {
    const Input& in = GetInput();
    uint64_t f = GetTime().frame;
    if (in.PointerWentDown()) seen.push_back({f, "down " + std::to_string(int(in.Pointer().x))});
    if (in.PointerWentUp()) seen.push_back({f, "up"});
    if (in.KeyWentDown(Key::Escape)) seen.push_back({f, "escape"});
  }
};

TEST(HeadlessRun, AScriptDrivesInputFrameByFrameAndDumpsSnapshots) {
  auto dump = std::filesystem::temp_directory_path() / ("bv_dump_" + std::to_string(::getpid()) + ".json");
  // Only the waits let frames pass; input given between them lands on the next frame. The waits of
  // 2, 1, 3 and 1 make 7 frames, with the dump after the sixth, and quit leaves the wait of 100
  // unrun.
  auto script = TempFile("ok.txt", "wait 2\ndown 100 200\nwait 1\nmove 150 200\nup 150 200\nkey Escape\nwait 3\ndump " +
                                        dump.string() + "\nwait 1\nquit\nwait 100\n");
  Engine engine;
  PointerProbe& probe = engine.GetScene().CreateObject("probe").AddComponent<PointerProbe>();
  LogConsole("hello from the game");
  HeadlessOptions opts;
  opts.scriptPath = script.string();
  EXPECT_EQ(RunHeadless(engine, opts), 0);

  // Frames 1-2 wait; the press lands on frame 3; release and Escape share frame 4.
  using P = std::pair<uint64_t, std::string>;
  EXPECT_EQ(probe.seen, (std::vector<P>{{3, "down 100"}, {4, "up"}, {4, "escape"}}));
  EXPECT_EQ(engine.GetScene().GetTime().frame, 7u) << "quit ends the run before its frame";
  auto snap = nlohmann::json::parse(ReadFile(dump));
  EXPECT_EQ(snap["frame"], 6) << "a dump sees the state after the frames before it";
  EXPECT_EQ(snap["console"].back(), "hello from the game");
}

TEST(HeadlessRun, ABadScriptStopsTheRunBeforeAnyFrame) {
  auto script = TempFile("bad.txt", "wait 1\nfly 3\n");
  Engine engine;
  HeadlessOptions opts;
  opts.scriptPath = script.string();
  EXPECT_EQ(RunHeadless(engine, opts), 2);
  EXPECT_EQ(engine.GetScene().GetTime().frame, 0u);

  // An extension verb that fails stops the run at its line.
  auto script2 = TempFile("ext.txt", "wait 2\nclick Nowhere\nwait 5\n");
  Engine engine2;
  ScriptHooks hooks;
  // The 1 is the verb's argument count. The text the handler returns is its error, which ends the
  // run with code 2 after the first two frames, before the wait of 5.
  hooks.verbs["click"] = {1, [](Engine&, const ScriptCommand& c, ScriptFrame&) {
                            return "no UI element named '" + c.args[0] + "'";
                          }};
  opts.scriptPath = script2.string();
  EXPECT_EQ(RunHeadless(engine2, opts, hooks), 2);
  EXPECT_EQ(engine2.GetScene().GetTime().frame, 2u);
}

// The engine's options alone, as a program with no options of its own would have them.
struct EngineCommandLine {
  RunOptions options;
  CommandLine line{"Usage: prog\n"};
  // Parse later writes into options through what is registered here, so the two are kept together
  // in one object.
  EngineCommandLine() { AddEngineOptions(line, options); }
};

std::string EngineParseError(const std::vector<std::string>& args) {
  EngineCommandLine c;
  return c.line.Parse(args);
}

TEST(Options, FlagsAndTheirErrors) {
  EngineCommandLine ok;
  EXPECT_EQ(ok.line.Parse({"--headless", "--frames", "30", "--size", "360x640", "--data-dir", "/tmp/x", "-h"}), "");
  EXPECT_TRUE(ok.options.headless);
  EXPECT_TRUE(ok.options.help) << "-h is --help";
  EXPECT_EQ(ok.options.frames, 30);
  EXPECT_EQ(ok.options.width, 360);
  EXPECT_EQ(ok.options.dataDir, "/tmp/x");
  EXPECT_NE(EngineParseError({"--frames"}).find("needs a value"), std::string::npos);
  EXPECT_NE(EngineParseError({"--frames", "ten"}).find("whole number"), std::string::npos);
  EXPECT_NE(EngineParseError({"--size", "100"}).find("WIDTHxHEIGHT"), std::string::npos);
  // An empty value is an error of its own, apart from a missing one.
  EXPECT_NE(EngineParseError({"--data-dir", ""}).find("empty"), std::string::npos);
  EXPECT_NE(EngineParseError({"--bot"}).find("unknown option '--bot'"), std::string::npos) << "the game's, not the engine's";
  // --script alone is refused, but adding --screenshot, as on the next line, is enough to have it
  // accepted.
  EXPECT_NE(EngineParseError({"--script", "s.txt"}).find("headless"), std::string::npos);
  EXPECT_EQ(EngineParseError({"--script", "s.txt", "--screenshot", "a.png"}), "");
}

TEST(Options, AProgramPlacesItsOwnOptionsAmongTheEnginesAndHelpListsThemInThatOrder) {
  EngineCommandLine c;
  long lives = 0;
  bool easy = false;
  // The last argument names the option to stand before in the help; --easy, added without one,
  // goes to the end. The 1 is the smallest value taken, so 0 is refused below.
  c.line.Add(WholeOption("--lives", "N", "start with N lives\nof the three", lives, 1, "a whole number of lives"),
             "--record");
  c.line.Add(SwitchOption("--easy", "the easy rules", easy));
  // The check captures by reference, so it sees the values just parsed; an empty string means no
  // complaint.
  c.line.AddCheck([&] { return easy && lives > 1 ? std::string("--easy plays one life") : std::string(); });
  EXPECT_EQ(c.line.Parse({"--lives", "2", "--record", "r.txt"}), "");
  EXPECT_EQ(lives, 2);
  EXPECT_EQ(c.options.recordPath, "r.txt");
  EXPECT_EQ(c.line.Parse({"--lives", "0"}), "--lives takes a whole number of lives, got '0'");
  EXPECT_EQ(c.line.Parse({"--lives", "2", "--easy"}), "--easy plays one life");
  // This line breaks both rules, and position 0 means the message has to open with --script.
  EXPECT_EQ(c.line.Parse({"--lives", "2", "--easy", "--script", "s"}).find("--script"), 0u)
      << "the engine's rules are checked first";
  const std::string help = c.line.HelpText();
  EXPECT_EQ(help.find("Usage: prog\n  --help               print this help and exit\n"), 0u) << help;
  // Matching one unbroken block pins the order, the column where descriptions start, and the
  // indent of a description's second line.
  EXPECT_NE(help.find("  --data-dir DIR       keep progress and settings in DIR\n"
                      "  --lives N            start with N lives\n"
                      "                       of the three\n"
                      "  --record FILE        write the player's input as an input script\n"
                      "  --easy               the easy rules\n"),
            std::string::npos)
      << help;
}

}  // namespace
}  // namespace bv
