// Path finding on a 128 × 128 world: a continent of mixed land with lakes and hills, an
// ocean rim, and a small island that no land path reaches (the failed searches).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "model/GameData.h"
#include "model/Global.h"
#include "model/HexPathFinder.h"
#include "model/HexWorld.h"
#include "rules/Player.h"
#include "rules/Unit.h"

namespace {

using namespace tarnwick::shared;
using hex::BiomeEnum;
using hex::HexData;
using hex::HexPoint;
using hex::pathfinding::HexPathFinder;

constexpr int kSize = 128;

struct BenchWorld {
  hex::HexWorld world;
  game::GameData data;
  std::shared_ptr<game::Player> player = std::make_shared<game::Player>();
  std::shared_ptr<game::Unit> unit;

  BenchWorld() {
    std::mt19937 rng(42);
    world.InitHexWorld(20.0f);
    world.InitGrid(kSize, kSize);
    const BiomeEnum land[] = {BiomeEnum::Plain,  BiomeEnum::Grassland, BiomeEnum::Forest, BiomeEnum::Plain,
                              BiomeEnum::Desert, BiomeEnum::Hill,      BiomeEnum::Jungle, BiomeEnum::Lake};
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        BiomeEnum b = land[rng() % 8];
        const bool rim = x < 2 || y < 2 || x >= kSize - 2 || y >= kSize - 2;
        const bool strait = x >= 110 && x < 114;
        const bool islet = x >= 116 && x < 124 && y >= 100 && y < 108;
        if (rim || (strait && y >= 96) || (x >= 114 && y >= 96 && !islet)) b = BiomeEnum::Ocean;
        world.SetHexData(std::make_shared<HexData>(x, y, nullptr, hex::HexTypeEnum::SevenVertices, b));
      }
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        for (int d = 0; d < 6; ++d) {
          HexPoint o = HexData::NeighborOffset(d, (y & 1) == 1);
          world.GetHexData(x, y)->neighbors[static_cast<size_t>(d)] = world.GetHexData(x + o.x, y + o.y);
        }
    hex::HexWorld::instance = &world;
    auto type = std::make_shared<game::UnitType>();
    type->type = game::UnitTypeEnum::Warrior;
    type->dimension = game::UnitDimensionEnum::Land;
    At(10, 10)->SetBiome(BiomeEnum::Plain);
    unit = std::make_shared<game::Unit>("Warrior", player.get(), HexPoint(10, 10), type, nullptr, 1);
    player->AddUnit(unit);
  }
  HexData* At(int x, int y) { return world.GetHexData(x, y); }
};

// The same size of world as islands of 28 × 28 hexes in a sea, four to a side.
struct IslandWorld {
  hex::HexWorld world;
  IslandWorld() {
    world.InitHexWorld(20.0f);
    world.InitGrid(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const bool land = x % 32 >= 2 && x % 32 < 30 && y % 32 >= 2 && y % 32 < 30;
        world.SetHexData(std::make_shared<HexData>(x, y, nullptr, hex::HexTypeEnum::SevenVertices,
                                                   land ? BiomeEnum::Plain : BiomeEnum::Ocean));
      }
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        for (int d = 0; d < 6; ++d) {
          HexPoint o = HexData::NeighborOffset(d, (y & 1) == 1);
          world.GetHexData(x, y)->neighbors[static_cast<size_t>(d)] = world.GetHexData(x + o.x, y + o.y);
        }
  }
};

// Nodes the last search made: one per enqueued neighbour.
void CountNodes(benchmark::State& state) {
  state.counters["nodes"] = static_cast<double>(hex::pathfinding::detail::LastSearchEntries());
}

BenchWorld& World() {
  static BenchWorld w;
  hex::HexWorld::instance = &w.world;
  return w;
}

// A unit's move of a dozen hexes, as the computer players ask for every unit and pass.
void BM_UnitLandPathTypical(benchmark::State& state) {
  BenchWorld& w = World();
  HexData* from = w.At(10, 10);
  HexData* to = w.At(22, 14);
  to->SetBiome(BiomeEnum::Plain);
  for (auto _ : state) benchmark::DoNotOptimize(HexPathFinder::FindLandPath(from, to, w.unit.get()));
  CountNodes(state);
}
BENCHMARK(BM_UnitLandPathTypical)->Unit(benchmark::kMicrosecond);

// A long plain land path across most of the continent.
void BM_LandPathAcross(benchmark::State& state) {
  BenchWorld& w = World();
  HexData* from = w.At(10, 10);
  HexData* to = w.At(100, 90);
  to->SetBiome(BiomeEnum::Plain);
  for (auto _ : state) benchmark::DoNotOptimize(HexPathFinder::FindLandPath(from, to));
  CountNodes(state);
}
BENCHMARK(BM_LandPathAcross)->Unit(benchmark::kMicrosecond);

// No land path reaches the islet: every reachable hex of the continent is closed.
void BM_LandPathFailed(benchmark::State& state) {
  BenchWorld& w = World();
  HexData* from = w.At(10, 10);
  HexData* to = w.At(120, 104);
  to->SetBiome(BiomeEnum::Plain);
  for (auto _ : state) benchmark::DoNotOptimize(HexPathFinder::FindLandPath(from, to));
  CountNodes(state);
}
BENCHMARK(BM_LandPathFailed)->Unit(benchmark::kMicrosecond);

void BM_UnitLandPathFailed(benchmark::State& state) {
  BenchWorld& w = World();
  HexData* from = w.At(10, 10);
  HexData* to = w.At(120, 104);
  to->SetBiome(BiomeEnum::Plain);
  for (auto _ : state) benchmark::DoNotOptimize(HexPathFinder::FindLandPath(from, to, w.unit.get()));
  CountNodes(state);
}
BENCHMARK(BM_UnitLandPathFailed)->Unit(benchmark::kMicrosecond);

// The usual failure of a computer player: a land path to another island's city.
void BM_LandPathFailedBetweenIslands(benchmark::State& state) {
  static IslandWorld islands;
  hex::HexWorld::instance = &islands.world;
  HexData* from = islands.world.GetHexData(10, 10);
  HexData* to = islands.world.GetHexData(100, 100);
  for (auto _ : state) benchmark::DoNotOptimize(HexPathFinder::FindLandPath(from, to));
  CountNodes(state);
}
BENCHMARK(BM_LandPathFailedBetweenIslands)->Unit(benchmark::kMicrosecond);

// A ship looking for a way onto an island's inland hex: the whole sea is closed.
void BM_WaterPathFailed(benchmark::State& state) {
  static IslandWorld islands;
  hex::HexWorld::instance = &islands.world;
  HexData* from = islands.world.GetHexData(0, 0);
  HexData* to = islands.world.GetHexData(15, 15);
  for (auto _ : state) benchmark::DoNotOptimize(HexPathFinder::FindWaterPath(from, to));
  CountNodes(state);
}
BENCHMARK(BM_WaterPathFailed)->Unit(benchmark::kMicrosecond);

}  // namespace
