#pragma once
// The GL entry points: libepoxy's loader on the desktop; in a browser, Emscripten's WebGL 2
// bindings, which are GL ES 3.00.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
// GL ES knows only the float form.
inline void glClearDepth(double depth) { glClearDepthf(static_cast<float>(depth)); }
#else
#include <epoxy/gl.h>
#endif
