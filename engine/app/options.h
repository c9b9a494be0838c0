#pragma once
// The executable's command line: a parser that knows no option of its own. The engine adds
// the options every run has (AddEngineOptions); the executable adds the game's beside them.
// Every option has its lines in HelpText(), in the order the options were placed.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bv {

// One option: its flag, what its value is called (empty: a switch that takes none), its help
// and what reads it. `read` gets the value ("" for a switch) and answers what is wrong with
// it, or an empty string when it was understood.
struct CommandLineOption {
  std::string flag;       // "--frames"
  std::string valueName;  // "N"
  std::string help;       // a '\n' continues it under the help column
  std::function<std::string(const std::string& value)> read;
};

class CommandLine {
 public:
  // `usage`: the help's lines above the options, each ending in '\n'.
  explicit CommandLine(std::string usage) : usage_(std::move(usage)) {}

  // Adds an option at the end, or just before the option `before` (which must be there).
  void Add(CommandLineOption option, std::string_view before = {});
  // Another spelling of `flag`, left out of the help ("-h" for "--help").
  void AddAlias(std::string alias, std::string flag);
  // A rule over several options, checked once every option is read: it answers what is
  // wrong, or an empty string. The first rule added that fails gives the error.
  void AddCheck(std::function<std::string()> check);

  // Reads `args` (without the program's name); answers the first thing wrong, or "".
  std::string Parse(const std::vector<std::string>& args) const;
  std::string HelpText() const;

 private:
  std::string usage_;
  std::vector<CommandLineOption> options_;
  std::vector<std::pair<std::string, std::string>> aliases_;  // alias, flag
  std::vector<std::function<std::string()>> checks_;
};

// Options of the common kinds, each stored in `out`.
CommandLineOption SwitchOption(std::string flag, std::string help, bool& out);
CommandLineOption TextOption(std::string flag, std::string valueName, std::string help, std::string& out);
// A whole number of at least `least`; `what` names it in the error ("a whole number of frames").
CommandLineOption WholeOption(std::string flag, std::string valueName, std::string help, long& out, long least,
                              std::string what);
// A finite number, the whole text of `s`.
bool ParseNumber(const std::string& s, float& out);

// What the engine's options set.
struct RunOptions {
  bool help = false;
  bool version = false;
  bool headless = false;
  long frames = -1;            // -1: not given
  std::string dataDir;         // empty: the default data folder
  std::string scriptPath;
  std::string screenshotPath;
  int width = 720, height = 1280;
  bool sizeGiven = false;      // --size was on the command line
  std::string recordPath;
};

// --help, --version, --headless, --frames, --script, --size, --screenshot, --data-dir and
// --record, in that order, with their rules.
void AddEngineOptions(CommandLine& commandLine, RunOptions& options);

}  // namespace bv
