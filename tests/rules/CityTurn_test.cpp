/*
 * Plays single city turns and checks food, culture, production, costs and finished units, then how
 * a city takes over a received state or a new owner. Most tests write the stored amounts and
 * yields straight into the city and call DoEndOfTurn, which adds a turn's yield to the store and
 * acts once a threshold is reached. Others call the cost and list methods directly, or pass a
 * second City to UpdateFromNet as the state to copy. Tests that loop over cases reuse one map, so
 * they detach the city from its hexes at the end of a round.
 */
#include "RulesFixture.h"

namespace rules_test {
namespace {

// The first expansion costs 15 culture and the next 20. With 5 a turn that is three turns, then
// four more. Both candidates are grassland, so the wheat decides that (5, 3) goes before (2, 5).
TEST_F(rules, BordersGrowWithCultureAndPreferFoodThenResources) {
  // Ring 2 of (3, 3) holds a grassland (2, 5) and a grassland with wheat (5, 3).
  Grid({".......", ".......", ".......", ".....g.", ".......", "..g....", "......."});
  // In the grid a string is a row y and a character a column x, so the g in the fourth string is
  // the hex (5, 3).
  At(5, 3)->resourceType = ResourceTypeEnum::Wheat;
  Player* owner = MakePlayer();
  auto monument = AddBuildingType(BuildingTypeEnum::Monument);
  monument->culture = 5;
  City* city = MakeCity(owner, 3, 3, 1);
  city->AddBuilding(std::make_shared<Building>(city, monument));
  ASSERT_EQ(city->culture, 5);
  const size_t before = city->ownedTerrains.size();

  city->DoEndOfTurn();
  city->DoEndOfTurn();
  // After two turns the city has 10 of 15 culture, so its land must not have changed yet.
  EXPECT_EQ(city->ownedTerrains.size(), before);
  city->DoEndOfTurn();  // 15 culture
  ASSERT_EQ(city->ownedTerrains.size(), before + 1);
  EXPECT_EQ(city->ownedTerrains.back(), At(5, 3));
  EXPECT_EQ(At(5, 3)->territory, city);
  EXPECT_EQ(city->nbCityExpansions, 1);
  EXPECT_EQ(city->totalCulture, 0);
  EXPECT_EQ(city->GetCultureRequiredToGrowth(), 20);
  // The store was emptied by the first expansion, so these four turns bring exactly 4 × 5 = 20.
  for (int i = 0; i < 4; ++i) city->DoEndOfTurn();
  ASSERT_EQ(city->ownedTerrains.size(), before + 2);
  EXPECT_EQ(city->ownedTerrains.back(), At(2, 5));
}

// One turn brings the 15 culture of the first expansion, but radius 2 around (1, 1) covers the 3 ×
// 3 map. The culture is still spent, while the expansion count stays at 0, so the next threshold
// does not rise for land that was never gained.
TEST_F(rules, BorderGrowthWithoutFreeHexSpendsTheCulture) {
  Grid({"...", "...", "..."});
  Player* owner = MakePlayer();
  City* city = MakeCity(owner, 1, 1, 1, 2);  // owns the whole world
  city->culture = 15;
  city->DoEndOfTurn();
  EXPECT_EQ(city->nbCityExpansions, 0);
  EXPECT_EQ(city->totalCulture, 0);
}

// A citizen eats 2 food, and a city grows when its store reaches 7 × size + 8. At size 4 that is
// 36: a store of 28 with a surplus of 8 just reaches it, and 35 + 8 = 43 leaves 7 over. The
// aqueduct keeps a quarter of 36, which is 9.
TEST_F(rules, CityGrowsAndStarves) {
  Grid({".....", ".....", ".....", ".....", "....."});
  auto aqueduct = AddBuildingType(BuildingTypeEnum::Aqueduct);
  // At a cost of 500, and with no production in the cases, the settler can't be finished, so it
  // stays in construction while the food is counted.
  auto settler = AddUnitType(UnitTypeEnum::Settler, 0, 1, 500);
  struct Case {
    const char* name;
    int size, store, surplus;
    bool withAqueduct, buildsSettler;
    int sizeAfter, storeAfter;
  } cases[] = {
      {"grows at 7 size + 8", 4, 28, 8, false, false, 5, 0},
      {"keeps what exceeds", 4, 35, 8, false, false, 5, 7},
      {"aqueduct keeps a quarter", 4, 28, 8, true, false, 5, 9},
      {"settler freezes the store", 4, 28, 7, false, true, 4, 28},
      {"settler freezes a deficit", 3, 0, -1, false, true, 3, 0},
      {"starves one size", 3, 0, -1, false, false, 2, 21},
      {"size 1 starves to 0", 1, 0, -1, false, false, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session().players.clear();
    Player* owner = MakePlayer();
    City* city = MakeCity(owner, 2, 2, c.size);
    if (c.withAqueduct) city->AddBuilding(std::make_shared<Building>(city, aqueduct));
    if (c.buildsSettler) city->StartUnitConstruction(settler);
    // Taken after the city is founded, so the check below sees just the change made by growth or
    // starvation.
    const int population = owner->population;
    city->totalFood = c.store;
    // The food eaten, 2 × size, is added on top, so the surplus column is what reaches the store.
    // Size 4 with a surplus of 8 needs a yield of 16.
    city->food = 2 * c.size + c.surplus;
    city->production = 0;
    // A city that starves to size 0 is still there after this call, so its fields can be read
    // below. Removing it is left to the player's turn.
    city->DoEndOfTurn();
    EXPECT_EQ(city->size, c.sizeAfter);
    EXPECT_EQ(city->totalFood, c.storeAfter);
    EXPECT_EQ(owner->population, population + c.sizeAfter - c.size);
    // Hit points are 24 + size, so growing from 4 to 5 gives 29. The city then works one hex per
    // citizen and one more, here 6.
    if (c.sizeAfter > c.size) {
      EXPECT_EQ(city->hp(), c.size + 24 + 1);
      EXPECT_EQ(city->workingTerrains.size(), static_cast<size_t>(c.sizeAfter) + 1);
    }
    for (HexData* h : city->ownedTerrains) h->SetTerritory(nullptr);
    At(2, 2)->SetCity(nullptr);
  }
}

// With a yield of 1 against the 2 eaten and an empty store, the only citizen starves.
// DoCitiesActions then removes the city and clears both references on its hex. The city pointer is
// not used after that call.
TEST_F(rules, StarvedCityIsRemovedByItsOwnersTurn) {
  Grid({"...", "...", "..."});
  Player* owner = MakePlayer();
  City* city = MakeCity(owner, 1, 1, 1, 0);
  city->totalFood = 0;
  city->food = 1;
  WorldRules::DoCitiesActions(owner);
  EXPECT_TRUE(owner->cities.empty());
  EXPECT_EQ(owner->population, 0);
  EXPECT_EQ(At(1, 1)->city, nullptr);
  EXPECT_EQ(At(1, 1)->territory, nullptr);
}

// The bonus takes 25 percent off land units and rounds down: 150 becomes 112 and 40 becomes 30,
// while the naval unit keeps its full cost.
TEST_F(rules, UnitCostBonusAndTurnsNeeded) {
  Grid({"...", "...", "..."});
  Player* owner = MakePlayer();
  City* city = MakeCity(owner, 1, 1, 1, 0);
  city->bonusProductionUnitLand = 25;
  auto big = AddUnitType(UnitTypeEnum::Knight, 4, 4, 150);
  auto small = AddUnitType(UnitTypeEnum::Warrior, 1, 1, 40);
  auto ship = AddUnitType(UnitTypeEnum::Trireme, 1, 1, 40, UnitDimensionEnum::Naval);
  EXPECT_EQ(city->UnitCostWithBonus(*big), 112);
  EXPECT_EQ(city->UnitCostWithBonus(*small), 30);
  EXPECT_EQ(city->UnitCostWithBonus(*ship), 40);

  // The answer is -1 both with nothing in construction and with no production, so callers must
  // treat it as unknown and not as a number of turns.
  EXPECT_EQ(city->TurnsNeeded(), -1);
  city->StartUnitConstruction(big);
  city->production = 10;
  city->totalProduction = 5;
  // The bonus cost counts here too: 112 less the 5 stored leaves 107, and the last partial turn
  // counts as a whole one.
  EXPECT_EQ(city->TurnsNeeded(), 11);  // ceil(107 / 10)
  city->production = 0;
  EXPECT_EQ(city->TurnsNeeded(), -1);
  city->production = 10;
  city->totalProduction = 200;
  EXPECT_EQ(city->TurnsNeeded(), 0);
}

// Computer players pay scaled costs; the price of buying follows the same scaling.
TEST_F(rules, DifficultyScalesComputerCosts) {
  // The percentage applies to computer and barbarian players; the human pays 100 even at VeryHard.
  // Buying a unit costs 4 per point of the scaled cost, so 50 gives 200, while the price of a
  // building stays at 400 whatever the level.
  Grid({"...", "...", "..."});
  auto walls = AddBuildingType(BuildingTypeEnum::Walls, 100);
  auto warrior = AddUnitType(UnitTypeEnum::Warrior, 1, 1, 100);
  struct Case {
    PlayerControlEnum control;
    AIDifficultyLevelEnum level;
    int cost;
  } cases[] = {
      {PlayerControlEnum::IA, AIDifficultyLevelEnum::VeryHard, 50},
      {PlayerControlEnum::IA, AIDifficultyLevelEnum::Hard, 75},
      {PlayerControlEnum::IA, AIDifficultyLevelEnum::Normal, 100},
      {PlayerControlEnum::IA, AIDifficultyLevelEnum::Easy, 125},
      {PlayerControlEnum::Barbarian, AIDifficultyLevelEnum::Hard, 75},
      {PlayerControlEnum::Human, AIDifficultyLevelEnum::VeryHard, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ToString(c.control)) + " " + std::string(ToString(c.level)));
    Session().players.clear();
    Player* owner = MakePlayer(c.control);
    owner->difficultyLevel = c.level;
    City* city = MakeCity(owner, 1, 1, 1, 0);
    city->StartBuildingConstruction(walls);
    EXPECT_EQ(city->GetPriceToBuyUnit(warrior.get()), c.cost * 4);
    EXPECT_EQ(city->GetPriceToBuyBuilding(walls.get()), 100 * 4);  // never scaled
    // Two points short and 1 point a turn pins the exact cost: at a cost of 75 the store goes from
    // 73 to 74, which is not enough, then to 75, which is.
    city->totalProduction = c.cost - 2;
    city->production = 1;
    city->DoEndOfTurn();
    EXPECT_FALSE(city->HasBuilding(BuildingTypeEnum::Walls));
    // Set again so that the second step is also 1, whatever the first turn left in the field.
    city->production = 1;
    city->DoEndOfTurn();
    EXPECT_TRUE(city->HasBuilding(BuildingTypeEnum::Walls));
    At(1, 1)->SetCity(nullptr);
    At(1, 1)->SetTerritory(nullptr);
  }
}

// The store reaches 45 + 5 = 50 for a cost of 20. It is emptied when the granary is done, so the
// queued warrior starts from 0. The queue is read until an entry can be built: the second granary
// is skipped and the warrior taken, which leaves the queue empty.
TEST_F(rules, FinishedConstructionLosesTheOverflowAndTakesTheQueue) {
  Grid({"...", "...", "..."});
  Player* owner = MakePlayer();
  auto granary = AddBuildingType(BuildingTypeEnum::Granary, 20);
  auto library = AddBuildingType(BuildingTypeEnum::Library, 40);
  auto warrior = AddUnitType(UnitTypeEnum::Warrior, 1, 1, 10);
  owner->availableBuildings = {granary, library};
  owner->availableUnits = {warrior};
  City* city = MakeCity(owner, 1, 1, 1, 0);
  city->StartBuildingConstruction(granary);
  ConstructionQueueInfo unavailable;
  unavailable.type = ConstructTypeEnum::Building;
  unavailable.buildingType = granary;  // already built by then: dropped
  ConstructionQueueInfo next;
  next.type = ConstructTypeEnum::Unit;
  next.unitType = warrior;
  city->constructionQueue = {unavailable, next};
  city->totalProduction = 45;
  city->production = 5;
  city->DoEndOfTurn();
  EXPECT_TRUE(city->HasBuilding(BuildingTypeEnum::Granary));
  EXPECT_EQ(city->totalProduction, 0);  // 30 over the cost is lost
  EXPECT_EQ(city->constructType(), ConstructTypeEnum::Unit);
  EXPECT_EQ(city->unitInConstruction, warrior);
  EXPECT_TRUE(city->constructionQueue.empty());

  // Switching keeps what was accumulated.
  city->totalProduction = 7;
  city->StartBuildingConstruction(library);
  EXPECT_EQ(city->totalProduction, 7);
}

// A computer city of size 1 wants a defence of 5. The spearman brings 6 and is told to defend. The
// pikeman with 9 is stronger, so he takes over and the spearman loses both his order and his
// target city.
TEST_F(rules, FinishedUnitsDefendComputerCities) {
  Grid({"...", "...", "..."});
  Player* owner = MakePlayer();
  auto spear = AddUnitType(UnitTypeEnum::Spearman, 1, 6, 10);
  auto pike = AddUnitType(UnitTypeEnum::Pikeman, 1, 9, 10);
  auto spy = AddUnitType(UnitTypeEnum::Spy, 0, 0, 10);
  City* city = MakeCity(owner, 1, 1, 1, 0);
  auto build = [&](const std::shared_ptr<UnitType>& t) {
    city->StartUnitConstruction(t);
    city->totalProduction = 100;
    city->production = 1;
    // Exactly what one citizen eats, so the city neither grows nor starves. At another size the
    // wanted defence would change with it.
    city->food = 2;
    city->DoEndOfTurn();
    // New units go to the end of the list, so the last one is the unit just built. A spy does not
    // enter this list, which is why his result is ignored below.
    return owner->units.empty() ? nullptr : owner->units.back().get();
  };
  Unit* first = build(spear);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->currentAction(), UnitActionEnum::Defend);
  EXPECT_EQ(first->targetCity, city);
  EXPECT_EQ(first->origin, city);
  Unit* second = build(pike);  // defenders already reach 5 × size: replaces the weaker one
  EXPECT_EQ(second->currentAction(), UnitActionEnum::Defend);
  EXPECT_EQ(first->currentAction(), UnitActionEnum::None);
  EXPECT_EQ(first->targetCity, nullptr);

  const size_t units = owner->units.size();
  // A finished spy becomes a record of the player instead of a unit on the map: level 1, in no
  // city, and listed as free to be sent.
  build(spy);
  EXPECT_EQ(owner->units.size(), units);
  ASSERT_EQ(owner->spies.size(), 1u);
  EXPECT_EQ(owner->freeSpies.size(), 1u);
  EXPECT_EQ(owner->spies.front()->level, 1);
  EXPECT_EQ(owner->spies.front()->city, nullptr);
}

// The plan asks for a power of 10 and the warrior brings 3, so the city stays assigned to it after
// the first unit. The target owns the ring around (5, 1), whose nearest hex is (4, 1), so the unit
// is sent to (3, 1), one step before that land.
TEST_F(rules, ReinforcementJoinsItsAttackPlan) {
  Grid({"......", "......", "......"});
  Player* owner = MakePlayer();
  Player* enemy = MakePlayer();
  Relation(owner, enemy, DiplomacyTypeEnum::War);
  auto warrior = AddUnitType(UnitTypeEnum::Warrior, 3, 1, 10);
  City* city = MakeCity(owner, 0, 1, 1, 0);
  City* target = MakeCity(enemy, 5, 1, 1, 1);
  // The plan is a local that the city merely points to, and the plan points back at the city. Both
  // links have to be cleared together when the plan is filled.
  Tactical plan;
  plan.targetCity = target;
  plan.targetPower = 10;
  plan.constructionInProgress = city;
  city->tactical = &plan;
  city->StartUnitConstruction(warrior);
  city->totalProduction = 100;
  city->production = 1;
  city->food = 2;
  city->DoEndOfTurn();
  ASSERT_EQ(plan.units.size(), 1u);
  Unit* unit = plan.units.front();
  EXPECT_EQ(plan.currentPower, 3);
  EXPECT_EQ(unit->currentAction(), UnitActionEnum::Move);
  ASSERT_TRUE(unit->targetPosition.has_value());
  EXPECT_EQ(*unit->targetPosition, HexPoint(3, 1));  // the edge of the target's land
  EXPECT_EQ(hooks.reinforcementsAsked, 1);

  // The 3 already present meet the lowered target, so the next finished unit ends the city's part
  // in the plan.
  plan.targetPower = 3;
  city->StartUnitConstruction(warrior);
  city->totalProduction = 100;
  city->DoEndOfTurn();
  EXPECT_EQ(plan.constructionInProgress, nullptr);
  EXPECT_EQ(city->tactical, nullptr);
}

// The ship is missing from both lists. The knight without horses and the archer without barracks
// are shown to the user as unavailable and hidden from the computer. Once both needs are met, the
// two players get the same two units.
TEST_F(rules, AvailableUnitsFollowCoastResourcesAndBuildings) {
  Grid({"...", "...", "..."});
  auto ship = AddUnitType(UnitTypeEnum::Trireme, 1, 1, 10, UnitDimensionEnum::Naval);
  auto knight = AddUnitType(UnitTypeEnum::Knight, 1, 1, 10);
  knight->resourceRequired = ResourceTypeEnum::Horse;
  auto archer = AddUnitType(UnitTypeEnum::Archer, 1, 1, 10);
  archer->buildingRequired = BuildingTypeEnum::Barracks;
  AddBuildingType(BuildingTypeEnum::Barracks);
  // The user comes last, so clearing the players at the start of a round does not leave the
  // session pointing to an earlier user.
  for (bool user : {false, true}) {
    SCOPED_TRACE(user ? "user" : "computer");
    Session().players.clear();
    Player* owner = MakePlayer(user ? PlayerControlEnum::Human : PlayerControlEnum::IA, user);
    owner->availableUnits = {ship, knight, archer};
    City* city = MakeCity(owner, 1, 1, 1, 0);
    auto list = city->GetAvailableUnits();
    ASSERT_EQ(list.size(), user ? 2u : 0u);  // the ship needs a coast for everyone
    if (user) {
      EXPECT_EQ(list[0], knight);
      EXPECT_FALSE(knight->isAvailableForCity);
      EXPECT_FALSE(archer->isAvailableForCity);
    }
    city->resourcesAvailable.push_back(ResourceTypeEnum::Horse);
    city->AddBuilding(std::make_shared<Building>(city, data.GetBuildingType(BuildingTypeEnum::Barracks)));
    // The flags belong to the shared unit types and change with a call, so the list has to be
    // asked for again before they are read as true.
    list = city->GetAvailableUnits();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(knight->isAvailableForCity);
    EXPECT_TRUE(archer->isAvailableForCity);
    At(1, 1)->SetCity(nullptr);
    At(1, 1)->SetTerritory(nullptr);
  }
}

// The received buildings replace the old ones instead of joining them, so the granary goes. The
// new owner's gold per turn must equal the city's gold as it is after the update, which would fail
// if the city were handed over with its old yields and those changed afterwards.
TEST_F(rules, ReceivedCityIsAppliedOwnerLast) {
  Grid({"....", "....", "...."});
  Player* owner = MakePlayer();
  Player* other = MakePlayer();
  auto granary = AddBuildingType(BuildingTypeEnum::Granary);
  auto walls = AddBuildingType(BuildingTypeEnum::Walls);
  City* city = MakeCity(owner, 1, 1, 2);
  city->AddBuilding(std::make_shared<Building>(city, granary));

  City received;
  received.name("Renamed");
  received.size = 3;
  received.owner = other;
  // The land is copied from the city, so the update changes its contents and owner but not its
  // borders.
  received.ownedTerrains = city->ownedTerrains;
  received.buildings.push_back(std::make_shared<Building>(&received, walls));
  received.totalFood = 9;
  city->UpdateFromNet(received);
  EXPECT_EQ(city->name(), "Renamed");
  EXPECT_EQ(city->size, 3);
  EXPECT_EQ(city->totalFood, 9);
  EXPECT_FALSE(city->HasBuilding(BuildingTypeEnum::Granary));
  EXPECT_TRUE(city->HasBuilding(BuildingTypeEnum::Walls));
  EXPECT_EQ(city->owner, other);
  EXPECT_TRUE(owner->cities.empty());
  ASSERT_EQ(other->cities.size(), 1u);
  EXPECT_EQ(other->goldPerTurn, city->gold);
}

// Population and gold move from one player to the other in full: the city of size 3 takes the
// loser from 3 to 0. The market's 5 gold makes sure there is income to move.
TEST_F(rules, CapturedCityChangesHands) {
  Grid({"....", "...."});
  Player* loser = MakePlayer();
  Player* winner = MakePlayer();
  // PlaceUnit is given just the kind of unit, so both types have to be registered first.
  AddUnitType(UnitTypeEnum::Worker, 0, 1, 10);
  AddUnitType(UnitTypeEnum::Warrior, 1, 1, 10);
  auto market = AddBuildingType(BuildingTypeEnum::Market);
  market->gold = 5;
  City* city = MakeCity(loser, 1, 0, 3);
  city->AddBuilding(std::make_shared<Building>(city, market));
  Unit* worker = WorldRules::PlaceUnit(UnitTypeEnum::Worker, city->position, loser, city, false);
  Unit* warrior = WorldRules::PlaceUnit(UnitTypeEnum::Warrior, city->position, loser, city, false);
  auto spy = std::make_shared<Spy>();
  spy->owner = winner;
  spy->city = city;
  spy->action = SpyActionEnum::Sabotage;
  winner->spies.push_back(spy);
  // A posted spy is recorded in his owner's list, in his own city field and in the city's map
  // under his owner's id. The capture has to undo the last two and list him as free, since he
  // would otherwise spy on his own side.
  city->spies[winner->UserId()].push_back(spy);

  WorldRules::SetCityOwner(city, winner, false);
  EXPECT_EQ(city->owner, winner);
  EXPECT_TRUE(loser->cities.empty());
  EXPECT_EQ(loser->population, 0);
  EXPECT_EQ(loser->goldPerTurn, 0);
  EXPECT_EQ(winner->population, 3);
  EXPECT_EQ(winner->goldPerTurn, city->gold);
  EXPECT_EQ(worker->owner, winner);  // civil units go with the city
  EXPECT_EQ(warrior->owner, loser);  // soldiers stay, without a home
  EXPECT_EQ(warrior->origin, nullptr);
  EXPECT_TRUE(city->units.empty());
  EXPECT_EQ(spy->city, nullptr);
  EXPECT_EQ(spy->action, SpyActionEnum::Nothing);
  EXPECT_EQ(winner->freeSpies.size(), 1u);
  EXPECT_TRUE(city->spies.empty());
}

// The received size and worked hexes feed the yields, and the owner's totals with them.
TEST_F(rules, ReceivedSizeRecomputesYields) {
  Grid({"....", "....", "...."});
  Player* owner = MakePlayer();
  City* city = MakeCity(owner, 1, 1, 2);
  const int before = city->search;
  City received;
  received.owner = owner;
  received.size = 5;
  received.manage = city->manage;
  received.ownedTerrains = city->ownedTerrains;
  received.workingTerrains = city->workingTerrains;
  city->UpdateFromNet(received);
  EXPECT_EQ(city->search, before + 3);  // one research per citizen
  EXPECT_EQ(owner->searchPointPerTurn, SumOfCitySearch(owner));
  EXPECT_EQ(owner->goldPerTurn, SumOfCityGold(owner));
}

// Routes match by their two cities and their turns left.
TEST_F(rules, ReceivedRoutesMatchByCitiesAndTurns) {
  // The received list holds a route of 5 turns and one of 9, while the world has 5 and 7. The 5 is
  // matched and keeps its object, the 7 is removed, and the 9 is added to the world and to both
  // cities.
  Grid({"....", "...."});
  Player* owner = MakePlayer();
  City* a = MakeCity(owner, 0, 0, 1, 0);
  City* b = MakeCity(owner, 3, 0, 1, 0);
  auto route = [&](int turns) {
    auto c = std::make_unique<CommercialExchange>();
    c->fromCity.city = a;
    c->toCity.city = b;
    c->nbTurns = turns;
    return c;
  };
  // These pointers own the routes for the whole test; the world and the cities get plain pointers
  // to the first two.
  auto kept = route(5), dropped = route(7), same = route(5), longer = route(9);
  WorldTrade::AddCommercialExchange(kept.get(), true);
  WorldTrade::AddCommercialExchange(dropped.get(), true);
  City received;
  received.owner = owner;
  received.commExchanges = {same.get(), longer.get()};
  a->UpdateFromNet(received);
  // The received records go with the message; the world runs its own copy of the new route.
  same.reset();
  longer.reset();
  ASSERT_EQ(world.allCommExchanges.size(), 2u);
  EXPECT_EQ(world.allCommExchanges[0], kept.get());
  CommercialExchange* added = world.allCommExchanges[1];
  EXPECT_EQ(added->nbTurns, 9);
  EXPECT_EQ(added->fromCity.city, a);
  EXPECT_EQ(added->toCity.city, b);
  EXPECT_EQ(a->commExchanges, (std::vector<CommercialExchange*>{kept.get(), added}));
  EXPECT_EQ(b->commExchanges, a->commExchanges);

  // A received city without routes means that none are left, so the update ends both, also in the
  // list of the city at the other end.
  City none;
  none.owner = owner;
  a->UpdateFromNet(none);
  EXPECT_TRUE(world.allCommExchanges.empty());
  EXPECT_TRUE(b->commExchanges.empty());
}

}  // namespace
}  // namespace rules_test
