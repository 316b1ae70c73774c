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

bool LandMasses::Current(const HexData* h) const {
  const HexPoint& p = h->worldPosition;
  if (p.x < 0 || p.y < 0 || p.x >= width_ || p.y >= height_) return false;
  const size_t slot = static_cast<size_t>(p.y) * static_cast<size_t>(width_) + static_cast<size_t>(p.x);
  return hex_[slot] == h && biome_[slot] == h->biome;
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
}

bool LandMasses::Apart(const HexData* start, const HexData* goal) {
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

namespace {

// The memory of one returned path: every node and its control block in one allocation, which
// lives until the last node of the path (or of a path extended from it) is gone.
struct PathBlock {
  std::unique_ptr<unsigned char[]> memory;
  std::size_t used = 0;
  std::size_t size = 0;
};

template <class T>
struct BlockAllocator {
  using value_type = T;
  std::shared_ptr<PathBlock> block;

  explicit BlockAllocator(std::shared_ptr<PathBlock> b) : block(std::move(b)) {}
  template <class U>
  BlockAllocator(const BlockAllocator<U>& o) : block(o.block) {}

  T* allocate(std::size_t n) {
    constexpr std::size_t align = alignof(std::max_align_t);
    const std::size_t bytes = (n * sizeof(T) + align - 1) / align * align;
    if (block->used + bytes <= block->size) {
      T* p = reinterpret_cast<T*>(block->memory.get() + block->used);
      block->used += bytes;
      return p;
    }
    return static_cast<T*>(::operator new(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(p);
    if (bytes >= block->memory.get() && bytes < block->memory.get() + block->size) return;
    ::operator delete(p);
  }
  template <class U>
  bool operator==(const BlockAllocator<U>& o) const {
    return block == o.block;
  }
};

}  // namespace

PathPtr MakePath(const SearchScratch& scratch, int32_t node) {
  std::size_t count = 0;
  for (int32_t i = node; i >= 0; i = scratch.nodes[i].previous) ++count;
  std::vector<int32_t>& chain = const_cast<SearchScratch&>(scratch).chain;
  chain.resize(count);
  for (int32_t i = node, k = static_cast<int32_t>(count); i >= 0; i = scratch.nodes[i].previous)
    chain[--k] = i;
  // A node with its control block and allocator; generous, as the library's layout is its own.
  constexpr std::size_t kPerNode = (sizeof(HexPath<HexData>) + 96 + alignof(std::max_align_t) - 1) /
                                   alignof(std::max_align_t) * alignof(std::max_align_t);
  auto block = std::make_shared<PathBlock>();
  block->size = kPerNode * count;
  block->memory.reset(new unsigned char[block->size]);
  const BlockAllocator<HexPath<HexData>> alloc(block);
  PathPtr path;
  for (int32_t i : chain) {
    const auto& n = scratch.nodes[i];
    path = std::allocate_shared<const HexPath<HexData>>(alloc, n.hex, path, n.cost);
  }
  return path;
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

bool LandMasses::SearchLand(HexData* start, HexData* goal, int32_t& node) {
  if (!start || !goal || !labelled_ || !gridLinks_ || world_ != HexWorld::instance ||
      epoch_ != terrainEpoch || !Current(start) || !Current(goal))
    return false;
  SearchScratch& s = Scratch();
  s.Begin();
  if (s.width() != width_ || s.height() != height_) return false;
  // As Search, with the grid standing for the links and the labels for the biomes.
  auto slotOf = [&](const HexData* h) { return h->worldPosition.y * width_ + h->worldPosition.x; };
  const int32_t startSlot = slotOf(start), goalSlot = slotOf(goal);
  s.nodes.push_back({start, -1, startSlot, 0.0});
  s.Improves(startSlot, 0.0);
  // Every step costs 1 and the hex distance drops by at most 1 a step, so priorities are whole
  // and never fall below the one taken out last: one first-in first-out bucket per priority,
  // walked upwards, takes entries out in the queue's order.
  std::size_t used = 0, lowest = 0;
  auto push = [&](int priority, int32_t entry) {
    const std::size_t k = static_cast<std::size_t>(priority);
    if (k >= buckets_.size()) {
      buckets_.resize(k + 1);
      heads_.resize(k + 1, 0);
    }
    buckets_[k].push_back(entry);
    used = std::max(used, k + 1);
  };
  push(0, 0);
  const HexPoint goalPos = goal->worldPosition;
  int32_t found = -1, goalNode = -1;
  int goalCost = 0;
  for (;;) {
    while (lowest < used && heads_[lowest] == buckets_[lowest].size()) ++lowest;
    if (lowest == used) break;
    if (goalNode >= 0 && static_cast<std::size_t>(goalCost) <= lowest) {
      found = goalNode;
      break;
    }
    const int32_t index = buckets_[lowest][heads_[lowest]++];
    const SearchScratch::Node current = s.nodes[static_cast<std::size_t>(index)];
    if (s.IsClosed(current.slot)) continue;
    if (current.slot == goalSlot) {
      found = index;
      break;
    }
    s.Close(current.slot);
    const int x = current.slot % width_, y = current.slot / width_;
    const int total = static_cast<int>(current.cost) + 1;
    for (int d = 0; d < 6; ++d) {
      const int nx = x + kNeighborDx[y & 1][d], ny = y + kNeighborDy[d];
      if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
      const int32_t nSlot = ny * width_ + nx;
      if (s.IsClosed(nSlot) || mass_[static_cast<size_t>(nSlot)] < 0) continue;
      if (!s.Improves(nSlot, total)) continue;
      const int32_t nodeIndex = static_cast<int32_t>(s.nodes.size());
      s.nodes.push_back(
          {const_cast<HexData*>(hex_[static_cast<size_t>(nSlot)]), index, nSlot, static_cast<double>(total)});
      push(total + HexDistance(nx, ny, goalPos), nodeIndex);
      if (nSlot == goalSlot) {
        goalNode = nodeIndex;
        goalCost = total;
      }
    }
  }
  for (std::size_t k = 0; k < used; ++k) {
    buckets_[k].clear();
    heads_[k] = 0;
  }
  // The found path must still hold on the records; otherwise the labels are out of date.
  for (int32_t i = found; i > 0; i = s.nodes[static_cast<size_t>(i)].previous) {
    const HexData* h = s.nodes[static_cast<size_t>(i)].hex;
    if (!Current(h) || !Enterable(h)) {
      HexPathFinder::TerrainChanged();
      return false;
    }
  }
  node = found;
  return true;
}

}  // namespace detail

void HexPathFinder::TerrainChanged() { ++detail::terrainEpoch; }

PathPtr HexPathFinder::FindLandPath(HexData* start, HexData* destination) {
  detail::LandMasses& masses = detail::Masses();
  if (masses.Apart(start, destination)) return nullptr;
  if (int32_t node = -1; masses.SearchLand(start, destination, node))
    return node < 0 ? nullptr : detail::MakePath(detail::Scratch(), node);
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
