// The one symbol the desktop module offers the executable (app/desktop_module.h).
#include "engine/app/desktop.h"

#define BV_ENTRY_NAME_(tag) bv_desktop_##tag
#define BV_ENTRY_NAME(tag) BV_ENTRY_NAME_(tag)

extern "C" __attribute__((visibility("default"))) const bv::Desktop* BV_ENTRY_NAME(BV_MODULE_SYMBOL)() {
  return &bv::LinkedDesktop();
}
