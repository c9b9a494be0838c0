#pragma once
// The menu panels of the main scene: options, the stage and level browser, and the
// one-time privacy notice, each with a dimming backdrop and closed by Escape.
#include "game/assembly/game_settings.h"

namespace bv {

class GameController;
class GameObject;
class Game_Manager;
class InterfaceScript;
class Scene;
class Transform;

struct MenuPanels {
  GameObject* options = nullptr;
  GameObject* browser = nullptr;
  GameObject* privacy = nullptr;
  GameObject* backdrop = nullptr;  // the template the panels copy
};

MenuPanels BuildMenuPanels(Scene& scene, Transform& canvas, GameController& gc, Game_Manager& manager,
                           InterfaceScript& iface, const GameSettings& settings, bool desktop = false);

}  // namespace bv
