/*
 * Maps key names to and from Key through one table, and turns pointer calls into flags for this
 * frame plus a held state that lasts. BeginFrame clears the flags, so it has to run before the
 * frame's own pointer and key calls.
 */
#include "engine/input/input.h"

#include <array>
#include <cctype>

namespace bv {
namespace {
// Indexed by Key's value, so the order must match the enum's: a swapped pair would give both keys
// the wrong name.
constexpr std::array<std::string_view, static_cast<size_t>(Key::Count)> kNames = {
    "Escape", "H", "Space", "Return", "A", "B", "C", "D", "E", "F", "G", "I", "J", "K", "L",
    "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "Pause"};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}
}  // namespace

std::optional<Key> KeyFromName(std::string_view name) {
  if (SameIgnoringCase(name, "Enter")) return Key::Return;  // the key's everyday name
  for (size_t i = 0; i < kNames.size(); ++i)
    if (SameIgnoringCase(kNames[i], name)) return static_cast<Key>(i);
  return std::nullopt;
}

std::string_view KeyName(Key key) { return kNames[static_cast<size_t>(key)]; }

void Input::BeginFrame() {
  wentDown_ = wentUp_ = false;
  keysDown_.reset();
}

void Input::PointerDownAt(PointerPosition p) {
  position_ = p;
  wentDown_ = true;
  held_ = true;
}

void Input::PointerMoveTo(PointerPosition p) { position_ = p; }

void Input::PointerUpAt(PointerPosition p) {
  position_ = p;
  // wentDown_ is left alone, so a press and release within one frame are both seen.
  wentUp_ = true;
  held_ = false;
}

}  // namespace bv
