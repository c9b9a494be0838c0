#pragma once
// Sanitizer builds only (no-ops otherwise): the system's graphics driver and D-Bus library
// keep a few small allocations until exit; these are kept out of the leak report so that a
// windowed run under the sanitizers ends with exit 0 unless our own code leaks.
namespace bv {

// Keeps the GL driver's libraries loaded until exit, once a GL context exists. SDL unloads
// them when the window closes, and the leak check, which runs later, then finds blocks that
// only the unloaded driver pointed at, with no library it could name them by.
void KeepGraphicsDriverLoaded();

}  // namespace bv
