#pragma once
// brickvolley's command line: the engine's options (engine/app/options.h) and the game's own,
// the content, the bot and the local adverts. Every flag has one line in GameHelpText().
#include <string>
#include <vector>

#include "engine/app/options.h"

namespace bv {

// The engine's fields beside the game's, so a run reads every option from one place.
struct GameOptions : RunOptions {
  std::string contentDir;      // empty: the shipped assets
  // The bot.
  bool bot = false;
  long levels = -1;            // -1: every level
  std::string player;          // with --bot: "" (the look-ahead bot), "casual" or "good"
  long seed = 1;               // the player model's aim errors and choices
  long attempts = 3;           // with --bot: tries at a level before it is given up
  // The local advertising service.
  float adsFillRate = 1.0f;    // share of loads that succeed, 0..1
  bool adsFillGiven = false;
  float adsLoadDelay = 1.0f;   // seconds of game time before a load completes
  std::string adsForce;        // "", "loaded" or "failed"
};

struct GameOptionsResult {
  GameOptions options;
  std::string error;  // empty when the command line was understood
};

GameOptionsResult ParseGameOptions(const std::vector<std::string>& args);
std::string GameHelpText();

}  // namespace bv
