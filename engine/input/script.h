#pragma once
// Input scripts drive headless runs and tests: one command a line, '#' starts a comment.
//   wait N          run N frames
//   down X Y        the pointer goes down at screen pixel (X, Y), origin top-left
//   move X Y        the pointer moves
//   up X Y          the pointer goes up
//   key NAME        a key goes down (Escape, H, ...)
//   dump FILE       write the state snapshot to FILE
//   quit            end the run
// Commands between two waits all apply to the same frame. Other verbs can be added by the
// program that runs the script (extension verbs); anything else is an error that names the
// line, so a mistyped script stops instead of silently doing less.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace bv {

struct ScriptCommand {
  int line = 0;
  std::string verb;
  std::vector<std::string> args;
  // Parsed forms for the built-in verbs.
  long frames = 0;       // wait
  float x = 0, y = 0;    // down, move, up
};

struct ScriptParseResult {
  std::vector<ScriptCommand> commands;
  std::string error;  // empty on success: "NAME:LINE: what is wrong"
  bool Ok() const { return error.empty(); }
};

// `extensionVerbs` maps a verb to the number of arguments it takes (-1: one or more).
struct ExtensionVerb {
  std::string verb;
  int argCount;
  bool operator<(const ExtensionVerb& o) const { return verb < o.verb; }
};

ScriptParseResult ParseScript(std::string_view text, std::string_view nameForErrors,
                              const std::set<ExtensionVerb>& extensionVerbs = {});
ScriptParseResult LoadScript(const std::string& path, const std::set<ExtensionVerb>& extensionVerbs = {});

// A whole word as a finite number, the way every verb that takes coordinates reads them:
// false for partial numbers, NaN, infinity and numbers out of float's range.
bool ParseScriptNumber(const std::string& word, float& out);

}  // namespace bv
