#pragma once
// The game's side of headless runs: the JSON state snapshot that `dump` writes, and the
// script verbs `click NAME` (press at the centre of a UI element, release there in the
// next frame) and
// `aim X Z` (move the pointer onto the world point (X, launcher height, Z)).
#include <string>

#include "engine/app/headless_run.h"

namespace bv {

std::string GameSnapshot(Engine& engine);
ScriptHooks GameScriptHooks();

}  // namespace bv
