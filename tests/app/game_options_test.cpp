// The game's own options on brickvolley's command line, beside the engine's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game_options.h"

namespace bv {
namespace {

// Keeps only the message of a parse. An accepted command line gives an empty string, in which no
// fragment is found, so the checks below fail on it.
std::string Error(const std::vector<std::string>& args) { return ParseGameOptions(args).error; }

TEST(GameOptions, FlagsAndTheirErrors) {
  auto ok = ParseGameOptions({"--headless", "--frames", "30", "--content", "c", "--ads-fill", "0.5", "--ads-delay", "2",
                              "--ads-force", "failed"});
  ASSERT_EQ(ok.error, "");
  EXPECT_TRUE(ok.options.headless);
  EXPECT_EQ(ok.options.frames, 30);
  EXPECT_EQ(ok.options.contentDir, "c");
  EXPECT_FLOAT_EQ(ok.options.adsFillRate, 0.5f);
  EXPECT_TRUE(ok.options.adsFillGiven);
  EXPECT_FLOAT_EQ(ok.options.adsLoadDelay, 2);
  EXPECT_EQ(ok.options.adsForce, "failed");
  // --player needs --bot beside it, as a check further down shows, so the bot's options are tried
  // together in a second command line.
  auto person = ParseGameOptions({"--bot", "--player", "good", "--seed", "7", "--attempts", "1", "--levels", "4"});
  ASSERT_EQ(person.error, "");
  EXPECT_TRUE(person.options.bot);
  EXPECT_EQ(person.options.player, "good");
  EXPECT_EQ(person.options.seed, 7);
  EXPECT_EQ(person.options.attempts, 1);
  EXPECT_EQ(person.options.levels, 4);
  EXPECT_NE(Error({"--ads-fill", "1.5"}).find("0 to 1"), std::string::npos);
  EXPECT_NE(Error({"--ads-delay", "-1"}).find("0 or more"), std::string::npos);
  EXPECT_NE(Error({"--ads-force", "maybe"}).find("'loaded' or 'failed'"), std::string::npos);
  EXPECT_NE(Error({"--levels", "0"}).find("1 or more"), std::string::npos);
  // --bot is given so that the unknown name is the only broken rule; without it the complaint
  // could be about the missing --bot.
  EXPECT_NE(Error({"--bot", "--player", "expert"}).find("'casual' or 'good'"), std::string::npos);
  EXPECT_NE(Error({"--player", "casual"}).find("give --bot"), std::string::npos);
  EXPECT_NE(Error({"--attempts", "0"}).find("1 or more"), std::string::npos);
  EXPECT_NE(Error({"--bogus"}).find("unknown option"), std::string::npos);
  EXPECT_NE(Error({"--player", "casual", "--script", "s.txt"}).find("--script drives"), std::string::npos)
      << "of two broken rules, the script's is named";
  // The line break and two spaces before the flag, and the space after it, match only a flag that
  // opens its own help line, not one mentioned inside a description. The list is kept by hand, so
  // an option left out of it goes unchecked.
  for (const char* flag : {"--help", "--version", "--headless", "--frames", "--script", "--size", "--screenshot",
                           "--data-dir", "--content", "--bot", "--levels", "--player", "--seed", "--attempts", "--record",
                           "--ads-fill", "--ads-delay", "--ads-force"})
    EXPECT_NE(GameHelpText().find(std::string("\n  ") + flag + " "), std::string::npos) << flag;
}

}  // namespace
}  // namespace bv
