#pragma once
// A running game on a catalogue written for the test: level maps are drawn as text, one
// character a pixel, top row first, with a legend of colours.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/image/image.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/scene.h"
#include "engine/ui/ui_layout.h"
#include "game/assembly/game_app.h"
#include "game/generation/bricks_spawner.h"
#include "game/level/game_controller.h"
#include "game/manager/game_manager.h"

namespace bv::test {

struct Px {
  uint8_t r, g, b, a;
};

// Rows top first; each character is looked up in `legend`; '.' is transparent.
inline Image DrawMap(const std::vector<std::string>& rows, const std::map<char, Px>& legend) {
  const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
  std::vector<uint8_t> bytes;
  for (const std::string& row : rows)
    for (char c : row) {
      Px p = c == '.' ? Px{0, 0, 0, 0} : legend.at(c);
      bytes.insert(bytes.end(), {p.r, p.g, p.b, p.a});
    }
  return Image::FromRgba8(w, h, std::move(bytes));
}

inline std::filesystem::path TempDir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("bv_game_" + std::to_string(::getpid()) + "_" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

class GameFixture : public ::testing::Test {
 protected:
  std::filesystem::path dir = TempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::unique_ptr<GameApp> app;
  MemoryPreferenceStore* prefs = nullptr;
  bool firstRun = false;  // set before Launch to start as on a fresh install
  LocalAdsSettings adsSettings;  // the local advertising service's, set before Launch
  bool desktop = false;          // set before Launch for the desktop build's interface
  const Desktop* platform = nullptr;  // set before Launch: that platform's audio and device
  std::filesystem::path settingsFile;  // set before Launch; empty: the built-in settings

  void SetUp() override { SetLogEcho(false); }
  void TearDown() override {
    app.reset();
    SetLogEcho(true);
    std::filesystem::remove_all(dir);
  }

  void SaveMap(const std::string& file, const Image& img) {
    std::string err;
    ASSERT_TRUE(SavePng(img, dir / file, &err)) << err;
  }
  void WriteCatalogue(const std::string& json) { std::ofstream(dir / "stages.json") << json; }
  // The shipped catalogue and its level images, in place of a written one.
  void UseShippedContent() {
    const std::filesystem::path assets = std::filesystem::path(BV_SOURCE_DIR) / "assets";
    std::filesystem::copy(assets / "levels", dir / "levels", std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(assets / "stages.json", dir / "stages.json");
  }

  // Starts the game on the written catalogue; `stored` pre-fills the store, as does `fill`.
  void Launch(const std::map<std::string, std::string>& stored = {},
              const std::function<void(PreferenceStore&)>& fill = {}) {
    auto store = std::make_unique<MemoryPreferenceStore>();
    // A later run by default: the one-time privacy notice would cover the field.
    if (!firstRun) store->SetString("Privacy Policy", "SET");
    for (auto& [k, v] : stored) store->SetString(k, v);
    if (fill) fill(*store);
    prefs = store.get();
    GameAppOptions o;
    o.content.catalogueFile = dir / "stages.json";
    o.content.soundsDir = std::filesystem::path(BV_SOURCE_DIR) / "assets" / "sounds";
    o.content.mouseAndKeyboard = desktop;
    o.content.settingsFile = settingsFile;
    o.prefs = std::move(store);
    o.ads = adsSettings;
    o.desktop = platform;
    app = std::make_unique<GameApp>(std::move(o));
    ASSERT_TRUE(app->Start());
    Tick();  // the creation steps run: the level is prepared
  }

  Scene& S() { return app->GetScene(); }
  GameController& GC() { return *GameController::Find(S()); }
  BricksSpawner& Spawner() { return *GC()._BrickSpawner; }
  Game_Manager& Manager() { return *S().FindObjectOfType<Game_Manager>(); }
  void Tick(int n = 1) {
    for (int i = 0; i < n; ++i) app->GetEngine().Tick(false);
  }
  // Runs until `cond` holds or `limit` frames pass; returns the frames run.
  template <class F>
  int TickUntil(F cond, int limit = 5000) {
    int n = 0;
    while (!cond() && n < limit) {
      Tick();
      ++n;
    }
    return n;
  }
};

// A one-stage catalogue of the given level files (colour mode unless told).
inline std::string OneStage(const std::vector<std::string>& maps, const std::string& extra = "") {
  std::string levels;
  for (const auto& m : maps) levels += std::string(levels.empty() ? "" : ",") + "{\"LevelMap\":\"" + m + "\",\"AllSidePadding\":2}";
  return "{\"stages\":[{\"StageName\":\"Test\",\"Locked\":false,\"UnlockedLevels\":1" + extra + ",\"Levels\":[" + levels + "]}]}";
}

// One tick of `engine` whose input `feed` writes, after the tick's own clear of the last
// frame's input.
inline void TickWith(Engine& engine, std::function<void(Input&)> feed) {
  struct Once : InputFeeder {
    std::function<void(Input&)> f;
    void Feed(Input& in) override { f(in); }
  } once;
  once.f = std::move(feed);
  engine.SetInputFeeder(&once);
  engine.Tick(false);
  engine.SetInputFeeder(nullptr);
}

// A press at the centre of the active UI element `name` and its release a frame later, as a
// player's click; fails the test when there is no such element on a canvas.
inline void ClickElement(Engine& engine, const std::string& name) {
  GameObject* g = engine.GetScene().Find(name);
  ASSERT_NE(g, nullptr) << "no active element " << name;
  const Input& in = engine.GetScene().GetInput();
  Rect r = ScreenRect(*g, in.ScreenWidth(), in.ScreenHeight());
  ASSERT_GT(r.width, 0) << name << " is not on a canvas";
  PointerPosition p{r.x + r.width / 2, r.y + r.height / 2};
  TickWith(engine, [p](Input& i) { i.PointerDownAt(p); });
  TickWith(engine, [p](Input& i) { i.PointerUpAt(p); });
}

}  // namespace bv::test
