/*
 * Sets up a city's inputs by hand, lets the rules recompute, and compares the result with figures
 * worked out beside it. EconomyWorld gives every test the same map and an owner. Size, worked
 * hexes, buildings, trade routes and happiness feed the city's yields, and those feed the owner's
 * gold and search totals. A field written directly changes nothing by itself; it counts from the
 * next recomputation, such as UpdateNumbers, SetManage or adding a building. The last tests cover
 * spies, whose power is set against the city's defence.
 */
#include <algorithm>

#include "RulesFixture.h"

namespace rules_test {
namespace {

// Each policy works exactly `size` hexes besides the city's own, each once, in the order
// its phases choose them.
TEST_F(rules, WorkedHexPoliciesChooseSizeHexes) {
  Player* owner = EconomyWorld();
  using B = BiomeEnum;
  // The policies share one city, so each SetManage has to choose afresh and not add to the
  // previous choice. All four begin with two grasslands for food; they part at the third hex,
  // which is Ocean for Expansion and Gold and Forest for Production and Balanced.
  struct Case {
    CityManageEnum policy;
    std::vector<B> expected;
  } cases[] = {
      {CityManageEnum::Expansion, {B::Grassland, B::Grassland, B::Ocean}},
      {CityManageEnum::Production, {B::Grassland, B::Grassland, B::Forest}},
      {CityManageEnum::Balanced, {B::Grassland, B::Grassland, B::Forest}},
      {CityManageEnum::Gold, {B::Grassland, B::Grassland, B::Ocean}},
  };
  City* city = MakeCity(owner, 2, 2, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ToString(c.policy)));
    city->SetManage(c.policy);
    // Three citizens work three hexes, and the city's own comes on top of them without using up a
    // citizen.
    ASSERT_EQ(city->workingTerrains.size(), 4u);
    EXPECT_EQ(city->workingTerrains.front(), city->cityHexData);
    // Sorting a copy brings equal pointers side by side for the search, and leaves the original
    // order intact for the biome check below.
    std::vector<HexData*> sorted(city->workingTerrains);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    std::vector<B> biomes;
    for (size_t i = 1; i < city->workingTerrains.size(); ++i)
      biomes.push_back(city->workingTerrains[i]->biome);
    EXPECT_EQ(biomes, c.expected);
  }
}

TEST_F(rules, TradeFoodSurplusSkipsTheFoodPhase) {
  Player* owner = EconomyWorld();
  City* city = MakeCity(owner, 2, 2, 3);
  // Six food by trade covers the need of size 3; a gold deficit then comes first.
  city->foodComm = 6;
  // Trade values have to be in place before SetManage, which reads them while choosing. Compared
  // with plain Expansion the same biomes are worked, but Ocean moves from last to first.
  city->goldComm = -1;
  city->SetManage(CityManageEnum::Expansion);
  ASSERT_EQ(city->workingTerrains.size(), 4u);
  EXPECT_EQ(city->workingTerrains[1]->biome, BiomeEnum::Ocean);
  EXPECT_EQ(city->workingTerrains[2]->biome, BiomeEnum::Grassland);
  EXPECT_EQ(city->workingTerrains[3]->biome, BiomeEnum::Grassland);
}

TEST_F(rules, CustomAndLoneHexKeepTheirHexes) {
  Player* owner = EconomyWorld();
  // With a radius of 0 the city owns nothing but its own hex. Three citizens then find no work
  // outside, and the list stays at one entry, neither padded nor repeated.
  City* lone = MakeCity(owner, 2, 2, 3, 0);
  lone->SetManage(CityManageEnum::Production);
  EXPECT_EQ(lone->workingTerrains, std::vector<HexData*>{lone->cityHexData});

  City* city = MakeCity(owner, 0, 0, 2);
  std::vector<HexData*> picked = {city->cityHexData, city->ownedTerrains.back()};
  city->workingTerrains = picked;
  // Custom records the policy and leaves the hexes alone, even though two entries are fewer than a
  // size 2 city could work.
  city->SetManage(CityManageEnum::Custom);
  EXPECT_EQ(city->workingTerrains, picked);
  EXPECT_EQ(city->manage, CityManageEnum::Custom);
}

TEST_F(rules, ConstructionDefaults) {
  Player* owner = EconomyWorld();
  City* city = MakeCity(owner, 2, 2, 8);
  // Hit points are 24 plus the size, so 32 at size 8.
  EXPECT_EQ(city->hp(), 32);
  EXPECT_EQ(city->hpMax(), 32);
  EXPECT_EQ(city->happy, -1);  // -(8 / 7)
  EXPECT_TRUE(city->hasCoast);
  EXPECT_EQ(city->distanceToOcean, 1);
  EXPECT_EQ(At(2, 2)->city, city);
  // Land is linked both ways, from the city's list to the hex and from the hex back to the city.
  for (HexData* h : city->ownedTerrains) EXPECT_EQ(h->territory, city);

  City* inland = MakeCity(owner, 4, 0, 1, 0);
  EXPECT_FALSE(inland->hasCoast);
  EXPECT_EQ(inland->distanceToOcean, 3);  // (2, 3) is three steps away
}

// Percentages come before trade, trade before unhappiness, maintenance last.
TEST_F(rules, UpdateNumbersAppliesItsStepsInOrder) {
  Player* owner = EconomyWorld();
  Session().hackProduction = 2;
  auto market = AddBuildingType(BuildingTypeEnum::Market);
  market->gold = 4;
  market->maintenanceCost = 4;
  AddBuildingType(BuildingTypeEnum::Library);
  City* city = MakeCity(owner, 2, 2, 8);
  // Custom keeps the hand-picked list, so the city's own hex is the sole terrain that feeds the
  // figures below.
  city->manage = CityManageEnum::Custom;
  city->workingTerrains = {city->cityHexData};
  city->AddBuilding(std::make_shared<Building>(city, market));
  city->AddBuilding(std::make_shared<Building>(city, data.GetBuildingType(BuildingTypeEnum::Library)));

  CommercialExchange route;
  route.fromCity.city = city;
  // A city gives what stands on its own side of the route and receives what stands on the other.
  // This city is the from side, so it loses 2 search and gains 4 gold, 1 production and 3 food.
  route.fromCity.search = 2;
  route.toCity.gold = 4;
  route.toCity.production = 1;
  route.toCity.food = 3;
  city->AddCommercialExchange(&route);

  EXPECT_EQ(city->happy, -1);
  EXPECT_EQ(city->food, 2 + 3);                         // city hex, then trade
  EXPECT_EQ(city->production, (2 * 2 + 1) * 80 / 100);  // hack, trade, unhappiness
  // Worked through: 4 gold becomes 5 by percentage, 9 with trade, 7 after unhappiness and 3 after
  // maintenance. Adding trade before the percentage, or paying maintenance before unhappiness,
  // would give 4 instead, so the figure pins the order.
  EXPECT_EQ(city->gold, (4 * 125 / 100 + 4) * 80 / 100 - 4);
  EXPECT_EQ(city->search, (8 + 8 / 2 - 2) * 80 / 100);
  EXPECT_EQ(owner->goldPerTurn, city->gold);
  EXPECT_EQ(owner->searchPointPerTurn, city->search);

  // The city keeps a plain pointer to the route, which lives on this test's stack. Without the
  // route, gold is 5, then 4, then 0 after maintenance.
  city->RemoveCommercialExchange(&route);
  EXPECT_EQ(city->gold, (4 * 125 / 100) * 80 / 100 - 4);
  EXPECT_EQ(city->commExchanges.size(), 0u);
}

// One point of unhappiness takes 20 per cent. Past five points the factor would go below zero and
// turn a loss into a gain: at size 8, search of -12 times -60 per cent would come out as 7. So it
// stops at 0. Division drops the fraction towards zero, which makes -15.2 into -15.
TEST_F(rules, UnhappinessCutsOutputButNeverTurnsItAround) {
  Player* owner = EconomyWorld();
  auto monument = AddBuildingType(BuildingTypeEnum::Monument);
  monument->gold = 10;
  monument->production = 8;
  auto globe = AddBuildingType(BuildingTypeEnum::WW_Globe_Theatre);
  struct Case {
    int size;  // one point of unhappiness per size here
    bool globeTheatre;
    int production, gold, search;
  } cases[] = {
      {1, false, 8, 8, -15},  // factor 80: (1 - 20) × 80 / 100
      {5, false, 0, 0, 0},    // factor 0
      {8, false, 0, 0, 0},    // factor would be -60
      {8, true, 10, 10, -12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    City* city = MakeCity(owner, 2, 2, c.size, 0);
    city->AddBuilding(std::make_shared<Building>(city, monument));
    // The owner serves all the cases, so a wonder left from an earlier one would go on cancelling
    // unhappiness. It is placed in the owner's list alone, which shows that the effect is looked
    // up there and not among the city's buildings.
    owner->uniqueBuildings.clear();
    if (c.globeTheatre) owner->uniqueBuildings.push_back(std::make_shared<Building>(city, globe));
    city->cityHappinessChange = 1;
    city->searchComm = -20;
    city->UpdateNumbers();
    EXPECT_EQ(city->production, c.production);
    EXPECT_EQ(city->gold, c.gold);
    EXPECT_EQ(city->search, c.search);
    EXPECT_EQ(city->happy, c.globeTheatre ? 0 : -c.size);
    // Frees the hex for the next case's city, which is founded on the same spot.
    tarnwick::shared::game::WorldRules::DestroyCity(city, false);
  }
}

TEST_F(rules, BuildingExtrasAndPercentages) {
  Player* owner = EconomyWorld();
  auto library = AddBuildingType(BuildingTypeEnum::Library);
  auto temple = AddBuildingType(BuildingTypeEnum::Temple);
  temple->happy = 20;
  temple->happyIsPercent = true;
  auto circus = AddBuildingType(BuildingTypeEnum::Circus);
  circus->happy = 5;
  City* city = MakeCity(owner, 2, 2, 5, 0);
  city->AddBuilding(std::make_shared<Building>(city, library));
  EXPECT_EQ(city->search, 5 + 5 / 2);
  owner->abilities.push_back({CivilizationAbilityEnum::Scientist, 1});
  // Giving the owner an ability does not touch its cities, so the yields must be recomputed by
  // hand.
  city->UpdateNumbers();
  EXPECT_EQ(city->search, 5 + 3 + 1);  // Library extra 3, and one more per city

  // The percentage building goes in before the flat one. Applied in order of adding, 20 per cent
  // of nothing plus 5 would give 5; the expected 6 shows that flat values are summed first.
  city->AddBuilding(std::make_shared<Building>(city, temple));
  city->AddBuilding(std::make_shared<Building>(city, circus));
  EXPECT_EQ(city->happy, 6);  // 5 × 120 / 100
}

TEST_F(rules, OwnerTotalsFollowEveryChange) {
  Player* owner = EconomyWorld();
  auto market = AddBuildingType(BuildingTypeEnum::Market);
  market->gold = 3;
  market->maintenanceCost = 1;
  auto library = AddBuildingType(BuildingTypeEnum::Library);
  library->search = 2;
  City* a = MakeCity(owner, 1, 1, 3);
  City* b = MakeCity(owner, 3, 3, 2);
  // The owner's totals are compared with a fresh sum over its cities, so a change that is counted
  // twice or left behind shows up at the step that caused it.
  auto check = [&](const char* step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(owner->goldPerTurn, SumOfCityGold(owner));
    EXPECT_EQ(owner->searchPointPerTurn, SumOfCitySearch(owner));
  };
  check("two cities");
  auto m = std::make_shared<Building>(a, market);
  a->AddBuilding(m);
  b->AddBuilding(std::make_shared<Building>(b, library));
  check("buildings added");
  CommercialExchange route;
  route.fromCity.city = a;
  route.fromCity.gold = 2;
  route.toCity.city = b;
  route.toCity.search = 3;
  // A route is registered with its two cities separately. Both calls are needed for both sides to
  // change, and both again to undo it.
  a->AddCommercialExchange(&route);
  b->AddCommercialExchange(&route);
  check("route added");
  a->RemoveCommercialExchange(&route);
  b->RemoveCommercialExchange(&route);
  a->DeleteBuilding(m);
  check("route and building removed");
  WorldRules::DestroyCity(b, false);
  check("city destroyed");
  // Only the first city's three citizens are left.
  EXPECT_EQ(owner->population, 3);
}

TEST_F(rules, SpyLevels) {
  Player* owner = EconomyWorld();
  City* city = MakeCity(owner, 2, 2, 10, 0);
  Player* spyMaster = MakePlayer(PlayerControlEnum::Human, true);
  // Replaces the player's spies in the city instead of adding to them, so one test can go from 8
  // down to 4.
  auto spiesOf = [&](Player* p, int n) {
    auto& list = city->spies[p->UserId()];
    list.clear();
    for (int i = 0; i < n; ++i) list.push_back(std::make_shared<Spy>());
  };
  // Size weighs against defence at 3 points per citizen, which makes 30 here with nothing to set
  // against it.
  EXPECT_EQ(city->GetSpyDefenseLevel(), 0.0f);  // 0 - 30, never negative
  EXPECT_EQ(city->TurnsRequiredForSpies(spyMaster), 100000);
  spiesOf(spyMaster, 8);
  EXPECT_EQ(city->GetSpyPowerLevel(spyMaster), 100.0f);
  // The turns match 400 divided by the power: 4 at 100 and 8 at 50. With no spies at all the
  // answer is the fixed 100000.
  EXPECT_EQ(city->TurnsRequiredForSpies(spyMaster), 4);
  spiesOf(spyMaster, 4);
  EXPECT_EQ(city->GetSpyPowerLevel(spyMaster), 50.0f);
  EXPECT_EQ(city->TurnsRequiredForSpies(spyMaster), 8);
}

// The local user's spies in a foreign city do not defend it: only the owner's count.
TEST_F(rules, SpyDefenceCountsTheOwnersSpies) {
  Player* owner = EconomyWorld();
  City* city = MakeCity(owner, 2, 2, 1, 0);
  Player* user = MakePlayer(PlayerControlEnum::Human, true);
  city->spyDefense = 1;
  for (int i = 0; i < 4; ++i) city->spies[user->UserId()].push_back(std::make_shared<Spy>());
  EXPECT_EQ(city->GetSpyDefenseLevel(), 7.0f);  // 10 - 3, no defender
  // Four spies are worth 50 as before, less the defence of 7.
  EXPECT_EQ(city->GetSpyPowerLevel(user), 43.0f);
  city->spies[owner->UserId()].push_back(std::make_shared<Spy>());
  // One spy of the owner adds 5 to the 7.
  EXPECT_EQ(city->GetSpyDefenseLevel(), 12.0f);
}

}  // namespace
}  // namespace rules_test
