#include "model/HexPathFinder.h"

#include <algorithm>
#include <atomic>

#include "model/HexWorld.h"

namespace tarnwick::shared::hex::pathfinding {
namespace detail {

void SearchScratch::Begin() {
  nodes.clear();
  queue.Clear();
  extra_.clear();
  const HexWorld* world = HexWorld::instance;
  const int w = world ? world->worldHexWidth() : 0;
  const int h = world ? world->worldHexHeight() : 0;
  if (w != width_ || h != height_) {
    width_ = w;
    height_ = h;
    marks_.assign(static_cast<std::size_t>(w) * h, Mark{});
    generation_ = 0;
  }
  if (++generation_ == 0) {  // wrapped: old marks could match again
    std::fill(marks_.begin(), marks_.end(), Mark{});
    generation_ = 1;
  }
}

int32_t SearchScratch::ExtraSlot(const HexData* hex) {
  auto it = extra_.find(hex);
  if (it != extra_.end()) return it->second;
  const std::size_t slot = static_cast<std::size_t>(width_) * height_ + extra_.size();
  if (slot >= marks_.size()) Grow(slot + 1);
  extra_.emplace(hex, static_cast<int32_t>(slot));
  return static_cast<int32_t>(slot);
}

void SearchScratch::Grow(std::size_t n) { marks_.resize(n, Mark{}); }

SearchScratch& Scratch() {
  static thread_local SearchScratch scratch;
  return scratch;
}

namespace {
std::atomic<uint64_t> terrainEpoch{1};

bool Enterable(const HexData* h) {
  return h->biome != BiomeEnum::Ocean && h->biome != BiomeEnum::Lake && h->biome != BiomeEnum::Mountain;
}
}  // namespace

LandMasses& Masses() {
  static thread_local LandMasses masses;
  return masses;
}

void LandMasses::Label() {
  const HexWorld* world = HexWorld::instance;
  world_ = world;
  epoch_ = terrainEpoch;
  width_ = world ? world->worldHexWidth() : 0;
  height_ = world ? world->worldHexHeight() : 0;
  const size_t n = static_cast<size_t>(width_) * static_cast<size_t>(height_);
  mass_.assign(n, -1);
  hex_.assign(n, nullptr);
  biome_.assign(n, BiomeEnum::Ocean);
  labelled_ = true;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const size_t slot = static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
      const HexData* h = world->GetHexData(x, y);
      if (h && (h->worldPosition.x != x || h->worldPosition.y != y)) h = nullptr;
      hex_[slot] = h;
      if (h) biome_[slot] = h->biome;
    }
  gridLinks_ = true;
  for (int y = 0; y < height_ && gridLinks_; ++y)
    for (int x = 0; x < width_ && gridLinks_; ++x) {
      const HexData* h = hex_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
      if (!h) continue;
      for (int d = 0; d < 6; ++d) {
        const int nx = x + kNeighborDx[y & 1][d], ny = y + kNeighborDy[d];
        const HexData* expected =
            nx >= 0 && ny >= 0 && nx < width_ && ny < height_
                ? hex_[static_cast<size_t>(ny) * static_cast<size_t>(width_) + static_cast<size_t>(nx)]
                : nullptr;
        if (h->neighbors[static_cast<size_t>(d)] != expected) {
          gridLinks_ = false;
          break;
        }
      }
    }
  std::vector<size_t> open;
  int32_t next = 0;
  for (size_t seed = 0; seed < n && labelled_; ++seed) {
    if (!hex_[seed] || mass_[seed] >= 0 || !Enterable(hex_[seed])) continue;
    mass_[seed] = next;
    open.assign(1, seed);
    while (!open.empty() && labelled_) {
      const HexData* h = hex_[open.back()];
      open.pop_back();
      for (const HexData* nb : h->neighbors) {
        if (!nb || !Enterable(nb)) continue;
        // Labels stand for the search only where every link is on the grid and runs both ways.
        if (!Current(nb) || std::find(nb->neighbors.begin(), nb->neighbors.end(), h) == nb->neighbors.end()) {
          labelled_ = false;
          break;
        }
        const size_t slot = static_cast<size_t>(nb->worldPosition.y) * static_cast<size_t>(width_) +
                            static_cast<size_t>(nb->worldPosition.x);
        if (mass_[slot] < 0) {
          mass_[slot] = next;
          open.push_back(slot);
        }
      }
    }
    ++next;
  }
  exits_.assign(labelled_ ? n : 0, 0);
  cube_.assign(labelled_ ? n : 0, Cube{0, 0});
  if (!labelled_) return;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const size_t slot = static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
      cube_[slot] = Cube{static_cast<int16_t>(x - (y - (y & 1)) / 2), static_cast<int16_t>(y)};
      uint8_t exits = 0;
      for (int d = 0; d < 6; ++d) {
        const int nx = x + kNeighborDx[y & 1][d], ny = y + kNeighborDy[d];
        if (nx >= 0 && ny >= 0 && nx < width_ && ny < height_ &&
            mass_[static_cast<size_t>(ny) * static_cast<size_t>(width_) + static_cast<size_t>(nx)] >= 0)
          exits = static_cast<uint8_t>(exits | 1u << d);
      }
      exits_[slot] = exits;
    }
  // Cube coordinates are kept in 16 bits; larger worlds search over the records.
  if (width_ > 16000 || height_ > 16000) gridLinks_ = false;
}

bool LandMasses::Apart(const HexData* start, const HexData* goal) {
  LastSearchEntries() = 0;  // a search answered here enqueues nothing; one that runs sets its own
  if (!start || !goal || start == goal) return false;
  const HexWorld* world = HexWorld::instance;
  if (!world) return false;
  auto around = [&](const HexData* h) {
    if (!Current(h)) return false;
    for (const HexData* nb : h->neighbors)
      if (nb && !Current(nb)) return false;
    return true;
  };
  const bool stale = world_ != world || width_ != world->worldHexWidth() ||
                     height_ != world->worldHexHeight() || epoch_ != terrainEpoch;
  if (stale || !around(start) || !around(goal)) {
    Label();
    if (!around(start) || !around(goal)) return false;
  }
  if (!labelled_) return false;
  auto massOf = [&](const HexData* h) {
    return mass_[static_cast<size_t>(h->worldPosition.y) * static_cast<size_t>(width_) +
                 static_cast<size_t>(h->worldPosition.x)];
  };
  const int32_t target = massOf(goal);
  if (target < 0) return true;
  for (const HexData* nb : start->neighbors)
    if (nb && massOf(nb) == target) return false;
  return true;
}

PathPtr MakePath(const SearchScratch& scratch, int32_t node) {
  std::size_t count = 0;
  for (int32_t i = node; i >= 0; i = scratch.nodes[static_cast<std::size_t>(i)].previous) ++count;
  std::vector<HexPath<HexData>::Step> steps(count);
  for (int32_t i = node; i >= 0; i = scratch.nodes[static_cast<std::size_t>(i)].previous) {
    const SearchScratch::Node& n = scratch.nodes[static_cast<std::size_t>(i)];
    steps[--count] = {n.hex, n.cost};
  }
  return std::make_shared<const HexPath<HexData>>(std::move(steps));
}

std::size_t& LastSearchEntries() {
  static thread_local std::size_t entries = 0;
  return entries;
}

}  // namespace detail

namespace {
bool IsWater(const HexData* h) { return h->biome == BiomeEnum::Ocean || h->biome == BiomeEnum::Lake; }
}  // namespace

PathPtr HexPathFinder::FindPath(HexData* start, HexData* destination) {
  return detail::FindPathWith(
      start, destination,
      [](HexData*, double& cost) {
        cost = 1.0;
        return true;
      },
      true);
}

namespace detail {

bool LandMasses::Usable(const HexData* start, const HexData* goal) const {
  return start && goal && labelled_ && gridLinks_ && world_ == HexWorld::instance && epoch_ == terrainEpoch &&
         Current(start) && Current(goal);
}

uint32_t LandMasses::BeginCostSearch() {
  const std::size_t n = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  if (costStamps_.size() != n) {
    costStamps_.assign(n, 0);
    costCells_.assign(n, CostCell{0.0, 0.0});
    costParents_.assign(n, -1);
    costGeneration_ = 0;
  }
  if (++costGeneration_ >= (1u << 30)) {  // stamps would wrap: old ones could match again
    std::fill(costStamps_.begin(), costStamps_.end(), 0u);
    costGeneration_ = 1;
  }
  return 4 * costGeneration_;
}

bool& RecordsOnly() {
  static thread_local bool recordsOnly = false;
  return recordsOnly;
}

bool LandMasses::SearchLand(HexData* start, HexData* goal, PathPtr& path) {
  if (RecordsOnly() || !Usable(start, goal)) return false;
  const std::size_t n = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  if (cells_.size() != n) {
    cells_.assign(n, Cell{0, 0, -1});
    generation_ = 0;
  }
  if (++generation_ >= (1u << 31)) {  // stamps would wrap: old ones could match again
    std::fill(cells_.begin(), cells_.end(), Cell{0, 0, -1});
    generation_ = 1;
  }
  const uint32_t open = 2 * generation_, closed = open + 1;
  Cell* const cells = cells_.data();
  const uint8_t* const exits = exits_.data();
  const Cube* const cube = cube_.data();
  // As Search, with the grid standing for the links and the labels for the biomes.
  auto slotOf = [&](const HexData* h) { return h->worldPosition.y * width_ + h->worldPosition.x; };
  const int32_t startSlot = slotOf(start), goalSlot = slotOf(goal);
  const int gx = cube[goalSlot].x, gz = cube[goalSlot].z;
  auto distance = [gx, gz](int x, int z) {
    const int dx = x - gx, dz = z - gz, dy = dx + dz;
    return ((dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy) + (dz < 0 ? -dz : dz)) / 2;
  };
  // Direction d moves the cube coordinates alike on every row; the slot moves by a row's parity.
  static constexpr int kCubeDx[6] = {0, 1, 1, 0, -1, -1}, kCubeDz[6] = {1, 0, -1, -1, 0, 1};
  int32_t slotStep[2][6];
  for (int p = 0; p < 2; ++p)
    for (int d = 0; d < 6; ++d) slotStep[p][d] = kNeighborDy[d] * width_ + kNeighborDx[p][d];

  // Every step costs 1 and the hex distance changes by at most 1 a step, so a hex entered
  // from one taken out at priority f goes in at f, f + 1 or f + 2: three first-in first-out
  // buckets, turned as the lowest runs empty, take entries out in the queue's order.
  for (int k = 0; k < 3; ++k) {
    ring_[k].clear();
    heads_[k] = 0;
  }
  int lowest = distance(cube[startSlot].x, cube[startSlot].z);
  int bucket = 0;  // ring_[bucket] holds priority `lowest`
  std::size_t pending = 0, entries = 0;
  cells[startSlot] = Cell{open, 0, -1};
  ring_[0].push_back(startSlot);
  ++pending;
  ++entries;
  int32_t found = -1;
  int goalCost = -1;
  while (pending > 0) {
    while (heads_[bucket] == ring_[bucket].size()) {
      ring_[bucket].clear();
      heads_[bucket] = 0;
      bucket = bucket == 2 ? 0 : bucket + 1;
      ++lowest;
    }
    if (goalCost >= 0 && goalCost <= lowest) {
      found = goalSlot;
      break;
    }
    const int32_t slot = ring_[bucket][heads_[bucket]++];
    --pending;
    Cell& current = cells[slot];
    if (current.stamp == closed) continue;
    if (slot == goalSlot) {
      found = slot;
      break;
    }
    current.stamp = closed;
    const int total = current.cost + 1;
    const int cx = cube[slot].x, cz = cube[slot].z;
    const int32_t* step = slotStep[cz & 1];
    for (unsigned e = exits[slot]; e; e &= e - 1) {
      const int d = __builtin_ctz(e);
      const int32_t next = slot + step[d];
      Cell& c = cells[next];
      if (c.stamp == closed || (c.stamp == open && c.cost <= total)) continue;
      c = Cell{open, total, slot};
      const int f = total + distance(cx + kCubeDx[d], cz + kCubeDz[d]);
      int k = bucket + (f - lowest);
      if (k > 2) k -= 3;
      ring_[k].push_back(next);
      ++pending;
      ++entries;
      if (next == goalSlot) goalCost = total;
    }
  }
  LastSearchEntries() = entries;
  if (found < 0) {
    path = nullptr;
    return true;
  }
  // The found path must still hold on the records; otherwise the labels are out of date.
  std::size_t count = 1;
  for (int32_t i = found; i != startSlot; i = cells[i].parent, ++count) {
    const HexData* h = hex_[static_cast<std::size_t>(i)];
    if (!Current(h) || !Enterable(h)) {
      HexPathFinder::TerrainChanged();
      return false;
    }
  }
  std::vector<HexPath<HexData>::Step> steps(count);
  for (int32_t i = found; count > 0; i = cells[i].parent)
    steps[--count] = {const_cast<HexData*>(hex_[static_cast<std::size_t>(i)]),
                      static_cast<double>(cells[i].cost)};
  path = std::make_shared<const HexPath<HexData>>(std::move(steps));
  return true;
}

}  // namespace detail

void HexPathFinder::TerrainChanged() { ++detail::terrainEpoch; }

PathPtr HexPathFinder::FindLandPath(HexData* start, HexData* destination) {
  detail::LandMasses& masses = detail::Masses();
  if (masses.Apart(start, destination)) return nullptr;
  if (PathPtr path; masses.SearchLand(start, destination, path)) return path;
  return detail::FindPathWith(
      start, destination,
      [](HexData* n, double& cost) {
        cost = 1.0;
        return !IsWater(n) && n->biome != BiomeEnum::Mountain;
      },
      true);
}

PathPtr HexPathFinder::FindConnectedLandPath(HexData* start, HexData* destination) {
  if (detail::Masses().Apart(start, destination)) return nullptr;
  return detail::FindPathWith(
      start, destination,
      [](HexData* n, double& cost) {
        cost = 1.0;
        if (IsWater(n) || n->biome == BiomeEnum::Mountain) return false;
        return n->urbanImprovement && n->urbanImprovement->type != game::UrbanImprovementTypeEnum::None;
      },
      true);
}

PathPtr HexPathFinder::FindWaterPath(HexData* start, HexData* destination) {
  return detail::FindPathWith(
      start, destination,
      [](HexData* n, double& cost) {
        cost = 1.0;
        if (IsWater(n)) return true;
        if (n->biome == BiomeEnum::Mountain) return false;
        return n->city != nullptr;
      },
      true);
}

double HexPathFinder::land_distance(const HexData* /*from*/, const HexData* to) {
  double cost = HexWorld::GetLandCostFromBiomeForPathfinding(to->biome);
  if (to->urbanImprovement) {
    const HexWorld* world = HexWorld::instance;
    if (to->urbanImprovement->type == game::UrbanImprovementTypeEnum::Roads)
      cost /= static_cast<double>(world ? world->roadRatio : 1.0f);
    else if (to->urbanImprovement->type == game::UrbanImprovementTypeEnum::Railroads)
      cost /= static_cast<double>(world ? world->railRoadRatio : 1.0f);
  }
  return cost;
}

bool HexPathFinder::PathTraverseOcean(const HexPath<HexData>& path) {
  for (const HexData* h : path)
    if (h->biome == BiomeEnum::Ocean) return true;
  return false;
}

bool HexPathFinder::PathTraverseOcean(const PathPtr& path) { return path && PathTraverseOcean(*path); }

}  // namespace tarnwick::shared::hex::pathfinding
