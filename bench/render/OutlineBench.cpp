// The world's outline grid, territory outlines and river ribbons at the sizes the game builds.
#include <benchmark/benchmark.h>

#include "render/HexGrid.h"
#include "render/RibbonBuilder.h"

using namespace tarnwick::shared::hex;

static void BM_HexGridBuild(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    HexGrid grid(n, n, 15, true, 20);
    benchmark::DoNotOptimize(grid.GetHexData(HexPoint(n - 1, n - 1)));
  }
}
BENCHMARK(BM_HexGridBuild)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);

// A city's territory (radius r around a centre) and a large zone.
static void BM_Territory(benchmark::State& state) {
  const HexGrid grid(128, 128, 15, true, 20);
  const auto pts = grid.GetHexPointInRadius(HexPoint(64, 64), static_cast<int>(state.range(0)), true);
  for (auto _ : state) benchmark::DoNotOptimize(grid.GetTerritoryForSpline(pts));
  state.counters["hexes"] = static_cast<double>(pts.size());
}
BENCHMARK(BM_Territory)->Arg(2)->Arg(5)->Arg(20)->Unit(benchmark::kMicrosecond);

// A long meandering river: two builds, as the river step does.
static void BM_RiverRibbon(benchmark::State& state) {
  tarnwick::vardo::RibbonSettings settings;
  settings.subdivision = static_cast<int>(state.range(0));
  settings.enableMeshBorders = true;
  for (auto _ : state) {
    tarnwick::vardo::RibbonPointList pts;
    for (int k = 0; k < 60; ++k)
      pts.points.push_back({{20.0f * k, 0.0f, (k % 3) * 12.0f}, glm::vec3(0.0f), glm::vec3(1.0f), false});
    tarnwick::vardo::BuildRibbon(settings, pts);
    benchmark::DoNotOptimize(tarnwick::vardo::BuildRibbon(settings, pts));
  }
}
BENCHMARK(BM_RiverRibbon)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);
