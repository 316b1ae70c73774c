// What the island workers make of a new world's largest maps before the world takes them: each map
// generated, then its hex records, terrain and beach laid out ahead. Two ExtraLarge maps come first,
// then a dozen Medium ones, as in a large world: once the Medium ones are built, the workers left
// idle can take pieces of the large ones. Timed from the start of the pool until both large maps
// are taken; "cpu_ms" is every thread's time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

#include "model/HexWorldParam.h"
#include "render/IslandTerrain.h"
#include "worldgen/IslandPool.h"

namespace {

using namespace tarnwick::shared::hex;

double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

IslandPool::Key KeyOf(HexMapSizeEnum size, uint32_t seed, HexMapShapeEnum shape) {
  IslandPool::Key k;
  k.tileSize = 20.0f;
  k.seed = seed;
  k.islandSeed = seed * 7 + 1;
  k.shape = shape;
  k.islandFactor = shape == HexMapShapeEnum::Perlin ? 0.35f : 1.07f;
  k.size = size;
  return k;
}

void BM_LargeMapsAhead(benchmark::State& state) {
  HexWorldParam param(false);
  param.resourcesAmount = 30;
  ShareTerrainAheadInputs(nullptr, TerrainAheadInputs{2, nullptr, nullptr, nullptr, &param});
  std::vector<IslandPool::Key> keys = {KeyOf(HexMapSizeEnum::ExtraLarge, 11, HexMapShapeEnum::Perlin),
                                       KeyOf(HexMapSizeEnum::ExtraLarge, 12, HexMapShapeEnum::Radial)};
  for (uint32_t i = 0; i < 12; ++i)
    keys.push_back(KeyOf(HexMapSizeEnum::Medium, 20 + i, i % 2 ? HexMapShapeEnum::Radial : HexMapShapeEnum::Perlin));
  IslandPool::SetThreads(static_cast<int>(state.range(0)));
  IslandPool& pool = IslandPool::Shared();
  pool.Prepare();  // the lattices, as a game has them before its first world
  pool.Stop();
  double cpu = 0;
  for (auto _ : state) {
    const double cpu0 = ProcessCpuMs();
    const auto start = std::chrono::steady_clock::now();
    pool.Start(nullptr, keys, PrepareBeachHexRecords);
    auto first = pool.Take(nullptr, keys[0]);
    auto second = pool.Take(nullptr, keys[1]);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    cpu += ProcessCpuMs() - cpu0;
    if (!first || !second || !TerrainMadeAhead(*first)) state.SkipWithError("a large map was not made ahead");
    benchmark::DoNotOptimize(first.get());
    state.PauseTiming();
    pool.Clear();
    first.reset();
    second.reset();
    state.ResumeTiming();
  }
  state.counters["cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
  pool.Stop();
  IslandPool::SetThreads(-1);
  ShareTerrainAheadInputs(nullptr, std::nullopt);
}

}  // namespace

BENCHMARK(BM_LargeMapsAhead)
    ->ArgName("threads")
    ->Arg(8)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->ReportAggregatesOnly(true);
