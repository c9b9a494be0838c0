#pragma once
// The executable's desktop module (brickvolley-desktop.so): the window, sound and device
// code with SDL2, SDL2_ttf, OpenAL and libepoxy behind it (engine/app/desktop.h), opened
// only when a window is wanted, so that a headless run starts without loading any of them.
// The module takes the rest of the engine from the executable, which exports its symbols.
#include <string>

namespace bv {

struct Desktop;

// Opens the module: beside the executable (a run from the build folder), else in the
// installed library folder. Null, with `error` saying what failed in one line, when it is
// missing or one of its libraries cannot be loaded. Opens once; later calls return the same.
const Desktop* OpenDesktopModule(std::string* error);

}  // namespace bv
