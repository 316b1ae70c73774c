// A whole new world with default parameters, layout to foam, for each world size; island maps
// are built ahead on the default number of worker threads ("prebuilt" counts them).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/Scene.h"
#include "model/GameData.h"
#include "model/GameSession.h"
#include "model/Global.h"
#include "scene/HexWorld.h"
#include "scene/WorldBuilder.h"
#include "worldgen/IslandPool.h"

using tarnwick::vardo::Global;
using tarnwick::vardo::Session;

namespace {

void GenerateWorld(benchmark::State& state) {
  if (!std::getenv("VARDO_RESOURCES")) setenv("VARDO_RESOURCES", VARDO_SOURCE_DIR "/data", 1);
  if (!tarnwick::shared::game::GameData::instance) tarnwick::shared::game::GameData::CreateInstance();
  const int cells = static_cast<int>(state.range(0));
  uint32_t seed = 1;
  int islands = 0, prebuilt = 0;
  for (auto _ : state) {
    // Every new game starts from a fresh session, so one world's players never meet the next's.
    tarnwick::vardo::BeginSession();
    Session().worldParam = std::make_unique<tarnwick::shared::hex::HexWorldParam>(false);
    Session().worldParam->worldWidth = Session().worldParam->worldHeight = cells;
    auto scene = std::make_unique<tarnwick::engine::Scene>();
    auto* world = scene->CreateGameObject("World")->AddComponent<tarnwick::vardo::HexWorld>();
    world->builder().worldSeed = seed++;
    scene->RunUntil([&] { return world->isInitialized || world->generationFailed; }, 100000);
    if (!world->isInitialized) {
      state.SkipWithError(world->generationError.c_str());
      break;
    }
    islands += static_cast<int>(world->builder().islands().size());
    prebuilt += tarnwick::shared::hex::IslandPool::Shared().taken();
    // Tearing the world down is not part of making it; the session goes first, as when a game is quit.
    state.PauseTiming();
    tarnwick::vardo::BeginSession();
    scene.reset();
    state.ResumeTiming();
  }
  state.counters["islands"] = benchmark::Counter(islands, benchmark::Counter::kAvgIterations);
  state.counters["prebuilt"] = benchmark::Counter(prebuilt, benchmark::Counter::kAvgIterations);
  state.SetLabel(std::to_string(cells * 8) + "x" + std::to_string(cells * 8) + " hexes");
}

}  // namespace

BENCHMARK(GenerateWorld)->Arg(8)->Arg(12)->Arg(16)->Unit(benchmark::kMillisecond);
