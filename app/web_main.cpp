// The game's page: the same game as the desktop executable, in a canvas. The page's script
// (web/pre.js) has mounted the browser's persistent storage at /data and waited for its
// files before main runs; the assets are packed into the page's data file under /assets.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/app/script_player.h"
#include "engine/app/desktop.h"
#include "engine/app/window_run.h"
#include "engine/prefs/after_write_store.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_layout.h"
#include "game/assembly/game_app.h"
#include "game/assembly/game_snapshot.h"

namespace {

// A script handed in by the page (see bv_run_script) plays over the player's own input.
struct PageScript {
  bv::Engine* engine = nullptr;
  bv::ScriptHooks hooks = bv::GameScriptHooks();
  std::unique_ptr<bv::ScriptPlayer> player;
  std::string result;  // the snapshot when the last script ended, or its error
  int backPresses = 0;  // the browser's back button, given to the game as Escape
  std::string controls;
};
PageScript page;

}  // namespace

extern "C" {

// Starts `text` (an input script) from the next tick. Returns "" or why it cannot run.
EMSCRIPTEN_KEEPALIVE const char* bv_run_script(const char* text) {
  page.result.clear();
  if (!page.engine) return page.result.assign("the game is not running").c_str();
  bv::ScriptParseResult script = bv::ParseScript(text, "page script", bv::ScriptVerbs(page.hooks));
  if (!script.Ok()) return page.result.assign(script.error).c_str();
  page.player = std::make_unique<bv::ScriptPlayer>(*page.engine, std::move(script.commands), page.hooks);
  return "";
}

// 1 while a page script plays.
EMSCRIPTEN_KEEPALIVE int bv_script_running() { return page.player ? 1 : 0; }

// After a script: the game's snapshot at its end (what `dump` writes), or "error: ...".
EMSCRIPTEN_KEEPALIVE const char* bv_script_result() { return page.result.c_str(); }

// The phone's back button (or gesture) reached the page: the next tick sees Escape, as the
// desktop's key and the phone's own back button are seen.
EMSCRIPTEN_KEEPALIVE void bv_back_pressed() { ++page.backPresses; }

// Every control the player can touch now (buttons, toggles, sliders), as a JSON list of
// {name, label, x, y, width, height} in the canvas's drawing pixels (label: the control's
// first text, such as a level button's number), for the page's size check and its tests.
EMSCRIPTEN_KEEPALIVE const char* bv_controls() {
  nlohmann::json list = nlohmann::json::array();
  if (page.engine) {
    bv::Scene& scene = page.engine->GetScene();
    const bv::Input& in = scene.GetInput();
    auto add = [&](const bv::GameObject& g) {
      const bv::Rect r = bv::ScreenRect(g, in.ScreenWidth(), in.ScreenHeight());
      const bv::Text* text = g.GetComponentInChildren<bv::Text>(true);  // a locked level hides its number
      list.push_back({{"name", g.Name()}, {"label", text ? text->text : ""}, {"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}});
    };
    for (const bv::Button* b : scene.FindObjectsOfType<bv::Button>()) add(b->GetGameObject());
    for (const bv::Toggle* t : scene.FindObjectsOfType<bv::Toggle>()) add(t->GetGameObject());
    for (const bv::Slider* s : scene.FindObjectsOfType<bv::Slider>()) add(s->GetGameObject());
  }
  page.controls = list.dump();
  return page.controls.c_str();
}

}  // extern "C"

int main() {
  bv::GameAppOptions options;
  options.desktop = &bv::LinkedDesktop();
  const std::filesystem::path assets = "/assets";
  options.content.catalogueFile = assets / "stages.json";
  options.content.soundsDir = assets / "sounds";
  options.content.settingsFile = assets / "settings.json";
  // The store's file lives in memory; after each write the page copies it to IndexedDB.
  options.prefs = std::make_unique<bv::AfterWriteStore>(bv::SqlitePreferenceStore::Open("/data/preferences.db"),
                                                        [] { EM_ASM(Module.bvSyncStorage()); });

  // Static: the page's frames run the game after main's stack is gone.
  static bv::GameApp game(std::move(options));
  if (!game.Start()) return 1;
  page.engine = &game.GetEngine();

  static bv::WindowOptions w;
  // The page's layout sizes the canvas (a portrait column); the window takes that size.
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size("#canvas", &cssW, &cssH);
  w.width = std::max(1, static_cast<int>(cssW));
  w.height = std::max(1, static_cast<int>(cssH));
  w.onTickInput = [](bv::Engine& engine, bv::Input& in) {
    // Read every tick: the canvas's pixel size can change without a resize event (zoom).
    EM_ASM(Module.bvMeasureInsets());
    in.SetSafeInsets({static_cast<float>(EM_ASM_DOUBLE({ return Module.bvInsets[0]; })),
                      static_cast<float>(EM_ASM_DOUBLE({ return Module.bvInsets[1]; })),
                      static_cast<float>(EM_ASM_DOUBLE({ return Module.bvInsets[2]; })),
                      static_cast<float>(EM_ASM_DOUBLE({ return Module.bvInsets[3]; }))});
    if (page.backPresses > 0) {
      --page.backPresses;
      in.KeyDown(bv::Key::Escape);
    }
    if (!page.player) return;
    if (page.player->BeforeFrame()) {
      page.player->Feed(in);
      return;
    }
    page.result = page.player->Error().empty() ? page.hooks.snapshot(engine) : "error: " + page.player->Error();
    page.player.reset();
  };
  w.onFrame = [first = true](bv::Engine&) mutable {
    if (first) EM_ASM(Module.bvFirstFrame && Module.bvFirstFrame());
    first = false;
  };
  // Returns only when the game could not start: the browser runs the frames from here on.
  return bv::RunWindowed(game.GetEngine(), w);
}
