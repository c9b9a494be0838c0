/*
 * Turns argument strings into values through a table of options, each carrying its own reader.
 * Parse looks each argument up there, hands the reader its value and stops at the first error
 * text; rules over several options run only after the last argument. The readers built here write
 * into the caller's variables by reference, so those must still exist whenever Parse is called.
 * HelpText prints from the same table.
 */
#include "engine/app/options.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace bv {
namespace {

// Where every option's help begins: a flag and its value name fit in the columns before it.
constexpr size_t kHelpColumn = 23;

// The whole text must be the number: from_chars takes no leading space or plus sign, and the end
// check refuses '12x'. Empty or overflowing text fails through ec.
bool ParseInt(const std::string& s, long& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// Splits at the first x, so 720x1280 gives 720 and 1280, while 720x1280x2 fails on its second
// half. w and h are written only once both sides are in range.
bool ParseSize(const std::string& s, int& w, int& h) {
  size_t x = s.find('x');
  long a = 0, b = 0;
  if (x == std::string::npos || !ParseInt(s.substr(0, x), a) || !ParseInt(s.substr(x + 1), b)) return false;
  if (a < 16 || b < 16 || a > 16384 || b > 16384) return false;
  w = static_cast<int>(a);
  h = static_cast<int>(b);
  return true;
}

}  // namespace

bool ParseNumber(const std::string& s, float& out) {
  char* end = nullptr;
  out = std::strtof(s.c_str(), &end);
  // An empty string would pass the end test, since nothing is read and nothing is left over, so it
  // is refused separately. The finite test turns away inf, nan and overflow such as 1e99.
  return !s.empty() && end == s.c_str() + s.size() && std::isfinite(out);
}

void CommandLine::Add(CommandLineOption option, std::string_view before) {
  auto at = options_.end();
  if (!before.empty()) {
    at = std::find_if(options_.begin(), options_.end(), [&](const CommandLineOption& o) { return o.flag == before; });
    // With asserts compiled out, an unknown name leaves the position at the end, so the option is
    // appended.
    assert(at != options_.end() && "CommandLine::Add: place the option before one already added");
  }
  options_.insert(at, std::move(option));
}

void CommandLine::AddAlias(std::string alias, std::string flag) { aliases_.emplace_back(std::move(alias), std::move(flag)); }

void CommandLine::AddCheck(std::function<std::string()> check) { checks_.push_back(std::move(check)); }

std::string CommandLine::Parse(const std::vector<std::string>& args) const {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string_view flag = a;
    for (const auto& [alias, spelt] : aliases_)
      if (a == alias) flag = spelt;
    auto option = std::find_if(options_.begin(), options_.end(), [&](const CommandLineOption& o) { return o.flag == flag; });
    if (option == options_.end()) return "unknown option '" + a + "'";
    std::string value;
    if (!option->valueName.empty()) {
      if (i + 1 >= args.size()) return a + " needs a value";
      // The next argument is taken whatever it looks like: '--script --headless' makes
      // '--headless' the file name.
      value = args[++i];
    }
    if (std::string error = option->read(value); !error.empty()) return error;
  }
  for (const auto& check : checks_)
    if (std::string error = check(); !error.empty()) return error;
  return "";
}

std::string CommandLine::HelpText() const {
  std::string text = usage_;
  for (const CommandLineOption& o : options_) {
    std::string left = "  " + o.flag + (o.valueName.empty() ? "" : " " + o.valueName);
    // '  --frames N' is 12 characters and is padded to 23; a left part of 23 or more still gets
    // one space before its help.
    left.resize(std::max(kHelpColumn, left.size() + 1), ' ');
    std::string help;
    for (char c : o.help) help += c == '\n' ? "\n" + std::string(kHelpColumn, ' ') : std::string(1, c);
    text += left + help + "\n";
  }
  return text;
}

CommandLineOption SwitchOption(std::string flag, std::string help, bool& out) {
  return {std::move(flag), "", std::move(help), [&out](const std::string&) {
            out = true;
            return std::string();
          }};
}

CommandLineOption TextOption(std::string flag, std::string valueName, std::string help, std::string& out) {
  return {std::move(flag), std::move(valueName), std::move(help), [&out](const std::string& v) {
            out = v;
            return std::string();
          }};
}

CommandLineOption WholeOption(std::string flag, std::string valueName, std::string help, long& out, long least,
                              std::string what) {
  // The flag is copied, not moved, because the reader captures it after the first member has been
  // filled.
  return {flag, std::move(valueName), std::move(help), [&out, least, flag, what](const std::string& v) {
            if (!ParseInt(v, out) || out < least) return flag + " takes " + what + ", got '" + v + "'";
            return std::string();
          }};
}

void AddEngineOptions(CommandLine& c, RunOptions& o) {
  c.Add(SwitchOption("--help", "print this help and exit", o.help));
  c.AddAlias("-h", "--help");
  c.Add(SwitchOption("--version", "print the version and exit", o.version));
  c.Add(SwitchOption("--headless", "run without a window or sound, as fast as possible", o.headless));
  c.Add(WholeOption("--frames", "N", "stop after N frames (headless default: 600 without a script)", o.frames, 0,
                    "a whole number of frames"));
  c.Add(TextOption("--script", "FILE", "drive the run with an input script (headless, or with --screenshot)",
                   o.scriptPath));
  c.Add({"--size", "WxH",
         "window size in pixels (default: the largest 9:16 window that fits\n"
         "the screen, or the last run's; headless and screenshots 720x1280)",
         [&o](const std::string& v) {
           if (!ParseSize(v, o.width, o.height))
             return "--size takes WIDTHxHEIGHT in pixels (16 to 16384), got '" + v + "'";
           // Tells a typed 720x1280 from the same default.
           o.sizeGiven = true;
           return std::string();
         }});
  c.Add(TextOption("--screenshot", "FILE", "render the frames, write the last one as PNG, and exit", o.screenshotPath));
  c.Add({"--data-dir", "DIR", "keep progress and settings in DIR", [&o](const std::string& v) {
           o.dataDir = v;
           if (v.empty())
             return std::string(
                 "--data-dir takes a folder name, got an empty one (leave the flag out for the default folder)");
           return std::string();
         }});
  c.Add(TextOption("--record", "FILE", "write the player's input as an input script", o.recordPath));
  // Runs after all options are read, so --script may come before or after the --headless or
  // --screenshot it depends on.
  c.AddCheck([&o] {
    if (!o.scriptPath.empty() && !o.headless && o.screenshotPath.empty())
      return std::string("--script drives a headless run, or a windowed one that takes a --screenshot");
    return std::string();
  });
}

}  // namespace bv
