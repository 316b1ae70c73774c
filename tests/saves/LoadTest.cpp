// A seeded world with players saved, loaded by the world scene's loader, and saved again.
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "SavesFixture.h"
#include "engine/Hash.h"
#include "engine/Log.h"
#include "engine/Mesh.h"
#include "engine/PlatformRandom.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "net/client/VardoClient.h"
#include "render/HexUrban.h"
#include "render/UrbanHelper.h"
#include "rules/City.h"
#include "rules/CommercialExchange.h"
#include "rules/DiplomacyProposition.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "saves/SaveFiles.h"
#include "saves/SaveState.h"
#include "saves/SavedGameFormat.h"
#include "saves/WorldLoader.h"
#include "scene/HeadlessNewWorld.h"
#include "scene/HexWorld.h"
#include "scene/UnitNet.h"
#include "scene/WorldBuilder.h"
#include "worldgen/IslandPool.h"

using namespace saves_test;
using tarnwick::shared::hex::BiomeEnum;
using tarnwick::shared::hex::HexData;
using tarnwick::shared::hex::HexVisibility;

namespace {

Player* AddPlayer(const std::string& name, PlayerControlEnum control) {
  auto p = std::make_shared<Player>(name, Race{}, glm::vec4(0.25f, 0.5f, 1, 1), control);
  Session().players.push_back(p);
  return p.get();
}

// Two players with cities, units (a carrier and its passenger), an attack plan, spies,
// relations, a trade route, improvements and fog.
void Populate(World& world) {
  const auto land = saves::Land(world);
  ASSERT_GT(land.size(), 20u);
  Player* user = AddPlayer("Ada", PlayerControlEnum::Human);
  Player* bot = AddPlayer("Bot", PlayerControlEnum::IA);
  Session().userPlayer = user;
  for (const auto& p : Session().players)
    for (const auto& q : Session().players) {
      auto d = std::make_shared<PlayerDiplomacy>();
      d->player = q.get();
      d->diplomacy = p == q ? DiplomacyTypeEnum::None : DiplomacyTypeEnum::War;
      d->lastCommunication = 4;
      d->openBorders = p != q;
      p->diplomacy.push_back(d);
    }
  user->EarnTechnology(TechnologyTypeEnum::Mining);
  user->abilities = {{CivilizationAbilityEnum::Merchant, 2}};
  user->gold = 77;
  auto makeCity = [&](Player* owner, HexData* at, const std::string& name) {
    auto city = std::make_shared<City>(name, owner, 2, at->worldPosition, nullptr,
                                       std::vector<HexPoint>{at->worldPosition}, nullptr);
    owner->AddCity(city);
    return city.get();
  };
  City* home = makeCity(user, land[0], "Home");
  home->isCapital = true;
  user->capital = home;
  home->AddBuilding(
      std::make_shared<Building>(home, GameData::instance->GetBuildingType(BuildingTypeEnum::Palace)));
  City* camp = makeCity(bot, land[land.size() - 1], "Camp");
  auto makeUnit = [&](Player* owner, HexData* at, UnitTypeEnum type) {
    auto unit = std::make_shared<Unit>(std::string(ToString(type)), owner, at->worldPosition,
                                       GameData::instance->GetUnitType(type), nullptr);
    owner->AddUnit(unit);
    at->AddUnit(unit.get());
    return unit.get();
  };
  Unit* carrier = makeUnit(user, land[1], UnitTypeEnum::Warrior);
  Unit* passenger = makeUnit(user, land[1], UnitTypeEnum::Settler);
  carrier->transportedUnits.push_back(passenger);
  passenger->transportedInUnit = carrier;
  land[1]->RemoveUnit(passenger);
  carrier->currentAction(UnitActionEnum::Sentry);
  carrier->nbTurnDefending = 2;
  Unit* raider = makeUnit(bot, land[2], UnitTypeEnum::Warrior);
  raider->nbTimesFindingNoPlace = 4;
  // Arrived first on the raider's hex: the stack keeps that order.
  makeUnit(bot, land[2], UnitTypeEnum::Scout);
  land[2]->EditUnits([](auto& units) { std::swap(units[0], units[1]); });
  home->hpMax(home->hpMax() + 7);
  PlayerDiplomacy& memory = *bot->diplomacy[0];
  memory.nbSame = 3;
  memory.lastProposition = std::make_shared<PlayersDiplomacyProposition>();
  memory.lastProposition->player1 = std::make_shared<DiplomacyProposition>();
  memory.lastProposition->player1->gold = 25;
  memory.lastProposition->player1->technologies = {TechnologyTypeEnum::Pottery};
  raider->targetCity = home;
  raider->currentMovePoints = 0.5f;
  auto plan = std::make_shared<Tactical>();
  plan->action = UnitActionEnum::Attack;
  plan->targetCity = home;
  plan->units = {raider};
  raider->tactical = plan.get();
  bot->tacticals.push_back(plan);
  auto spy = std::make_shared<Spy>();
  spy->owner = user;
  spy->city = camp;
  spy->action = SpyActionEnum::Sabotage;
  user->spies.push_back(spy);
  camp->spies[user->UserId()].push_back(spy);
  auto route = std::make_shared<CommercialExchange>();
  route->nbTurns = 6;
  route->fromCity.city = camp;
  route->fromCity.gold = 2;
  route->toCity.city = home;
  route->toCity.resources = {ResourceTypeEnum::Wheat};
  WorldTrade::AddCommercialExchange(route, true);
  land[3]->terrainImprovement = GameData::instance->GetTerrainImprovement(TerrainImprovementTypeEnum::Farm);
  land[4]->SetUrbanImprovement(GameData::instance->GetUrbanImprovement(UrbanImprovementTypeEnum::Roads));
  land[5]->visibility = HexVisibility::Visible;
  land[6]->visibility = HexVisibility::FogOfWar;
  SaveHooks().notifications = {{NotificationTypeEnum::UnitNoAction, {}, {}, "", "", {}}};
  SaveHooks().tutorial[kTutorialPlaceSpy] = true;
  world.selection().firstFlighingUnitSelected = true;
  world.firstCityConstructed = true;
  Session().turnNumber = 14;
}

}  // namespace

TEST_F(saves, LoadedGameSavesTheSameBytes) {
  const auto file = folder / "game.vardo";
  std::string first;
  {
    Scene stage;
    World* world = Run(stage, 77);
    ASSERT_TRUE(world->isInitialized) << world->generationError;
    Populate(*world);
    EXPECT_EQ(SaveGame(*world, file.string(), "Round trip", FilePlaceEnum::Local), file.string());
    first = ReadBytes(file);
    Session().players.clear();
  }
  Reset();
  Session().savedGameToLoad = file.string();
  Scene stage;
  World* world = stage.CreateGameObject("World")->AddComponent<World>();
  int completions = 0;
  float lastBelow100 = 0;
  bool subscribed = false;
  // Each step of the load fills its frame, so every advance of the display is seen.
  double now = 0;
  tarnwick::engine::Time::SetRealtimeClock([&now] { return now += 1.0; });
  stage.RunUntil(
      [&] {
        if (!subscribed && world->_progress) {
          subscribed = true;
          world->_progress->ProgressCompleted.AddListener(
              [&](tarnwick::vardo::LoadingDisplay*) { ++completions; });
        }
        if (world->_progress && world->_progress->percent < 100) lastBelow100 = world->_progress->percent;
        return world->isInitialized || world->generationFailed;
      },
      20000);
  tarnwick::engine::Time::SetRealtimeClock({});
  ASSERT_TRUE(world->isInitialized) << world->generationError;
  EXPECT_EQ(completions, 1);
  // Every island, the fog, two passes over the rows, the border grid, the foam and each player
  // advanced the display; the last two steps of the divisor are left for the final 100.
  const SavedGame saved = ReadSavedGame(first);
  ASSERT_TRUE(saved.useFogOfWar);
  const int counted = static_cast<int>(saved.islands.size()) + 1 + 2 * saved.height + 2 + 2;
  EXPECT_NEAR(lastBelow100, static_cast<float>(counted) * LoadingStep(saved), 0.01f);
  EXPECT_LT(lastBelow100, 100.0f - LoadingStep(saved));
  EXPECT_EQ(world->_progress, nullptr);
  EXPECT_EQ(Session().gameState, Global::GameStateEnum::World);

  // The game as it was.
  ASSERT_EQ(Session().players.size(), 2u);
  EXPECT_EQ(Session().userPlayer, Session().players[0].get());
  EXPECT_EQ(Session().turnNumber, 14);
  Player& user = *Session().players[0];
  EXPECT_EQ(user.gold, 77);
  ASSERT_EQ(user.units.size(), 2u);
  Unit& carrier = *user.units[0];
  ASSERT_EQ(carrier.transportedUnits.size(), 1u);
  EXPECT_EQ(carrier.transportedUnits[0], user.units[1].get());
  EXPECT_EQ(user.units[1]->transportedInUnit, &carrier);
  // The passenger is off its hex's list; the carrier stays there.
  EXPECT_EQ(carrier.unitHexData->units, (std::vector<Unit*>{&carrier}));
  ASSERT_EQ(user.spies.size(), 1u);
  EXPECT_EQ(user.spies[0]->city, Session().players[1]->cities[0].get());
  EXPECT_EQ(world->allCommExchanges.size(), 1u);
  EXPECT_EQ(Session().players[1]->tacticals.size(), 1u);
  EXPECT_EQ(Session().players[1]->units[0]->targetCity, user.cities[0].get());
  EXPECT_EQ(user.capital, user.cities[0].get());
  EXPECT_TRUE(world->firstCityConstructed);
  EXPECT_TRUE(world->selection().firstFlighingUnitSelected);
  EXPECT_FALSE(world->selection().firstNavalUnitSelected);
  EXPECT_TRUE(SaveHooks().InterfaceFlag(*world, kTutorialPlaceSpy));
  // Its road is on the map again.
  ASSERT_NE(world->urbanHelper, nullptr);
  int roads = 0;
  for (const auto& column : world->hexes())
    for (const auto& h : column)
      if (h->urbanImprovement) {
        ++roads;
        const tarnwick::vardo::UrbanInfo info = world->urbanHelper->urbans.at(0);
        ASSERT_EQ(info.urbanType, h->urbanImprovement->type);
        const auto& drawn = info.hexUrban->hexVertices();
        EXPECT_NE(std::find(drawn.begin(), drawn.end(), h.get()), drawn.end()) << h->worldPosition.ToSimpleString();
      }
  EXPECT_EQ(roads, 1);
  // And what only the record after the lines holds.
  EXPECT_EQ(carrier.nbTurnDefending, 2);
  Player& bot = *Session().players[1];
  EXPECT_EQ(bot.units[0]->nbTimesFindingNoPlace, 4);
  EXPECT_EQ(bot.units[0]->unitHexData->units, (std::vector<Unit*>{bot.units[1].get(), bot.units[0].get()}));
  EXPECT_EQ(user.cities[0]->hpMax(), saved.players[0].cities[0].hpMax);
  const PlayerDiplomacy& memory = *bot.diplomacy[0];
  EXPECT_EQ(memory.nbSame, 3);
  ASSERT_TRUE(memory.lastProposition && memory.lastProposition->player1);
  EXPECT_EQ(memory.lastProposition->player1->gold, 25);
  EXPECT_EQ(memory.lastProposition->player1->technologies,
            (std::vector<TechnologyTypeEnum>{TechnologyTypeEnum::Pottery}));

  // Saved again, byte for byte the same.
  const auto again = folder / "again.vardo";
  SaveGame(*world, again.string(), "Round trip", FilePlaceEnum::Local);
  EXPECT_EQ(ReadBytes(again), first);
}

namespace {

// A forest or jungle hex's trees: where its billboards stand and which pictures they show.
struct Trees {
  std::vector<glm::vec3> corners;
  std::vector<glm::vec2> pictures;
};

void GiveTreePictures(World& world) {
  auto picture = [](int w, int h) { return std::make_shared<tarnwick::engine::Texture2D>(w, h); };
  world.builder().forests = {picture(32, 64), picture(48, 96), picture(32, 32)};
  world.builder().jungles = {picture(16, 32), picture(32, 32)};
}

std::map<std::pair<int, int>, Trees> TreesOf(World& world) {
  std::map<std::pair<int, int>, Trees> out;
  for (int y = 0; y < world.worldHexHeight(); ++y)
    for (int x = 0; x < world.worldHexWidth(); ++x) {
      const HexData* h = world.GetHexData(x, y);
      if (!h || !h->forestjungleObject || h->forestjungleNbVertices == 0 ||
          (h->biome != BiomeEnum::Forest && h->biome != BiomeEnum::Jungle))
        continue;
      const auto& mesh = *h->forestjungleObject->GetComponent<tarnwick::engine::MeshFilter>()->mesh;
      const auto first = static_cast<size_t>(h->forestjungleStartVertex);
      const auto last = first + static_cast<size_t>(h->forestjungleNbVertices);
      Trees& t = out[{x, y}];
      t.corners.assign(mesh.vertices().begin() + first, mesh.vertices().begin() + last);
      t.pictures.assign(mesh.uv().begin() + first, mesh.uv().begin() + last);
    }
  return out;
}

}  // namespace

// The trees are rebuilt from the saved seeds: whatever the game drew before, a loaded game shows
// the forests it was saved with.
TEST_F(saves, LoadedGameHasTheTreesItWasSavedWith) {
  const auto file = folder / "trees.vardo";
  std::map<std::pair<int, int>, Trees> before;
  {
    tarnwick::engine::PlatformRandom::Seed(1);
    Scene stage;
    World* world = stage.CreateGameObject("World")->AddComponent<World>();
    world->builder().worldSeed = 77;
    GiveTreePictures(*world);
    world->play = &tarnwick::vardo::WorldAlone();
    stage.RunUntil([&] { return world->isInitialized || world->generationFailed; }, 20000);
    ASSERT_TRUE(world->isInitialized) << world->generationError;
    Populate(*world);
    before = TreesOf(*world);
    SaveGame(*world, file.string(), "Trees", FilePlaceEnum::Local);
    Session().players.clear();
  }
  ASSERT_GT(before.size(), 3u) << "the island has forests or jungles";
  Reset();
  tarnwick::engine::PlatformRandom::Seed(2);
  Session().savedGameToLoad = file.string();
  Scene stage;
  World* world = stage.CreateGameObject("World")->AddComponent<World>();
  GiveTreePictures(*world);
  stage.RunUntil([&] { return world->isInitialized || world->generationFailed; }, 20000);
  ASSERT_TRUE(world->isInitialized) << world->generationError;
  const auto after = TreesOf(*world);
  size_t cities = 0;
  for (const auto& [at, trees] : before) {
    SCOPED_TRACE(testing::Message() << at.first << "," << at.second);
    // The sample's cities were put down by hand over their trees; the loader founds them as the
    // game does, on a cleared hex.
    if (world->GetHexData(at.first, at.second)->city) {
      ++cities;
      continue;
    }
    ASSERT_TRUE(after.contains(at));
    const Trees& loaded = after.at(at);
    EXPECT_EQ(loaded.pictures, trees.pictures);
    ASSERT_EQ(loaded.corners.size(), trees.corners.size());
    // The file keeps an island's place to seven digits: the whole island may move by a hair.
    for (size_t i = 0; i < trees.corners.size(); ++i)
      ASSERT_LT(glm::distance(loaded.corners[i], trees.corners[i]), 0.01f) << "corner " << i;
  }
  EXPECT_EQ(after.size() + cities, before.size());
}

TEST_F(saves, DamagedFilesEndTheStartUpWithAReason) {
  Scene source;
  World* built = Run(source, 77);
  ASSERT_TRUE(built->isInitialized);
  Populate(*built);
  const std::string good = WriteSavedGame(CaptureSavedGame(*built, "Good"));
  Session().players.clear();
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"truncated", good.substr(0, good.size() / 2)},
      {"missing file", ""},
      {"city outside the world",
       [&] {
         std::string b = good;
         const auto at = b.find(";Home;");
         const auto start = b.rfind('\n', at) + 1;
         const auto second = b.find(';', b.find(';', start) + 1);
         return b.replace(start, second - start, "1;500");
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    const auto file = folder / "damaged.vardo";
    std::filesystem::remove(file);
    if (!c.bytes.empty()) WriteBytes(file, c.bytes);
    // The menu refuses the file before it leaves, and stays as it was.
    Scene menu;
    EXPECT_NE(StartSavedGame(menu, file, "NoSuchScene").find("cannot be loaded"), std::string::npos);
    EXPECT_TRUE(Session().savedGameToLoad.empty());
    EXPECT_EQ(menu.activeSceneName(), "");
    // The world scene refuses it all the same when it is named directly.
    Session().savedGameToLoad = file.string();
    Scene stage;
    World* world = Run(stage, std::nullopt);
    EXPECT_TRUE(world->generationFailed);
    EXPECT_FALSE(world->isInitialized);
    EXPECT_NE(world->generationError.find("cannot be loaded"), std::string::npos) << world->generationError;
    EXPECT_EQ(world->_progress, nullptr);
    EXPECT_TRUE(Session().players.empty());
  }
}

// Units that carry one another hold each other off the map, and removing one would recurse
// without end: such a file is refused before anything is built. One carrier per unit stands.
TEST_F(saves, UnitsCarryingOneAnotherAreRefused) {
  struct Case {
    const char* what;
    std::vector<int> boat, passenger, warrior;  // what units 1, 2 and 4 carry
    bool loads;
  } cases[] = {
      {"a boat with its passenger", {2}, {}, {}, true},
      {"two carriers name one unit", {2}, {}, {2}, true},
      {"two units carry each other", {2}, {1}, {}, false},
      {"a ring of three", {2}, {4}, {1}, false},
      {"a ring beside a sound carrier", {2}, {4}, {2}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SavedGame g = SampleGame(false);
    g.players[0].units[0].carried = c.boat;
    g.players[0].units[1].carried = c.passenger;
    g.players[1].units[0].carried = c.warrior;
    const auto file = folder / "carried.vardo";
    WriteBytes(file, WriteSavedGame(g));
    const std::string refused = CheckSavedGameFile(file);
    EXPECT_EQ(refused.empty(), c.loads) << refused;
  }
}

// A unit's goal is a place of the world like any other: one outside it is refused with the file.
TEST_F(saves, UnitGoalsOutsideTheWorldAreRefused) {
  const struct {
    const char* what;
    std::optional<HexPoint> goal;
    bool loads;
  } cases[] = {
      {"no goal", std::nullopt, true},
      {"the last hex", HexPoint(7, 7), true},
      {"past the last column", HexPoint(8, 0), false},
      {"above the first row", HexPoint(0, -1), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SavedGame g = SampleGame(false);
    g.players[1].units[0].targetPosition = c.goal;
    const auto file = folder / "goal.vardo";
    WriteBytes(file, WriteSavedGame(g));
    const std::string refused = CheckSavedGameFile(file);
    EXPECT_EQ(refused.empty(), c.loads) << refused;
  }
}

// City ids must be unique and name a city; a party's barbarian villages count below 0.
TEST_F(saves, CityIdsAreUniqueAndNameACity) {
  const struct {
    const char* what;
    int id;
    bool loads;
  } cases[] = {
      {"a party's barbarian village", -99999999, true},
      {"a seat's own range", 3000001, true},
      {"no city", 0, false},
      {"the user's city's id again", 1, false},
  };
  for (const bool network : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (network ? ", network form" : ""));
      SavedGame g = SampleGame(network);
      CityRecord village = g.players[1].cities[0];
      village.id = c.id;
      village.name = "Village";
      village.position = HexPoint(6, 2);
      village.owned = village.worked = {HexPoint(6, 2)};
      g.players[1].cities.push_back(village);
      const auto file = folder / (network ? "ids.vdxn" : "ids.vardo");
      WriteBytes(file, WriteSavedGame(g));
      const std::string refused = CheckSavedGameFile(file);
      EXPECT_EQ(refused.empty(), c.loads) << refused;
    }
}

// The main menu's load: the file is named to the world scene, which the menu then loads.
TEST_F(saves, MenuStartsTheWorldSceneFromASavedGame) {
  const auto file = folder / "menu.vardo";
  {
    Scene source;
    World* built = Run(source, 77);
    ASSERT_TRUE(built->isInitialized);
    Populate(*built);
    SaveGame(*built, file.string(), "From the menu", FilePlaceEnum::Local);
  }
  Reset();
  World* loaded = nullptr;
  Scene::RegisterScene("SavesMenuWorld",
                       [&](Scene& into) { loaded = into.CreateGameObject("World")->AddComponent<World>(); });
  Scene menu;
  EXPECT_EQ(StartSavedGame(menu, file, "SavesMenuWorld"), "");
  EXPECT_EQ(Session().savedGameToLoad, file.string());
  menu.RunUntil([&] { return loaded && (loaded->isInitialized || loaded->generationFailed); }, 20000);
  Scene::UnregisterScene("SavesMenuWorld");
  ASSERT_TRUE(loaded && loaded->isInitialized) << (loaded ? loaded->generationError : "no world scene");
  ASSERT_EQ(Session().players.size(), 2u);
  EXPECT_EQ(Session().turnNumber, 14);
  EXPECT_EQ(Session().userPlayer->name, "Ada");
}

TEST_F(saves, NetworkGameLoadsForTheLocalUser) {
  const auto file = folder / "party.vdxn";
  std::string first;
  int homeHpMax = 0;
  {
    Scene stage;
    World* world = Run(stage, 77);
    ASSERT_TRUE(world->isInitialized);
    Populate(*world);
    Session().players[0]->user->id = 40;
    Session().players[1]->user->id = 41;
    for (const auto& p : Session().players) p->hexVisibility.assign(64, std::vector<bool>(64, false));
    Session().players[0]->hexVisibility[3][4] = true;
    Session().players[0]->cameraPosition = {5, 60, 7};
    homeHpMax = Session().players[0]->cities[0]->hpMax();
    Session().playerTurn = nullptr;
    const std::string transit = SaveNetGame(*world, file);
    // No player in turn: the first one is named and becomes the one in turn.
    EXPECT_EQ(Session().playerTurn, Session().players[0].get());
    EXPECT_TRUE(ReadBytes(file).starts_with("\xEF\xBB\xBF\xEF\xBB\xBF"));
    EXPECT_EQ(transit.find('\n'), std::string::npos);
    first = ReadBytes(file);
    Session().players.clear();
    Session().playerTurn = nullptr;
  }
  Reset();
  Global::playerId = 40;
  Session().netGameLocation = tarnwick::shared::net::NetGameLocationEnum::Lan;
  Session().savedGameToLoad = file.string();
  struct Client : SaveSceneHooks {
    int ready = 0;
    void NetworkGameReady() override { ++ready; }
  } client;
  SetSaveHooks(&client);
  // What goes to the server: one "C14" per improvement placed, through the scene's own sends.
  struct Sent {
    int hexes = 0, farms = 0, roads = 0;
  } sent;
  tarnwick::vardo::NetUnitSends().updateHexData = [&](const HexData& hex) {
    ++sent.hexes;
    if (hex.terrainImprovement && hex.terrainImprovement->type == TerrainImprovementTypeEnum::Farm) ++sent.farms;
    if (hex.urbanImprovement && hex.urbanImprovement->type == UrbanImprovementTypeEnum::Roads) ++sent.roads;
  };
  Scene stage;
  World* world = Run(stage, std::nullopt);
  tarnwick::vardo::NetUnitSends().updateHexData = nullptr;
  SetSaveHooks(nullptr);
  Session().netGameLocation = tarnwick::shared::net::NetGameLocationEnum::Standalone;
  // The farm and the road go to the server, and the player is ready once the world stands.
  EXPECT_EQ(sent.hexes, 2);
  EXPECT_EQ(sent.farms, 1);
  EXPECT_EQ(sent.roads, 1);
  EXPECT_EQ(client.ready, 1);
  ASSERT_TRUE(world->isInitialized) << world->generationError;
  EXPECT_EQ(Session().netFileGame, file.string());
  EXPECT_TRUE(Session().savedGameToLoad.empty());
  ASSERT_EQ(Session().players.size(), 2u);
  EXPECT_EQ(Session().userPlayer, Session().players[0].get());
  EXPECT_EQ(Session().playerTurn, Session().players[0].get());
  EXPECT_TRUE(Session().players[0]->hexVisibility[3][4]);
  EXPECT_EQ(world->GetHexData(3, 4)->visibility, HexVisibility::Visible);
  // What the lines cannot hold comes back too, so that the devices of a party keep the same game.
  Player& bot = *Session().players[1];
  EXPECT_EQ(Session().players[0]->cities[0]->hpMax(), homeHpMax);
  EXPECT_EQ(Session().players[0]->units[0]->nbTurnDefending, 2);
  EXPECT_EQ(bot.units[0]->nbTimesFindingNoPlace, 4);
  EXPECT_EQ(bot.units[0]->unitHexData->units, (std::vector<Unit*>{bot.units[1].get(), bot.units[0].get()}));
  EXPECT_EQ(bot.diplomacy[0]->nbSame, 3);
  ASSERT_TRUE(bot.diplomacy[0]->lastProposition && bot.diplomacy[0]->lastProposition->player1);
  EXPECT_EQ(bot.diplomacy[0]->lastProposition->player1->gold, 25);
  const auto again = folder / "again.vdxn";
  SaveNetGame(*world, again);
  // Each player's id counters drew once per unit and city loaded.
  const SavedGame before = ReadNetSavedGame(first), after = ReadNetSavedGame(ReadBytes(again));
  EXPECT_EQ(after.players[0].unitIdCounter, before.players[0].unitIdCounter + 2);
  EXPECT_EQ(after.players[0].cityIdCounter, before.players[0].cityIdCounter + 1);

  // On an online server the device's user is its online account, not its local network id: the
  // same file then loads for the second seat.
  Reset();
  tarnwick::shared::net::VardoClient online;
  online.player = std::make_shared<Player>();
  online.player->user->id = 41;
  tarnwick::shared::net::VardoClient::current = &online;
  Session().netGameLocation = tarnwick::shared::net::NetGameLocationEnum::Wan;
  Session().savedGameToLoad = file.string();
  SetSaveHooks(&client);
  {
    Scene other;
    World* seated = Run(other, std::nullopt);
    SetSaveHooks(nullptr);
    tarnwick::shared::net::VardoClient::current = nullptr;
    Session().netGameLocation = tarnwick::shared::net::NetGameLocationEnum::Standalone;
    ASSERT_TRUE(seated->isInitialized) << seated->generationError;
    ASSERT_EQ(Session().players.size(), 2u);
    EXPECT_EQ(Session().userPlayer, Session().players[1].get());
  }
  Global::playerId = 0;
  Session().netFileGame.reset();
}

TEST_F(saves, AnErrorInAFrameStopsTheGameSavesItAndAsksAboutTheReport) {
  struct Faulty : tarnwick::engine::Component {
    bool fail = false;
    void Update() override {
      if (fail) throw std::runtime_error("broken turn");
    }
  };
  const std::filesystem::path crash = CrashSavePath();
  {
    struct Questions : tarnwick::vardo::WorldEvents {
      void ErrorReportAsked(const std::string& message) override { asked.push_back(message); }
      void CrashSavedNotice(const std::string& message) override { notices.push_back(message); }
      std::vector<std::string> asked, notices;
    } questions;
    std::vector<std::string>&asked = questions.asked, &notices = questions.notices;
    Scene stage;
    World* world = Run(stage, 77);
    ASSERT_TRUE(world->isInitialized) << world->generationError;
    Populate(*world);
    world->events = &questions;
    auto* faulty = stage.CreateGameObject("Faulty")->AddComponent<Faulty>();
    stage.RunFrame();
    // An error logged outside the scene's frames is none of the game's.
    tarnwick::engine::Log::Exception("a network handler failed");
    EXPECT_FALSE(world->bGameCrashed);
    faulty->fail = true;
    stage.RunFrame();
    stage.RunFrame();
    EXPECT_TRUE(world->bGameCrashed);
    EXPECT_TRUE(Session().gameCrashed);
    ASSERT_EQ(asked.size(), 1u) << "the question comes once, however often the frame fails";
    EXPECT_NE(asked[0].find("Send the report"), std::string::npos) << asked[0];
    ASSERT_TRUE(std::filesystem::exists(crash));
    EXPECT_TRUE(ReadBytes(crash).starts_with("\xEF\xBB\xBF"
                                             "AutoSave Crash\n"));
    ASSERT_TRUE(Global::errorLog);
    EXPECT_NE(Global::errorLog->message.find("broken turn"), std::string::npos);
    EXPECT_EQ(Global::errorLog->savedGame, GetSavedGameContent(crash));
    // Either answer ends with the notice that the game was saved.
    Global::DontCallVardoAPI();
    EXPECT_EQ(notices.size(), 1u);
    Session().players.clear();
  }
  Reset();
  Session().gameCrashed = false;
  Global::errorLog.reset();
  // Listed with the saved games, it loads as any other.
  Global::LoadSavedGamesInfo();
  EXPECT_TRUE(std::any_of(Global::savedGames.begin(), Global::savedGames.end(),
                          [](const auto& info) { return info->title == "AutoSave Crash"; }));
  EXPECT_EQ(CheckSavedGameFile(crash), "");
  Session().savedGameToLoad = crash.string();
  Scene stage;
  World* world = Run(stage, std::nullopt);
  ASSERT_TRUE(world->isInitialized) << world->generationError;
  EXPECT_FALSE(world->bGameCrashed);
  EXPECT_EQ(Session().turnNumber, 14);
  EXPECT_EQ(Session().userPlayer->name, "Ada");
}

TEST_F(saves, AWorldWithoutStartPlacesLeavesItsBiomeLogAndCrashSave) {
  Scene stage;
  World* world = Run(stage, 77);
  ASSERT_TRUE(world->isInitialized) << world->generationError;
  // Nothing but sea: no player finds a place.
  for (int y = 0; y < world->worldHexHeight(); ++y)
    for (int x = 0; x < world->worldHexWidth(); ++x) world->GetHexData(x, y)->SetBiome(BiomeEnum::Ocean);
  Session().worldParam->nbAI = 1;
  world->InitPlayers();
  EXPECT_FALSE(world->startFailure.empty());
  for (int i = 0; i < 120; ++i) stage.RunFrame(0.05);
  const std::string log = ReadBytes(folder / "NoPlaceWorld.log");
  EXPECT_TRUE(log.starts_with("\xEF\xBB\xBF"
                              "Ocean;"));
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), world->worldHexHeight());
  EXPECT_TRUE(ReadBytes(folder / "SavedGames" / "CrashNoPlace.vardo")
                  .starts_with("\xEF\xBB\xBF"
                               "CrashNoPlace\n"));
}

namespace {

// What the hex hash leaves out: each river's course and ribbon, the shore foam and the outline grid.
uint64_t RiversFoamAndGrid(const World& world) {
  uint64_t h = tarnwick::engine::fnv::kOffset;
  const auto mix = [&h](const void* bytes, size_t size) {
    tarnwick::engine::fnv::Mix(h, std::string_view(static_cast<const char*>(bytes), size));
  };
  for (const auto* island : world.builder().islands()) {
    for (const auto& hexes : island->riverHexes)
      for (const HexData* hex : hexes) mix(&hex->worldPosition, sizeof hex->worldPosition);
    for (const auto* child : island->rivers->transform().children()) {
      const auto& river = child->gameObject();
      if (const auto* course = river.GetComponent<tarnwick::shared::hex::RiverCourse>()) {
        mix(course->points.data(), course->points.size() * sizeof(glm::vec3));
        mix(course->widths.data(), course->widths.size() * sizeof(float));
      }
      const auto* filter = river.GetComponent<tarnwick::engine::MeshFilter>();
      if (filter && filter->mesh) mix(filter->mesh->vertices().data(), filter->mesh->vertices().size() * sizeof(glm::vec3));
    }
  }
  if (world.builder().foamMask)
    mix(world.builder().foamMask->pixels32().data(), world.builder().foamMask->pixels32().size() * 4);
  // The resource models, which the islands place as they build, in whatever order they come.
  for (const auto& column : world._hexes)
    for (const auto& hex : column)
      if (hex && hex->resourceObject) {
        const glm::quat turn = hex->resourceObject->transform().rotation();
        mix(&hex->worldPosition, sizeof hex->worldPosition);
        mix(&turn, sizeof turn);
      }
  if (const auto* grid = world.hexGrid()) {
    for (const auto& column : grid->hexes())
      for (const auto& cell : column)
        for (const auto& corner : cell->vertices) mix(&corner->position, sizeof corner->position);
  }
  return h;
}

// Every mesh the islands hold (terrain, beach strips, trees, mountains, rivers), by the order of
// the objects under the world, with the name of each object that holds one.
uint64_t IslandMeshes(const World& world) {
  uint64_t h = tarnwick::engine::fnv::kOffset;
  const auto mix = [&h](const auto& values) {
    tarnwick::engine::fnv::Mix(h, std::string_view(reinterpret_cast<const char*>(values.data()),
                                                   values.size() * sizeof(values[0])));
  };
  const auto walk = [&](const auto& self, const tarnwick::engine::Transform& t) -> void {
    const auto* filter = t.gameObject().GetComponent<tarnwick::engine::MeshFilter>();
    if (filter && filter->mesh) {
      tarnwick::engine::fnv::Mix(h, std::string_view(t.gameObject().name()));
      const auto& mesh = *filter->mesh;
      mix(mesh.vertices());
      mix(mesh.normals());
      mix(mesh.tangents());
      mix(mesh.uv());
      mix(mesh.uv2());
      mix(mesh.colors());
      mix(mesh.triangles());
    }
    for (const auto* child : t.children()) self(self, *child);
  };
  for (const auto* island : world.builder().islands()) walk(walk, island->transform());
  return h;
}

}  // namespace

// The islands of a saved game are built on worker threads as a new world's are, and so are their
// rivers, the foam and the outline grid: the same world, to the last vertex of every island mesh,
// whatever the number of workers, and the world that each island makes for itself without them.
TEST_F(saves, ALoadBuildsTheSameWorldOnAnyNumberOfWorkers) {
  const auto file = folder / "workers.vardo";
  {
    Scene stage;
    World* world = Run(stage, 77);
    ASSERT_TRUE(world->isInitialized) << world->generationError;
    Populate(*world);
    SaveGame(*world, file.string(), "Workers", FilePlaceEnum::Local);
    Session().players.clear();
  }
  const auto lines = ReadSavedGame(ReadBytes(file)).islands;
  const int islands = static_cast<int>(lines.size());
  ASSERT_GT(islands, 1);
  // A large island's records are made in bands of rows side by side.
  ASSERT_TRUE(std::any_of(lines.begin(), lines.end(), [](const auto& line) {
    return line.size >= tarnwick::shared::hex::HexMapSizeEnum::Large;
  }));
  std::optional<uint64_t> alone, aloneRivers, aloneMeshes;
  std::optional<std::string> aloneSave;
  for (const int workers : {0, 1, 3}) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    tarnwick::shared::hex::IslandPool::SetThreads(workers);
    Reset();
    // The ribbons' bends draw from the play stream, which each load starts alike here.
    tarnwick::engine::PlatformRandom::Seed(5);
    Session().savedGameToLoad = file.string();
    Scene stage;
    World* world = Run(stage, std::nullopt);
    ASSERT_TRUE(world->isInitialized) << world->generationError;
    const uint64_t hash = tarnwick::vardo::HashWorld(*world);
    if (!alone) alone = hash;
    EXPECT_EQ(hash, *alone);
    ASSERT_GT(world->builder().riverCount(), 0);
    ASSERT_NE(world->builder().foamMask, nullptr);
    ASSERT_NE(world->hexGrid(), nullptr);
    const uint64_t rivers = RiversFoamAndGrid(*world);
    if (!aloneRivers) aloneRivers = rivers;
    EXPECT_EQ(rivers, *aloneRivers);
    const uint64_t meshes = IslandMeshes(*world);
    if (!aloneMeshes) aloneMeshes = meshes;
    EXPECT_EQ(meshes, *aloneMeshes);
    // And the game saved again from it, byte for byte.
    const std::string again = WriteSavedGame(CaptureSavedGame(*world, "Workers"));
    if (!aloneSave) aloneSave = again;
    EXPECT_TRUE(again == *aloneSave);
    EXPECT_EQ(tarnwick::shared::hex::IslandPool::Shared().taken(), workers > 0 ? islands : 0);
    Session().players.clear();
  }
  tarnwick::shared::hex::IslandPool::SetThreads(-1);
}

// A saved offer opens its window again only when another player made it to the loaded game's
// user: a line that names the user as the one who offers, or one player on both sides, opens none.
TEST_F(saves, AWaitingOfferReopensOnlyForTheUserItWasMadeTo) {
  const auto plain = folder / "offer-plain.vardo";
  {
    Scene stage;
    World* world = Run(stage, 77);
    ASSERT_TRUE(world->isInitialized) << world->generationError;
    Populate(*world);
    SaveGame(*world, plain.string(), "Offer", FilePlaceEnum::Local);
    Session().players.clear();
  }
  struct Case {
    int from, to;
    bool shown;
  };
  for (const Case c : {Case{1, 0, true}, Case{0, 1, false}, Case{0, 0, false}, Case{1, 1, false}}) {
    SCOPED_TRACE("offer from " + std::to_string(c.from) + " to " + std::to_string(c.to));
    SavedGame g = ReadSavedGame(ReadBytes(plain));
    PendingOfferRecord offer;
    offer.from = c.from;
    offer.to = c.to;
    offer.offered.gold = 5;
    g.pendingOffer = offer;
    const auto file = folder / "offer.vardo";
    WriteBytes(file, WriteSavedGame(g));
    Reset();
    struct Window : SaveSceneHooks {
      std::vector<std::pair<const Player*, const Player*>> shown;
      void ShowPendingOffer(const tarnwick::vardo::HexWorld&, PlayersDiplomacyProposition& p) override {
        shown.emplace_back(p.player1->player, p.player2->player);
      }
    } window;
    SetSaveHooks(&window);
    Session().savedGameToLoad = file.string();
    Scene stage;
    World* world = Run(stage, std::nullopt);
    SetSaveHooks(nullptr);
    ASSERT_TRUE(world->isInitialized) << world->generationError;
    ASSERT_EQ(Session().userPlayer, Session().players[0].get());
    if (c.shown) {
      ASSERT_EQ(window.shown.size(), 1u);
      EXPECT_EQ(window.shown[0].first, Session().players[1].get());
      EXPECT_EQ(window.shown[0].second, Session().userPlayer);
    } else {
      EXPECT_TRUE(window.shown.empty());
    }
    Session().players.clear();
  }
}

// A forest cleared and a resource taken in play are so after a load, although the islands are made
// again from their lines.
TEST_F(saves, TerrainChangedInPlayStaysChanged) {
  const auto file = folder / "terrain.vardo";
  HexPoint cleared, taken;
  std::string first;
  {
    Scene stage;
    World* world = Run(stage, 77);
    ASSERT_TRUE(world->isInitialized) << world->generationError;
    Populate(*world);
    HexData* forest = nullptr;
    HexData* rich = nullptr;
    for (HexData* hex : Land(*world)) {
      if (hex->city) continue;
      if (!forest && (hex->biome == BiomeEnum::Forest || hex->biome == BiomeEnum::Jungle)) forest = hex;
      else if (!rich && hex->resourceType != ResourceTypeEnum::None) rich = hex;
    }
    ASSERT_TRUE(forest && rich);
    cleared = forest->worldPosition;
    taken = rich->worldPosition;
    world->ClearForestToPlain(forest);
    world->RemoveResource(rich);
    SaveGame(*world, file.string(), "Terrain", FilePlaceEnum::Local);
    first = ReadBytes(file);
    Session().players.clear();
  }
  Reset();
  Session().savedGameToLoad = file.string();
  Scene stage;
  World* world = Run(stage, std::nullopt);
  ASSERT_TRUE(world->isInitialized) << world->generationError;
  EXPECT_EQ(world->GetHexData(cleared)->biome, BiomeEnum::Plain);
  EXPECT_EQ(world->GetHexData(taken)->resourceType, ResourceTypeEnum::None);
  const auto again = folder / "again.vardo";
  SaveGame(*world, again.string(), "Terrain", FilePlaceEnum::Local);
  EXPECT_EQ(ReadBytes(again), first);
}
