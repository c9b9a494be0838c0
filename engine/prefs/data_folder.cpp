// Where a desktop run keeps its store and settings when no --data-dir is given.
#include "engine/prefs/preference_store.h"

#include <cstdlib>

namespace bv {

namespace fs = std::filesystem;

fs::path DefaultDataFolder() {
  // XDG asks that a relative XDG_DATA_HOME be ignored.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "brickvolley";
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home) / ".local" / "share" / "brickvolley";
  return fs::path(".") / "brickvolley-data";
}

}  // namespace bv
