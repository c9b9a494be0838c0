#pragma once
// Puts what the preference store says about itself on screen: a player who starts the game
// from its desktop entry or its web page never sees stderr, and would not know that
// progress is not being kept. Each sentence shows once, as the store gives it (once per
// cause and run); several wait their turn. Lives on an object that stays active, so it keeps
// listening while its card is down.
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/behaviour.h"

namespace bv {

class Notice;
class Text;

class StoreWarnings : public Cloneable<StoreWarnings, Behaviour> {
 public:
  ObjectRef<Notice> Card;
  std::vector<ObjectRef<Text>> Lines;  // the sentence, wrapped over these in order
  size_t LineWidth = 48;               // characters a line holds at its font size

  void Update() override;

  // `sentence` broken at spaces into lines of at most `width` characters (a longer word is
  // cut), at most `count` of them; text past the last line ends it in "...".
  static std::vector<std::string> Wrap(std::string_view sentence, size_t width, size_t count);

 private:
  std::deque<std::string> waiting_;
};

}  // namespace bv
