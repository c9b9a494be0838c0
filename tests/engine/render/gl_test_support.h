#pragma once
// For tests that open GL windows.
#include <dlfcn.h>

#include <string>

#include "engine/render/gl/gl_window.h"

namespace bv::test {

// Mesa keeps allocations in globals of its driver and leaks a little each time an EGL or GLX
// display closes (and SDL leaves a D-Bus connection open under X11). Pinning Mesa's
// libraries keeps their stacks readable after SDL unloads them, so the suppressions below
// can name them; our own leaks are still reported. Libraries that are missing are skipped.
inline void PinGlDriver() {
  static bool pinned = [] {
    for (const char* lib : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "libEGL_mesa.so.0", "libGLX_mesa.so.0"})
      dlopen(lib, RTLD_NOW | RTLD_NODELETE);
    return true;
  }();
  (void)pinned;
}

// Empty when a GL window opens on this machine; else what failed, for the test to skip on.
inline std::string WhyNoGlWindow() {
  PinGlDriver();
  std::string error;
  GlWindowOptions probe;
  probe.visible = false;
  if (GlWindow::Create(probe, &error)) return {};
  return error.empty() ? std::string("no window") : error;
}

}  // namespace bv::test

// Read by LeakSanitizer in sanitizer builds; unused otherwise.
extern "C" __attribute__((used)) inline const char* __lsan_default_suppressions() {
  return "leak:swrast_dri.so\nleak:libEGL_mesa.so\nleak:libGLX_mesa.so\nleak:libLLVM\nleak:libdbus-1.so\n";
}
