#include "game/ui/notice.h"

#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/systems.h"

namespace bv {

void Notice::Show() {
  left_ = Seconds;
  GetGameObject().SetActive(true);
}

void Notice::Update() {
  // A notice keeps the player's time: under fast-forward a drawn frame runs several ticks.
  const auto* app = GetScene().GetService<Application>();
  left_ -= DeltaTime() / static_cast<float>(app ? app->TicksPerFrame() : 1);
  if (left_ <= 0) GetGameObject().SetActive(false);
}

}  // namespace bv
