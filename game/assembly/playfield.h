#pragma once
// The play field of the main scene and the camera over it: the floor and walls, the launcher
// with the ball template, the end line, the grid builder with the brick templates and the
// burst, and the guide line. Each part sets the controller's references to what it builds.
#include "game/assembly/main_scene.h"

namespace bv {

class GameController;
class GameObject;
class Scene;

// Balls pass through each other, and the aim plane lies at the balls' height.
void SetUpFieldPhysics(Scene& scene);
// The main camera with the level controller, the pop sound and the intro and outro.
GameObject& BuildCamera(Scene& scene, const GameContent& content);
// The floor that takes the pointer's ray, the ground under it and the four walls.
void BuildField(Scene& scene, GameController& gc);
// The launcher, the volley's ball count beside it and the ball template.
void BuildLauncher(Scene& scene, GameController& gc);
GameObject& BuildEndLine(Scene& scene, GameController& gc);
// The grid builder with its borders, its destroy sound, the brick templates and the burst.
void BuildGridBuilder(Scene& scene, GameController& gc, GameObject& endLine, const GameContent& content);
void BuildGuideLine(Scene& scene, GameController& gc);

}  // namespace bv
