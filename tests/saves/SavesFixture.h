/*
 * Builds a complete saved game in memory and gives each test a clean process state to load worlds
 * in. SampleGame fills the records by hand, with ids that refer to one another across players,
 * while the byte helpers move whole files to and from disk. The fixture shares the global
 * Session(), SaveHooks() and one temporary folder: SetUp resets the globals, then sizes a small
 * world and registers the loaders, and TearDown resets again before it deletes the folder. Inside
 * a test, Run creates and generates a world, from which Land picks hexes.
 */
#pragma once
// A small saved game built by hand, holding one of every record, and helpers for files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/Scene.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "saves/SaveState.h"
#include "saves/SavedGame.h"
#include "saves/SavedGameFormat.h"
#include "saves/WorldLoader.h"
#include "scene/HexWorld.h"
#include "scene/WorldBuilder.h"
#include "scene/WorldPlay.h"
#include "scene/WorldSources.h"

namespace saves_test {

using namespace tarnwick::saves;

// Binary mode keeps line endings as they are on disk, and rdbuf() copies the whole stream, zero
// bytes included. A file that cannot be opened gives an empty string, just as an empty file does,
// so a caller that needs the difference must check for the file itself.
inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces the former content. The stream creates no folders and no error is reported, so the
// parent folder must already exist.
inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Only joins the path; nothing checks that the file is there. The build must define
// VARDO_FIXTURES_DIR.
inline std::filesystem::path Fixture(const std::string& name) {
  return std::filesystem::path(VARDO_FIXTURES_DIR) / "saves" / name;
}

// A fresh folder under the build's temporary directory.
inline std::filesystem::path TempFolder(const std::string& name) {
  // The process id keeps test processes that run side by side apart. Within one process the same
  // name gives the same path, so a second call erases what the first folder holds.
  auto dir =
      std::filesystem::temp_directory_path() / ("vardo-saves-" + name + "-" + std::to_string(::getpid()));
  // remove_all accepts a path that does not exist, so the first call needs no check.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// An 8 x 8 world, one island, fog of war, two players: the user with a city, a carrier with a
// passenger, a spy; a computer player with an attack plan and a trade route toward the user.
inline SavedGame SampleGame(bool network) {
  SavedGame g;
  g.network = network;
  g.title = "Sample";
  g.camera = {12.5f, 120, -3.25f};
  g.lastCityId = 2;
  g.lastUnitId = 4;
  g.victoryTurns = 300;
  g.victories = {VictoryConditionEnum::Supremacy, VictoryConditionEnum::Score};
  g.turnTime = 90;
  g.playerTurn = 11;
  // The per-hex vectors below need width * height = 64 entries. Index 9 is row 1, column 1, since
  // 9 = 1 * 8 + 1.
  g.width = g.height = 8;
  g.useFogOfWar = true;
  g.resourcesAmount = 10;
  // The nine shares add up to 100.
  g.percents = {20, 10, 20, 10, 5, 10, 5, 10, 10};
  g.turnNumber = 12;
  g.climate = HexWorldParam::WorldClimatEnum::Custom;
  g.hackProduction = 2;
  g.hackWar = false;
  g.rarities = std::vector<std::pair<ResourceTypeEnum, int>>{{ResourceTypeEnum::Wheat, 100},
                                                             {ResourceTypeEnum::Whale, 25}};
  IslandLine island;
  island.id = 3;
  island.hexSize = 20;
  island.offset = {0.0f, 0.0f};
  island.hexOffset = HexPoint(0, 0);
  // Above 2147483647, so the seed needs the full unsigned 32-bit range and would not fit a signed
  // int.
  island.seed = 4000000000u;
  island.islandSeed = 17;
  island.shape = tarnwick::shared::hex::HexMapShapeEnum::Perlin;
  island.islandFactor = 0.35f;
  island.size = tarnwick::shared::hex::HexMapSizeEnum::Small;
  g.islands = {island};
  g.fog.assign(64, 0);
  g.fog[9] = 1;
  g.fog[10] = 2;
  // -1 fills the hexes that have no improvement, which is why the entries are signed.
  g.terrainImprovements.assign(64, -1);
  g.terrainImprovements[9] = static_cast<int8_t>(TerrainImprovementTypeEnum::Farm);
  g.urbanImprovements.assign(64, -1);
  g.urbanImprovements[10] = static_cast<int8_t>(UrbanImprovementTypeEnum::Roads);

  PlayerRecord user;
  user.userId = 11;
  user.cameraPosition = {1.5f, 2, 3};
  user.unitIdCounter = 3;
  user.cityIdCounter = 1;
  user.visibility.assign(64, 0);
  user.visibility[9] = 1;
  user.name = "Ada";
  user.techDirection = TechnologyCategoryEnum::Army;
  user.searchPoint = 7;
  user.currentSearch = TechnologyTypeEnum::Pottery;
  user.capitalId = 1;
  user.color = {0, 1, 0};
  user.gold = 55;
  user.civilization = CivilizationEnum::French;
  user.difficulty = AIDifficultyLevelEnum::Hard;
  user.abilities = {{CivilizationAbilityEnum::MilitaryTradition, 1}, {CivilizationAbilityEnum::Merchant, 2}};
  // One entry per player in the order of g.players: None for the user itself, War for the
  // computer. The computer's list mirrors it as War, None, so change both together.
  user.diplomacy = {DiplomacyTypeEnum::None, DiplomacyTypeEnum::War};
  user.diplomacyResults = {{0, false, false, 0, false, {}}, {11, true, false, 0, false, {}}};
  user.technologies = {TechnologyTypeEnum::Agriculture, TechnologyTypeEnum::Mining};
  CityRecord city;
  city.id = 1;
  city.position = HexPoint(2, 1);
  city.building = BuildingTypeEnum::Barracks;
  city.constructType = ConstructTypeEnum::Building;
  city.hp = 30;
  city.isCapital = true;
  city.name = "Lutetia";
  city.totalProduction = 4;
  city.totalFood = 6;
  city.totalCulture = 2;
  city.size = 2;
  city.manage = CityManageEnum::Production;
  city.owned = {HexPoint(2, 1), HexPoint(3, 1)};
  city.worked = {HexPoint(2, 1)};
  city.buildings = {BuildingTypeEnum::Palace, BuildingTypeEnum::Monument};
  city.queueCount = 2;
  city.queue = {{ConstructTypeEnum::Unit, "Warrior"}, {ConstructTypeEnum::Building, "Granary"}};
  user.cities = {city};
  UnitRecord boat;
  boat.id = 1;
  boat.position = HexPoint(1, 2);
  boat.angle = 90;
  boat.action = UnitActionEnum::Sentry;
  boat.currentHitPoints = 8;
  boat.currentMovePoints = 1.5f;
  boat.hitPoints = 10;
  boat.movePoints = 3;
  boat.name = "Trireme";
  boat.origin = 1;
  boat.targetPosition = HexPoint(4, 4);
  boat.transportCapacity = 2;
  boat.type = UnitTypeEnum::Trireme;
  // The transport link is written at both ends: the boat lists unit 2, and unit 2 names unit 1 as
  // its carrier. Both also stand on hex (1, 2).
  boat.carried = {2};
  UnitRecord passenger;
  passenger.id = 2;
  passenger.position = HexPoint(1, 2);
  passenger.name = "Settler";
  passenger.carrier = 1;
  passenger.type = UnitTypeEnum::Settler;
  // A negative count, so the field has to keep its sign through a save.
  passenger.turnsForEndingAction = -3;
  user.units = {boat, passenger};
  user.spies = {{2, 1, 3, SpyActionEnum::StealTech}};
  PlayerRecord computer;
  computer.userId = 12;
  computer.name = "Bot";
  computer.control = PlayerControlEnum::IA;
  computer.color = {1, 0.9215686f, 0.01568628f};
  computer.gold = 3;
  computer.diplomacy = {DiplomacyTypeEnum::War, DiplomacyTypeEnum::None};
  computer.diplomacyResults = {{11, false, false, 0, false, {}}, {0, false, true, 0, false, {}}};
  computer.technologies = {TechnologyTypeEnum::Agriculture};
  CityRecord camp;
  camp.id = 2;
  camp.position = HexPoint(5, 5);
  camp.constructType = ConstructTypeEnum::Unit;
  camp.unit = UnitTypeEnum::Warrior;
  camp.hp = 25;
  camp.name = "Camp";
  camp.size = 1;
  camp.owned = {HexPoint(5, 5)};
  camp.worked = {HexPoint(5, 5)};
  computer.cities = {camp};
  UnitRecord warrior;
  warrior.id = 4;
  warrior.position = HexPoint(5, 4);
  warrior.attack = 6;
  warrior.action = UnitActionEnum::Move;
  warrior.name = "Warrior";
  // These ids name the user's city and the passenger, so they refer across player records;
  // renumbering those means changing them here too.
  warrior.targetCity = 1;
  warrior.targetUnit = 2;
  warrior.type = UnitTypeEnum::Warrior;
  computer.units = {warrior};
  computer.tacticals = {{UnitActionEnum::Attack, 2, 6, 1, 9, -1, {4}}};
  g.players = {user, computer};
  g.notifications = {{NotificationTypeEnum::UnitNoAction, {}, {}, "", "", {}},
                     {NotificationTypeEnum::WarDeclared, {}, {}, "Bot", "Ada", HexPoint(3, 0)}};
  TradeRouteRecord route;
  route.nbTurns = 5;
  route.from = {2, 1, 0, 2, 0, {ResourceTypeEnum::Wheat}};
  route.to = {1, 0, 1, 0, 1, {}};
  g.tradeRoutes = {route};
  // Only a game that is not networked gets advisors, their events and the tutorial flags;
  // otherwise these members keep their defaults. The flags are true at 0, 3, 6 and so on.
  if (!network) {
    g.advisors =
        std::vector<AdvisorRecord>{{AdvisorTypeEnum::Domestic, true}, {AdvisorTypeEnum::Military, false}};
    g.advisorEvents =
        std::vector<AdvisorEventRecord>{{AdvisorTypeEnum::Domestic, "Start", true, 1, 0, 3, {}}};
    for (size_t i = 0; i < g.tutorial.size(); ++i) g.tutorial[i] = i % 3 == 0;
  }
  return g;
}

using tarnwick::engine::Scene;
using tarnwick::shared::hex::BiomeEnum;
using tarnwick::shared::hex::HexData;
using tarnwick::vardo::Global;
using tarnwick::vardo::Session;
using World = tarnwick::vardo::HexWorld;

// Named after the area; the process-wide state is reset around every test.
struct saves : ::testing::Test {
  void SetUp() override {
    if (!GameData::instance) GameData::CreateInstance();
    folder = TempFolder("load");
    Global::InitPaths(folder);
    // Reset replaces worldParam with a new object, so it must run before `param` is bound. The
    // other way round, the reference would dangle and the sizes set below would be lost.
    Reset();
    auto& param = *Session().worldParam;
    param.worldWidth = param.worldHeight = 8;
    param.numExtraBigIslands = param.numBigIslands = 0;
    param.numMedIslands = 1;
    param.numSmallIslands = 2;
    // Comes after Reset, which overwrites SaveHooks() with a default value and would drop hooks
    // set before it.
    RegisterWorldLoaders();
  }
  void TearDown() override {
    Reset();
    std::filesystem::remove_all(folder);
  }
  static void Reset() {
    Session().players.clear();
    // A raw pointer that may name one of the players just released, so it is cleared with them.
    Session().userPlayer = nullptr;
    Session().savedGameToLoad.clear();
    Session().netFileGame.reset();
    Session().customMapSelected.reset();
    Session().worldParam = std::make_unique<HexWorldParam>(false);
    Session().turnNumber = 1;
    Session().currentCityId = Session().currentUnitId = 0;
    SaveHooks() = SaveSceneHooks();
  }

  // The seed and `play` are set before RunUntil runs any frame; without a seed the builder keeps
  // its own. The wait ends on success, on failure or at the limit, and the world is returned in
  // each case, so callers must check isInitialized.
  World* Run(Scene& stage, std::optional<uint32_t> seed) {
    World* world = stage.CreateGameObject("World")->AddComponent<World>();
    if (seed) world->builder().worldSeed = *seed;
    world->play = &tarnwick::vardo::WorldAlone();  // the tests set up their own players
    stage.RunUntil([&] { return world->isInitialized || world->generationFailed; }, 20000);
    return world;
  }

  // Land hexes of the world in scan order.
  static std::vector<HexData*> Land(World& world) {
    std::vector<HexData*> land;
    for (int y = 0; y < world.worldHexHeight(); ++y)
      for (int x = 0; x < world.worldHexWidth(); ++x) {
        HexData* h = world.GetHexData(x, y);
        // Mountains are left out along with water, so the result is narrower than everything above
        // the sea.
        if (h->biome != BiomeEnum::Ocean && h->biome != BiomeEnum::Lake && h->biome != BiomeEnum::Mountain)
          land.push_back(h);
      }
    return land;
  }

  std::filesystem::path folder;
};

}  // namespace saves_test
