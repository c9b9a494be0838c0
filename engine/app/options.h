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
};

struct OptionsResult {
  RunOptions options;
  std::string error;  // empty when the command line was understood
};

OptionsResult ParseOptions(const std::vector<std::string>& args);
std::string HelpText();

}  // namespace bv
