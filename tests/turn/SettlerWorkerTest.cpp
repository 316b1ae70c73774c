// City sites, city names and the improvements of computer workers.
#include "TurnFixture.h"
#include "rules/Building.h"

namespace turn_test {

// Sites are refused for one reason each, so a broken rule shows up under its own label: inside
// territory, on water or a mountain, or closer than 3 hexes to a city of either player.
TEST_F(turn, SettlerCanBuildRules) {
  Grid({"........~.", "......^.l.", "..........", "..........", ".........."});
  Player* a = MakePlayer();
  Player* b = MakePlayer();
  // The last argument gives this city a ring of territory, so (1, 2) is refused as owned land
  // while (3, 1), just outside the ring, is refused by distance alone.
  MakeCity(a, 1, 1, 1, 1);
  MakeCity(b, 8, 3, 1, 0);
  struct Case {
    int x, y;
    bool ok;
    const char* why;
  } cases[] = {
      {1, 2, false, "own territory"}, {8, 0, false, "ocean"},
      {6, 1, false, "mountain"},      {8, 1, false, "lake"},
      {6, 3, false, "2 from a city"}, {3, 1, false, "2 from own city, outside it"},
      {4, 4, true, "free plain"},     {5, 3, true, "3 from a city"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(SettlerCanBuild(*a, HexPoint(c.x, c.y)), c.ok);
  }
}

// With resources and good land around, the site is the good-land hex nearest to the settler
// that has a resource within 3; hexes within 3 of a city are never chosen.
TEST_F(turn, SettlerSiteNearestGoodLandBesideAResource) {
  Grid(std::vector<std::string>(15, std::string(15, 'd')));
  Player* a = MakePlayer();
  Player* b = MakePlayer();
  // Row 7 is the only good land on a board of 'd', which leaves the choice to distances along a
  // single row.
  for (int x = 0; x < 15; ++x) At(x, 7)->SetBiome(BiomeEnum::Grassland);
  At(11, 7)->resourceType = ResourceTypeEnum::Wheat;
  At(2, 7)->resourceType = ResourceTypeEnum::Wheat;
  MakeCity(b, 1, 9, 1, 0);  // rules out the west end of the row
  HexData* site = FindBestPlaceForSettler(*a, HexPoint(7, 7), 10, false, nullptr);
  ASSERT_NE(site, nullptr);
  // (8, 7) is one step from the settler and exactly 3 from the wheat at (11, 7). The settler's own
  // hex is 4 from that wheat and 5 from the one at (2, 7), so it does not qualify.
  EXPECT_EQ(site->worldPosition, HexPoint(8, 7));

  // Excluding that hex gives the next one toward the resource.
  HexData* next = FindBestPlaceForSettler(*a, HexPoint(7, 7), 10, false, site);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->worldPosition, HexPoint(9, 7));
}

// Only good land without a resource: one is drawn from what is left after the pruning.
TEST_F(turn, SettlerSiteDrawnFromGoodLand) {
  Grid({"~~~~~~~", "~ddgdd~", "~~~~~~~"});
  Player* a = MakePlayer();
  ScriptedRandom draws({0});
  // The scripted source is declared before the scope that uses it, so it is destroyed after it.
  // Keep that order.
  ScopedRandomSource scope(draws);
  HexData* site = FindBestPlaceForSettler(*a, HexPoint(1, 1), 10, false, nullptr);
  ASSERT_NE(site, nullptr);
  // The only 'g' in the row is at (3, 1), so draw 0 must land on it and not on the nearer 'd'
  // hexes.
  EXPECT_EQ(site->worldPosition, HexPoint(3, 1));
  // Land across the water is another island: nothing there is a site for this settler.
  Grid({"gg~~gg", "gg~~gg"});
  // The values 1 and 2 are cast to pointers only to tell two islands apart. They point to no real
  // map, so code reached from here may compare them but must not follow them.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 6; ++x)
      At(x, y)->map = reinterpret_cast<tarnwick::shared::hex::HexMap*>(x < 3 ? 1 : 2);
  ScriptedRandom one({0});
  ScopedRandomSource scope2(one);
  HexData* west = FindBestPlaceForSettler(*a, HexPoint(0, 0), 10, false, nullptr);
  ASSERT_NE(west, nullptr);
  // The western land is columns 0 and 1. Which of its four hexes is drawn is left open on purpose.
  EXPECT_LT(west->worldPosition.x, 2);
}

TEST_F(turn, NewCityNames) {
  Grid({"....."});
  Player* a = MakePlayer();
  a->civilization = nullptr;
  EXPECT_EQ(GetNewCityName(*a), "New City");
  a->civilization = std::make_shared<Civilization>();
  // A civilization with an empty city list gives an empty name, unlike a missing civilization,
  // which gives the fixed one.
  EXPECT_EQ(GetNewCityName(*a), "");
  a->civilization->cities = {"Aa", "Bb"};
  std::vector<std::string> got;
  for (int i = 0; i < 6; ++i) {
    got.push_back(GetNewCityName(*a));
    // Each city joins the player before the next name is asked for, so every call sees the earlier
    // names in use. The column wraps with i % 5 because the grid is five wide and six cities are
    // made.
    auto c = std::make_shared<City>(got.back(), a, 1, HexPoint(i % 5, 0), nullptr, std::vector<HexPoint>{},
                                    nullptr);
    a->AddCity(c);
  }
  // Past the list and its " New" names, numbers keep the names apart.
  EXPECT_EQ(got, (std::vector<std::string>{"Aa", "Bb", "Aa New", "Bb New", "Aa New 2", "Bb New 2"}));
}

TEST_F(turn, WorkerImprovementTurns) {
  Grid({"..."});
  Player* a = MakePlayer();
  Unit* w = MakeUnit(a, AddUnitType(UnitTypeEnum::Worker, 0, 1, 10), 1, 0);
  auto wonder = [&](BuildingTypeEnum k) {
    auto t = AddBuildingType(k);
    a->uniqueBuildings.push_back(std::make_shared<Building>(nullptr, t));
  };
  struct Case {
    TerrainImprovementTypeEnum imp;
    int turns;
  };
  // The same worker takes each order in turn, and a new order replaces the improvement and the
  // turn count of the one before.
  auto check = [&](std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
      WorkerImproveHex(*a, w, c.imp);
      EXPECT_EQ(w->currentAction(), UnitActionEnum::Improve);
      EXPECT_EQ(w->improvement, c.imp);
      EXPECT_EQ(w->turnsForEndingAction, c.turns) << ToString(c.imp);
    }
  };
  // This check has to come before the wonders are added, since they stay with the player for the
  // rest of the test.
  check({{TerrainImprovementTypeEnum::Farm, 8}, {TerrainImprovementTypeEnum::Roads, 6}});
  wonder(BuildingTypeEnum::WW_Pyramids);
  wonder(BuildingTypeEnum::WW_Hagia_Sophia);
  check({{TerrainImprovementTypeEnum::Mine, 5}, {TerrainImprovementTypeEnum::Railroads, 3}});
}

TEST_F(turn, BestImprovementByShortage) {
  Grid({"....."});
  Player* a = MakePlayer();
  City* city = MakeCity(a, 2, 0, 1, 1);
  auto imp = [](TerrainImprovementTypeEnum t, int food, int prod, int gold, int search) {
    auto r = std::make_shared<TerrainImprovementType>();
    r->type = t;
    r->food = food;
    r->production = prod;
    r->gold = gold;
    r->search = search;
    return r;
  };
  using T = TerrainImprovementTypeEnum;
  // The order matters because ties go to the earlier entry. Mine, Trading_Post and Camp all sum to
  // 3, and Farm and Camp both give 2 food.
  const std::vector<std::shared_ptr<TerrainImprovementType>> list = {
      imp(T::Mine, 0, 3, 0, 0), imp(T::Farm, 2, 0, 0, 0), imp(T::Trading_Post, 1, 0, 2, 0),
      imp(T::Camp, 2, 0, 1, 0)};
  struct Case {
    // Gold is weighed against maintenance: 3 gold with 3 to pay counts as a shortage, while 5 with
    // nothing to pay does not.
    int food, gold, maintenance;
    T best;
    const char* why;
  } cases[] = {
      {5, 5, 0, T::Mine, "no shortage: largest sum, the first of equals"},
      {0, 5, 0, T::Farm, "food: most food, the first of equals"},
      {5, 0, 0, T::Trading_Post, "gold: most gold"},
      {0, 3, 3, T::Farm, "both: more food, never less gold than the best so far"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    city->food = c.food;
    city->gold = c.gold;
    city->goldMaintenance = c.maintenance;
    EXPECT_EQ(SelectBestImprovement(*a, At(1, 0), list), c.best);
  }
  // Outside the player's territory no shortage counts.
  city->food = 0;
  // The last case left gold at 3 against 3, so both shortages still hold in the city. Inside the
  // territory Farm would win, but (4, 0) is 2 hexes from a city whose territory reaches 1.
  EXPECT_EQ(SelectBestImprovement(*a, At(4, 0), list), T::Mine);
}

TEST_F(turn, OilAlwaysTakesAnOilWell) {
  Grid({"..."});
  Player* a = MakePlayer();
  auto oil = std::make_shared<Resource>();
  oil->resourceType = ResourceTypeEnum::Oil;
  ResourceImprovement mine;
  mine.improvement = TerrainImprovementTypeEnum::Mine;
  oil->improvements = {mine};
  data.resources.push_back(oil);
  At(1, 0)->resourceType = ResourceTypeEnum::Oil;
  // The resource row offers a Mine, yet the answer is None: for oil that row is not followed, and
  // the player has no well to build yet.
  EXPECT_EQ(SelectBestImprovement(*a, At(1, 0)), TerrainImprovementTypeEnum::None);
  auto well = std::make_shared<TerrainImprovementType>();
  well->type = TerrainImprovementTypeEnum::Oil_well;
  a->terrainImprovements.push_back(well);
  EXPECT_EQ(SelectBestImprovement(*a, At(1, 0)), TerrainImprovementTypeEnum::Oil_well);
}

// A worker never picks the hex it stands on; resource hexes come first, then plain land.
TEST_F(turn, WorkerDestination) {
  Grid({".....", "..f..", "....."});
  Player* a = MakePlayer();
  MakeCity(a, 2, 1, 1, 2);
  Unit* w = MakeUnit(a, AddUnitType(UnitTypeEnum::Worker, 0, 1, 10), 1, 1);
  auto wheat = std::make_shared<Resource>();
  wheat->resourceType = ResourceTypeEnum::Wheat;
  ResourceImprovement farm;
  farm.improvement = TerrainImprovementTypeEnum::Farm;
  wheat->improvements = {farm};
  data.resources.push_back(wheat);
  auto farmRow = std::make_shared<TerrainImprovementType>();
  farmRow->type = TerrainImprovementTypeEnum::Farm;
  a->terrainImprovements.push_back(farmRow);
  At(1, 1)->resourceType = ResourceTypeEnum::Wheat;  // under the worker: skipped
  At(3, 0)->resourceType = ResourceTypeEnum::Wheat;
  ScriptedRandom draws({0});
  ScopedRandomSource scope(draws);
  // With the worker's own hex skipped, (3, 0) is the only wheat left, so draw 0 has one candidate.
  EXPECT_EQ(FindBestPlaceToImprove(*a, HexPoint(2, 1), w->position, 5), At(3, 0));
  // Once the farm stands there, no resource hex is left to improve and the search falls back to
  // plain land.
  At(3, 0)->terrainImprovement = farmRow;
  ScriptedRandom second({0});
  ScopedRandomSource scope2(second);
  HexData* plain = FindBestPlaceToImprove(*a, HexPoint(2, 1), w->position, 5);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->biome, BiomeEnum::Plain);
  // With no own territory around there is nothing to do.
  Player* b = MakePlayer();
  Unit* lone = MakeUnit(b, AddUnitType(UnitTypeEnum::Worker, 0, 1, 10), 4, 2);
  UnitChooseNextAction(*b, lone);
  EXPECT_EQ(lone->currentAction(), UnitActionEnum::Nothing);
  // The failed search is counted on the unit, which is left with no action.
  EXPECT_EQ(lone->nbTimesFindingNoPlace, 1);
}

}  // namespace turn_test
