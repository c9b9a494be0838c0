/*
 * Binds each brickvolley flag to a field of one GameOptions, so parsing and the help text work
 * from the same table. GameCommandLine builds that table around a caller's object, and its
 * handlers write straight into it through references. The object must therefore outlive the table.
 * A handler returns an empty string to accept a value, or the message that ParseGameOptions passes
 * on as the error.
 */
#include "app/game_options.h"

namespace bv {
namespace {

// The engine's options with the game's among them: the content and the bot's before the
// recorder, the adverts' after it.
CommandLine GameCommandLine(GameOptions& o) {
  CommandLine c("Usage: brickvolley [options]\n"
                "A ball-bounce brick breaker: hold the mouse on the field to aim, release to fire.\n"
                "\n");
  // Goes first: the entries below are placed relative to --record, which must already be in the
  // table.
  AddEngineOptions(c, o);
  const char* recorder = "--record";
  c.Add(TextOption("--content", "DIR", "load the stage catalogue and its images from DIR", o.contentDir), recorder);
  c.Add(SwitchOption("--bot", "let the game play itself, level after level", o.bot), recorder);
  c.Add(WholeOption("--levels", "N", "with --bot: stop after N levels", o.levels, 1,
                    "a whole number of levels (1 or more)"),
        recorder);
  c.Add({"--player", "SKILL", "with --bot: play like a person, 'casual' or 'good'",
         [&o](const std::string& v) {
           o.player = v;
           // Exact, case-sensitive match: BotOptionsOf in main.cpp compares the same two
           // spellings, and another word would silently leave the skill at its default.
           if (v != "casual" && v != "good") return "--player takes 'casual' or 'good', got '" + v + "'";
           return std::string();
         }},
        recorder);
  c.Add(WholeOption("--seed", "N", "with --player: the seed of its aim errors (default 1)", o.seed, 0,
                    "a whole number (0 or more)"),
        recorder);
  c.Add(WholeOption("--attempts", "N", "with --bot: tries at a level before moving on (default 3)", o.attempts, 1,
                    "a whole number of tries (1 or more)"),
        recorder);
  c.Add({"--ads-fill", "P",
         "share of advert loads that succeed, 0 to 1 (default 1, or the\n"
         "settings file's ads-fill line); 0 shows no adverts",
         [&o](const std::string& v) {
           if (!ParseNumber(v, o.adsFillRate) || o.adsFillRate < 0 || o.adsFillRate > 1)
             return "--ads-fill takes a share from 0 to 1, got '" + v + "'";
           // Set only once the value is accepted. A typed 1 equals the default, so this flag alone
           // stops the settings file's ads-fill from replacing it.
           o.adsFillGiven = true;
           return std::string();
         }});
  c.Add({"--ads-delay", "S", "seconds an advert takes to load (default 1)", [&o](const std::string& v) {
           if (!ParseNumber(v, o.adsLoadDelay) || o.adsLoadDelay < 0)
             return "--ads-delay takes seconds (0 or more), got '" + v + "'";
           return std::string();
         }});
  c.Add({"--ads-force", "KIND", "every advert load ends 'loaded' or 'failed'", [&o](const std::string& v) {
           o.adsForce = v;
           if (v != "loaded" && v != "failed") return "--ads-force takes 'loaded' or 'failed', got '" + v + "'";
           return std::string();
         }});
  // A check across options, not part of the --player handler, because --bot may follow --player on
  // the line.
  c.AddCheck([&o] {
    if (!o.player.empty() && !o.bot) return std::string("--player plays as the bot: give --bot too");
    return std::string();
  });
  return c;
}

}  // namespace

GameOptionsResult ParseGameOptions(const std::vector<std::string>& args) {
  GameOptionsResult r;
  // A refused value may already be stored (--ads-fill 1.5 leaves 1.5 in adsFillRate), so read
  // options only when error is empty.
  r.error = GameCommandLine(r.options).Parse(args);
  return r;
}

std::string GameHelpText() {
  GameOptions unused;
  return GameCommandLine(unused).HelpText();
}

}  // namespace bv
