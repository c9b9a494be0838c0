#pragma once
// What the player sees and hears of the level's rules: the panels of each phase, the
// level's number and stage on them, the end panel's status and info lines, the end sound,
// the Next button and the "End" camera. It listens to the rules' events and changes none of
// their state.
namespace bv {

class GameController;

class LevelPresenter {
 public:
  // Binds the presenter to `level`'s rules, for as long as `level` lives.
  static void Listen(GameController& level);
  // Points 1 and 2 of the guide line onto its origin: nothing is drawn.
  static void FoldShootLine(GameController& level);
};

}  // namespace bv
