// The game's executable meeting bad input and a hostile environment: each case must end
// with one short printable line that names the file or flag, and the game running on or
// exiting cleanly, never hanging, crashing or dying by a signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/image/image.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int exitCode = -1;  // -1 when the process did not exit by itself
  int signal = 0;
  std::string out, err;
};

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class Game : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() /
                 ("bv_cli_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
  }
  void TearDown() override { fs::remove_all(dir); }

  // A command the game runs under (xvfb-run ...), empty to run it directly.
  std::vector<std::string> wrapper;
  std::string binary = BV_GAME_BINARY;

  // Runs the game with `args` (after --data-dir DIR/data unless told otherwise). `env`
  // entries set a variable, or unset it when the value is nullopt; `fileSizeLimit` is a
  // ulimit -f in bytes.
  Outcome Play(std::vector<std::string> args, const std::map<std::string, std::optional<std::string>>& env = {},
           std::optional<rlim_t> fileSizeLimit = std::nullopt, bool ownDataDir = true) {
    return Finish(Start(std::move(args), "", env, fileSizeLimit, ownDataDir));
  }

  // A run under way; Finish waits for it. `tag` names its output files, so that several can
  // run at once.
  struct Running {
    pid_t pid = -1;
    fs::path out, err;
  };
  Running Start(std::vector<std::string> args, const std::string& tag,
                const std::map<std::string, std::optional<std::string>>& env = {},
                std::optional<rlim_t> fileSizeLimit = std::nullopt, bool ownDataDir = true) {
    if (ownDataDir) args.insert(args.begin(), {"--data-dir", (dir / "data").string()});
    Running run{-1, dir / ("stdout" + tag), dir / ("stderr" + tag)};
    run.pid = fork();
    if (run.pid == 0) {
      int o = open(run.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int e = open(run.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(o, 1);
      dup2(e, 2);
      setenv("ALSOFT_DRIVERS", "null", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      for (const auto& [name, value] : env) {
        if (value) setenv(name.c_str(), value->c_str(), 1);
        else unsetenv(name.c_str());
      }
      if (fileSizeLimit) {
        rlimit lim{*fileSizeLimit, *fileSizeLimit};
        setrlimit(RLIMIT_FSIZE, &lim);
      }
      std::vector<char*> argv;
      for (std::string& w : wrapper) argv.push_back(w.data());
      argv.push_back(binary.data());
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    return run;
  }
  Outcome Finish(const Running& run) {
    int status = 0;
    waitpid(run.pid, &status, 0);
    Outcome r;
    if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
    r.out = ReadFile(run.out);
    r.err = ReadFile(run.err);
    return r;
  }

  fs::path Write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return dir / name;
  }
};

// The lines of `err` that the game itself wrote ("brickvolley: ..." or "[tag] ..."), which
// a library's own chatter on stderr is not.
std::vector<std::string> GameLines(const std::string& err) {
  std::vector<std::string> lines;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("brickvolley: ", 0) == 0 || line.rfind("[", 0) == 0) lines.push_back(line);
  return lines;
}

// Exactly one line of the game's, printable, short, holding every one of `parts`.
void ExpectOneClearLine(const Outcome& r, const std::vector<std::string>& parts) {
  std::vector<std::string> lines = GameLines(r.err);
  ASSERT_EQ(lines.size(), 1u) << r.err.substr(0, 2000);
  const std::string& line = lines[0];
  EXPECT_LE(line.size(), 400u) << line.substr(0, 600);
  for (unsigned char c : line) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << "byte " << int(c) << " in: " << line.substr(0, 600);
  for (const std::string& part : parts) EXPECT_NE(line.find(part), std::string::npos) << part << " not in: " << line;
}

TEST_F(Game, ScriptsThatCannotBeReadAreRefusedWithTheirReason) {
  fs::create_directories(dir / "folder");
  mkfifo((dir / "pipe").c_str(), 0644);
  fs::create_symlink("/dev/zero", dir / "zero-link");
  // Just past the cap of 64 MiB, as a sparse file.
  { std::ofstream(dir / "huge") << ""; }
  fs::resize_file(dir / "huge", (size_t{64} << 20) + 1);
  struct Case {
    fs::path script;
    const char* why;
  };
  const Case cases[] = {
      {dir / "folder", "is a folder"},
      {dir / "pipe", "device or pipe"},
      {dir / "zero-link", "device or pipe"},
      {dir / "huge", "larger than 65536 KiB"},
      {dir / "missing", "No such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Outcome r = Play({"--headless", "--script", c.script.string()});
    EXPECT_EQ(r.exitCode, 2);
    ExpectOneClearLine(r, {c.script.string(), c.why, "--script"});
  }
}

TEST_F(Game, ScriptMessagesShowTheBadWordEscapedAndCut) {
  const std::string nasty = "\x1b[2J\x1b]0;owned\x07";
  struct Case {
    std::string script;
    std::string shown;  // a part of the line
  };
  const Case cases[] = {
      {nasty + "\n", "unknown command '\\x1b[2J\\x1b]0;owned\\x07'"},
      {std::string("wa\0it 3\n", 8), "unknown command 'wa\\x00it'"},
      {std::string(5 << 20, 'w') + "\n", "unknown command 'www"},
      {"click " + nasty + "\n", "no active UI element named '\\x1b[2J"},
      {"click " + std::string(5 << 20, 'b') + "\n", "no active UI element named 'bbb"},
  };
  for (const Case& c : cases) {
    Outcome r = Play({"--headless", "--script", Write("s.txt", c.script).string()});
    EXPECT_EQ(r.exitCode, 2);
    ExpectOneClearLine(r, {c.shown, "s.txt"});
  }
}

TEST_F(Game, NumbersThatAreNotFiniteAndAnEmptyDataFolderAreRefused) {
  for (const char* aim : {"aim nan 5", "aim 0 inf", "aim -infinity 0", "aim 1e39 0", "aim 2x 0"}) {
    Outcome r = Play({"--headless", "--script", Write("s.txt", std::string("wait 1\n") + aim + "\n").string()});
    EXPECT_EQ(r.exitCode, 2) << aim;
    ExpectOneClearLine(r, {"s.txt", "line 2", "'aim' takes two finite numbers"});
  }
  Outcome r = Play({"--headless", "--frames", "1", "--data-dir", ""}, {}, std::nullopt, false);
  EXPECT_EQ(r.exitCode, 2);
  ExpectOneClearLine(r, {"--data-dir", "empty"});
}

TEST_F(Game, ACatalogueThatIsADeviceIsRefusedAndTheBuiltInStagePlays) {
  fs::create_directories(dir / "content");
  fs::create_symlink("/dev/zero", dir / "content" / "stages.json");
  Outcome r = Play({"--headless", "--frames", "30", "--content", (dir / "content").string()});
  EXPECT_EQ(r.exitCode, 0);
  ExpectOneClearLine(r, {(dir / "content" / "stages.json").string(), "device or pipe", "built-in stage"});
}

TEST_F(Game, ASettingsFileThatCannotBeReadIsNamedAndTheGamePlays) {
  const fs::path settings = dir / "data" / "settings.conf";
  for (const char* kind : {"pipe", "folder"}) {
    SCOPED_TRACE(kind);
    fs::remove_all(settings);
    if (std::string(kind) == "pipe") mkfifo(settings.c_str(), 0644);
    else fs::create_directories(settings);
    Outcome r = Play({"--headless", "--frames", "30"});
    EXPECT_EQ(r.exitCode, 0);
    ExpectOneClearLine(r, {settings.string(), std::string(kind) == "pipe" ? "device or pipe" : "is a folder"});
  }
}

TEST_F(Game, AMapLargerThanALevelCanBeIsRefusedAtLoad) {
  fs::create_directories(dir / "content");
  // One opaque palette pixel over a field of transparent ones: tiny as a file, huge as a grid.
  const int side = 1024;
  std::vector<uint8_t> rgba(size_t(side) * side * 4, 0);
  rgba[size_t(side - 1) * side * 4 + 3] = 255;
  std::string error;
  ASSERT_TRUE(bv::SavePng(bv::Image::FromRgba8(side, side, std::move(rgba)), dir / "content" / "big.png", &error)) << error;
  std::ofstream(dir / "content" / "stages.json")
      << R"({"stages":[{"StageName":"Big","Locked":false,"UnlockedLevels":1,"Levels":[{"LevelMap":"big.png"}]}]})";
  Outcome r = Play({"--headless", "--frames", "30", "--content", (dir / "content").string()});
  EXPECT_EQ(r.exitCode, 0);
  ExpectOneClearLine(r, {"big.png", "1024x1024", "24 allowed on a side", "the built-in level stands in"});
}

TEST_F(Game, NoDisplayEndsAWindowedRunInsteadOfRunningItUnseen) {
  const std::map<std::string, std::optional<std::string>> noDisplay = {
      {"SDL_VIDEODRIVER", std::nullopt}, {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}};
  Outcome r = Play({"--frames", "20"}, noDisplay);
  EXPECT_EQ(r.exitCode, 1);
  ExpectOneClearLine(r, {"no display", "--headless", "xvfb-run"});
  // Asked for, the unseen window is fine: a screenshot run, or the driver named outright.
  EXPECT_EQ(Play({"--frames", "2", "--screenshot", (dir / "shot.png").string()}, noDisplay).exitCode, 0);
  auto offscreen = noDisplay;
  offscreen["SDL_VIDEODRIVER"] = "offscreen";
  EXPECT_EQ(Play({"--frames", "2"}, offscreen).exitCode, 0);
}

// In the sanitizer build this is the leak check of a windowed run: the report of a leak
// makes the exit code 1.
TEST_F(Game, AWindowedRunOnADisplayEndsCleanly) {
  if (system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  wrapper = {"xvfb-run", "-a"};
  Outcome r = Play({"--frames", "60"}, {{"SDL_VIDEODRIVER", std::nullopt}});
  EXPECT_EQ(r.exitCode, 0) << r.err.substr(0, 4000);
  EXPECT_TRUE(GameLines(r.err).empty()) << r.err.substr(0, 4000);
}

// The window's libraries come in a module opened only for a window: a headless run maps
// none of them (the dynamic loader names every file it loads under LD_DEBUG=files), and a
// game that cannot find its module says so in one line when a window is wanted and still
// plays headless.
TEST_F(Game, OnlyAWindowLoadsTheWindowsLibraries) {
  const char* libraries[] = {"libSDL2-2.0.so", "libSDL2_ttf-2.0.so", "libopenal.so", "libepoxy.so"};
  const std::map<std::string, std::optional<std::string>> traced = {{"LD_DEBUG", "files"},
                                                                    {"SDL_VIDEODRIVER", "offscreen"}};
  Outcome headless = Play({"--headless", "--frames", "2"}, traced);
  ASSERT_EQ(headless.exitCode, 0) << headless.err.substr(0, 2000);
  ASSERT_NE(headless.err.find("file=libstdc++"), std::string::npos) << "no trace from the loader";
  Outcome window = Play({"--frames", "2", "--screenshot", (dir / "shot.png").string()}, traced);
  ASSERT_EQ(window.exitCode, 0) << window.err.substr(0, 2000);
  for (const char* library : libraries) {
    SCOPED_TRACE(library);
    EXPECT_EQ(headless.err.find(std::string("file=") + library), std::string::npos);
    EXPECT_NE(window.err.find(std::string("file=") + library), std::string::npos);
  }

  fs::create_directories(dir / "bin");
  fs::copy_file(BV_GAME_BINARY, dir / "bin" / "brickvolley");
  binary = (dir / "bin" / "brickvolley").string();
  Outcome lost = Play({"--frames", "2", "--screenshot", (dir / "shot.png").string()}, {{"SDL_VIDEODRIVER", "offscreen"}});
  EXPECT_EQ(lost.exitCode, 1);
  ExpectOneClearLine(lost, {"cannot open a window", "brickvolley-desktop.so", "--headless"});
  EXPECT_EQ(Play({"--headless", "--frames", "2"}).exitCode, 0);
}

TEST_F(Game, AFileSizeLimitFailsTheSaveWithoutKillingTheGame) {
  // A store as a first run leaves it, then runs under a limit that the journal soon passes.
  ASSERT_EQ(Play({"--headless", "--frames", "5"}).exitCode, 0);
  // The shared-memory index takes 32 KiB; past it the journal holds about eight saves, and
  // the bot saves four or more times a level.
  Outcome r = Play({"--headless", "--bot", "--levels", "6"}, {}, rlim_t{33} << 10);
  EXPECT_EQ(r.signal, 0) << "killed by signal " << r.signal;
  EXPECT_EQ(r.exitCode, 0) << r.err;
  ExpectOneClearLine(r, {"cannot save", (dir / "data" / "preferences.db").string(), "kept for this run only"});
  // What was stored before is still there.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((dir / "data" / "preferences.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  std::string record;
  auto keep = [](void* out, int, char** values, char**) {
    *static_cast<std::string*>(out) = values[0] ? values[0] : "";
    return 0;
  };
  EXPECT_EQ(sqlite3_exec(db, "SELECT value FROM prefs WHERE key = 'StageData'", keep, &record, nullptr), SQLITE_OK);
  sqlite3_close(db);
  EXPECT_EQ(record.rfind("{\"UnlockedStageLevels\":[", 0), 0u) << record;
}

}  // namespace

namespace {

// What the store file holds under `key`, or "" when it holds nothing there.
std::string StoredText(const fs::path& file, const char* key) {
  sqlite3* db = nullptr;
  std::string value;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &s, nullptr);
    sqlite3_bind_text(s, 1, key, -1, SQLITE_STATIC);
    if (sqlite3_step(s) == SQLITE_ROW) value = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return value;
}

// The whole number after `name":` in a compact JSON text (the first such member), or -1.
long JsonNumber(const std::string& json, const std::string& name) {
  const size_t at = json.find("\"" + name + "\":");
  return at == std::string::npos ? -1 : std::strtol(json.c_str() + at + name.size() + 3, nullptr, 10);
}

// Three copies of the game playing at once on one new data folder, as a player with several
// windows open would: none of them runs without saving, the fewest volleys of every level
// any copy cleared is stored, and the stored progress is as far as the furthest copy's.
TEST_F(Game, CopiesPlayingAtOnceOnOneFolderKeepEveryBestAndTheFurthestProgress) {
  fs::remove_all(dir / "data");
  const char* players[][2] = {{"casual", "1"}, {"good", "2"}, {"casual", "3"}};
  std::vector<Running> runs;
  for (int i = 0; i < 3; ++i)
    runs.push_back(Start({"--headless", "--bot", "--levels", "8", "--player", players[i][0], "--seed", players[i][1]},
                         std::to_string(i)));
  std::map<std::string, long> best;
  long furthest = 0;
  for (const Running& run : runs) {
    const Outcome r = Finish(run);
    ASSERT_EQ(r.exitCode, 0) << r.err.substr(0, 2000);
    for (const std::string& line : GameLines(r.err))
      EXPECT_EQ(line.find("kept in memory"), std::string::npos) << line;
    // "bot: stage 1 "First Steps" level 3: clear, 6 volleys, ..."; the first stage opens one
    // level more with each clear of its newest open level.
    long open = 1;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
      const size_t level = line.find("\" level "), clear = line.find(": clear, ");
      if (line.rfind("bot: stage 1 ", 0) != 0 || level == std::string::npos || clear == std::string::npos) continue;
      const long l = std::strtol(line.c_str() + level + 8, nullptr, 10);
      const long volleys = std::strtol(line.c_str() + clear + 9, nullptr, 10);
      const std::string entry = "0/" + std::to_string(l - 1);
      best[entry] = best.count(entry) ? std::min(best[entry], volleys) : volleys;
      if (l == open) ++open;
    }
    furthest = std::max(furthest, open);
  }
  ASSERT_FALSE(best.empty());
  const fs::path store = dir / "data" / "preferences.db";
  const std::string bests = StoredText(store, "BestVolleys");
  for (const auto& [entry, volleys] : best) EXPECT_EQ(JsonNumber(bests, entry), volleys) << entry << " in " << bests;
  const std::string progress = StoredText(store, "StageData");
  const size_t list = progress.find("\"UnlockedStageLevels\":[");
  ASSERT_NE(list, std::string::npos) << progress;
  EXPECT_GE(std::strtol(progress.c_str() + list + 23, nullptr, 10), furthest) << progress;
}

// A player who starts the game from its desktop entry never sees stderr: what the store says
// about itself is put on screen as well, in the same words.
TEST_F(Game, AStoreThatCannotSaveSaysSoOnScreen) {
  fs::create_symlink(dir / "nowhere" / "preferences.db", dir / "data" / "preferences.db");
  const fs::path snapshot = dir / "shot.json";
  Outcome r = Play({"--headless", "--script", Write("s.txt", "wait 10\ndump " + snapshot.string() + "\n").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ExpectOneClearLine(r, {"broken symbolic link", "kept in memory for this run only"});
  std::string said = GameLines(r.err)[0].substr(std::string("[prefs] ").size());
  said[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(said[0])));
  const std::string dump = ReadFile(snapshot);
  std::string shown;
  for (int i = 1;; ++i) {
    const std::string key = "\"StoreWarningText" + std::to_string(i) + "\":\"";
    const size_t at = dump.find(key);
    if (at == std::string::npos) break;
    const size_t from = at + key.size();
    const std::string line = dump.substr(from, dump.find('"', from) - from);
    if (!line.empty()) shown += (shown.empty() ? "" : " ") + line;
  }
  // The same words, broken over the card's lines (a path longer than a line is cut into it).
  std::erase(said, ' ');
  std::erase(shown, ' ');
  EXPECT_EQ(shown, said);
  // A store that saves puts nothing up.
  fs::remove(dir / "data" / "preferences.db");
  ASSERT_EQ(Play({"--headless", "--script", Write("s.txt", "wait 10\ndump " + snapshot.string() + "\n").string()}).exitCode, 0);
  EXPECT_EQ(ReadFile(snapshot).find("\"StoreWarningText1\""), std::string::npos);
}

}  // namespace
