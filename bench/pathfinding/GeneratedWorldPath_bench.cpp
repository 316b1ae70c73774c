// Path finding on a generated 128 x 128 world: the failed searches a computer player really
// makes, bounded by the largest island instead of a world-wide continent; and 2000 pairs of
// land hexes side by side with a textbook binary-heap A* over the same step costs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <queue>
#include <random>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "../GeneratedWorld.h"
#include "engine/PlatformRandom.h"
#include "engine/Scene.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "model/HexPathFinder.h"
#include "model/HexWorldParam.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "scene/HexWorld.h"

namespace {

using tarnwick::shared::hex::BiomeEnum;
using tarnwick::shared::hex::HexData;
using tarnwick::shared::hex::pathfinding::HexPathFinder;
using tarnwick::shared::hex::pathfinding::PathPtr;

bool IsLand(const HexData* h) { return h && h->biome != BiomeEnum::Ocean && h->biome != BiomeEnum::Lake; }

struct GeneratedWorld {
  tarnwick::engine::Scene scene;
  tarnwick::vardo::HexWorld* world = nullptr;
  HexData* largestIslandHex = nullptr;  // a hex of the largest land mass
  HexData* otherIslandHex = nullptr;    // a land hex it cannot reach
  std::size_t largestIslandSize = 0;

  GeneratedWorld() {
    world = vardo_bench::GenerateWorld(scene, 1);
    // The world scene may have started a game of its own: its players leave the map, so every
    // finder here sees terrain only.
    for (const auto& column : world->hexes())
      for (const auto& hex : column) {
        hex->ClearUnits();
        hex->SetCity(nullptr);
        hex->SetTerritory(nullptr);
      }
    FindLandMasses();
  }

  void FindLandMasses() {
    std::unordered_map<const HexData*, int> mass;
    std::vector<std::pair<HexData*, std::size_t>> masses;
    for (const auto& column : world->hexes())
      for (const auto& cell : column) {
        HexData* seed = cell.get();
        if (!IsLand(seed) || mass.count(seed)) continue;
        const int id = static_cast<int>(masses.size());
        std::size_t size = 0;
        std::deque<HexData*> open{seed};
        mass[seed] = id;
        while (!open.empty()) {
          HexData* h = open.front();
          open.pop_front();
          ++size;
          for (HexData* n : h->neighbors)
            if (IsLand(n) && mass.emplace(n, id).second) open.push_back(n);
        }
        masses.emplace_back(seed, size);
      }
    if (masses.size() < 2) throw std::runtime_error("the world has fewer than two land masses");
    std::size_t best = 0;
    for (std::size_t i = 1; i < masses.size(); ++i)
      if (masses[i].second > masses[best].second) best = i;
    largestIslandHex = masses[best].first;
    largestIslandSize = masses[best].second;
    otherIslandHex = masses[best == 0 ? 1 : 0].first;
  }
};

GeneratedWorld& World() {
  static GeneratedWorld world;
  return world;
}

// The textbook A*, written with care: the grid as flat arrays (six neighbour slots and the cost
// of entering each slot, both taken once from the world), a binary heap of (f, g, slot) on a
// reused vector, per-slot records stamped with the query's generation instead of cleared, the
// hex distance on cube coordinates as heuristic. A query allocates nothing once warm.
class TextbookAStar {
 public:
  // `step(n)` is the cost of entering n, negative when it may not be entered.
  template <class Step>
  TextbookAStar(const tarnwick::vardo::HexWorld& world, Step&& step)
      : w_(world.worldHexWidth()), h_(world.worldHexHeight()) {
    const size_t n = static_cast<size_t>(w_) * static_cast<size_t>(h_);
    hex_.resize(n);
    neighbours_.assign(n * 6, -1);
    cost_.assign(n, -1.0);
    cube_.resize(n);
    cells_.assign(n, Cell{});
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        const size_t slot = static_cast<size_t>(y * w_ + x);
        HexData* hex = world.GetHexData(x, y);
        hex_[slot] = hex;
        cost_[slot] = step(hex);
        cube_[slot] = {x - (y - (y & 1)) / 2, y};
        for (int d = 0; d < 6; ++d)
          if (const HexData* nb = hex->neighbors[static_cast<size_t>(d)]) neighbours_[slot * 6 + d] = Slot(nb);
      }
    heap_.reserve(n);
  }

  // The cost of a cheapest path and its hexes, or a negative cost when there is none.
  double Find(HexData* start, HexData* goal, std::vector<HexData*>& path) {
    if (++stamp_ == 0) {
      std::fill(cells_.begin(), cells_.end(), Cell{});
      stamp_ = 1;
    }
    const uint32_t open = stamp_;
    const int32_t s = Slot(start), t = Slot(goal);
    const int gx = cube_[static_cast<size_t>(t)].x, gz = cube_[static_cast<size_t>(t)].z;
    auto heuristic = [&](int32_t slot) {
      const int dx = cube_[static_cast<size_t>(slot)].x - gx, dz = cube_[static_cast<size_t>(slot)].z - gz;
      const int dy = dx + dz;
      return static_cast<double>(((dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy) + (dz < 0 ? -dz : dz)) / 2);
    };
    heap_.clear();
    cells_[static_cast<size_t>(s)] = Cell{0.0, -1, open, false};
    heap_.push_back({heuristic(s), 0.0, s});
    double result = -1;
    while (!heap_.empty()) {
      std::pop_heap(heap_.begin(), heap_.end(), Later{});
      const Item item = heap_.back();
      heap_.pop_back();
      Cell& current = cells_[static_cast<size_t>(item.slot)];
      if (current.closed) continue;
      if (item.slot == t) {
        result = item.g;
        break;
      }
      current.closed = true;
      const int32_t* nbs = &neighbours_[static_cast<size_t>(item.slot) * 6];
      for (int d = 0; d < 6; ++d) {
        const int32_t ns = nbs[d];
        if (ns < 0) continue;
        const double c = cost_[static_cast<size_t>(ns)];
        if (c < 0) continue;
        Cell& next = cells_[static_cast<size_t>(ns)];
        const double ng = item.g + c;
        if (next.stamp == open && (next.closed || ng >= next.g)) continue;
        next = Cell{ng, item.slot, open, false};
        heap_.push_back({ng + heuristic(ns), ng, ns});
        std::push_heap(heap_.begin(), heap_.end(), Later{});
      }
    }
    path.clear();
    if (result >= 0) {
      for (int32_t i = t; i >= 0; i = cells_[static_cast<size_t>(i)].parent)
        path.push_back(hex_[static_cast<size_t>(i)]);
      std::reverse(path.begin(), path.end());
    }
    return result;
  }

 private:
  struct Item {
    double f, g;
    int32_t slot;
  };
  struct Cell {
    double g = 0;
    int32_t parent = -1;
    uint32_t stamp = 0;
    bool closed = false;
  };
  struct Cube {
    int x, z;
  };
  struct Later {
    bool operator()(const Item& a, const Item& b) const { return a.f > b.f || (a.f == b.f && a.g < b.g); }
  };
  int32_t Slot(const HexData* h) const { return h->worldPosition.y * w_ + h->worldPosition.x; }

  int w_, h_;
  std::vector<HexData*> hex_;
  std::vector<int32_t> neighbours_;
  std::vector<double> cost_;
  std::vector<Cube> cube_;
  std::vector<Cell> cells_;
  std::vector<Item> heap_;
  uint32_t stamp_ = 0;
};

struct PairSet {
  std::vector<std::pair<HexData*, HexData*>> pairs;
  std::shared_ptr<tarnwick::shared::game::Player> player = std::make_shared<tarnwick::shared::game::Player>();
  std::shared_ptr<tarnwick::shared::game::Unit> unit;
  std::vector<HexData*> land;

  explicit PairSet(GeneratedWorld& w) {
    for (const auto& column : w.world->hexes())
      for (const auto& cell : column)
        if (IsLand(cell.get()) && cell->biome != BiomeEnum::Mountain) land.push_back(cell.get());
    std::mt19937 rng(2024);
    for (int i = 0; i < 2000; ++i) pairs.emplace_back(land[rng() % land.size()], land[rng() % land.size()]);
    auto type = std::make_shared<tarnwick::shared::game::UnitType>();
    type->type = tarnwick::shared::game::UnitTypeEnum::Warrior;
    type->dimension = tarnwick::shared::game::UnitDimensionEnum::Land;
    unit = std::make_shared<tarnwick::shared::game::Unit>("Warrior", player.get(),
                                                          land.front()->worldPosition, type, nullptr, 1);
  }
};

// What pairs with a path must reach: the textbook's time over ours.
constexpr double kWithPathAnchor = 1.5;

// Times both finders on every pair (the best of three alternated runs each) and sets the ratios:
// the textbook's time over ours, summed over the failed pairs and over the pairs with a path, and
// the median of the per-pair ratios over all pairs. Each iteration is one round over every pair;
// the machine is shared, so the ratio with a path is given as min / median over the rounds,
// beside its anchor. Costs must agree, or the run stops.
template <class Ours, class Step>
void SideBySide(benchmark::State& state, const char* what, Ours&& ours, Step&& step) {
  using Clock = std::chrono::steady_clock;
  GeneratedWorld& w = World();
  tarnwick::shared::hex::HexWorld::instance = w.world;
  static PairSet set(w);
  TextbookAStar reference(*w.world, step);
  std::vector<HexData*> path;
  double oursFailed = 0, oursFound = 0, refFailed = 0, refFound = 0;
  std::vector<double> ratios;
  int failed = 0;
  double oursNodes = 0, pathHexes = 0;
  std::vector<double> rounds;  // the ratio with a path of each round
  for (auto _ : state) {
    oursFailed = oursFound = refFailed = refFound = 0;
    oursNodes = pathHexes = 0;
    ratios.clear();
    failed = 0;
    for (auto [from, to] : set.pairs) {
      set.unit->unitHexData = from;
      double tOurs = 1e300, tRef = 1e300, cost = -1, refCost = -1;
      for (int run = 0; run < 3; ++run) {
        const auto t0 = Clock::now();
        PathPtr p = ours(from, to, set.unit.get());
        const auto t1 = Clock::now();
        refCost = reference.Find(from, to, path);
        const auto t2 = Clock::now();
        cost = p ? p->TotalCost : -1;
        tOurs = std::min(tOurs, std::chrono::duration<double, std::micro>(t1 - t0).count());
        tRef = std::min(tRef, std::chrono::duration<double, std::micro>(t2 - t1).count());
      }
      if ((cost < 0) != (refCost < 0) || (cost >= 0 && std::abs(cost - refCost) > 1e-9)) {
        fprintf(stderr, "disagree %d,%d -> %d,%d: %.17g vs %.17g\n", from->worldPosition.x,
                from->worldPosition.y, to->worldPosition.x, to->worldPosition.y, cost, refCost);
        state.SkipWithError("the path finder and the textbook A* disagree on a cost");
        return;
      }
      if (cost >= 0) {
        oursNodes += static_cast<double>(tarnwick::shared::hex::pathfinding::detail::LastSearchEntries());
        pathHexes += static_cast<double>(path.size());
      }
      (cost < 0 ? oursFailed : oursFound) += tOurs;
      (cost < 0 ? refFailed : refFound) += tRef;
      failed += cost < 0;
      ratios.push_back(tRef / std::max(tOurs, 1e-3));
    }
    rounds.push_back(refFound / std::max(oursFound, 1e-9));
  }
  std::sort(rounds.begin(), rounds.end());
  const double roundsMin = rounds.front(), roundsMedian = rounds[rounds.size() / 2];
  state.counters["ratio_with_path_min"] = roundsMin;
  state.counters["ratio_with_path_median"] = roundsMedian;
  state.counters["ratio_with_path_anchor"] = kWithPathAnchor;
  printf("%s, pairs with a path: textbook / ours %.2f min, %.2f median over %zu rounds (anchor %.1f: %s)\n", what,
         roundsMin, roundsMedian, rounds.size(), kWithPathAnchor, roundsMin >= kWithPathAnchor ? "met" : "not met");
  std::nth_element(ratios.begin(), ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2),
                   ratios.end());
  state.counters["failed_pairs"] = failed;
  state.counters["ratio_failed"] = refFailed / std::max(oursFailed, 1e-9);
  state.counters["ratio_with_path"] = refFound / std::max(oursFound, 1e-9);
  state.counters["ratio_all_median"] = ratios[ratios.size() / 2];
  state.counters["ratio_all_total"] = (refFailed + refFound) / std::max(oursFailed + oursFound, 1e-9);
  state.counters["ours_us_with_path"] =
      oursFound / std::max(1.0, static_cast<double>(set.pairs.size() - failed));
  state.counters["textbook_us_with_path"] =
      refFound / std::max(1.0, static_cast<double>(set.pairs.size() - failed));
  state.counters["path_hexes"] = pathHexes / std::max(1.0, static_cast<double>(set.pairs.size() - failed));
  state.counters["ours_nodes_with_path"] =
      oursNodes / std::max(1.0, static_cast<double>(set.pairs.size() - failed));
  state.counters["ours_us_per_pair"] = (oursFailed + oursFound) / static_cast<double>(set.pairs.size());
  state.counters["textbook_us_per_pair"] = (refFailed + refFound) / static_cast<double>(set.pairs.size());
}

void BM_LandPathPairsAgainstTextbook(benchmark::State& state) {
  SideBySide(
      state, "plain land search",
      [](HexData* a, HexData* b, tarnwick::shared::game::Unit*) { return HexPathFinder::FindLandPath(a, b); },
      [](const HexData* n) { return IsLand(n) && n->biome != BiomeEnum::Mountain ? 1.0 : -1.0; });
}
BENCHMARK(BM_LandPathPairsAgainstTextbook)->Unit(benchmark::kMillisecond)->Iterations(5);

// The unit-aware land variant: a warrior of a player that cannot embark and has no transport,
// so it pays the land path cost of each hex entered.
void BM_UnitLandPathPairsAgainstTextbook(benchmark::State& state) {
  SideBySide(
      state, "unit land search",
      [](HexData* a, HexData* b, tarnwick::shared::game::Unit* u) {
        return HexPathFinder::FindLandPath(a, b, u);
      },
      [](const HexData* n) {
        return IsLand(n) && n->biome != BiomeEnum::Mountain ? HexPathFinder::land_distance(nullptr, n) : -1.0;
      });
}
BENCHMARK(BM_UnitLandPathPairsAgainstTextbook)->Unit(benchmark::kMillisecond)->Iterations(5);

// From the largest island to another one: the search explores the whole island and fails.
void BM_GeneratedWorldLandPathFailed(benchmark::State& state) {
  GeneratedWorld& w = World();
  for (auto _ : state)
    benchmark::DoNotOptimize(HexPathFinder::FindLandPath(w.largestIslandHex, w.otherIslandHex));
  state.counters["island_hexes"] = static_cast<double>(w.largestIslandSize);
}
BENCHMARK(BM_GeneratedWorldLandPathFailed)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {
// Only the pairs that have a land path, one after the other: the plain search, and the warrior's.
template <class Find>
void FoundPairs(benchmark::State& state, Find&& find) {
  GeneratedWorld& w = World();
  tarnwick::shared::hex::HexWorld::instance = w.world;
  static PairSet set(w);
  std::vector<std::pair<HexData*, HexData*>> found;
  for (auto [a, b] : set.pairs)
    if (find(a, b, set.unit.get())) found.emplace_back(a, b);
  for (auto _ : state)
    for (auto [a, b] : found) benchmark::DoNotOptimize(find(a, b, set.unit.get()));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(found.size()));
}

void BM_LandPathFoundPairs(benchmark::State& state) {
  FoundPairs(state, [](HexData* a, HexData* b, tarnwick::shared::game::Unit*) {
    return HexPathFinder::FindLandPath(a, b);
  });
}
BENCHMARK(BM_LandPathFoundPairs)->Unit(benchmark::kMillisecond);

void BM_UnitLandPathFoundPairs(benchmark::State& state) {
  FoundPairs(state, [](HexData* a, HexData* b, tarnwick::shared::game::Unit* u) {
    u->unitHexData = a;
    return HexPathFinder::FindLandPath(a, b, u);
  });
}
BENCHMARK(BM_UnitLandPathFoundPairs)->Unit(benchmark::kMillisecond);
}  // namespace
