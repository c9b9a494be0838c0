// The shipped levels as a player sees them, each built in the game: no two bricks ever drawn
// over each other on the way to the end line, no two levels of one shape, every brick and
// counter easy to see.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "../game/game_fixture.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/text_label.h"
#include "game/brick/brick.h"

namespace bv::test {
namespace {

// Drawn squares may touch and graze; a tenth of a cell into each other on both axes is a
// brick drawn over another, its counter over the other's.
constexpr float kMaxOverlap = 0.1f;

// Two levels whose bricks stand in the same cells with the same movement, this share of the
// larger level's cells or more, play as one level with other counters.
constexpr double kMostSharedCells = 0.85;
// A counter is text on its brick; a brick a shape on the field.
constexpr float kCounterContrast = 4.5f, kBrickContrast = 3.0f;

// A brick's path for one swing, in the spawner's space, where a cell is one unit: from home
// at s = 0 to its target at s = 1, s being the shared eased clock; and the size of the
// square drawn for it, its body's.
struct Path {
  const Brick* brick;
  Vector3 home, target;
  Vector3 size;
};

Path PathOf(Brick& b) {
  GameObject* body = b.GetGameObject().ChildObject(0);
  const Vector3 size = body ? body->GetTransform().LocalScale() : Vector3::One();
  if (b.Properties.BrickType == BrickType::Unbreakable || b.Properties.MovementType == BrickMovement::Static) {
    const Vector3 p = b.GetTransform().LocalPosition();
    return {&b, p, p, size};
  }
  return {&b, b.HomePosition(), b.TargetPosition(), size};
}

// The part of [lo, hi] where |a + b s| stays under `limit`.
void Narrow(float a, float b, float limit, float& lo, float& hi) {
  if (std::fabs(b) < 1e-6f) {
    if (std::fabs(a) >= limit) hi = lo - 1;
    return;
  }
  float s0 = (-limit - a) / b, s1 = (limit - a) / b;
  if (s0 > s1) std::swap(s0, s1);
  lo = std::max(lo, s0);
  hi = std::min(hi, s1);
}

// Whether two bricks, moving on the one clock, are ever more than kMaxOverlap into each
// other on both axes during a swing. Their offset is linear in the clock, so the exact
// stretch of the swing where each axis overlaps is an interval.
bool EverOverlap(const Path& p, const Path& q) {
  const Vector3 a = p.home - q.home;
  const Vector3 b = (p.target - p.home) - (q.target - q.home);
  float lo = 0, hi = 1;
  Narrow(a.x, b.x, (p.size.x + q.size.x) / 2 - kMaxOverlap, lo, hi);
  Narrow(a.z, b.z, (p.size.z + q.size.z) / 2 - kMaxOverlap, lo, hi);
  return hi - lo > 1e-4f;
}

class LevelLayout : public GameFixture {
 protected:
  // Builds level `l` of stage `s` as the game does when a player taps to start.
  void Build(int s, int l) {
    GC().PlayLevel(s, l, true);
    Tick();
    Spawner().GenerateBricks();
    TickUntil([&] { return !GC().WaitForBricks; });
    Tick(7);  // every brick's first link check, 0.1 s after its creation step
  }
  std::vector<Brick*> Bricks() {
    std::vector<Brick*> out;
    for (auto* list : {&GC().RemainingBricks, &GC().RemainingSpecialBricks})
      for (size_t i = 0; i < list->Count(); ++i)
        if (Brick* b = (*list)[i].Get()) out.push_back(b);
    return out;
  }
  // Each level of the catalogue built in turn, with its name ("s2_05") and whether it is a
  // colour level.
  template <class F>
  void ForEachLevel(F each) {
    const std::vector<GameStage>& stages = GC().Stages;
    ASSERT_FALSE(stages.empty());
    for (int s = 0; s < static_cast<int>(stages.size()); ++s)
      for (int l = 0; l < static_cast<int>(stages[static_cast<size_t>(s)].Levels.size()); ++l) {
        const GameStage& stage = stages[static_cast<size_t>(s)];
        const GameLevel& level = stage.Levels[static_cast<size_t>(l)];
        Build(s, l);
        const std::string name = std::filesystem::path(level.LevelMapPath).stem().string();
        SCOPED_TRACE(name);
        each(name, level, stage.GenerateType == GameStageGeneratorType::DamageByPixel);
      }
  }
  float EndLineZ() {
    const Vector3 world = GC().CubeEndLine->GetTransform().Position();
    return Spawner().GetTransform().InverseTransformPoint(world).z;
  }
};

TEST_F(LevelLayout, NoBrickIsEverDrawnOverAnotherOnItsWayToTheEndLine) {
  UseShippedContent();
  Launch();
  int played = 0;
  ForEachLevel([&](const std::string& name, const GameLevel& level, bool colour) {
    // Brightness levels have neither movement nor stone: their bricks step down as one.
    if (!colour) return;
    const std::vector<Brick*> bricks = Bricks();
    ASSERT_FALSE(bricks.empty());
    ++played;
    // Cells as the source draws them: column from the left, row from the top of the grid.
    const int rows = level.LevelMap->Height() - 2;
    std::map<const Brick*, std::string> cell;
    for (const Brick* b : bricks)
      cell[b] = "(" + std::to_string(b->BrickPosition.x) + ", " + std::to_string(rows - 1 - b->BrickPosition.y) + ")";

    const float endLine = EndLineZ();
    std::map<std::pair<const Brick*, const Brick*>, int> firstStep;
    for (int step = 0; step < 100; ++step) {
      std::vector<Path> paths;
      for (Brick* b : bricks) paths.push_back(PathOf(*b));
      for (size_t i = 0; i < paths.size(); ++i)
        for (size_t j = i + 1; j < paths.size(); ++j)
          if (EverOverlap(paths[i], paths[j])) firstStep.emplace(std::pair{paths[i].brick, paths[j].brick}, step);
      // On until the loose brick farthest from the end line has reached it.
      float farthest = -1e9f;
      for (const Path& p : paths)
        if (!p.brick->ConnectedWithUnbreakable) farthest = std::max(farthest, std::min(p.home.z, p.target.z) - 0.5f);
      if (farthest < endLine) break;
      GC().StepBricksDown(-1e9f);  // an end line no brick reaches: the level stays in play
      Tick(7);                     // the check after the step, which may link the brick
    }
    if (firstStep.empty()) return;
    std::ostringstream msg;
    msg << "levels/" << name << ".png: " << firstStep.size()
        << " pair(s) of bricks drawn over each other, cells (column, row):";
    int shown = 0;
    for (const auto& [pair, step] : firstStep)
      if (++shown <= 12)
        msg << "\n  " << cell[pair.first] << " and " << cell[pair.second] << " after " << step << " step(s)";
    ADD_FAILURE() << msg.str();
  });
  EXPECT_GT(played, 0);
}

TEST_F(LevelLayout, EveryBrickAndCounterReadsAtAGlance) {
  UseShippedContent();
  Launch();
  GameObject* ground = S().Find("Ground");
  ASSERT_NE(ground, nullptr);
  const Color field = ground->GetComponent<MeshRenderer>()->DrawnColor();
  ForEachLevel([&](const std::string& name, const GameLevel&, bool colour) {
    const std::vector<Brick*> bricks = Bricks();
    ASSERT_FALSE(bricks.empty());
    std::set<int32_t> counters;
    int faint = 0, unread = 0;
    std::string example;
    for (Brick* b : bricks) {
      if (b->Properties.BrickType == BrickType::Unbreakable) continue;
      counters.insert(b->Properties.Damage);
      const Color body = b->GetGameObject().ChildObject(0)->GetComponent<MeshRenderer>()->DrawnColor();
      const Color text = b->GetGameObject().GetComponentInChildren<TextLabel>()->color;
      if (!colour && ContrastRatio(body, field) < kBrickContrast) {
        ++faint;
        example = "a brick of " + std::to_string(ContrastRatio(body, field)) + ":1 against the field";
      }
      if (text.a < 1 || ContrastRatio(text, body) < kCounterContrast) ++unread;
    }
    EXPECT_EQ(faint, 0) << name << ": " << faint << " brick(s) hard to tell from the field, such as " << example;
    EXPECT_EQ(unread, 0) << name << ": " << unread << " counter(s) see-through or hard to read on their brick";
    if (colour) {
      EXPECT_GE(counters.size(), 2u) << name << ": every brick shows the same counter";
    }
  });
}

// A level's bricks as cells of its own frame (column from its leftmost brick, row from its
// top one) with their movement, stone as a kind of its own: what a player sees of its shape.
using Layout = std::set<std::tuple<int, int, int>>;

Layout LayoutOf(const std::vector<Brick*>& bricks) {
  float left = 1e9f, top = -1e9f;
  for (const Brick* b : bricks) {
    const Vector3 p = b->GetTransform().LocalPosition();
    left = std::min(left, p.x);
    top = std::max(top, p.z);
  }
  Layout out;
  for (const Brick* b : bricks) {
    const Vector3 p = b->GetTransform().LocalPosition();
    const int kind =
        b->Properties.BrickType == BrickType::Unbreakable ? -1 : static_cast<int>(b->Properties.MovementType);
    out.emplace(static_cast<int>(std::lround(p.x - left)), static_cast<int>(std::lround(top - p.z)), kind);
  }
  return out;
}

TEST_F(LevelLayout, NoTwoLevelsShareTheirShape) {
  UseShippedContent();
  Launch();
  std::vector<std::pair<std::string, Layout>> layouts;
  ForEachLevel([&](const std::string& name, const GameLevel&, bool) {
    layouts.emplace_back(name, LayoutOf(Bricks()));
    ASSERT_FALSE(layouts.back().second.empty());
  });
  for (size_t i = 0; i < layouts.size(); ++i)
    for (size_t j = i + 1; j < layouts.size(); ++j) {
      const Layout &a = layouts[i].second, &b = layouts[j].second;
      size_t shared = 0;
      for (const auto& c : a) shared += b.count(c);
      const double share = static_cast<double>(shared) / static_cast<double>(std::max(a.size(), b.size()));
      EXPECT_LT(share, kMostSharedCells) << layouts[i].first << " and " << layouts[j].first << " share "
                                         << std::lround(100 * share) << "% of their cells";
    }
}

}  // namespace
}  // namespace bv::test
