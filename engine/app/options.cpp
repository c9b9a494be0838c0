/*
 * Turns the argument list into a RunOptions in one pass from left to right, and holds the help
 * text. Flags with a value fetch it through two small lambdas, which move the index past it so
 * that it is not read as a flag itself. The first bad argument ends the pass with its message in
 * `error`, while options read before it stay set. Checks on combinations of flags wait until the
 * whole list has been read. A repeated flag overwrites its earlier value.
 */
#include "engine/app/options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace bv {
namespace {

// The whole string has to be the number: "12" passes, while "12x", " 12", "+12", an empty string
// and a value too large for a long fail. A refused "12x" still leaves 12 in `out`, so callers must
// go by the result.
bool ParseInt(const std::string& s, long& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// The end test refuses "1x", and isfinite refuses "inf", "nan" and an overflow such as "1e99". An
// empty string needs its own test because strtof would stop at its end and return 0. Unlike
// ParseInt, this accepts leading blanks, which strtof skips.
bool ParseFloat(const std::string& s, float& out) {
  char* end = nullptr;
  out = std::strtof(s.c_str(), &end);
  return !s.empty() && end == s.c_str() + s.size() && std::isfinite(out);
}

// Splits at the first 'x': "720x1280" gives 720 and 1280, while "720", "720x" and "720x1280x2"
// fail. The outputs are written only after both sides pass, so a refused size leaves the defaults
// alone.
bool ParseSize(const std::string& s, int& w, int& h) {
  size_t x = s.find('x');
  long a = 0, b = 0;
  if (x == std::string::npos || !ParseInt(s.substr(0, x), a) || !ParseInt(s.substr(x + 1), b)) return false;
  // The range is tested while the numbers are still long, so the casts below cannot change them.
  if (a < 16 || b < 16 || a > 16384 || b > 16384) return false;
  w = static_cast<int>(a);
  h = static_cast<int>(b);
  return true;
}

}  // namespace

std::string HelpText() {
  return "Usage: brickvolley [options]\n"
         "A ball-bounce brick breaker: hold the mouse on the field to aim, release to fire.\n"
         "\n"
         "  --help               print this help and exit\n"
         "  --version            print the version and exit\n"
         "  --headless           run without a window or sound, as fast as possible\n"
         "  --frames N           stop after N frames (headless default: 600 without a script)\n"
         "  --script FILE        drive the run with an input script (headless, or with --screenshot)\n"
         "  --size WxH           window size in pixels (default: the largest 9:16 window that fits\n"
         "                       the screen, or the last run's; headless and screenshots 720x1280)\n"
         "  --screenshot FILE    render the frames, write the last one as PNG, and exit\n"
         "  --data-dir DIR       keep progress and settings in DIR\n"
         "  --content DIR        load the stage catalogue and its images from DIR\n"
         "  --bot                let the game play itself, level after level\n"
         "  --levels N           with --bot: stop after N levels\n"
         "  --player SKILL       with --bot: play like a person, 'casual' or 'good'\n"
         "  --seed N             with --player: the seed of its aim errors (default 1)\n"
         "  --attempts N         with --bot: tries at a level before moving on (default 3)\n"
         "  --record FILE        write the player's input as an input script\n"
         "  --ads-fill P         share of advert loads that succeed, 0 to 1 (default 1, or the\n"
         "                       settings file's ads-fill line); 0 shows no adverts\n"
         "  --ads-delay S        seconds an advert takes to load (default 1)\n"
         "  --ads-force KIND     every advert load ends 'loaded' or 'failed'\n";
}

OptionsResult ParseOptions(const std::vector<std::string>& args) {
  OptionsResult r;
  RunOptions& o = r.options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as it stands, even one that looks like a flag: `--script --bot`
    // makes "--bot" the script's name and does not turn the bot on.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        r.error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    // A flag's whole number, at least `least`; `what` names it in the message.
    auto whole = [&](long& out, long least, const char* what) {
      std::string v;
      if (!value(v)) return false;
      if (!ParseInt(v, out) || out < least) {
        r.error = a + " takes " + what + ", got '" + v + "'";
        return false;
      }
      return true;
    };
    std::string v;
    // Help does not end the pass, so a bad argument after it still sets an error.
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--frames") {
      // The least value of 0 refuses a typed -1, which keeps -1 free to mean that no limit was
      // given.
      if (!whole(o.frames, 0, "a whole number of frames")) return r;
    } else if (a == "--size") {
      if (!value(v)) return r;
      if (!ParseSize(v, o.width, o.height)) {
        r.error = "--size takes WIDTHxHEIGHT in pixels (16 to 16384), got '" + v + "'";
        return r;
      }
      // A typed 720x1280 equals the default pair, so only this flag tells the two apart.
      o.sizeGiven = true;
    } else if (a == "--script") {
      if (!value(o.scriptPath)) return r;
    } else if (a == "--screenshot") {
      if (!value(o.screenshotPath)) return r;
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return r;
      // An empty dataDir already stands for the default folder, so accepting an empty value here
      // would quietly pick that folder.
      if (o.dataDir.empty()) {
        r.error = "--data-dir takes a folder name, got an empty one (leave the flag out for the default folder)";
        return r;
      }
    } else if (a == "--content") {
      if (!value(o.contentDir)) return r;
    } else if (a == "--bot") {
      o.bot = true;
    } else if (a == "--levels") {
      // Zero is refused as well, unlike for --frames, so a given limit covers at least one level.
      if (!whole(o.levels, 1, "a whole number of levels (1 or more)")) return r;
    } else if (a == "--player") {
      if (!value(o.player)) return r;
      if (o.player != "casual" && o.player != "good") {
        r.error = "--player takes 'casual' or 'good', got '" + o.player + "'";
        return r;
      }
    } else if (a == "--seed") {
      if (!whole(o.seed, 0, "a whole number (0 or more)")) return r;
    } else if (a == "--attempts") {
      if (!whole(o.attempts, 1, "a whole number of tries (1 or more)")) return r;
    } else if (a == "--record") {
      if (!value(o.recordPath)) return r;
    } else if (a == "--ads-fill") {
      if (!value(v)) return r;
      // Both bounds are inclusive: 0 and 1 pass, 1.01 fails. A NaN would slip through these
      // comparisons, but ParseFloat has already refused it.
      if (!ParseFloat(v, o.adsFillRate) || o.adsFillRate < 0 || o.adsFillRate > 1) {
        r.error = "--ads-fill takes a share from 0 to 1, got '" + v + "'";
        return r;
      }
      o.adsFillGiven = true;
    } else if (a == "--ads-delay") {
      if (!value(v)) return r;
      if (!ParseFloat(v, o.adsLoadDelay) || o.adsLoadDelay < 0) {
        r.error = "--ads-delay takes seconds (0 or more), got '" + v + "'";
        return r;
      }
    } else if (a == "--ads-force") {
      if (!value(o.adsForce)) return r;
      if (o.adsForce != "loaded" && o.adsForce != "failed") {
        r.error = "--ads-force takes 'loaded' or 'failed', got '" + o.adsForce + "'";
        return r;
      }
    } else {
      r.error = "unknown option '" + a + "'";
      return r;
    }
  }
  // Tested after the loop so that `--player good --bot` and `--bot --player good` both work. When
  // this check and the next both fail, the second message replaces the first.
  if (!o.player.empty() && !o.bot) r.error = "--player plays as the bot: give --bot too";
  if (!o.scriptPath.empty() && !o.headless && o.screenshotPath.empty())
    r.error = "--script drives a headless run, or a windowed one that takes a --screenshot";
  return r;
}

}  // namespace bv
