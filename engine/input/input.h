#pragma once
// What the player did this frame: the pointer (the primary mouse button or a touch) and
// the keys that went down. Filled at the start of every tick by a feeder (the window, or
// an input script in headless runs) and read by game code during the tick.
#include <bitset>
#include <optional>
#include <string_view>

namespace bv {

enum class Key : int {
  Escape, H, Space, Return,
  A, B, C, D, E, F, G, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  // The keyboard's Pause key; the window also sends it when it loses the focus, as a phone
  // pauses an app that goes to the background.
  Pause,
  Count
};

// "Escape", "H", "Space", "Return" (or "Enter"), ... in either case; nothing for an unknown name.
std::optional<Key> KeyFromName(std::string_view name);
std::string_view KeyName(Key key);

struct PointerPosition {
  float x = 0, y = 0;  // screen pixels, origin at the top-left
};

// How far in from each edge of the screen, in screen pixels, the part nothing covers starts
// (a phone's notch, rounded corners, its gesture bar); all zero on a desktop window.
struct ScreenInsets {
  float left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const ScreenInsets&) const = default;
};

class Input {
 public:
  // Clears what happened last frame; the held state and position carry over.
  void BeginFrame();

  // Feeders.
  void PointerDownAt(PointerPosition p);
  void PointerMoveTo(PointerPosition p);
  void PointerUpAt(PointerPosition p);
  void KeyDown(Key key) { keysDown_.set(static_cast<size_t>(key)); }
  // The platform handled this frame's press of `key` before the game (the back button
  // closing an advert): the game does not see it.
  void TakeKey(Key key) { keysDown_.reset(static_cast<size_t>(key)); }
  void SetScreenSize(int width, int height) { width_ = width; height_ = height; }
  void SetSafeInsets(ScreenInsets insets) { safe_ = insets; }

  // Readers.
  bool PointerWentDown() const { return wentDown_; }
  bool PointerWentUp() const { return wentUp_; }
  bool PointerHeld() const { return held_; }
  PointerPosition Pointer() const { return position_; }
  bool KeyWentDown(Key key) const { return keysDown_.test(static_cast<size_t>(key)); }
  int ScreenWidth() const { return width_; }
  int ScreenHeight() const { return height_; }
  ScreenInsets SafeInsets() const { return safe_; }

 private:
  bool wentDown_ = false, wentUp_ = false, held_ = false;
  PointerPosition position_;
  std::bitset<static_cast<size_t>(Key::Count)> keysDown_;
  int width_ = 720, height_ = 1280;
  ScreenInsets safe_;
};

}  // namespace bv
