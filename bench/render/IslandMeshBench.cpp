// Building the terrain, relief, tree and beach meshes of one generated island, by island size.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/PlatformRandom.h"
#include "engine/Scene.h"
#include "render/IslandTerrain.h"
#include "worldgen/HexMap.h"

namespace {

using namespace tarnwick::shared::hex;

void BuildIsland(benchmark::State& state) {
  const auto size = static_cast<HexMapSizeEnum>(state.range(0));
  const int level = static_cast<int>(state.range(1));
  HexWorldParam param(false);
  TerrainWorld world;
  // Only the address is stored, so param is declared before world and outlives it.
  world.param = &param;
  world.tessellationLevel = level;
  auto picture = std::make_shared<tarnwick::engine::Texture2D>(32, 64);
  world.forests = world.jungles = {picture, picture};
  world.forestTexture = world.jungleTexture = std::make_shared<tarnwick::engine::Texture2D>(128, 64);
  world.forestRects = world.jungleRects = {{0, 0, 0.25f, 1}, {0.25f, 0, 0.25f, 1}, {0.5f, 0, 0.25f, 0.5f}};
  int64_t vertices = 0;
  // These outlive an iteration so that the old island can be torn down while the timer is paused.
  // The map is declared after the scene and so is destroyed before it on return, the same order as
  // in the loop.
  std::unique_ptr<tarnwick::engine::Scene> scene;
  std::unique_ptr<HexMap> map;
  for (auto _ : state) {
    // Generation and tearing the last island down are not what is measured.
    state.PauseTiming();
    map.reset();
    // Without this reset the new scene would be constructed while the old one still existed.
    scene.reset();
    scene = std::make_unique<tarnwick::engine::Scene>();
    auto* island = scene->CreateGameObject("Island");
    map = std::make_unique<HexMap>(20.0f, glm::vec2(0.0f), HexPoint(0, 0), nullptr, 12345, 17,
                                   HexMapShapeEnum::Square, 1.07f, size, nullptr, false);
    map->Generate();
    // Seeding after Generate starts the mesh step from the same random state in every iteration,
    // whatever was drawn before.
    tarnwick::engine::PlatformRandom::Seed(1);
    state.ResumeTiming();
    auto mesh = GenerateMapWithBeach(*map, *island, nullptr, world);
    vertices = mesh->vertexCount();
    benchmark::DoNotOptimize(mesh);
  }
  state.counters["terrainVertices"] = static_cast<double>(vertices);
}

}  // namespace

// Four rows vary the size at level 2; the last repeats size 3 at level 4, to show the cost of
// tessellation alone.
BENCHMARK(BuildIsland)
    ->ArgNames({"size", "level"})
    ->Args({1, 2})
    ->Args({2, 2})
    ->Args({3, 2})
    ->Args({4, 2})
    ->Args({3, 4})
    ->Unit(benchmark::kMillisecond);
