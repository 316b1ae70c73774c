#include <benchmark/benchmark.h>

#include <chrono>

#include "TextbookDelaunay.h"

#include "worldgen/Delaunay.h"
#include "worldgen/HexMap.h"
#include "worldgen/Voronoi.h"

using namespace tarnwick::shared::hex;
using namespace tarnwick::shared::hex::generator::map;

static void BM_IslandGenerate(benchmark::State& state) {
  const auto size = static_cast<HexMapSizeEnum>(state.range(0));
  const auto shape = static_cast<HexMapShapeEnum>(state.range(1));
  HexMap map(20.0f, {0, 0}, HexPoint(0, 0), nullptr, 1234u, 5678u, shape, 1.07f, size, nullptr, false);
  for (auto _ : state) {
    map.Generate();
    benchmark::DoNotOptimize(map.centers.data());
  }
  state.SetLabel(std::string(ToString(size)) + " " + std::string(ToString(shape)));
  state.SetItemsProcessed(state.iterations() * Hex::GetNumPointsFromHexMapSize(size));
}
BENCHMARK(BM_IslandGenerate)->ArgsProduct({{1, 2, 3, 4}, {1, 2}})->Unit(benchmark::kMillisecond);

// A whole island against a bare textbook triangulation of its own sites, timed side by side in
// each iteration; "ratio" is island time over triangulation time. In a world every island of a
// size after the first copies that size's lattice graph ("island_us", "ratio"); "cold_us" and
// "ratio_cold" time the first one, which builds the lattice from its sites.
static void BM_IslandToTriangulation(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const auto size = static_cast<HexMapSizeEnum>(state.range(0));
  const auto shape = static_cast<HexMapShapeEnum>(state.range(1));
  HexMap map(20.0f, {0, 0}, HexPoint(0, 0), nullptr, 1234u, 5678u, shape, 1.07f, size, nullptr, false);
  std::vector<bench_textbook::Pt> sites;
  for (const Point2f& p : map.GeneratePointyHexagon(Hex::GetSizeFromHexMapSize(size)))
    sites.push_back({p.x, p.y});
  {
    bench_textbook::SweepHull check(sites);
    Delaunay ours(map.GeneratePointyHexagon(Hex::GetSizeFromHexMapSize(size)));
    if (check.triangles.size() + 3 * sites.size() / 8 < ours.triangles.size()) {
      state.SkipWithError("the textbook triangulation lost triangles");
      return;
    }
  }
  double island = 0, triangulation = 0, cold = 0;
  map.Generate();
  for (auto _ : state) {
    const auto t0 = Clock::now();
    map.Generate();
    const auto t1 = Clock::now();
    bench_textbook::SweepHull bare(sites);
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(map.centers.data());
    benchmark::DoNotOptimize(bare.triangles.data());
    Graph::ForgetLattices();
    const auto t3 = Clock::now();
    map.Generate();
    const auto t4 = Clock::now();
    benchmark::DoNotOptimize(map.centers.data());
    island += std::chrono::duration<double, std::micro>(t1 - t0).count();
    triangulation += std::chrono::duration<double, std::micro>(t2 - t1).count();
    cold += std::chrono::duration<double, std::micro>(t4 - t3).count();
  }
  state.counters["island_us"] = benchmark::Counter(island, benchmark::Counter::kAvgIterations);
  state.counters["triangulation_us"] = benchmark::Counter(triangulation, benchmark::Counter::kAvgIterations);
  state.counters["cold_us"] = benchmark::Counter(cold, benchmark::Counter::kAvgIterations);
  state.counters["ratio"] = island / triangulation;
  state.counters["ratio_cold"] = cold / triangulation;
  state.SetLabel(std::string(ToString(size)) + " " + std::string(ToString(shape)));
}
BENCHMARK(BM_IslandToTriangulation)->ArgsProduct({{1, 2, 3, 4}, {1, 2}})->Unit(benchmark::kMillisecond);

// Uniform points from splitmix64: successive draws of the game's own
// generator fall on a few lines, which is not the case to measure here.
static std::vector<Point2f> RandomPoints(int n) {
  uint64_t s = 42;
  auto next = [&s] {
    uint64_t z = (s += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return static_cast<float>((z ^ (z >> 31)) >> 40) / 16777216.0f * 1000.0f;
  };
  std::vector<Point2f> p(static_cast<size_t>(n));
  for (auto& q : p) q = {next(), next()};
  return p;
}

static void BM_Triangulate(benchmark::State& state) {
  auto points = RandomPoints(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Delaunay d(points);
    benchmark::DoNotOptimize(d.triangles.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Triangulate)->Arg(1000)->Arg(4000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The island lattice: pinned edge rows and columns make many collinear and
// near-cocircular sites, which the exact predicates must settle.
static void BM_TriangulateIslandSites(benchmark::State& state) {
  auto sites = HexMap::GeneratePointyHexagon(784, 64, 64);
  for (auto _ : state) {
    Delaunay d(sites);
    benchmark::DoNotOptimize(d.triangles.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(sites.size()));
}
BENCHMARK(BM_TriangulateIslandSites)->Unit(benchmark::kMicrosecond);

static void BM_Voronoi(benchmark::State& state) {
  auto sites = HexMap::GeneratePointyHexagon(784, 64, 64);
  for (auto _ : state) {
    Voronoi v(sites, Rect{0, 0, 784, 784});
    benchmark::DoNotOptimize(v.edges.data());
  }
}
BENCHMARK(BM_Voronoi)->Unit(benchmark::kMicrosecond);
