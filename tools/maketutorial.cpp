// Writes the prepared game the tutorial plays: a small world of one island where the user and one
// computer player start, made by the world generation and written by the saved-game writer.
// Usage: maketutorial <output file>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "engine/PlatformRandom.h"
#include "engine/Scene.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "model/HexData.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "saves/SaveFiles.h"
#include "scene/HexWorld.h"
#include "scene/WorldBuilder.h"

using namespace tarnwick;
using shared::hex::BiomeEnum;
using vardo::Global;
using vardo::Session;
using vardo::HexWorld;

namespace {

constexpr int kMaxFrames = 200000;
// The first seeds tried; the first world that suits the tutorial is kept, so the file is the
// same on every run.
constexpr uint32_t kFirstSeed = 1, kLastSeed = 200;
// Enough to buy the worker the tutorial asks for rather than wait for it.
constexpr int kStartGold = 200;
// The saved camera: the map camera's pitch, at the height a game starts at, over the settler.
constexpr float kCameraPitch = 55, kCameraHeight = 60;

bool Farmland(const shared::hex::HexData* h) {
  return h && (h->biome == BiomeEnum::Plain || h->biome == BiomeEnum::Grassland);
}

void PrepareWorldParameters() {
  auto param = std::make_unique<shared::hex::HexWorldParam>(false);
  param->worldWidth = param->worldHeight = 8;
  param->numExtraBigIslands = param->numBigIslands = param->numSmallIslands = 0;
  param->numMedIslands = 2;
  param->nbAI = 1;
  param->withBarbarians = false;
  param->useFogOfWar = true;
  param->bTutorial = false;  // the advisors keep quiet while the tutorial speaks
  param->difficultyLevel = shared::game::AIDifficultyLevelEnum::Easy;
  Session().worldParam = std::move(param);
  Session().savedGameToLoad.clear();
  Session().netFileGame.reset();
  Session().customMapSelected.reset();
  Session().civSelected.reset();
}

// Why the world does not suit the tutorial, or "" when it does: the settler stands on farmland
// with farmland around it, and the computer player starts well away.
std::string Unsuitable(const HexWorld& world) {
  const shared::game::Player* user = Session().userPlayer;
  if (!user || user->units.size() != 2) return "the user has not his two start units";
  const shared::hex::HexData* start = world.GetHexData(user->units.front()->position);
  if (!Farmland(start)) return "the settler does not stand on farmland";
  int farmland = 0;
  for (const shared::hex::HexData* n : start->neighbors) farmland += Farmland(n) ? 1 : 0;
  if (farmland < 4) return "too little farmland around the start";
  for (const auto& p : Session().players)
    if (p.get() != user)
      for (const auto& u : p->units)
        if (u->position.DistanceTo(user->units.front()->position) < 10)
          return "a computer player starts too near";
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
    return 2;
  }
  try {
    shared::game::GameData::CreateInstance();
    Global::LoadTranslations();
    Global::LoadCitiesName();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cannot read the game data: %s\n", e.what());
    return 1;
  }
  for (uint32_t seed = kFirstSeed; seed <= kLastSeed; ++seed) {
    PrepareWorldParameters();
    Session().players.clear();
    Session().userPlayer = nullptr;
    Session().turnNumber = 1;
    engine::PlatformRandom::Seed(seed);
    engine::Scene scene;
    engine::GameObject* camera = scene.CreateGameObject("WorldCamera");
    camera->transform().SetRotation(engine::Euler(kCameraPitch, 0, 0));
    auto* world = scene.CreateGameObject("World")->AddComponent<HexWorld>();
    world->builder().worldSeed = seed;
    const bool started = scene.RunUntil(
        [world] {
          return (world->isInitialized && Session().userPlayer) || world->generationFailed ||
                 !world->startFailure.empty();
        },
        kMaxFrames);
    if (!started || !world->isInitialized || !Session().userPlayer) {
      std::fprintf(stderr, "seed %u: the game did not start\n", seed);
      continue;
    }
    if (const std::string why = Unsuitable(*world); !why.empty()) {
      std::fprintf(stderr, "seed %u: %s\n", seed, why.c_str());
      continue;
    }
    Session().userPlayer->gold += kStartGold;
    const glm::vec3 settler = world->HexToPixel3(Session().userPlayer->units.front()->position);
    camera->transform().SetPosition(
        {settler.x, kCameraHeight, settler.z - kCameraHeight * std::tan(glm::radians(90 - kCameraPitch))});
    try {
      saves::SaveGame(*world, argv[1], "Tutorial", shared::game::FilePlaceEnum::Local);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "cannot write %s: %s\n", argv[1], e.what());
      return 1;
    }
    std::printf("seed %u: written to %s\n", seed, argv[1]);
    Session().players.clear();
    Session().userPlayer = nullptr;
    return 0;
  }
  std::fprintf(stderr, "no seed from %u to %u gives a world for the tutorial\n", kFirstSeed, kLastSeed);
  return 1;
}
