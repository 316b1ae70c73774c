// The grid queries the computer players make every turn, on the largest world (128 x 128).
#include <benchmark/benchmark.h>

#include "model/HexWorld.h"

using namespace tarnwick::shared::hex;

namespace {

struct World {
  HexWorld world;
  int tag = 0;
  World() {
    world.InitGrid(128, 128);
    auto* map = reinterpret_cast<HexMap*>(&tag);
    for (int x = 0; x < 128; ++x)
      for (int y = 0; y < 128; ++y)
        world.SetHexData(std::make_shared<HexData>(x, y, map, HexPoint(0, 0), HexTypeEnum::SevenVertices,
                                                   BiomeEnum::Ocean));
    HexWorld::instance = &world;
    // Linking needs a second pass: a hex may border one in a later column, which does not exist
    // until the first pass is done.
    for (int x = 0; x < 128; ++x)
      for (int y = 0; y < 128; ++y) world.GetHexData(x, y)->SetNeightbors();
  }
};

// Built on the first call, which each benchmark makes before its timed loop, and then shared, so
// filling 16384 hexes is not measured.
World& Shared() {
  static World w;
  return w;
}

void BM_RingBand10To25(benchmark::State& state) {
  World& w = Shared();
  // Radius 25 around (64, 64) stays within 39 to 89 on both axes, so the map's edge does not cut
  // the ring.
  for (auto _ : state) benchmark::DoNotOptimize(w.world.GetHexDataInRadius(HexPoint(64, 64), 10, 25));
}
BENCHMARK(BM_RingBand10To25);

void BM_Disk3(benchmark::State& state) {
  World& w = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(w.world.GetHexDataInRadius(HexPoint(64, 64), 3));
}
BENCHMARK(BM_Disk3);

void BM_PixelToHexWholeWorld(benchmark::State& state) {
  World& w = Shared();
  for (auto _ : state) {
    for (int x = 0; x < 128; ++x)
      for (int y = 0; y < 128; ++y) {
        glm::vec2 c = w.world.HexToPixel(x, y);
        benchmark::DoNotOptimize(w.world.PixelToHex(c.x, c.y));
      }
  }
  // One item is a round trip for one hex, HexToPixel included.
  state.SetItemsProcessed(state.iterations() * 128 * 128);
}
BENCHMARK(BM_PixelToHexWholeWorld);

}  // namespace
