/*
 * Turns script text into a list of checked commands. Each line loses its comment, is split into
 * words, and has its arguments checked against its verb, with numbers parsed into the command on
 * the way. The first bad line ends the parse with an error and an empty command list, so a script
 * is accepted whole or not at all.
 */
#include "engine/input/script.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/text_file.h"
#include "engine/input/input.h"

namespace bv {
namespace {

// Splits on any white space, so the '\r' of a CRLF line ending vanishes and repeated blanks give
// no empty words.
std::vector<std::string> SplitWords(std::string_view line) {
  std::vector<std::string> words;
  std::istringstream in{std::string(line)};
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

// A word of the script as an error message shows it: escaped and cut, since the script may
// hold anything (terminal escapes, a NUL, a word of megabytes).
std::string Word(std::string_view w) { return Printable(w, 60); }

// The whole word must be used up: "12x" stops at the x and is refused. So is "+5", since
// from_chars takes no plus sign.
bool ParseLong(const std::string& s, long& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

bool ParseScriptNumber(const std::string& s, float& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  // strtof sets errno on a range error but never clears it, so an old value would refuse a good
  // number. It accepts "inf" and "nan" without an error, hence the isfinite test.
  errno = 0;
  out = std::strtof(s.c_str(), &end);
  return errno == 0 && end == s.c_str() + s.size() && std::isfinite(out);
}

ScriptParseResult ParseScript(std::string_view text, std::string_view name, const std::set<ExtensionVerb>& ext) {
  ScriptParseResult result;
  int lineNo = 0;
  size_t pos = 0;
  auto fail = [&](const std::string& what) {
    result.error = Printable(name) + ":" + std::to_string(lineNo) + ": " + what;
    result.commands.clear();
    return result;
  };
  // A last line without '\n' sets pos to size + 1, which ends the loop. Text ending in '\n' gives
  // one more, empty line: "quit\n" goes from pos 0 to 5, still within the size of 5, and that line
  // is skipped.
  while (pos <= text.size()) {
    size_t eol = text.find('\n', pos);
    std::string_view line = text.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
    pos = eol == std::string_view::npos ? text.size() + 1 : eol + 1;
    ++lineNo;
    // Cut before the split, so a '#' inside a word also starts a comment: "dump a#b" names the
    // file "a".
    if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    std::vector<std::string> words = SplitWords(line);
    if (words.empty()) continue;

    ScriptCommand cmd;
    cmd.line = lineNo;
    cmd.verb = words[0];
    cmd.args.assign(words.begin() + 1, words.end());
    const size_t n = cmd.args.size();
    const std::string& v = cmd.verb;
    if (v == "wait") {
      if (n != 1 || !ParseLong(cmd.args[0], cmd.frames) || cmd.frames < 0)
        return fail("'wait' takes one whole number of frames, from 0 to " +
                    std::to_string(std::numeric_limits<long>::max()));
    } else if (v == "down" || v == "move" || v == "up") {
      if (n != 2 || !ParseScriptNumber(cmd.args[0], cmd.x) || !ParseScriptNumber(cmd.args[1], cmd.y))
        return fail("'" + Word(v) + "' takes two numbers: X Y in screen pixels");
    } else if (v == "key") {
      if (n != 1 || !KeyFromName(cmd.args[0])) return fail("'key' takes one key name such as Escape or H");
    } else if (v == "dump") {
      if (n != 1) return fail("'dump' takes one file name");
    } else if (v == "quit") {
      // The set orders by verb alone, so the 0 here plays no part in the search. Built-in verbs
      // are matched first, so an extension of the same name is never reached.
      if (n != 0) return fail("'quit' takes nothing");
    } else if (auto it = ext.find(ExtensionVerb{v, 0}); it != ext.end()) {
      if ((it->argCount >= 0 && static_cast<int>(n) != it->argCount) || (it->argCount < 0 && n == 0))
        return fail("'" + Word(v) + "' takes " + (it->argCount < 0 ? std::string("one or more") : std::to_string(it->argCount)) +
                    " argument(s)");
    } else {
      return fail("unknown command '" + Word(v) + "'");
    }
    result.commands.push_back(std::move(cmd));
  }
  return result;
}

ScriptParseResult LoadScript(const std::string& path, const std::set<ExtensionVerb>& ext) {
  // An hour of recorded play is a few MiB.
  constexpr size_t kMaxScriptBytes = size_t{64} << 20;
  std::string why;
  std::optional<std::string> text = ReadTextFile(path, kMaxScriptBytes, &why);
  if (!text) {
    ScriptParseResult r;
    r.error = Printable(path) + ": cannot read the input script (" + why + "); check --script";
    return r;
  }
  return ParseScript(*text, path, ext);
}

}  // namespace bv
