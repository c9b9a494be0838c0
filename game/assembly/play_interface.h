#pragma once
// The level's own interface in the main scene: the in-game bar, the buttons of a volley, the
// first level's hint, the start card and the end panel, and the notices over them. The
// controller's texts are set here; the panels' own behaviours are joined by the scene.
#include "game/assembly/main_scene.h"

namespace bv {

class Button;
class GameController;
class GameObject;
class Notice;
class Scene;
class Text;
class Transform;
class UiImage;
class UiRect;

struct PlayInterface {
  GameObject* inGame = nullptr;
  GameObject* end = nullptr;
  GameObject* options = nullptr;
  GameObject* before = nullptr;
  GameObject* onPlaying = nullptr;
  GameObject* nextButton = nullptr;
  Button* pause = nullptr;
  Button* levels = nullptr;
  Button* recall = nullptr;
  Button* fastForward = nullptr;
  Text* fastForwardText = nullptr;
  Text* stageText = nullptr;
  UiImage* endBand = nullptr;
  GameObject* hint = nullptr;
  Text* endRecord = nullptr;
  UiRect* endRecordRow = nullptr;
  UiRect* endCard = nullptr;
  Button* retry = nullptr;
  Button* endLevels = nullptr;
  Text* endStars = nullptr;
  Text* endStarsHint = nullptr;
  Transform* canvas = nullptr;
};

PlayInterface BuildInterface(Scene& scene, GameController& gc, const GameContent& content);
// What the H key erased, over everything else of the interface; presses go through it.
// Its Undo takes presses; the rest of the card lets them through.
Notice& BuildErasedNotice(Scene& scene, Transform& canvas, GameController& gc);
// What the store says about itself (progress not being kept, a file set aside), over the
// field but under the erase notice's place; presses go through it. The listener sits on the
// canvas, which stays active while the card is down.
void BuildStoreWarnings(Scene& scene, Transform& canvas);

}  // namespace bv
