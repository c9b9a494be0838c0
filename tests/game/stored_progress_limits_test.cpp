// A stored progress record is the player's file, not ours: whatever numbers it holds, folding
// its video-opened levels into the open range neither overflows nor runs out of stack.
#include <numeric>

#include "game_fixture.h"

namespace bv::test {
namespace {

const std::map<char, Px> kLegend = {{'R', {230, 80, 80, 255}}, {'9', {0, 0, 0, 255}}};

class StoredProgressLimits : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    SaveMap("m.png", DrawMap({"R..", "9..", "R.R"}, kLegend));
    WriteCatalogue(OneStage({"m.png", "m.png"}));
  }
};

TEST_F(StoredProgressLimits, AnOpenRangeAtTheTopOfTheIntRangeStaysThere) {
  Launch({{"StageData",
           R"({"UnlockedStageLevels":[2147483647],"UnlockedStages":[false],"AdsUnlockedLevels":[{"AdsUnlockedLevels":[2147483647]}]})"}});
  ASSERT_EQ(GC().Stages[0].UnlockedLevels, 2147483647);
  GC().CheckAdsUnlockedLevels(0, 0);
  EXPECT_EQ(GC().Stages[0].UnlockedLevels, 2147483647);
}

TEST_F(StoredProgressLimits, ALongRunOfVideoOpenedLevelsIsAbsorbedWhole) {
  Launch();
  GameStage& s = GC().Stages[0];
  s.UnlockedLevels = 1;
  s.AdsUnlockedLevels.resize(300000);
  std::iota(s.AdsUnlockedLevels.rbegin(), s.AdsUnlockedLevels.rend(), 1);  // 300000 down to 1
  s.AdsUnlockedLevels.push_back(300002);                                   // beyond a gap
  GC().CheckAdsUnlockedLevels(0, 0);
  EXPECT_EQ(s.UnlockedLevels, 300001);
}

}  // namespace
}  // namespace bv::test
