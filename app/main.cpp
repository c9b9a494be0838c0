// brickvolley: the game's executable. Parses the command line, builds the game, then runs
// the window or the headless loop.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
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
#include "game/assembly/game_app.h"
#include "game/assembly/game_snapshot.h"
#include "game/bot/bot.h"

namespace {

// Where the game finds its content and its store.
bv::GameAppOptions AppOptionsOf(const bv::GameOptions& o, const std::filesystem::path& assets, const bv::Desktop* desktop,
                               const std::filesystem::path& dataDir) {
  bv::GameAppOptions options;
  options.desktop = desktop;
  options.content.catalogueFile =
      (o.contentDir.empty() ? assets : std::filesystem::path(o.contentDir)) / "stages.json";
  options.content.soundsDir = assets / "sounds";
  options.content.settingsFile = assets / "settings.json";
  options.content.mouseAndKeyboard = true;
  options.prefs = bv::SqlitePreferenceStore::Open(dataDir / "preferences.db");
  return options;
}

// How the local advert stand-in behaves; the desktop's settings file can set the fill rate
// that the command line did not.
bv::LocalAdsSettings AdvertOptions(const bv::GameOptions& o, const bv::SettingsFile& settings) {
  bv::LocalAdsSettings ads;
  ads.fillRate = o.adsFillRate;
  if (const auto fill = settings.GetFloat("ads-fill"); !o.adsFillGiven && fill && *fill >= 0 && *fill <= 1)
    ads.fillRate = *fill;
  ads.loadDelay = o.adsLoadDelay;
  if (!o.adsForce.empty()) ads.force = o.adsForce == "loaded" ? bv::AdsForce::Loaded : bv::AdsForce::Failed;
  return ads;
}

bv::BotOptions BotOptionsOf(const bv::GameOptions& o) {
  bv::BotOptions botOptions;
  botOptions.levels = o.levels;
  botOptions.attemptsPerLevel = static_cast<int>(o.attempts);
  botOptions.seed = static_cast<uint64_t>(o.seed);
  if (o.player == "casual") botOptions.skill = bv::BotSkill::Casual;
  if (o.player == "good") botOptions.skill = bv::BotSkill::Good;
  return botOptions;
}

int RunWithoutWindow(bv::GameApp& game, const bv::GameOptions& o, const bv::BotOptions& botOptions) {
  if (o.bot) return bv::RunBotHeadless(game.GetEngine(), botOptions, o.width, o.height);
  bv::HeadlessOptions h;
  h.frames = o.frames;
  h.scriptPath = o.scriptPath;
  h.width = o.width;
  h.height = o.height;
  return bv::RunHeadless(game.GetEngine(), h, bv::GameScriptHooks());
}

// The source tree keeps the icon with the assets; an install puts it in the icon theme.
std::string WindowIcon(const std::filesystem::path& assets) {
  for (const std::filesystem::path& icon : {assets / "icon" / "brickvolley.png",
                                            assets / ".." / ".." / "icons" / "hicolor" / "256x256" / "apps" / "brickvolley.png"})
    if (std::filesystem::exists(icon)) return icon.string();
  return {};
}

// A window to play in fits the screen, or opens where the last one closed, and keeps where
// it was left; screenshots and timed runs keep their exact size.
void PlaceWindow(bv::WindowOptions& w, const bv::GameOptions& o, const bv::Desktop& desktop, bv::SettingsFile& settings) {
  if (w.frames != 0) return;
  const std::optional<bv::ScreenArea> asked =
      o.sizeGiven ? std::optional<bv::ScreenArea>(bv::ScreenArea{0, 0, o.width, o.height}) : std::nullopt;
  w.placement = bv::PlaceWindow(desktop.usableDisplayAreas(), bv::ReadPlacement(settings), asked);
  if (!o.sizeGiven)
    w.onPlacement = [&settings](const bv::WindowPlacement& p) {
      bv::WritePlacement(settings, p);
      std::string error;
      if (!settings.Save(&error)) std::fprintf(stderr, "brickvolley: window place not kept: %s\n", error.c_str());
    };
}

// What feeds the window's input each frame, after its own: a script, the bot, and the
// recorder, which writes what the game then reads.
struct WindowInput {
  bv::ScriptHooks hooks = bv::GameScriptHooks();  // the player keeps a reference to them
  std::unique_ptr<bv::ScriptPlayer> player;
  std::unique_ptr<bv::Bot> bot;
  std::unique_ptr<bv::InputRecorder> recorder;
};

// 0, or the exit status of a script that cannot be read or a recording that cannot be written.
int OpenWindowInput(WindowInput& in, bv::GameApp& game, const bv::GameOptions& o, const bv::BotOptions& botOptions) {
  // A script can drive the window too, to look at a scripted moment of the game.
  if (!o.scriptPath.empty()) {
    bv::ScriptParseResult script = bv::LoadScript(o.scriptPath, bv::ScriptVerbs(in.hooks));
    if (!script.Ok()) {
      std::fprintf(stderr, "brickvolley: %s\n", script.error.c_str());
      return 2;
    }
    in.player = std::make_unique<bv::ScriptPlayer>(game.GetEngine(), std::move(script.commands), in.hooks);
  }
  if (o.bot) in.bot = std::make_unique<bv::Bot>(game.GetEngine(), botOptions);
  if (!o.recordPath.empty() && !(in.recorder = std::make_unique<bv::InputRecorder>(o.recordPath))->IsOpen()) return 1;
  return 0;
}

int RunInWindow(bv::GameApp& game, const bv::GameOptions& o, const bv::BotOptions& botOptions,
                const std::filesystem::path& assets, const bv::Desktop& desktop, bv::SettingsFile& settings) {
  WindowInput in;
  if (int rc = OpenWindowInput(in, game, o, botOptions)) return rc;
  bv::WindowOptions w;
  w.onTickInput = [&in, scriptDone = false](bv::Engine&, bv::Input& input) mutable {
    if (in.player && !scriptDone && !in.player->BeforeFrame()) scriptDone = true;
    if (in.player && !scriptDone) in.player->Feed(input);
    if (in.bot) in.bot->Feed(input);
    if (in.recorder) in.recorder->Record(input);
  };
  w.width = o.width;
  w.height = o.height;
  w.frames = o.frames > 0 ? o.frames : (o.screenshotPath.empty() ? 0 : 60);
  w.screenshotPath = o.screenshotPath;
  w.onFrame = [](bv::Engine&) { bv::KeepGraphicsDriverLoaded(); };
  w.iconPath = WindowIcon(assets);
  PlaceWindow(w, o, desktop, settings);
  int rc = desktop.runWindowed(game.GetEngine(), w);
  if (in.player && !in.player->Error().empty()) {
    std::fprintf(stderr, "brickvolley: %s: %s\n", bv::Printable(o.scriptPath).c_str(), in.player->Error().c_str());
    return 2;
  }
  if (in.bot) std::printf("%s\n", in.bot->SummaryLine(0).c_str());
  return rc != 0 ? rc : in.bot ? in.bot->ExitCode() : 0;
}

}  // namespace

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
  const std::filesystem::path dataDir = o.dataDir.empty() ? bv::DefaultDataFolder() : std::filesystem::path(o.dataDir);
  bv::GameAppOptions options = AppOptionsOf(o, assets, desktop, dataDir);
  // The desktop's own settings (window place, adverts) live apart from the progress store.
  bv::SettingsFile settings = bv::SettingsFile::Load(dataDir / "settings.conf");
  options.ads = AdvertOptions(o, settings);
  auto game = std::make_unique<bv::GameApp>(std::move(options));
  if (!game->Start()) return 1;
  const bv::BotOptions botOptions = BotOptionsOf(o);
  if (o.headless) {
    const int rc = RunWithoutWindow(*game, o, botOptions);
    bv::GameApp::LeaveAtExit(std::move(game));
    return rc;
  }
  return RunInWindow(*game, o, botOptions, assets, *desktop, settings);
}
