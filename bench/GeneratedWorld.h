/*
 * Generates a hex world inside the caller's scene and returns it once it is ready for queries. The
 * one seed goes both to the platform random generator and to the builder, before the first frame
 * runs.
 */
#pragma once
// A generated 16 x 16-cell (128 x 128 hex) world for the benchmarks that need a real one.
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "engine/PlatformRandom.h"
#include "engine/Scene.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "model/HexWorldParam.h"
#include "scene/HexWorld.h"
#include "scene/WorldBuilder.h"

namespace vardo_bench {

inline tarnwick::vardo::HexWorld* GenerateWorld(tarnwick::engine::Scene& scene, uint32_t seed) {
  // A VARDO_RESOURCES already set in the environment wins, since the last argument is 0.
  setenv("VARDO_RESOURCES", VARDO_SOURCE_DIR "/data", 0);
  if (!tarnwick::shared::game::GameData::instance) tarnwick::shared::game::GameData::CreateInstance();
  auto param = std::make_unique<tarnwick::shared::hex::HexWorldParam>(false);
  param->worldWidth = param->worldHeight = 16;
  tarnwick::vardo::Session().worldParam = std::move(param);
  tarnwick::engine::PlatformRandom::Seed(seed);
  auto* world = scene.CreateGameObject("World")->AddComponent<tarnwick::vardo::HexWorld>();
  world->builder().worldSeed = seed;
  // Either flag ends the wait; the check after it also catches a wait that ended with neither set.
  scene.RunUntil([&] { return world->isInitialized || world->generationFailed; }, 100000);
  if (!world->isInitialized) throw std::runtime_error("the world could not be generated");
  return world;
}

}  // namespace vardo_bench
