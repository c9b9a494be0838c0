#include "app/sanitizer_leaks.h"

#if defined(__SANITIZE_ADDRESS__)
#define BV_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BV_LEAK_CHECKED 1
#endif
#endif

#ifdef BV_LEAK_CHECKED
#include <dlfcn.h>
#include <link.h>

#include <cstring>

// Matched against the library a leaked block was allocated from. libdbus (loaded by SDL on
// X11) drops a buffer it still owns; nothing of ours is named. The GL driver's blocks need no
// entry: kept loaded, its own globals still point at them, so they are not leaks.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace bv {

void KeepGraphicsDriverLoaded() {
  static bool kept = false;
  if (kept) return;
  kept = true;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        const char* name = info->dlpi_name;
        if (name && (std::strstr(name, "/dri/") || std::strstr(name, "libEGL_mesa") || std::strstr(name, "libGLX_mesa")))
          dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);  // only marks it: it is loaded already
        return 0;
      },
      nullptr);
}

}  // namespace bv

#else

namespace bv {
void KeepGraphicsDriverLoaded() {}
}  // namespace bv

#endif
