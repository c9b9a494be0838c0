#pragma once
// Whether a panel or control of the scene is on screen: it exists and it and its parents are
// active. The bot's driver and its checks read the game's panels this way.
#include "engine/scene/game_object.h"

namespace bv {

inline bool Active(const ObjectRef<GameObject>& g) { return g && g->ActiveInHierarchy(); }

}  // namespace bv
