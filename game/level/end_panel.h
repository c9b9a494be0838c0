#pragma once
// The end panel's look and record: a clear and a loss read differently at a glance (colour
// and the card's band, in one weight), the buttons stay centred whether Next is offered or
// not, and the panel says how many volleys this attempt took, the player's best for the
// level, and the stars this clear earned beside the level's best stars (stars.h). The first
// clear that earns stars says what they mean.
// The best is kept in the store under "BestVolleys", a JSON object of "stage/level" (both
// counted from 0) to the fewest volleys of a clear; it is written once per clear.
#include <map>
#include <string>
#include <vector>

#include "engine/prefs/preference_store.h"
#include "engine/scene/behaviour.h"

namespace bv {

class GameController;
class PlayHud;
class Text;
class UiImage;
class UiRect;

inline constexpr const char* kBestVolleysKey = "BestVolleys";

// The stored bests; a missing or unreadable value reads as none.
std::map<std::string, int> ReadBestVolleys(const PreferenceStore& store);
std::string BestVolleysEntry(int stage, int level);

class EndPanel final : public Cloneable<EndPanel, Behaviour> {
 public:
  ObjectRef<GameController> Controller;
  ObjectRef<PlayHud> Hud;
  ObjectRef<Text> StatusText;
  ObjectRef<Text> RecordText;
  ObjectRef<UiImage> Band;
  ObjectRef<GameObject> NextButton;
  ObjectRef<UiRect> RetryRect;
  ObjectRef<UiRect> LevelsRect;
  ObjectRef<Text> StarsText;
  // Shown at the player's first clear: what the stars mean.
  ObjectRef<Text> StarsHintText;
  // The optional lines (the hint, the info line) close up when empty, and the card with them.
  ObjectRef<Text> InfoText;
  ObjectRef<UiRect> RecordRow;
  ObjectRef<UiRect> Card;
  float ButtonSpacing = 190;  // between the centres of neighbouring buttons

  // Fills the panel for the level that just ended, once per showing; the level controller
  // calls it in the frame of the end, so the first frame drawn already holds this level's
  // figures and look (the update alone would come a frame late).
  // The records the outcome earned (a new best, the stars) come back for the level's own save
  // to carry, so a clear is one write; empty when the panel was filled already.
  std::vector<PreferenceStore::StringMergeWrite> ShowOutcome();
  // Shown some other way than by a level's end: it saves what it earned itself.
  void Update() override;
  // A new attempt starts: the next showing is of a new outcome. Hidden by the browser the
  // panel keeps what it shows, so coming back shows the same figures ("New best!" stays).
  void Forget() { shown_ = false; }

 private:
  void Record(bool cleared, std::vector<PreferenceStore::StringMergeWrite>& earned);
  void ShowStars(bool cleared, int volleys, std::vector<PreferenceStore::StringMergeWrite>& earned);
  void LayOut();
  bool shown_ = false;
};

}  // namespace bv
