// Input scripts: any text either parses into commands whose numbers are usable, or is
// refused with a message that names a line.
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "engine/input/input.h"
#include "engine/input/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The game's own extension verbs, as the headless run offers them.
  static const std::set<bv::ExtensionVerb> verbs = {{"click", 1}, {"aim", 2}, {"many", -1}};
  bv::ScriptParseResult r = bv::ParseScript(text, "fuzz.txt", verbs);
  if (!r.Ok()) {
    if (!r.commands.empty() || r.error.rfind("fuzz.txt:", 0) != 0) std::abort();
    return 0;
  }
  for (const bv::ScriptCommand& c : r.commands) {
    if (c.line < 1) std::abort();
    if (c.verb == "wait" && c.frames < 0) std::abort();
    if ((c.verb == "down" || c.verb == "move" || c.verb == "up") && (!std::isfinite(c.x) || !std::isfinite(c.y)))
      std::abort();
    if (c.verb == "key" && (c.args.size() != 1 || !bv::KeyFromName(c.args[0]))) std::abort();
  }
  return 0;
}
