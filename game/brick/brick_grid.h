#pragma once
// The grid a brick was built in, as the brick sees it: the movement clock every moving
// brick follows, whether links to unbreakable bricks count in it, the bricks by the cell
// they were built in, and the rate-limited destroy sound. The grid builder is one; a brick
// reaches no further up than this.
#include "engine/core/vector2int.h"
#include "engine/scene/behaviour.h"

namespace bv {

class Brick;

class BrickGrid : public Behaviour {
 public:
  // 0 at every moving brick's home, 1 at its target.
  virtual float MoveClock() const = 0;
  // Links to unbreakable bricks hold bricks up in this grid (colour-mode levels only).
  virtual bool LinksToUnbreakable() const = 0;
  // The brick built in cell `position`, clamped to the grid; empty once destroyed.
  virtual Brick* GetBrickByPosition(Vector2Int position) const = 0;
  // The brick held by stone (or the stone itself) that stands in `cell` now, wherever it
  // was built; null when none does.
  virtual Brick* HeldBrickAt(Vector2Int cell) const = 0;
  virtual void PlayBrickDestroySound() = 0;

 protected:
  BrickGrid() = default;
  BrickGrid(const BrickGrid& o) = default;
};

}  // namespace bv
