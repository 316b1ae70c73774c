// Path finding on a generated 128 x 128 world: the failed searches a computer player really
// makes, bounded by the largest island instead of a world-wide continent.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <deque>
#include <memory>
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
#include "scene/HexWorld.h"

namespace {

using tarnwick::shared::hex::BiomeEnum;
using tarnwick::shared::hex::HexData;
using tarnwick::shared::hex::pathfinding::HexPathFinder;

bool IsLand(const HexData* h) { return h && h->biome != BiomeEnum::Ocean && h->biome != BiomeEnum::Lake; }

struct GeneratedWorld {
  tarnwick::engine::Scene scene;
  tarnwick::vardo::HexWorld* world = nullptr;
  HexData* largestIslandHex = nullptr;  // a hex of the largest land mass
  HexData* otherIslandHex = nullptr;    // a land hex it cannot reach
  std::size_t largestIslandSize = 0;

  GeneratedWorld() {
    world = vardo_bench::GenerateWorld(scene, 1);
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

// From the largest island to another one: the search explores the whole island and fails.
void BM_GeneratedWorldLandPathFailed(benchmark::State& state) {
  GeneratedWorld& w = World();
  for (auto _ : state)
    benchmark::DoNotOptimize(HexPathFinder::FindLandPath(w.largestIslandHex, w.otherIslandHex));
  state.counters["island_hexes"] = static_cast<double>(w.largestIslandSize);
}
BENCHMARK(BM_GeneratedWorldLandPathFailed)->Unit(benchmark::kMicrosecond);

}  // namespace
