/*
 * Numbers the connected areas of land and of water by flood fill, then compares the numbers of two
 * hexes to decide whether a path search is worth starting. ReachabilityScope makes the labels if
 * there are none and drops them when it ends; in between, LandPath and WaterPath ask the labels
 * first and run the path finder only when the answer is not a plain no. The labels are shared by
 * the whole file and do not follow the map by themselves, so a city founded while they exist has
 * to be reported through CityPlaced.
 */
#include "turn/Reachability.h"

#include <algorithm>

#include "model/HexWorld.h"
#include "rules/Player.h"
#include "rules/Unit.h"

namespace tarnwick::shared::game {

namespace {

using hex::BiomeEnum;
using hex::HexData;

struct Labels {
  // Serves only as the mark that labels exist; it is never read through after Rebuild.
  const hex::HexWorld* world = nullptr;
  int width = 0, height = 0;
  // Row by row, index y * width + x: in a world 10 wide, hex (3, 2) is entry 23. Equal numbers
  // from 0 up mean connected hexes. A city on plain land has an entry in both lists.
  std::vector<int32_t> land, water;  // -1: not of that kind
};
Labels g_labels;

bool Water(const HexData* h) { return h->biome == BiomeEnum::Ocean || h->biome == BiomeEnum::Lake; }

// Gives each connected group of hexes that pass accepts its own number, counting from 0. The
// explicit stack keeps a large ocean from exhausting the call stack, as recursion could.
template <class Pass>
void Flood(const hex::HexWorld& world, std::vector<int32_t>& out, Pass pass) {
  const int w = world.worldHexWidth(), h = world.worldHexHeight();
  out.assign(static_cast<size_t>(w) * static_cast<size_t>(h), -1);
  std::vector<HexData*> stack;
  int32_t next = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      HexData* start = world.GetHexData(x, y);
      const size_t si = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
      if (!start || out[si] >= 0 || !pass(start)) continue;
      // A hex is labelled when it is pushed, not when it is popped, so one with several labelled
      // neighbors is stacked only once.
      out[si] = next;
      stack.push_back(start);
      while (!stack.empty()) {
        HexData* cur = stack.back();
        stack.pop_back();
        for (HexData* n : cur->neighbors) {
          if (!n) continue;
          const auto& p = n->worldPosition;
          // A neighbor outside the grid would give an index into the wrong row or past the end of
          // the list.
          if (p.x < 0 || p.y < 0 || p.x >= w || p.y >= h) continue;
          const size_t ni = static_cast<size_t>(p.y) * static_cast<size_t>(w) + static_cast<size_t>(p.x);
          if (out[ni] >= 0 || !pass(n)) continue;
          out[ni] = next;
          stack.push_back(n);
        }
      }
      ++next;
    }
}

int32_t LabelOf(const std::vector<int32_t>& labels, const HexData* h) {
  const auto& p = h->worldPosition;
  // Outside the labelled grid is told apart from -1: -1 can rule a goal out, while -2 means
  // nothing is known and the questions answer true.
  if (p.x < 0 || p.y < 0 || p.x >= g_labels.width || p.y >= g_labels.height) return -2;
  return labels[static_cast<size_t>(p.y) * static_cast<size_t>(g_labels.width) + static_cast<size_t>(p.x)];
}

}  // namespace

void Reachability::Rebuild(const hex::HexWorld& world) {
  g_labels.world = &world;
  g_labels.width = world.worldHexWidth();
  g_labels.height = world.worldHexHeight();
  Flood(world, g_labels.land, [](const HexData* h) { return !Water(h) && h->biome != BiomeEnum::Mountain; });
  // City hexes are let in so that two waters touching the same city share one number.
  Flood(world, g_labels.water,
        [](const HexData* h) { return Water(h) || (h->city && h->biome != BiomeEnum::Mountain); });
}

void Reachability::Clear() { g_labels = Labels{}; }
bool Reachability::Built() { return g_labels.world != nullptr; }

void Reachability::CityPlaced(const HexData* hex) {
  // A mountain stays out of the water labels as in Rebuild, and a water hex already has its
  // number.
  if (!g_labels.world || !hex || hex->biome == BiomeEnum::Mountain || Water(hex)) return;
  const auto& p = hex->worldPosition;
  if (p.x < 0 || p.y < 0 || p.x >= g_labels.width || p.y >= g_labels.height) return;
  // The city's hex joins the waters around it into one.
  auto& water = g_labels.water;
  const size_t at = static_cast<size_t>(p.y) * static_cast<size_t>(g_labels.width) + static_cast<size_t>(p.x);
  std::vector<int32_t> joined;
  for (const HexData* n : hex->neighbors) {
    if (!n) continue;
    const int32_t l = LabelOf(water, n);
    if (l >= 0 && std::find(joined.begin(), joined.end(), l) == joined.end()) joined.push_back(l);
  }
  // With neighbors numbered 3 and 5 and no number of its own, the hex takes the first one found,
  // say 3, and the loop below turns every 5 into 3. With no water around, it takes the highest
  // number plus one, which makes it an area of its own.
  int32_t label = water[at];
  if (label < 0) label = joined.empty() ? *std::max_element(water.begin(), water.end()) + 1 : joined.front();
  water[at] = label;
  for (int32_t& l : water)
    if (l >= 0 && l != label && std::find(joined.begin(), joined.end(), l) != joined.end()) l = label;
}

bool Reachability::LandMayReach(const Unit* unit, const HexData* from, const HexData* to) {
  if (!g_labels.world || !from || !to || !unit || !unit->owner || from == to) return true;
  // Land units may cross water on a transport or where their owner may embark.
  if (unit->owner->landUnitOnWater != 0 || unit->transportedInUnit || Water(from)) return true;
  // One unit with room for others is enough, wherever it is and whether or not it is full, because
  // the labels know nothing of crossings.
  for (const auto& u : unit->owner->units)
    if (u->transportCapacity > 0) return true;
  const int32_t a = LabelOf(g_labels.land, from), b = LabelOf(g_labels.land, to);
  if (a == -2 || b == -2) return true;
  if (b < 0) return false;  // water or a mountain
  // A start without a land label, such as a mountain, may still have a way down, so it is not
  // refused. Otherwise the areas must match: 2 to 2 may reach, 2 to 4 may not.
  return a < 0 || a == b;
}

bool Reachability::WaterMayReach(const HexData* from, const HexData* to) {
  if (!g_labels.world || !from || !to || from == to) return true;
  const int32_t a = LabelOf(g_labels.water, from), b = LabelOf(g_labels.water, to);
  if (a == -2 || b == -2) return true;
  if (b < 0) return false;  // land without a city
  return a < 0 || a == b;
}

hex::pathfinding::PathPtr LandPath(HexData* from, HexData* to, Unit* unit) {
  if (!Reachability::LandMayReach(unit, from, to)) return nullptr;
  return hex::pathfinding::HexPathFinder::FindLandPath(from, to, unit);
}

hex::pathfinding::PathPtr WaterPath(HexData* from, HexData* to, Unit* unit) {
  if (!Reachability::WaterMayReach(from, to)) return nullptr;
  return hex::pathfinding::HexPathFinder::FindWaterPath(from, to, unit);
}

ReachabilityScope::ReachabilityScope(const hex::HexWorld* world) {
  // A scope opened inside another finds the labels built and leaves built_ false, so only the
  // scope that made them clears them.
  if (world && !Reachability::Built()) {
    Reachability::Rebuild(*world);
    built_ = true;
  }
}

ReachabilityScope::~ReachabilityScope() {
  if (built_) Reachability::Clear();
}

}  // namespace tarnwick::shared::game
