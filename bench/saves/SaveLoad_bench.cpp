// Saving and loading a 128 x 128 game at turn 100: eight players with cities, armies, roads and
// farms on a generated world with fog of war.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "engine/PlatformRandom.h"
#include "engine/Scene.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "model/HexWorldParam.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "saves/SaveFiles.h"
#include "saves/SaveState.h"
#include "saves/SavedGameFormat.h"
#include "saves/WorldLoader.h"
#include "scene/HexWorld.h"

namespace {

using namespace tarnwick::shared::game;
using tarnwick::shared::hex::BiomeEnum;
using tarnwick::shared::hex::HexData;
using tarnwick::shared::hex::HexPoint;
using tarnwick::shared::hex::HexVisibility;
using tarnwick::vardo::Global;
using World = tarnwick::vardo::HexWorld;

struct MidGame {
  tarnwick::engine::Scene scene;
  World* world = nullptr;
  std::filesystem::path file;

  MidGame() {
    setenv("VARDO_RESOURCES", VARDO_SOURCE_DIR "/data", 0);
    if (!GameData::instance) GameData::CreateInstance();
    const auto folder = std::filesystem::temp_directory_path() / "vardo-bench-saves";
    std::filesystem::create_directories(folder);
    Global::InitPaths(folder);
    file = folder / "turn100.vardo";
    auto param = std::make_unique<tarnwick::shared::hex::HexWorldParam>(false);
    param->worldWidth = param->worldHeight = 16;
    Global::worldParam = std::move(param);
    tarnwick::engine::PlatformRandom::Seed(1);
    world = scene.CreateGameObject("World")->AddComponent<World>();
    world->worldSeed = 1;
    world->initPlayers = [](World&) {};  // the players below stand for a game at turn 100
    scene.RunUntil([&] { return world->isInitialized || world->generationFailed; }, 100000);
    if (!world->isInitialized) throw std::runtime_error("the world could not be generated");
    Populate();
  }

  void Populate() {
    std::vector<HexData*> land;
    for (const auto& column : world->hexes())
      for (const auto& cell : column)
        if (cell->biome != BiomeEnum::Ocean && cell->biome != BiomeEnum::Lake &&
            cell->biome != BiomeEnum::Mountain)
          land.push_back(cell.get());
    const auto farm = GameData::instance->GetTerrainImprovement(TerrainImprovementTypeEnum::Farm);
    const auto road = GameData::instance->GetUrbanImprovement(UrbanImprovementTypeEnum::Roads);
    for (size_t i = 0; i < land.size(); i += 3) land[i]->terrainImprovement = farm;
    for (size_t i = 1; i < land.size(); i += 4) land[i]->urbanImprovement = road;
    for (size_t i = 0; i < land.size(); i += 2) land[i]->visibility = HexVisibility::Visible;
    const auto settler = GameData::instance->GetUnitType(UnitTypeEnum::Settler);
    const auto warrior = GameData::instance->GetUnitType(UnitTypeEnum::Warrior);
    size_t next = 0;
    for (int n = 0; n < 8; ++n) {
      auto p = std::make_shared<Player>("Player " + std::to_string(n), Race{}, glm::vec4(1, 0.5f, 0.25f, 1),
                                        n == 0 ? PlayerControlEnum::Human : PlayerControlEnum::IA);
      Global::players.push_back(p);
      for (const auto& t : GameData::instance->technologyTypes)
        if (p->technologies.size() < 30) p->EarnTechnology(t->type);
      for (int c = 0; c < 12 && next < land.size(); ++c, next += 37) {
        std::vector<HexPoint> owned;
        for (HexData* h : world->GetHexDataInRadius(land[next]->worldPosition, 2))
          owned.push_back(h->worldPosition);
        auto city = std::make_shared<City>("City " + std::to_string(c), p.get(), 8, land[next]->worldPosition,
                                           nullptr, owned, nullptr);
        p->AddCity(city);
        for (int u = 0; u < 4; ++u) {
          auto unit = std::make_shared<Unit>("Unit", p.get(), land[next]->worldPosition,
                                             u == 0 ? settler : warrior, city.get());
          p->AddUnit(unit);
        }
      }
    }
    for (const auto& p : Global::players)
      for (const auto& q : Global::players) {
        auto d = std::make_shared<PlayerDiplomacy>();
        d->player = q.get();
        p->diplomacy.push_back(d);
      }
    Global::turnNumber = 100;
    tarnwick::saves::SaveGame(*world, file.string(), "Turn 100", FilePlaceEnum::Local);
  }
};

MidGame& Game() {
  static MidGame game;
  return game;
}

void BM_SaveGame128AtTurn100(benchmark::State& state) {
  MidGame& game = Game();
  for (auto _ : state)
    benchmark::DoNotOptimize(
        tarnwick::saves::SaveGame(*game.world, game.file.string(), "Turn 100", FilePlaceEnum::Local));
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(game.file));
}
BENCHMARK(BM_SaveGame128AtTurn100)->Unit(benchmark::kMillisecond);

// The file read and every record checked: all a load does before the world is rebuilt.
void BM_ReadSavedGame128AtTurn100(benchmark::State& state) {
  MidGame& game = Game();
  for (auto _ : state) {
    auto saved = tarnwick::saves::ReadSavedGame(tarnwick::saves::ReadSavedGameFile(game.file));
    tarnwick::saves::ValidateSavedGame(saved);
    benchmark::DoNotOptimize(saved);
  }
}
BENCHMARK(BM_ReadSavedGame128AtTurn100)->Unit(benchmark::kMillisecond);

// The whole load by the world scene, islands rebuilt from their lines, frame by frame.
void BM_LoadGame128AtTurn100(benchmark::State& state) {
  MidGame& game = Game();
  const std::string bytes = tarnwick::saves::ReadSavedGameFile(game.file);
  tarnwick::saves::RegisterWorldLoaders();
  const auto copy = game.file.parent_path() / "load.vardo";
  std::filesystem::copy_file(game.file, copy, std::filesystem::copy_options::overwrite_existing);
  for (auto _ : state) {
    Global::savedGameToLoad = copy.string();
    tarnwick::engine::Scene stage;
    World* world = stage.CreateGameObject("World")->AddComponent<World>();
    stage.RunUntil([&] { return world->isInitialized || world->generationFailed; }, 100000);
    if (!world->isInitialized) state.SkipWithError(world->generationError.c_str());
    Global::players.clear();
    Global::savedGameToLoad.clear();
  }
}
BENCHMARK(BM_LoadGame128AtTurn100)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
