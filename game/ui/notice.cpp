/*
 * Refills a countdown when shown, then deactivates its object once frame time drains it.
 */
#include "game/ui/notice.h"

#include "engine/scene/game_object.h"

namespace bv {

void Notice::Show() {
  left_ = Seconds;
  GetGameObject().SetActive(true);
}

void Notice::Update() {
  left_ -= DeltaTime();
  if (left_ <= 0) GetGameObject().SetActive(false);
}

}  // namespace bv
