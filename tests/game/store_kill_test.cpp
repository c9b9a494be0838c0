// Progress survives the process being killed at any moment: a child saves progress in a
// loop and is killed with SIGKILL at random times; after every kill the store opens clean
// and holds, whole, a record that was saved.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"
#include "game/progress/game_stages_data.h"

namespace bv {
namespace {

namespace fs = std::filesystem;

// The record of save number `n`: its length and contents change with n, so a write torn
// or mixed with an older one reads back as something no save wrote.
GameStagesData RecordFor(int n) {
  GameStagesData d;
  const int stages = 3 + n % 5;
  for (int k = 0; k < stages; ++k) {
    d.UnlockedStageLevels.push_back(n + k);
    d.UnlockedStages.push_back((n + k) % 2 == 0);
    GameStageAdsUnlockedLevel ads;
    for (int j = 0; j < (n + k) % 13; ++j) ads.AdsUnlockedLevels.push_back(n * 7 + j);
    d.AdsUnlockedLevels.push_back(ads);
  }
  return d;
}

// The save number the store holds, -1 when it holds none; fails the test when what it
// holds is not exactly a record some save wrote.
int StoredSave(const PreferenceStore& store) {
  if (!store.HasKey("StageData")) return -1;
  const std::string text = store.GetString("StageData");
  std::string error;
  auto data = GameStagesDataFromJson(text, &error);
  EXPECT_TRUE(data) << "the stored record does not parse: " << error << "\n" << text;
  if (!data || data->UnlockedStageLevels.empty()) return -2;
  const int n = data->UnlockedStageLevels[0];
  EXPECT_EQ(text, ToJson(RecordFor(n))) << "a record no save wrote";
  return n;
}

// The child: goes on from what the store holds, saving the next record and the level key
// after it, forever; each Set is its own committed write, as the game's saves are.
// It writes a byte to `ready` once the store is open, so the kill lands among the saves.
[[noreturn]] void SaveForever(const fs::path& file, int ready) {
  SetLogEcho(false);
  auto store = SqlitePreferenceStore::Open(file);
  const char byte = 1;
  if (::write(ready, &byte, 1) != 1) ::_exit(3);
  for (int n = std::max(0, StoredSave(*store) + 1);; ++n) {
    store->SetString("StageData", ToJson(RecordFor(n)));
    store->SetInt("LatestOpenedLevel", n);
  }
}

TEST(StoreKill, EveryKillLeavesARecordThatWasSavedWhole) {
  SetLogEcho(false);
  const fs::path dir = fs::temp_directory_path() / ("bv_kill_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  const fs::path file = dir / "preferences.db";
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  // Kills spread over about eight saves' time after the child is ready, so they land all
  // through the saves, whatever this machine's disk (and a sanitizer) make a save cost.
  const auto saveTime = [&] {
    auto probe = SqlitePreferenceStore::Open(dir / "probe.db");
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) probe->SetString("StageData", ToJson(RecordFor(i)));
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0) / 20;
  }();
  std::uniform_int_distribution<long> delayUs(0, 8 * saveTime.count() + 100);

  int last = -1, lastLevel = -1, advanced = 0;
  for (int kill = 0; kill < 200; ++kill) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) SaveForever(file, ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the child did not open the store";
    ::close(ready[0]);
    ::close(ready[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child was meant to be killed, not to stop";

    ClearEngineLines();
    auto store = SqlitePreferenceStore::Open(file);
    ASSERT_TRUE(store->IsPersistent());
    EXPECT_EQ(EngineLines(), std::vector<std::string>{}) << "after kill " << kill << " the store was not whole";
    const int n = StoredSave(*store);
    ASSERT_GE(n, last) << "progress went back after kill " << kill;
    advanced += n > last;
    if (n >= 0) {
      // Each key is its own write, the level key after the record: it may lag behind the
      // record (a child killed between the two), never run ahead or go back.
      const int level = store->HasKey("LatestOpenedLevel") ? store->GetInt("LatestOpenedLevel") : -1;
      EXPECT_LE(level, n) << "after kill " << kill;
      EXPECT_GE(level, lastLevel) << "after kill " << kill;
      lastLevel = level;
    }
    last = n;
  }
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();
  EXPECT_GT(advanced, 40) << "the kills should land among the saves, not all before the first (a save takes "
                          << saveTime.count() << " us here)";
  fs::remove_all(dir);
  SetLogEcho(true);
}

}  // namespace
}  // namespace bv
