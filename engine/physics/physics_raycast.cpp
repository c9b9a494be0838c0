// Ray casts: 3D rays against every registered collider's volume, the bounds of all of them
// kept in one list and a grid over the ground between changes.
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/physics_world_impl.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace bv {

using detail::Slot;

void PhysicsWorld::Impl::ListRayCandidates() {
  rayCandidates.clear();
  for (uint32_t i = 0; i < slots.size(); ++i) {
    Slot& s = slots[i];
    if (!s.collider) continue;
    ShapeOf(s);
    if (!s.shape.hasBounds) detail::SetBounds(s.shape);
    rayCandidates.push_back({s.shape.boundsMin, s.shape.boundsMax, LayerBit(s.collider->Layer()), i});
  }
  rayCandidatesEpoch = shapeEpoch;
  rayCandidatesTouches = Transform::TouchCount();
  GridRayCandidates();
}

namespace {

bool Finite(float v) { return std::isfinite(v) && std::fabs(v) < 1e7f; }

int CellOf(float v, float origin, float cell, int n) {
  float c = std::floor((v - origin) / cell);
  return c < 0 ? 0 : c >= static_cast<float>(n - 1) ? n - 1 : static_cast<int>(c);
}

}  // namespace

void PhysicsWorld::Impl::GridRayCandidates() {
  RayGrid& g = rayGrid;
  g.everywhere.clear();
  g.items.clear();
  g.seen.assign(rayCandidates.size(), g.ray);
  // The grid covers where most colliders are: one far off (a template parked out of sight)
  // would stretch every cell, so it is asked by every ray instead, as one without finite
  // bounds is.
  std::vector<float> xs, zs;
  for (const RayCandidate& r : rayCandidates)
    if (Finite(r.boundsMin.x) && Finite(r.boundsMin.z) && Finite(r.boundsMax.x) && Finite(r.boundsMax.z)) {
      xs.push_back(0.5f * (r.boundsMin.x + r.boundsMax.x));
      zs.push_back(0.5f * (r.boundsMin.z + r.boundsMax.z));
    }
  float coreLo[2] = {0, 0}, coreHi[2] = {0, 0};
  for (int a = 0; a < 2 && !xs.empty(); ++a) {
    std::vector<float>& v = a == 0 ? xs : zs;
    auto at = [&](size_t k) {
      std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
      return v[k];
    };
    const float p10 = at(v.size() / 10), p90 = at(v.size() - 1 - v.size() / 10);
    const float span = std::max(p90 - p10, 1.0f);
    coreLo[a] = p10 - span;
    coreHi[a] = p90 + span;
  }
  auto gridable = [&](const RayCandidate& r) {
    return Finite(r.boundsMin.x) && Finite(r.boundsMin.z) && Finite(r.boundsMax.x) && Finite(r.boundsMax.z) &&
           r.boundsMin.x >= coreLo[0] && r.boundsMax.x <= coreHi[0] && r.boundsMin.z >= coreLo[1] &&
           r.boundsMax.z <= coreHi[1];
  };
  float lo[2] = {kInfinity, kInfinity}, hi[2] = {-kInfinity, -kInfinity};
  size_t gridded = 0;
  for (uint32_t i = 0; i < rayCandidates.size(); ++i) {
    const RayCandidate& r = rayCandidates[i];
    if (!gridable(r)) {
      g.everywhere.push_back(i);
      continue;
    }
    lo[0] = std::min(lo[0], r.boundsMin.x), lo[1] = std::min(lo[1], r.boundsMin.z);
    hi[0] = std::max(hi[0], r.boundsMax.x), hi[1] = std::max(hi[1], r.boundsMax.z);
    ++gridded;
  }
  if (gridded == 0) {
    g.nx = g.nz = 0;
    return;
  }
  // About one collider a cell, at most 128 cells a side. The margin is far above the
  // rounding of the walk through the cells and far below a cell.
  const float extentX = hi[0] - lo[0], extentZ = hi[1] - lo[1];
  g.margin = 1e-3f * (1 + std::max(extentX, extentZ));
  float cell = std::sqrt(std::max(extentX * extentZ, 1e-6f) / static_cast<float>(gridded));
  cell = std::max({cell, extentX / 128, extentZ / 128, 4 * g.margin});
  g.cell = cell;
  g.x0 = lo[0] - g.margin;
  g.z0 = lo[1] - g.margin;
  g.nx = std::max(1, static_cast<int>(std::ceil((extentX + 2 * g.margin) / cell)));
  g.nz = std::max(1, static_cast<int>(std::ceil((extentZ + 2 * g.margin) / cell)));
  // Two passes (count, then place) keep each cell's candidates in one run, in slot order.
  std::vector<uint32_t>& start = g.start;
  start.assign(static_cast<size_t>(g.nx * g.nz) + 1, 0);
  auto each = [&](auto&& f) {
    for (uint32_t i = 0; i < rayCandidates.size(); ++i) {
      const RayCandidate& r = rayCandidates[i];
      if (!gridable(r)) continue;
      const int i0 = CellOf(r.boundsMin.x - g.margin, g.x0, cell, g.nx),
                i1 = CellOf(r.boundsMax.x + g.margin, g.x0, cell, g.nx);
      const int j0 = CellOf(r.boundsMin.z - g.margin, g.z0, cell, g.nz),
                j1 = CellOf(r.boundsMax.z + g.margin, g.z0, cell, g.nz);
      for (int j = j0; j <= j1; ++j)
        for (int c = i0; c <= i1; ++c) f(static_cast<size_t>(j * g.nx + c), i);
    }
  };
  each([&](size_t cellIndex, uint32_t) { ++start[cellIndex + 1]; });
  for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
  g.items.resize(start.back());
  std::vector<uint32_t> fill(start.begin(), start.end() - 1);
  each([&](size_t cellIndex, uint32_t i) { g.items[fill[cellIndex]++] = i; });
}

void PhysicsWorld::Impl::RayTest(uint32_t candidate, Vector3 origin, Vector3 dir, float maxDistance, uint32_t layerMask,
                                 std::optional<RaycastHit>& best, uint32_t& bestSerial) {
  const RayCandidate& r = rayCandidates[candidate];
  if (!(layerMask & r.layerBit) || !detail::SegmentMeetsBox(r.boundsMin, r.boundsMax, origin, dir, maxDistance)) return;
  Slot& s = slots[r.slot];  // its shape is current: nothing has changed since the list
  auto entry = detail::IntersectRay(s.shape, origin, dir, maxDistance);
  if (!entry) return;
  // The nearest hit; of hits at one distance, the collider registered first: whatever the
  // order the candidates are asked in.
  if (best && (entry->distance > best->distance || (entry->distance == best->distance && s.serial > bestSerial)))
    return;
  best = RaycastHit{origin + dir * entry->distance, entry->normal, entry->distance, &s.collider->GetGameObject(),
                    s.collider};
  bestSerial = s.serial;
}

std::optional<RaycastHit> PhysicsWorld::Impl::Raycast(Vector3 origin, Vector3 direction, float maxDistance,
                                                      uint32_t layerMask) {
  Vector3 dir = direction.Normalized();
  if (dir == Vector3::Zero() || !(maxDistance >= 0)) return std::nullopt;
  if (rayCandidatesEpoch != shapeEpoch || rayCandidatesTouches != Transform::TouchCount()) ListRayCandidates();
  std::optional<RaycastHit> best;
  uint32_t bestSerial = 0;
  RayGrid& g = rayGrid;
  for (uint32_t i : g.everywhere) RayTest(i, origin, dir, maxDistance, layerMask, best, bestSerial);
  if (g.nx == 0) return best;
  if (++g.ray == 0) {  // wrapped: no candidate may look asked already
    std::fill(g.seen.begin(), g.seen.end(), 0);
    g.ray = 1;
  }
  auto visitCell = [&](int c, int j) {
    const size_t cellIndex = static_cast<size_t>(j * g.nx + c);
    for (uint32_t k = g.start[cellIndex]; k < g.start[cellIndex + 1]; ++k) {
      const uint32_t i = g.items[k];
      if (g.seen[i] == g.ray) continue;
      g.seen[i] = g.ray;
      RayTest(i, origin, dir, maxDistance, layerMask, best, bestSerial);
    }
  };
  // The stretch of the ray over the grid, in the ground plane.
  const float gridLo[2] = {g.x0, g.z0};
  const float gridHi[2] = {g.x0 + static_cast<float>(g.nx) * g.cell, g.z0 + static_cast<float>(g.nz) * g.cell};
  const float o[2] = {origin.x, origin.z}, d[2] = {dir.x, dir.z};
  float t0 = 0, t1 = maxDistance;
  for (int a = 0; a < 2; ++a) {
    if (d[a] == 0) {
      if (o[a] < gridLo[a] || o[a] > gridHi[a]) return best;
      continue;
    }
    float ta = (gridLo[a] - o[a]) / d[a], tb = (gridHi[a] - o[a]) / d[a];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
  }
  if (!(t0 <= t1)) return best;
  const int n[2] = {g.nx, g.nz};
  // Columns across the axis the ray runs along most; in each, the rows the ray passes.
  const int a = std::fabs(d[0]) >= std::fabs(d[1]) ? 0 : 1, b = 1 - a;
  if (std::fabs(d[a]) < 1e-6f) {  // (nearly) straight down or up: about one spot
    // An axis the ray does not move along stays where it is, however long the ray.
    auto at = [&](int axis, float t) { return d[axis] == 0 ? o[axis] : o[axis] + t * d[axis]; };
    const float lo = std::min(at(0, t0), at(0, t1)), hi = std::max(at(0, t0), at(0, t1));
    const float loZ = std::min(at(1, t0), at(1, t1)), hiZ = std::max(at(1, t0), at(1, t1));
    for (int j = CellOf(loZ - g.margin, g.z0, g.cell, g.nz); j <= CellOf(hiZ + g.margin, g.z0, g.cell, g.nz); ++j)
      for (int c = CellOf(lo - g.margin, g.x0, g.cell, g.nx); c <= CellOf(hi + g.margin, g.x0, g.cell, g.nx); ++c)
        visitCell(c, j);
    return best;
  }
  const float step = d[a] > 0 ? 1.0f : -1.0f;
  const float tMargin = 2 * g.margin / std::fabs(d[a]);
  const float origin0[2] = {g.x0, g.z0};
  const int first = CellOf(o[a] + t0 * d[a] - step * g.margin, origin0[a], g.cell, n[a]);
  const int last = CellOf(o[a] + t1 * d[a] + step * g.margin, origin0[a], g.cell, n[a]);
  for (int c = first;; c += d[a] > 0 ? 1 : -1) {
    const float nearEdge = origin0[a] + static_cast<float>(d[a] > 0 ? c : c + 1) * g.cell;
    const float farEdge = origin0[a] + static_cast<float>(d[a] > 0 ? c + 1 : c) * g.cell;
    const float tIn = std::max(t0, (nearEdge - o[a]) / d[a] - tMargin);
    const float tOut = std::min(t1, (farEdge - o[a]) / d[a] + tMargin);
    // Nothing not yet asked meets the ray before this column.
    if (best && best->distance + tMargin < tIn) break;
    if (tIn <= tOut) {
      const float bIn = o[b] + tIn * d[b], bOut = o[b] + tOut * d[b];
      const int r0 = CellOf(std::min(bIn, bOut) - g.margin, origin0[b], g.cell, n[b]);
      const int r1 = CellOf(std::max(bIn, bOut) + g.margin, origin0[b], g.cell, n[b]);
      for (int r = r0; r <= r1; ++r) a == 0 ? visitCell(c, r) : visitCell(r, c);
    }
    if (c == last) break;
  }
  return best;
}

std::optional<RaycastHit> PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance,
                                                uint32_t layerMask) const {
  return impl_->Raycast(origin, direction, maxDistance, layerMask);
}

// --- Free function ------------------------------------------------------------------

std::optional<RaycastHit> Raycast(const Scene& scene, Vector3 origin, Vector3 direction, float maxDistance,
                                  uint32_t layerMask) {
  if (PhysicsWorld* world = scene.GetService<PhysicsWorld>())
    return world->Raycast(origin, direction, maxDistance, layerMask);
  static bool told = false;
  if (!told) {
    told = true;
    LogEngine("physics", "Raycast found no PhysicsWorld in the scene: install one with PhysicsWorld::Install(scene)");
  }
  return std::nullopt;
}

}  // namespace bv
