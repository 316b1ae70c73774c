// One computer player's whole turn on a generated 128 x 128 world: early (a city and a few
// units each) and mid game (several cities, a few dozen units, wars and attack plans).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../GeneratedWorld.h"
#include "engine/PlatformRandom.h"
#include "engine/Scene.h"
#include "engine/Task.h"
#include "engine/Time.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "model/HexWorldParam.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "rules/WorldRules.h"
#include "scene/HexWorld.h"
#include "turn/ComputerTurn.h"
#include "turn/Reachability.h"
#include "turn/TurnWorld.h"

namespace {

using namespace tarnwick::shared::game;
using tarnwick::shared::hex::BiomeEnum;
using tarnwick::shared::hex::HexData;
using tarnwick::shared::hex::HexPoint;
using tarnwick::vardo::Global;
using tarnwick::vardo::Session;

// Plays computer players' turns on a populated world and times them, and times the reachability
// labelling alone. RunTurns builds one Game, whose constructor generates the map, installs the
// computer rules and fills the world through Populate. Each iteration then hands the next player
// to Turn, which drives that player's task to its end. The players live in the global Session, so
// two Games must not overlap. Nothing is reset between iterations: a later turn plays on whatever
// the earlier ones left.
bool IsLand(const HexData* h) {
  return h && h->biome != BiomeEnum::Ocean && h->biome != BiomeEnum::Lake && h->biome != BiomeEnum::Mountain;
}

struct Game {
  tarnwick::engine::Scene scene;
  tarnwick::vardo::HexWorld* world = nullptr;
  std::vector<Player*> computers;

  Game(int citiesEach, int unitsEach) {
    world = vardo_bench::GenerateWorld(scene, 1);
    ComputerPlayerRules::Install();
    Populate(citiesEach, unitsEach);
  }

  // The body runs before the members are destroyed, so the Session drops its players while the
  // scene and its hexes still stand.
  ~Game() {
    Session().players.clear();
    Session().userPlayer = nullptr;
  }

  void Populate(int citiesEach, int unitsEach) {
    // The world scene may have started a game of its own: its players leave the map first.
    for (const auto& column : world->hexes())
      for (const auto& hex : column) {
        hex->ClearUnits();
        hex->SetCity(nullptr);
        // The site search below takes only hexes without territory, so leftover borders would cost
        // city sites.
        hex->SetTerritory(nullptr);
      }
    Session().userPlayer = nullptr;
    world->barbarianPlayer = nullptr;
    Session().players.clear();
    const int kPlayers = 6;
    for (int i = 0; i < kPlayers; ++i) {
      auto p = std::make_shared<Player>("Computer " + std::to_string(i), Race{}, glm::vec4(1.0f),
                                        PlayerControlEnum::IA);
      p->user->id = i + 1;
      p->difficultyLevel = AIDifficultyLevelEnum::Normal;
      p->gold = 200;
      for (const auto& t : GameData::instance->unitTypes)
        if (t->cost <= 60 && t->type != UnitTypeEnum::Spy) p->availableUnits.push_back(t);
      for (const auto& b : GameData::instance->buildingTypes)
        if (b->constructionCost <= 120 && !b->isUniqueInWorld && !b->isUniqueInCivilization)
          p->availableBuildings.push_back(b);
      for (const auto& t : GameData::instance->terrainImprovements) p->terrainImprovements.push_back(t);
      Session().players.push_back(p);
    }
    // Fills in all 36 ordered pairs, a player with itself included, before the wars are declared.
    for (const auto& p : Session().players)
      for (const auto& q : Session().players) {
        auto d = std::make_shared<PlayerDiplomacy>();
        d->player = q.get();
        d->diplomacy = DiplomacyTypeEnum::None;
        p->diplomacy.push_back(d);
      }
    // Two wars, so that plans, fights and candidates are part of the turn.
    Session().players[0]->SetDiplomacy(Session().players[1].get(), DiplomacyTypeEnum::War, false);
    // The fixed indices need at least four players; players 4 and 5 start without a war.
    Session().players[2]->SetDiplomacy(Session().players[3].get(), DiplomacyTypeEnum::War, false);

    // City sites: land hexes spread over the world, dealt to the players in turn.
    std::vector<HexData*> sites;
    // Grid points lie 9 apart and each search reaches 3 hexes, so two searches cannot pick the
    // same hex. The margin of 4 keeps that reach inside the map. A point with no free land nearby
    // gives no site.
    for (int y = 4; y < world->worldHexHeight() - 4; y += 9)
      for (int x = 4; x < world->worldHexWidth() - 4; x += 9) {
        HexData* best = nullptr;
        for (HexData* h : world->GetHexDataInRadius(HexPoint(x, y), 3))
          if (IsLand(h) && !h->territory) {
            best = h;
            break;
          }
        if (best) sites.push_back(best);
      }
    const std::vector<UnitTypeEnum> army = {
        UnitTypeEnum::Settler,  UnitTypeEnum::Worker,  UnitTypeEnum::Warrior, UnitTypeEnum::Archer,
        UnitTypeEnum::Spearman, UnitTypeEnum::Warrior, UnitTypeEnum::Scout};
    size_t next = 0;
    // One city per player and round, so when sites run short no player is more than one city
    // ahead. The break leaves only the inner loop; later rounds then stop at their first player.
    for (int c = 0; c < citiesEach; ++c)
      for (const auto& p : Session().players) {
        if (next >= sites.size()) break;
        HexData* site = sites[next++];
        // The number passed follows the round: 3, 4, 5, 6, then 3 again for the fifth city.
        City* city = TurnWorld().PlaceCity(site->worldPosition, CivilizationAgeEnum::Ancient, 3 + c % 4,
                                           p->name + " " + std::to_string(c), p.get());
        city->culture = 5;
        city->UpdateNumbers();
      }
    for (const auto& p : Session().players) {
      // A player who got no site has no home for units, and the modulo below would divide by zero.
      if (p->cities.empty()) continue;
      for (int u = 0; u < unitsEach; ++u) {
        City* home = p->cities[static_cast<size_t>(u) % p->cities.size()].get();
        std::vector<HexData*> around = world->GetHexDataInRadius(home->position, 2);
        // Steps of 7 scatter the units: among 19 hexes the indices run 0, 7, 14, 2, 9, and repeat
        // only after 19 units.
        HexData* at = around[static_cast<size_t>(u * 7) % around.size()];
        // Water, mountains and a null hex fall back to the city's own hex.
        if (!IsLand(at)) at = home->cityHexData;
        // The list is cycled: 4 units give a settler, a worker, a warrior and an archer, while 30
        // give four full rounds plus a settler and a worker.
        WorldRules::PlaceUnit(army[static_cast<size_t>(u) % army.size()], at->worldPosition, p.get(), home,
                              true);
      }
      for (const auto& unit : p->units) unit->currentMovePoints = static_cast<float>(unit->movePoints);
    }
    for (const auto& p : Session().players) computers.push_back(p.get());
  }

  // One turn of the player, frame by frame on the virtual clock.
  void Turn(Player* player) {
    tarnwick::engine::TaskScheduler scheduler;
    const auto id = scheduler.Start(EndOfTurn_AI_New(player), nullptr, {});
    // The frame limit ends the loop even if the task never finishes.
    for (int frames = 0; scheduler.IsRunning(id) && frames < 1000000; ++frames) {
      tarnwick::engine::Time::Advance();
      scheduler.ResumeFrameTasks();
      scheduler.ResumeEndOfFrameTasks();
    }
  }
};

void RunTurns(benchmark::State& state, int citiesEach, int unitsEach) {
  Game game(citiesEach, unitsEach);
  // Seeded after the world is built, so the turns' random draws do not depend on how many the
  // setup used.
  tarnwick::engine::PlatformRandom::Seed(2);
  size_t i = 0;
  int units = 0, cities = 0;
  for (auto _ : state) {
    Player* p = game.computers[i++ % game.computers.size()];
    // Counted before the turn is played, so the averages describe what each turn started with.
    units += static_cast<int>(p->units.size());
    cities += static_cast<int>(p->cities.size());
    game.Turn(p);
  }
  state.counters["units"] = benchmark::Counter(units, benchmark::Counter::kAvgIterations);
  state.counters["cities"] = benchmark::Counter(cities, benchmark::Counter::kAvgIterations);
}

void BM_ComputerTurnEarly(benchmark::State& state) { RunTurns(state, 1, 4); }
void BM_ComputerTurnMidGame(benchmark::State& state) { RunTurns(state, 6, 30); }
// Twice the units, on as many cities as the world has sites for.
void BM_ComputerTurnCrowded(benchmark::State& state) { RunTurns(state, 10, 60); }

// The land and water labels every computer turn starts from.
void BM_ReachabilityRebuild(benchmark::State& state) {
  Game game(6, 0);
  for (auto _ : state) Reachability::Rebuild(*game.world);
  // The labels are kept outside the Game, so they are dropped before its world goes.
  Reachability::Clear();
}
BENCHMARK(BM_ReachabilityRebuild)->Unit(benchmark::kMicrosecond);

// A fixed count, because every turn changes the world: a count chosen by speed would measure
// different stages of the game. 60 iterations give each of the six players ten turns.
BENCHMARK(BM_ComputerTurnEarly)->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_ComputerTurnMidGame)->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_ComputerTurnCrowded)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace
