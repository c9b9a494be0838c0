// brickvolley: the game's executable. Parses the command line, builds the game, then runs
// the window or the headless loop.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/desktop_module.h"
#include "app/game_options.h"
#include "engine/app/desktop.h"
#include "engine/app/headless_run.h"
#include "engine/app/input_recorder.h"
#include "engine/app/script_player.h"
#include "engine/app/settings_file.h"
#include "engine/app/window_run.h"
#include "engine/core/log.h"
#include "app/sanitizer_leaks.h"
#include "engine/prefs/preference_store.h"
#include "game/bot/bot.h"
#include "game/scene/game_app.h"
#include "game/scene/game_snapshot.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bv::GameOptionsResult parsed = bv::ParseGameOptions(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "brickvolley: %s (see brickvolley --help)\n", parsed.error.c_str());
    return 2;
  }
  const bv::GameOptions& o = parsed.options;
  // Past a file-size limit (ulimit -f) a write should fail like a full disk, which the store
  // reports and survives, rather than kill the game on the spot.
  std::signal(SIGXFSZ, SIG_IGN);
  if (o.help) {
    std::fputs(bv::GameHelpText().c_str(), stdout);
    return 0;
  }
  if (o.version) {
    std::printf("brickvolley %s\n", BV_VERSION);
    return 0;
  }

  const std::filesystem::path assets = bv::DefaultAssetsDir();
  // The window's libraries are opened only for a window: a headless run never loads them.
  const bv::Desktop* desktop = nullptr;
  if (!o.headless) {
    std::string error;
    if (!(desktop = bv::OpenDesktopModule(&error))) {
      std::fprintf(stderr, "brickvolley: %s\n", error.c_str());
      return 1;
    }
  }
  bv::GameAppOptions options;
  options.desktop = desktop;
  options.content.catalogueFile =
      (o.contentDir.empty() ? assets : std::filesystem::path(o.contentDir)) / "stages.json";
  options.content.soundsDir = assets / "sounds";
  options.content.settingsFile = assets / "settings.json";
  options.content.mouseAndKeyboard = true;
  const std::filesystem::path dataDir = o.dataDir.empty() ? bv::DefaultDataFolder() : std::filesystem::path(o.dataDir);
  options.prefs = bv::SqlitePreferenceStore::Open(dataDir / "preferences.db");
  // The desktop's own settings (window place, adverts) live apart from the progress store.
  bv::SettingsFile settings = bv::SettingsFile::Load(dataDir / "settings.conf");
  options.ads.fillRate = o.adsFillRate;
  if (const auto fill = settings.GetFloat("ads-fill"); !o.adsFillGiven && fill && *fill >= 0 && *fill <= 1)
    options.ads.fillRate = *fill;
  options.ads.loadDelay = o.adsLoadDelay;
  if (!o.adsForce.empty()) options.ads.force = o.adsForce == "loaded" ? bv::AdsForce::Loaded : bv::AdsForce::Failed;

  bv::GameApp game(std::move(options));
  if (!game.Start()) return 1;
  bv::BotOptions botOptions;
  botOptions.levels = o.levels;
  botOptions.attemptsPerLevel = static_cast<int>(o.attempts);
  botOptions.seed = static_cast<uint64_t>(o.seed);
  if (o.player == "casual") botOptions.skill = bv::BotSkill::Casual;
  if (o.player == "good") botOptions.skill = bv::BotSkill::Good;
  if (o.headless && o.bot) return bv::RunBotHeadless(game.GetEngine(), botOptions, o.width, o.height);
  if (o.headless) {
    bv::HeadlessOptions h;
    h.frames = o.frames;
    h.scriptPath = o.scriptPath;
    h.width = o.width;
    h.height = o.height;
    return bv::RunHeadless(game.GetEngine(), h, bv::GameScriptHooks());
  }
  bv::WindowOptions w;
  // A script can drive the window too, to look at a scripted moment of the game.
  bv::ScriptHooks hooks = bv::GameScriptHooks();
  std::unique_ptr<bv::ScriptPlayer> player;
  if (!o.scriptPath.empty()) {
    bv::ScriptParseResult script = bv::LoadScript(o.scriptPath, bv::ScriptVerbs(hooks));
    if (!script.Ok()) {
      std::fprintf(stderr, "brickvolley: %s\n", script.error.c_str());
      return 2;
    }
    player = std::make_unique<bv::ScriptPlayer>(game.GetEngine(), std::move(script.commands), hooks);
    w.onTickInput = [&player, done = false](bv::Engine&, bv::Input& in) mutable {
      if (!done && !player->BeforeFrame()) done = true;
      if (!done) player->Feed(in);
    };
  }
  // The bot plays after the window's own input; the recorder writes what the game then reads.
  std::unique_ptr<bv::Bot> bot = o.bot ? std::make_unique<bv::Bot>(game.GetEngine(), botOptions) : nullptr;
  std::unique_ptr<bv::InputRecorder> recorder;
  if (!o.recordPath.empty() && !(recorder = std::make_unique<bv::InputRecorder>(o.recordPath))->IsOpen()) return 1;
  w.onTickInput = [&bot, &recorder, scripted = std::move(w.onTickInput)](bv::Engine& e, bv::Input& in) {
    if (scripted) scripted(e, in);
    if (bot) bot->Feed(in);
    if (recorder) recorder->Record(in);
  };
  w.width = o.width;
  w.height = o.height;
  w.frames = o.frames > 0 ? o.frames : (o.screenshotPath.empty() ? 0 : 60);
  w.screenshotPath = o.screenshotPath;
  w.onFrame = [](bv::Engine&) { bv::KeepGraphicsDriverLoaded(); };
  // The source tree keeps the icon with the assets; an install puts it in the icon theme.
  for (const std::filesystem::path& icon : {assets / "icon" / "brickvolley.png",
                                            assets / ".." / ".." / "icons" / "hicolor" / "256x256" / "apps" / "brickvolley.png"})
    if (std::filesystem::exists(icon)) {
      w.iconPath = icon.string();
      break;
    }
  // A window to play in fits the screen, or opens where the last one closed; screenshots and
  // timed runs keep their exact size.
  if (w.frames == 0) {
    const std::optional<bv::ScreenArea> asked =
        o.sizeGiven ? std::optional<bv::ScreenArea>(bv::ScreenArea{0, 0, o.width, o.height}) : std::nullopt;
    w.placement = bv::PlaceWindow(desktop->usableDisplayAreas(), bv::ReadPlacement(settings), asked);
    if (!o.sizeGiven)
      w.onPlacement = [&settings](const bv::WindowPlacement& p) {
        bv::WritePlacement(settings, p);
        std::string error;
        if (!settings.Save(&error)) std::fprintf(stderr, "brickvolley: window place not kept: %s\n", error.c_str());
      };
  }
  int rc = desktop->runWindowed(game.GetEngine(), w);
  if (player && !player->Error().empty()) {
    std::fprintf(stderr, "brickvolley: %s: %s\n", bv::Printable(o.scriptPath).c_str(), player->Error().c_str());
    return 2;
  }
  if (bot) std::printf("%s\n", bot->SummaryLine(0).c_str());
  return rc != 0 ? rc : bot ? bot->ExitCode() : 0;
}
