#pragma once
// The end panel's look and record: a clear and a loss read differently at a glance (colour,
// weight and the card's band), the buttons stay centred whether Next is offered or not, and
// the panel says how many volleys this attempt took and the player's best for the level.
// The best is kept in the store under "BestVolleys", a JSON object of "stage/level" (both
// counted from 0) to the fewest volleys of a clear; it is written once per clear.
#include <map>
#include <string>

#include "engine/scene/behaviour.h"

namespace bv {

class GameController;
class PlayHud;
class PreferenceStore;
class Text;
class UiImage;
class UiRect;

inline constexpr const char* kBestVolleysKey = "BestVolleys";

// The stored bests; a missing or unreadable value reads as none.
std::map<std::string, int> ReadBestVolleys(const PreferenceStore& store);
std::string BestVolleysEntry(int stage, int level);

class EndPanel : public Cloneable<EndPanel, Behaviour> {
 public:
  ObjectRef<GameController> Controller;
  ObjectRef<PlayHud> Hud;
  ObjectRef<Text> StatusText;
  ObjectRef<Text> RecordText;
  ObjectRef<UiImage> Band;
  ObjectRef<GameObject> NextButton;
  ObjectRef<UiRect> RetryRect;
  // With no info line (most levels) the record takes its place and the card closes up.
  ObjectRef<Text> InfoText;
  ObjectRef<UiRect> RecordRow;
  ObjectRef<UiRect> Card;
  float ButtonGap = 130;  // from the centre to each of two buttons

  void Update() override;
  void OnDisable() override { shown_ = false; }

 private:
  void Record(bool cleared);
  bool shown_ = false;
};

}  // namespace bv
