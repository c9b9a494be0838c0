#pragma once
// The game's authored main scene: camera and controller, the walled field, the launcher,
// the end line, the grid builder with its templates, the guide line and the interface.
#include <filesystem>
#include <memory>

namespace bv {

class AudioClip;
class Scene;

struct GameContent {
  std::filesystem::path catalogueFile;  // stages.json; level paths are relative to its folder
  std::filesystem::path soundsDir;
  std::filesystem::path settingsFile;  // settings.json; empty: the built-in settings
  // A mouse and a keyboard (the desktop build): texts say "click", and the options offer
  // fullscreen. Otherwise a touch screen is assumed.
  bool mouseAndKeyboard = false;
};

// Where the shipped assets are: next to an installed executable, else in the source tree.
std::filesystem::path DefaultAssetsDir();

// A clip of the shipped sounds.
std::shared_ptr<AudioClip> LoadSound(const GameContent& content, const char* file);

void BuildMainScene(Scene& scene, const GameContent& content);

// Names of the scene's objects that tools and scripts look for.
namespace names {
inline constexpr const char* kInGameMenu = "InGameMenu";
inline constexpr const char* kGameEndMenu = "GameEndMenu";
inline constexpr const char* kOptionsMenu = "OptionsMenu";
inline constexpr const char* kBeforePlaying = "BeforePlayingMenu";
inline constexpr const char* kOnPlaying = "OnPlayingMenu";
inline constexpr const char* kLauncher = "Launcher";
inline constexpr const char* kEndLine = "EndLine";
}  // namespace names

}  // namespace bv
