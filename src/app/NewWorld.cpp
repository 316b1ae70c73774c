#include "app/NewWorld.h"

#include <cstdio>
#include <exception>
#include <memory>

#include "engine/PlatformRandom.h"
#include "engine/Scene.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "scene/HeadlessNewWorld.h"
#include "scene/HexWorld.h"
#include "scene/WorldBuilder.h"
#include "scene/WorldPlay.h"
#include "worldgen/IslandPool.h"

namespace tarnwick::vardo::app {

namespace {
// Far more frames than the largest world takes.
constexpr int kMaxFrames = 1000000;
// A headless world without --seed is the same world every time.
constexpr uint32_t kHeadlessSeed = 1;
}  // namespace

bool PrepareNewWorld(const WorldOptions& world) {
  try {
    if (!shared::game::GameData::instance) shared::game::GameData::CreateInstance();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vardo: cannot read the game data: %s\n", e.what());
    return false;
  }
  auto param = std::make_unique<shared::hex::HexWorldParam>(false);
  if (world.cells) param->worldWidth = param->worldHeight = *world.cells;
  if (world.extraLarge) param->numExtraBigIslands = *world.extraLarge;
  if (world.large) param->numBigIslands = *world.large;
  if (world.medium) param->numMedIslands = *world.medium;
  if (world.small) param->numSmallIslands = *world.small;
  if (world.randomBiome) param->isIsland = false;
  Session().worldParam = std::move(param);
  Session().savedGameToLoad.clear();
  Session().netFileGame.reset();
  Session().customMapSelected.reset();
  return true;
}

int RunHeadlessNewWorld(const WorldOptions& options) {
  // The island graphs are made while the game data is read.
  shared::hex::IslandPool::Shared().Prepare();
  if (!PrepareNewWorld(options)) return 1;
  const uint32_t seed = options.seed.value_or(kHeadlessSeed);
  engine::PlatformRandom::Seed(seed);
  engine::Scene scene;
  auto* world = scene.CreateGameObject("World")->AddComponent<HexWorld>();
  world->builder().worldSeed = seed;
  // The world alone: no game is started on it, so nothing changes it after generation.
  world->play = &WorldAlone();
  const bool finished =
      scene.RunUntil([&] { return world->isInitialized || world->generationFailed; }, kMaxFrames);
  if (!finished || world->generationFailed) {
    std::fprintf(stderr, "vardo: the world could not be generated: %s\n",
                 world->generationFailed ? world->generationError.c_str() : "it did not finish");
    return 1;
  }
  std::printf("%s\n", SummarizeWorld(*world).c_str());
  return 0;
}

}  // namespace tarnwick::vardo::app
