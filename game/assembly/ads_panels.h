#pragma once
// The advert panels of the main scene and its advertising adapter: the stage-locked and
// level-locked offers (message, watch and cancel), and the loading, failed-to-load and
// closed panels, each closed with a button or Escape.
namespace bv {

class GameController;
class Game_Manager;
class Scene;
class Transform;
struct GameSettings;

// Builds the panels under `canvas` (hidden), fills the manager's advert panel fields and
// adds the panels to its AllMenu, so call it after AllMenu is set. Makes the Advertisment
// with the advert unit and application ids of `settings`.
void BuildAdvertPanels(Scene& scene, Transform& canvas, Game_Manager& manager, GameController& gc,
                       const GameSettings& settings);

}  // namespace bv
