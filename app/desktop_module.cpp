#include "app/desktop_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "engine/app/desktop.h"

namespace bv {
namespace {

// The entry point's name carries the version: a module left over from another build of the
// game (whose classes may differ) is refused rather than called.
constexpr const char* kEntry = "bv_desktop_" BV_MODULE_TAG;

}  // namespace

const Desktop* OpenDesktopModule(std::string* error) {
  static const Desktop* opened = nullptr;
  static std::string failure;
  if (opened || !failure.empty()) {
    if (!opened && error) *error = failure;
    return opened;
  }
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::filesystem::path dir = ec ? std::filesystem::path(".") : exe.parent_path();
  std::filesystem::path path = dir / BV_MODULE_FILE;
  if (!std::filesystem::exists(path, ec)) path = dir / BV_MODULE_INSTALL_DIR / BV_MODULE_FILE;
  // RTLD_NOW: a library or symbol that is missing shows here, as one line, not mid-game.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* why = dlerror();
    failure = "cannot open a window: " + std::string(why ? why : path.string() + ": not loadable") +
              " (run with --headless to play without one)";
  } else if (auto entry = reinterpret_cast<const Desktop* (*)()>(dlsym(module, kEntry))) {
    opened = entry();
  } else {
    failure = "cannot open a window: " + path.string() + " is not this build's desktop module (no " + kEntry + ")";
  }
  if (!opened && error) *error = failure;
  return opened;
}

}  // namespace bv
