// What the loaders make of the records: repairs of old orders, dropped plans, free spies, the
// Hubble telescope, free maintenance and the rarity of whales, each on the sample game.
#include <functional>

#include "SavesFixture.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "saves/SaveFiles.h"

using namespace saves_test;

namespace {

// Loads the bytes through the world scene and runs the checks while the scene is up.
void LoadAndCheck(const std::filesystem::path& folder, const std::string& bytes,
                  const std::function<void(World&)>& check) {
  // Each call overwrites the same file, so nothing written for an earlier case can be read by a
  // later one.
  const auto file = folder / "restore.vardo";
  WriteBytes(file, bytes);
  // The session outlives the scene, and a failed assertion below skips the clearing at the end, so
  // players left by an earlier case must go before the load.
  Session().players.clear();
  Session().savedGameToLoad = file.string();
  Scene stage;
  World* world = stage.CreateGameObject("World")->AddComponent<World>();
  // Waiting on either flag ends the run as soon as loading fails, instead of using up the 20000
  // limit; the assertion then reports the loader's own error.
  stage.RunUntil([&] { return world->isInitialized || world->generationFailed; }, 20000);
  ASSERT_TRUE(world->isInitialized) << world->generationError;
  // A failed ASSERT inside the check returns from the lambda only, so the clearing below still
  // runs.
  check(*world);
  // The players go while the stage still exists, since it is destroyed only on return.
  Session().players.clear();
}

// Gives the cost held by the city's own building, or -1 when the city lacks it, so a building lost
// in loading cannot pass for one that costs 0.
int Maintenance(const City& city, BuildingTypeEnum type) {
  for (const auto& b : city.buildings)
    if (b->type->type == type) return b->type->maintenanceCost;
  return -1;
}

}  // namespace

TEST_F(saves, LoaderRepairsAndDropsAsTheFormatSays) {
  // Each case edits a fresh sample record before it is written, then checks the live objects after
  // loading. An empty change means the sample already holds the situation named.
  struct Case {
    const char* what;
    std::function<void(SavedGame&)> change;
    std::function<void(World&)> check;
  } cases[] = {
      {"an air attack without attack is a bombardment",
       [](SavedGame& g) {
         UnitRecord& u = g.players[1].units[0];
         u.type = UnitTypeEnum::Fighter;
         u.action = UnitActionEnum::Attack;
         u.attack = 0;
       },
       [](World&) { EXPECT_EQ(Session().players[1]->units[0]->currentAction(), UnitActionEnum::Bombarde); }},
      {"improving nothing is no order",
       [](SavedGame& g) { g.players[1].units[0].action = UnitActionEnum::Improve; },
       [](World&) { EXPECT_EQ(Session().players[1]->units[0]->currentAction(), UnitActionEnum::None); }},
      {"a negative count of turns left is one", [](SavedGame&) {},
       [](World&) {
         EXPECT_EQ(Session().players[0]->units[1]->turnsForEndingAction, 1);
         // Carried, the passenger without orders is not waiting for any.
         EXPECT_EQ(SaveHooks().notifications.size(), 2u);
       }},
      {"a plan without a target is dropped, its units stay free",
       [](SavedGame& g) {
         // With both targets at -1 the plan has nothing to aim at; the unit must then end with a
         // null plan, not a pointer to the dropped one.
         g.players[1].tacticals[0].targetCity = -1;
         g.players[1].tacticals[0].targetUnit = -1;
       },
       [](World&) {
         EXPECT_TRUE(Session().players[1]->tacticals.empty());
         EXPECT_EQ(Session().players[1]->units[0]->tactical, nullptr);
       }},
      {"a plan or a unit's target against a player read later is kept",
       [](SavedGame& g) {
         // Player 0 comes before player 1 in the list, so these ids name things not yet built when
         // they are read. Unit id 4, for one, must end as a pointer to player 1's first unit.
         g.players[0].tacticals = {{UnitActionEnum::Attack, -1, 6, 2, 9, -1, {1}}};
         g.players[0].units[0].targetUnit = 4;
       },
       [](World&) {
         ASSERT_EQ(Session().players[0]->tacticals.size(), 1u);
         // Bound by reference so that its address can be compared with the unit's pointer: both
         // must be the same object.
         const Tactical& plan = *Session().players[0]->tacticals[0];
         EXPECT_EQ(plan.targetCity, Session().players[1]->cities[0].get());
         EXPECT_EQ(Session().players[0]->units[0]->tactical, &plan);
         EXPECT_EQ(Session().players[0]->units[0]->targetUnit, Session().players[1]->units[0].get());
       }},
      {"a spy in no city is free and idle", [](SavedGame& g) { g.players[0].spies[0].cityId = 0; },
       [](World&) {
         ASSERT_EQ(Session().players[0]->freeSpies.size(), 1u);
         EXPECT_EQ(Session().players[0]->freeSpies[0]->action, SpyActionEnum::Nothing);
       }},
      {"a spy in a city is listed there under its owner", [](SavedGame&) {},
       [](World&) {
         City& camp = *Session().players[1]->cities[0];
         ASSERT_EQ(camp.spies[Session().players[0]->UserId()].size(), 1u);
         EXPECT_EQ(camp.spies[Session().players[0]->UserId()][0]->action, SpyActionEnum::StealTech);
       }},
      {"the Hubble telescope makes every unknown relation none",
       [](SavedGame& g) {
         // The wonder stands in player 1's city, yet both directions change: entry 1 of player 0
         // and entry 0 of player 1 go from Unknown to None. Player 1's entry for itself stays
         // Unknown.
         g.players[1].cities[0].buildings = {BuildingTypeEnum::WW_Hubble_Telescope};
         g.players[0].diplomacy = {DiplomacyTypeEnum::None, DiplomacyTypeEnum::Unknown};
         g.players[1].diplomacy = {DiplomacyTypeEnum::Unknown, DiplomacyTypeEnum::Unknown};
       },
       [](World&) {
         EXPECT_EQ(Session().players[0]->GetDiplomacy(Session().players[1].get()), DiplomacyTypeEnum::None);
         EXPECT_EQ(Session().players[1]->GetDiplomacy(Session().players[0].get()), DiplomacyTypeEnum::None);
         EXPECT_EQ(Session().players[1]->GetDiplomacy(Session().players[1].get()), DiplomacyTypeEnum::Unknown);
       }},
      {"military tradition frees barracks, not monuments",
       [](SavedGame& g) {
         g.players[0].abilities.push_back({CivilizationAbilityEnum::FreeMonumentTradingPostBonus, 1});
         g.players[0].cities[0].buildings = {BuildingTypeEnum::Barracks, BuildingTypeEnum::Monument};
       },
       [](World&) {
         const City& city = *Session().players[0]->cities[0];
         EXPECT_EQ(Maintenance(city, BuildingTypeEnum::Barracks), 0);
         // Compared with the rules' own figure, so the test holds if that cost is rebalanced.
         EXPECT_EQ(Maintenance(city, BuildingTypeEnum::Monument),
                   GameData::instance->GetBuildingType(BuildingTypeEnum::Monument)->maintenanceCost);
         // Shows that the 0 above comes from the ability, and that the waiver did not alter the
         // shared rules entry.
         EXPECT_GT(GameData::instance->GetBuildingType(BuildingTypeEnum::Barracks)->maintenanceCost, 0);
       }},
      {"wealth and science are no buildings; a city building nothing named builds nothing",
       [](SavedGame& g) {
         g.players[0].cities[0].buildings = {BuildingTypeEnum::Wealth, BuildingTypeEnum::Science};
         // Emptying the optional stands for a city whose current construction is not named.
         g.players[0].cities[0].building.reset();
       },
       [](World&) {
         EXPECT_TRUE(Session().players[0]->cities[0]->buildings.empty());
         EXPECT_EQ(Session().players[0]->cities[0]->constructType(), ConstructTypeEnum::Nothing);
       }},
      {"the stored hit points stand over what buildings add",
       [](SavedGame& g) { g.players[0].cities[0].hp = 3; },
       [](World&) { EXPECT_EQ(Session().players[0]->cities[0]->hp(), 3); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cases share global state, so each one starts from a reset.
    Reset();
    SavedGame g = SampleGame(false);
    c.change(g);
    LoadAndCheck(folder, WriteSavedGame(g), c.check);
  }
}

TEST_F(saves, WhalesAreRareBefore037) {
  struct Case {
    const char* file;
    int whale;
  } cases[] = {{"v0.3.vardo", 0}, {"v0.37.vardo", 25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Reset();
    // 99 differs from both expected values, so a pass proves that loading set the rarity: 0 for
    // the older file, 25 for v0.37.
    GameData::instance->GetResourceFromResourceType(ResourceTypeEnum::Whale)->rarity = 99;
    LoadAndCheck(folder, ReadBytes(Fixture(c.file)), [&](World&) {
      EXPECT_EQ(GameData::instance->GetResourceFromResourceType(ResourceTypeEnum::Whale)->rarity, c.whale);
      // The turn number shows that the fixture's contents were really read.
      EXPECT_EQ(Session().turnNumber, 12);
    });
  }
}

TEST_F(saves, OldestFilesDrawCivilizationsForTheOthers) {
  // The table must be filled before loading, or there would be nothing to draw from.
  Global::LoadCitiesName();
  ASSERT_FALSE(Global::civilizations.empty());
  LoadAndCheck(folder, ReadBytes(Fixture("v0.2.vardo")), [](World& world) {
    // The user keeps the placeholder; the computer draws one of the table.
    EXPECT_EQ(Session().players[0]->civilization->race, CivilizationEnum::None);
    ASSERT_TRUE(Session().players[1]->civilization);
    // Any entry but the placeholder will do, as the test does not fix which one is drawn.
    EXPECT_NE(Session().players[1]->civilization->race, CivilizationEnum::None);
    EXPECT_EQ(Session().players[0]->cities[0]->manage, CityManageEnum::Custom);
    EXPECT_EQ(world.worldParam->victories,
              (std::vector<VictoryConditionEnum>{VictoryConditionEnum::Supremacy}));
    EXPECT_EQ(world.worldParam->victoryTurns, INT_MAX);
    EXPECT_TRUE(world.allCommExchanges.empty());
  });
}
