// The build links the game as one library, so nothing but this test stops a file from
// including a room above its own. It reads every #include "..." of engine/, game/ and app/
// against tests/layering/rooms.txt and names the file, the line and the include that breaks it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace bv {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

struct Exception {
  std::string from, to, line;  // line: where the table says it, for messages
  mutable bool used = false;
};

struct RoomTable {
  std::map<std::string, std::set<std::string>> reach;  // every room a room may include
  std::vector<Exception> exceptions;
  std::vector<std::string> problems;  // the table's own faults
};

struct SourceFile {
  std::string path;  // from the repository's root, with '/'
  std::string text;
};

std::string Folder(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

// The longest room the path's folder starts with; empty when it is in none.
std::string RoomOf(const RoomTable& table, const std::string& path) {
  const std::string folder = Folder(path);
  std::string best;
  for (const auto& [room, _] : table.reach)
    if (folder.starts_with(room + "/") && room.size() > best.size()) best = room;
  return best;
}

RoomTable ParseRoomTable(const std::string& text) {
  RoomTable table;
  std::map<std::string, std::vector<std::string>> listed;
  std::istringstream in(text);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string first;
    if (!(words >> first)) continue;
    const std::string where = "rooms.txt:" + std::to_string(n);
    if (first == "except") {
      Exception e;
      e.line = where;
      std::string arrow;
      if (!(words >> e.from >> arrow >> e.to) || arrow != "->")
        table.problems.push_back(where + ": an exception reads `except FROM -> TO`");
      else
        table.exceptions.push_back(e);
    } else if (first.ends_with(':')) {
      first.pop_back();
      std::vector<std::string>& deps = listed[first];
      for (std::string dep; words >> dep;) deps.push_back(dep);
    } else {
      table.problems.push_back(where + ": neither `ROOM: ROOMS` nor `except FROM -> TO`");
    }
  }
  // "engine" stands for every engine room.
  auto expand = [&](const std::string& dep) {
    std::vector<std::string> rooms;
    for (const auto& [room, _] : listed)
      if (room == dep || (dep == "engine" && room.starts_with("engine/"))) rooms.push_back(room);
    return rooms;
  };
  // What a room may include is what it lists and what those may include; a circle would let
  // two rooms include each other, which the table is there to rule out.
  std::set<std::string> walking;
  std::function<void(const std::string&)> reach = [&](const std::string& room) {
    if (table.reach.count(room)) return;
    if (!walking.insert(room).second) {
      table.problems.push_back("the table runs in a circle through " + room);
      return;
    }
    std::set<std::string> all;
    for (const std::string& dep : listed[room]) {
      const std::vector<std::string> rooms = expand(dep);
      if (rooms.empty()) table.problems.push_back(room + " lists " + dep + ", which is no room of the table");
      for (const std::string& r : rooms) {
        if (r == room) continue;
        reach(r);
        all.insert(r);
        all.insert(table.reach[r].begin(), table.reach[r].end());
      }
    }
    walking.erase(room);
    table.reach[room] = all;
  };
  for (const auto& [room, _] : listed) reach(room);
  return table;
}

bool Matches(const RoomTable& table, const std::string& pattern, const std::string& path) {
  return pattern == path || pattern == RoomOf(table, path);
}

// One line per include that breaks the table, and per exception no include needs.
std::vector<std::string> CheckIncludes(const RoomTable& table, const std::vector<SourceFile>& files) {
  static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::vector<std::string> broken;
  for (const SourceFile& file : files) {
    const std::string room = RoomOf(table, file.path);
    if (room.empty()) {
      broken.push_back(file.path + ": in no room of the table; give its folder a line in rooms.txt");
      continue;
    }
    std::istringstream in(file.text);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      std::string target = m[1];
      // Our includes name the path from the root; anything else is beside the file.
      if (!target.starts_with("engine/") && !target.starts_with("game/") && !target.starts_with("app/"))
        target = Folder(file.path) + target;
      const std::string to = RoomOf(table, target);
      if (to == room || (!to.empty() && table.reach.at(room).count(to))) continue;
      const auto e = std::find_if(table.exceptions.begin(), table.exceptions.end(), [&](const Exception& x) {
        return Matches(table, x.from, file.path) && Matches(table, x.to, target);
      });
      if (e != table.exceptions.end()) {
        e->used = true;
        continue;
      }
      broken.push_back(file.path + ":" + std::to_string(n) + ": #include \"" + std::string(m[1]) + "\": " + room +
                       " may not include " + (to.empty() ? "a file of no room" : to));
    }
  }
  for (const Exception& e : table.exceptions)
    if (!e.used)
      broken.push_back(e.line + ": no include needs `except " + e.from + " -> " + e.to + "` any more; drop it");
  return broken;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

TEST(Layering, EveryIncludeOfTheTreeKeepsToTheRoomTable) {
  const fs::path root = BV_SOURCE_DIR;
  const RoomTable table = ParseRoomTable(ReadFile(root / "tests/layering/rooms.txt"));
  ASSERT_THAT(table.problems, IsEmpty()) << Lines(table.problems);
  std::vector<SourceFile> files;
  for (const char* top : {"engine", "game", "app"})
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      const fs::path& p = entry.path();
      if (entry.is_regular_file() && (p.extension() == ".cpp" || p.extension() == ".h"))
        files.push_back({fs::relative(p, root).generic_string(), ReadFile(p)});
    }
  // A wrong root would read nothing and pass.
  ASSERT_GT(files.size(), 100u);
  const std::vector<std::string> broken = CheckIncludes(table, files);
  EXPECT_THAT(broken, IsEmpty()) << Lines(broken);
}

// A small house: game/a at the bottom, game/b above it, game/c on top.
const char* kSmallTable = R"(
game/a:
game/b: game/a
game/c: game/b   # may include game/a through game/b
except game/a/known.cpp -> game/b/b.h
)";

TEST(Layering, DownAndThroughALowerRoomIsFineUpFailsWithFileLineAndInclude) {
  const RoomTable table = ParseRoomTable(kSmallTable);
  ASSERT_THAT(table.problems, IsEmpty());
  const std::vector<std::string> broken = CheckIncludes(
      table, {{"game/c/c.cpp", "#include \"game/c/c.h\"\n#include \"game/b/b.h\"\n#include \"game/a/a.h\"\n#include <vector>\n"},
              {"game/a/known.cpp", "#include \"game/b/b.h\"\n"},
              {"game/a/a.cpp", "#include \"a.h\"\n\n  #  include \"game/c/c.h\"  // planted\n"}});
  EXPECT_THAT(broken, ElementsAre("game/a/a.cpp:3: #include \"game/c/c.h\": game/a may not include game/c"));
}

TEST(Layering, AnExceptionLetsOnlyItsOwnFileThroughAndOneNoLongerNeededIsReported) {
  const RoomTable table = ParseRoomTable(kSmallTable);
  EXPECT_THAT(CheckIncludes(table, {{"game/a/other.cpp", "#include \"game/b/b.h\"\n"}}),
              ElementsAre("game/a/other.cpp:1: #include \"game/b/b.h\": game/a may not include game/b",
                          HasSubstr("rooms.txt:5: no include needs `except game/a/known.cpp -> game/b/b.h` any more")));
}

TEST(Layering, TheTableAndTheTreeMustNameEveryRoomWithoutACircle) {
  EXPECT_THAT(CheckIncludes(ParseRoomTable("a:\n"), {{"d/new.cpp", ""}}),
              ElementsAre(HasSubstr("d/new.cpp: in no room of the table")));
  EXPECT_THAT(ParseRoomTable("a: b\nb: a\n").problems, ElementsAre(HasSubstr("circle")));
  EXPECT_THAT(ParseRoomTable("a: z\nb a\n").problems,
              ElementsAre(HasSubstr("rooms.txt:2: neither"), "a lists z, which is no room of the table"));
}

}  // namespace
}  // namespace bv
