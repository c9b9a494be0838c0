#pragma once
// The executable's command line. Every flag has one line in HelpText().
#include <string>
#include <vector>

namespace bv {

struct RunOptions {
  bool help = false;
  bool version = false;
  bool headless = false;
  long frames = -1;            // -1: not given
  std::string dataDir;         // empty: the default data folder
  std::string scriptPath;
  std::string screenshotPath;
  std::string contentDir;      // empty: the shipped assets
  int width = 720, height = 1280;
  bool sizeGiven = false;      // --size was on the command line
  // The bot and replays.
  bool bot = false;
  long levels = -1;            // -1: every level
  std::string player;          // with --bot: "" (the look-ahead bot), "casual" or "good"
  long seed = 1;               // the player model's aim errors and choices
  long attempts = 3;           // with --bot: tries at a level before it is given up
  std::string recordPath;
  // The local advertising service.
  float adsFillRate = 1.0f;    // share of loads that succeed, 0..1
  bool adsFillGiven = false;
  float adsLoadDelay = 1.0f;   // seconds of game time before a load completes
  std::string adsForce;        // "", "loaded" or "failed"
};

struct OptionsResult {
  RunOptions options;
  std::string error;  // empty when the command line was understood
};

OptionsResult ParseOptions(const std::vector<std::string>& args);
std::string HelpText();

}  // namespace bv
