#include "model/HexPathFinder.h"

#include <algorithm>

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

PathPtr MakePath(const SearchScratch& scratch, int32_t node) {
  std::vector<int32_t> chain;
  for (int32_t i = node; i >= 0; i = scratch.nodes[i].previous) chain.push_back(i);
  PathPtr path = HexPath<HexData>::Start(scratch.nodes[chain.back()].hex);
  for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) {
    const auto& n = scratch.nodes[*it];
    path = std::make_shared<const HexPath<HexData>>(n.hex, path, n.cost);
  }
  return path;
}

}  // namespace detail

namespace {
bool IsWater(const HexData* h) { return h->biome == BiomeEnum::Ocean || h->biome == BiomeEnum::Lake; }
}  // namespace

PathPtr HexPathFinder::FindPath(HexData* start, HexData* destination) {
  return detail::FindPathWith(start, destination, [](HexData*, double& cost) {
    cost = 1.0;
    return true;
  });
}

PathPtr HexPathFinder::FindLandPath(HexData* start, HexData* destination) {
  return detail::FindPathWith(start, destination, [](HexData* n, double& cost) {
    cost = 1.0;
    return !IsWater(n) && n->biome != BiomeEnum::Mountain;
  });
}

PathPtr HexPathFinder::FindConnectedLandPath(HexData* start, HexData* destination) {
  return detail::FindPathWith(start, destination, [](HexData* n, double& cost) {
    cost = 1.0;
    if (IsWater(n) || n->biome == BiomeEnum::Mountain) return false;
    return n->urbanImprovement && n->urbanImprovement->type != game::UrbanImprovementTypeEnum::None;
  });
}

PathPtr HexPathFinder::FindWaterPath(HexData* start, HexData* destination) {
  return detail::FindPathWith(start, destination, [](HexData* n, double& cost) {
    cost = 1.0;
    if (IsWater(n)) return true;
    if (n->biome == BiomeEnum::Mountain) return false;
    return n->city != nullptr;
  });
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
