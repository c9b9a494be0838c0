// The stored keys read at start: any value of any kind under every key the game keeps (a
// float volume of NaN, a string where an int belongs, a huge level index, a missing
// privacy mark...) gives a game that starts, plays its first frames and saves a record it
// can read back, never a crash.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "fuzz_game.h"
#include "game/progress/game_stages_data.h"

namespace {

// Takes bytes off the front of the input; past its end every read gives zeros.
struct Bytes {
  const uint8_t* p;
  size_t left;
  uint8_t Byte() {
    if (!left) return 0;
    --left;
    return *p++;
  }
  uint32_t Word() {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w = w << 8 | Byte();
    return w;
  }
  std::string Text() {
    const size_t n = std::min<size_t>(Byte() | size_t{Byte()} << 8, left);
    std::string s(reinterpret_cast<const char*>(p), n);
    p += n;
    left -= n;
    return s;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kKeys[] = {"StageData",         "Volume",           "Vibrate", "Privacy Policy",
                                      "LatestOpenedLevel", "LatestOpenedStage", "StageData.unreadable"};
  Bytes in{data, size};
  auto store = std::make_unique<bv::MemoryPreferenceStore>();
  // Each key, in turn: absent, or an int, a float (any bit pattern) or a string.
  for (const char* key : kKeys) {
    switch (in.Byte() % 4) {
      case 0: break;
      case 1: store->SetInt(key, static_cast<int>(in.Word())); break;
      case 2: {
        uint32_t bits = in.Word();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        store->SetFloat(key, f);
        break;
      }
      case 3: store->SetString(key, in.Text()); break;
    }
  }
  bv::PreferenceStore* prefs = store.get();
  std::unique_ptr<bv::GameApp> app = bv::fuzz::StartGame(std::move(store));
  bv::GameController* gc = bv::GameController::Find(app->GetScene());
  if (!gc) std::abort();
  // The level restored from the store is one of the catalogue's.
  if (gc->CurrentStage < 0 || gc->CurrentStage >= static_cast<int>(gc->Stages.size())) std::abort();
  const bv::GameStage& stage = gc->Stages[static_cast<size_t>(gc->CurrentStage)];
  if (gc->CurrentLevel < 0 || gc->CurrentLevel >= static_cast<int>(stage.Levels.size())) std::abort();
  for (int i = 0; i < 30; ++i) app->GetEngine().Tick(false);
  // The start saved progress, in a form the next start reads.
  if (!bv::GameStagesDataFromJson(prefs->GetString("StageData"), nullptr)) std::abort();
  bv::fuzz::TrimLogs();
  return 0;
}
