/*
 * Runs the hex path searches on small maps drawn as text rows and compares their cost, route or
 * lack of a path with numbers worked out by hand. A test lays the grid first, then treaties,
 * cities and units, since these decide which hexes the unit may enter. Tests that run a table of
 * cases on one grid must take pieces off it between rounds. The last two tests use a reference
 * instead: Dijkstra on random maps, and the same search forced onto the hex records after each map
 * change.
 */
#include <functional>
#include <limits>
#include <map>
#include <queue>
#include <random>
#include <string>

#include "RulesFixture.h"
#include "model/HexPathFinder.h"

namespace rules_test {
namespace {

using tarnwick::shared::hex::pathfinding::HexPathFinder;
using tarnwick::shared::hex::pathfinding::PathPtr;

std::vector<HexPoint> Points(const std::vector<HexData*>& hexes) {
  std::vector<HexPoint> out;
  for (HexData* h : hexes) out.push_back(h->worldPosition);
  return out;
}

// A city hex can be passed only where the owner's treaty lets the unit through.
TEST_F(rules, LandPathThroughCities) {
  // A single row leaves no way round (2, 0), so that hex alone decides whether (4, 0) can be
  // reached.
  Grid({"....."});
  auto warrior = AddUnitType(UnitTypeEnum::Warrior, 1, 1, 10);
  struct Case {
    const char* name;
    bool ownCity;
    DiplomacyTypeEnum relation;
    bool openBorders;
    bool toTheCity;
    bool found;
  } cases[] = {
      {"own city blocks", true, DiplomacyTypeEnum::None, false, false, false},
      {"own city as destination", true, DiplomacyTypeEnum::None, false, true, true},
      {"allied city is passed", false, DiplomacyTypeEnum::Ally, false, false, true},
      {"closed borders", false, DiplomacyTypeEnum::Friend, false, false, false},
      {"open borders, but a city", false, DiplomacyTypeEnum::Friend, true, false, false},
      {"war, but a city", false, DiplomacyTypeEnum::War, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session().players.clear();
    Player* me = MakePlayer();
    Player* other = MakePlayer();
    Relation(me, other, c.relation, c.openBorders);
    MakeCity(c.ownCity ? me : other, 2, 0, 1, 0);
    Unit* unit = MakeUnit(me, warrior, 0, 0);
    HexData* goal = c.toTheCity ? At(2, 0) : At(4, 0);
    PathPtr path = HexPathFinder::FindLandPath(At(0, 0), goal, unit);
    EXPECT_EQ(path != nullptr, c.found);
    if (path) {
      // The start hex is free and each plain step costs 10: 20 to the city, 40 to the far end.
      EXPECT_DOUBLE_EQ(path->TotalCost, 10.0 * (c.toTheCity ? 2 : 4));
    }
    // The grid serves all cases, so city, land and unit come off the hexes here, or the next case
    // would start with them in place.
    At(2, 0)->SetCity(nullptr);
    At(2, 0)->SetTerritory(nullptr);
    At(0, 0)->ClearUnits();
  }
}

TEST_F(rules, LandPathRespectsTheFirstUnitAndOpenBorders) {
  Grid({"....."});
  auto warrior = AddUnitType(UnitTypeEnum::Warrior, 1, 1, 10);
  Player* me = MakePlayer();
  Player* enemy = MakePlayer();
  Player* ally = MakePlayer();
  Player* neighbour = MakePlayer();
  Relation(me, ally, DiplomacyTypeEnum::Ally);
  Relation(me, neighbour, DiplomacyTypeEnum::Friend, true);
  Unit* unit = MakeUnit(me, warrior, 0, 0);
  Unit* blocker = MakeUnit(enemy, warrior, 2, 0);
  EXPECT_EQ(HexPathFinder::FindLandPath(At(0, 0), At(4, 0), unit), nullptr);
  At(2, 0)->ClearUnits();
  // The ally goes in before the enemy comes back and so is the hex's first unit. In the opposite
  // order the enemy would close the row as above.
  MakeUnit(ally, warrior, 2, 0);
  At(2, 0)->AddUnit(blocker);  // only the first unit counts
  EXPECT_NE(HexPathFinder::FindLandPath(At(0, 0), At(4, 0), unit), nullptr);

  At(2, 0)->ClearUnits();
  MakeCity(neighbour, 3, 0, 1, 1);  // its land covers (2, 0) to (4, 0); open borders
  PathPtr path = HexPathFinder::FindLandPath(At(0, 0), At(4, 0), unit);
  EXPECT_EQ(path, nullptr);  // its city stands in the way
  path = HexPathFinder::FindLandPath(At(0, 0), At(2, 0), unit);
  ASSERT_NE(path, nullptr);
  EXPECT_DOUBLE_EQ(path->TotalCost, 20.0);
}

TEST_F(rules, LandUnitsReachWaterByTransportOrByTheirOwnersSkill) {
  Grid({".~."});
  auto warrior = AddUnitType(UnitTypeEnum::Warrior, 1, 1, 10);
  auto trireme = AddUnitType(UnitTypeEnum::Trireme, 1, 1, 10, UnitDimensionEnum::Naval);
  trireme->transportCapacity = 1;
  trireme->transportUnitDimensions = {UnitDimensionEnum::Land};
  // With landUnitOnWater 0 the unit needs a transport with room, with 1 a coastal hex, with 2 any
  // water will do. Crossing by transport totals 1010 against 110 for embarking, so it is much the
  // dearer way.
  struct Case {
    const char* name;
    bool transport, transportFull;
    int landUnitOnWater;
    bool coast;
    double cost;  // 0: no path
  } cases[] = {
      {"stays on land", false, false, 0, true, 0},
      {"boards a transport", true, false, 0, false, 1010},
      {"a full transport is no transport", true, true, 0, false, 0},
      {"coastal water only", false, false, 1, false, 0},
      {"embarks at the coast", false, false, 1, true, 110},
      {"embarks anywhere", false, false, 2, false, 110},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session().players.clear();
    At(1, 0)->ClearUnits();
    At(0, 0)->ClearUnits();
    At(1, 0)->hasCoast = c.coast;
    Player* me = MakePlayer();
    me->landUnitOnWater = c.landUnitOnWater;
    if (c.transport) {
      Unit* ship = MakeUnit(me, trireme, 1, 0);
      // The ship is entered as its own passenger: with a capacity of 1, a single entry makes it
      // full.
      if (c.transportFull) ship->transportedUnits.push_back(ship);
    }
    Unit* unit = MakeUnit(me, warrior, 0, 0);
    PathPtr path = HexPathFinder::FindLandPath(At(0, 0), At(2, 0), unit);
    if (c.cost == 0) {
      EXPECT_EQ(path, nullptr);
    } else {
      ASSERT_NE(path, nullptr);
      EXPECT_DOUBLE_EQ(path->TotalCost, c.cost);
    }
  }
}

TEST_F(rules, LandUnitAtSeaPaysLandStepsDearly) {
  // The step to (1, 0) stays on water and costs 10; the three steps onto land cost 100 each, 310
  // in all. A warrior starting on land would pay 20 for forest and 10 for plain, a difference that
  // vanishes here.
  Grid({"~~..f"});
  Player* me = MakePlayer();
  me->landUnitOnWater = 2;
  Unit* unit = MakeUnit(me, AddUnitType(UnitTypeEnum::Warrior, 1, 1, 10), 0, 0);
  PathPtr path = HexPathFinder::FindLandPath(At(0, 0), At(4, 0), unit);
  ASSERT_NE(path, nullptr);
  EXPECT_DOUBLE_EQ(path->TotalCost, 10 + 100 + 100 + 100);  // the forest costs no more
}

TEST_F(rules, TerrainFreeMoversAndRoads) {
  Grid({"..ff"});
  // The ratio divides the cost of entering a road hex. At (3, 0) the walker pays 20 / 2 = 10 and
  // the unit that ignores terrain 10 / 2 = 5, so the totals are 40 and 25.
  world.roadRatio = 2.0f;
  auto road = std::make_shared<UrbanImprovementType>();
  road->type = UrbanImprovementTypeEnum::Roads;
  At(3, 0)->SetUrbanImprovement(road);
  Player* me = MakePlayer();
  auto walker = AddUnitType(UnitTypeEnum::Warrior, 1, 1, 10);
  auto flyer = AddUnitType(UnitTypeEnum::Scout, 1, 1, 10);
  UnitAbility ignore;
  ignore.abilityType = UnitAbilityTypeEnum::IgnoreTerrainCost;
  flyer->abilities.push_back(ignore);
  EXPECT_DOUBLE_EQ(HexPathFinder::FindLandPath(At(0, 0), At(3, 0), MakeUnit(me, walker, 0, 0))->TotalCost,
                   10 + 20 + 10);
  EXPECT_DOUBLE_EQ(HexPathFinder::FindLandPath(At(0, 0), At(3, 0), MakeUnit(me, flyer, 0, 0))->TotalCost,
                   10 + 10 + 5);
}

// The enemy-city variants stop at the edge of the target's land.
TEST_F(rules, PathToAnEnemyCityStopsAtItsBorder) {
  Grid({"........", "~~~~~~~~"});
  Player* me = MakePlayer();
  Player* enemy = MakePlayer();
  Relation(me, enemy, DiplomacyTypeEnum::War);
  City* target = MakeCity(enemy, 5, 0, 1, 1);
  Unit* soldier = MakeUnit(me, AddUnitType(UnitTypeEnum::Warrior, 1, 1, 10), 0, 0);
  auto land = HexPathFinder::FindLandPathToEnnemyCity(At(0, 0), target, soldier);
  ASSERT_TRUE(land.has_value());
  // The target's land reaches one hex out, to (4, 0), so the route is cut after (3, 0), the last
  // hex outside it. The start hex is part of the result.
  EXPECT_EQ(Points(*land), (std::vector<HexPoint>{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
  // (4, 0) already lies on the target's land, so no step is left. Callers must keep this empty
  // list apart from nullopt, which means no route.
  auto inside = HexPathFinder::FindLandPathToEnnemyCity(At(4, 0), target, soldier);
  ASSERT_TRUE(inside.has_value());
  EXPECT_TRUE(inside->empty());

  Unit* ship = MakeUnit(me, AddUnitType(UnitTypeEnum::Trireme, 1, 1, 10, UnitDimensionEnum::Naval), 0, 1);
  auto sea = HexPathFinder::FindWaterPathToEnnemyCity(At(0, 1), target, ship);
  ASSERT_TRUE(sea.has_value());
  ASSERT_FALSE(sea->empty());
  for (HexData* h : *sea) EXPECT_NE(h->territory, target);
  EXPECT_EQ(sea->back()->worldPosition.DistanceTo(target->position), 2);

  At(5, 0)->SetBiome(BiomeEnum::Mountain);  // never entered, not even under the target city
  // The returned route ends at the border, yet the way to the city's own hex still has to be open:
  // closing that one hex turns both results to nullopt.
  EXPECT_FALSE(HexPathFinder::FindLandPathToEnnemyCity(At(0, 0), target, soldier).has_value());
  EXPECT_FALSE(HexPathFinder::FindWaterPathToEnnemyCity(At(0, 1), target, ship).has_value());
  At(5, 0)->SetBiome(BiomeEnum::Plain);

  Relation(me, enemy, DiplomacyTypeEnum::Friend);
  At(3, 0)->SetBiome(BiomeEnum::Mountain);  // and the sea is closed too
  EXPECT_FALSE(HexPathFinder::FindLandPathToEnnemyCity(At(0, 0), target, soldier).has_value());
}

TEST_F(rules, ShipsFollowBordersAndUseFriendlyPorts) {
  //      0123
  Grid({"~.~~", "~~.~"});
  Player* me = MakePlayer();
  Player* other = MakePlayer();
  auto trireme = AddUnitType(UnitTypeEnum::Trireme, 1, 1, 10, UnitDimensionEnum::Naval);
  Unit* ship = MakeUnit(me, trireme, 0, 0);
  EXPECT_EQ(HexPathFinder::FindWaterPath(At(0, 0), At(3, 0), ship)->TotalCost, 4.0);  // round the isle
  MakeCity(other, 2, 1, 1, 1);  // its waters cover the way east
  EXPECT_EQ(HexPathFinder::FindWaterPath(At(0, 0), At(3, 0), ship), nullptr);
  Relation(me, other, DiplomacyTypeEnum::War);
  EXPECT_NE(HexPathFinder::FindWaterPath(At(0, 0), At(3, 0), ship), nullptr);
  Relation(me, other, DiplomacyTypeEnum::None);
  MakeCity(me, 1, 0, 1, 0);  // an own port between the seas
  // Only these two hexes are freed. (1, 1) stays in the other player's closed waters, so the way
  // round the isle remains shut and the path has to use the port.
  At(2, 0)->SetTerritory(nullptr);
  At(3, 0)->SetTerritory(nullptr);
  PathPtr viaPort = HexPathFinder::FindWaterPath(At(0, 0), At(3, 0), ship);
  ASSERT_NE(viaPort, nullptr);
  EXPECT_EQ(viaPort->GetPath()[1], At(1, 0));

  PathPtr toCoast = HexPathFinder::FindWaterPathToNearestCoast(At(0, 0), At(1, 0), ship);
  ASSERT_NE(toCoast, nullptr);
  EXPECT_DOUBLE_EQ(toCoast->TotalCost, 1000.0);
}

TEST_F(rules, LandPathToTheCoastPaysForWater) {
  Grid({"..~~"});
  Player* me = MakePlayer();
  Unit* unit = MakeUnit(me, AddUnitType(UnitTypeEnum::Warrior, 1, 1, 10), 0, 0);
  // No transport waits and the owner has no skill for water, so FindLandPath would return null
  // here. This search lets water through at 1000 a hex, 2010 in all.
  PathPtr path = HexPathFinder::FindLandPathToNearestCoast(At(0, 0), At(3, 0), unit);
  ASSERT_NE(path, nullptr);
  EXPECT_DOUBLE_EQ(path->TotalCost, 10 + 1000 + 1000);
}

// Dijkstra over the same links and step costs, as a reference for the best-first search.
double ReferenceCost(HexData* from, HexData* to) {
  std::map<HexData*, double> best{{from, 0.0}};
  using Item = std::pair<double, HexData*>;
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
  open.push({0.0, from});
  while (!open.empty()) {
    auto [d, h] = open.top();
    open.pop();
    // A hex is pushed again whenever a cheaper way to it turns up, and the older entry stays
    // queued. Pushed at 30 and then at 20, it is handled at 20 and the 30 is dropped here.
    if (d > best[h]) continue;
    if (h == to) return d;
    for (HexData* n : h->neighbors) {
      if (!n || n->biome == BiomeEnum::Mountain) continue;
      const double nd = d + HexPathFinder::land_distance(h, n);
      auto it = best.find(n);
      if (it == best.end() || nd < it->second) {
        best[n] = nd;
        open.push({nd, n});
      }
    }
  }
  // Zero could not mark an unreachable goal, as it is the true cost when start and goal are the
  // same hex.
  return -1.0;
}

TEST_F(rules, UnitLandPathMatchesDijkstraOnRandomGrids) {
  std::mt19937 rng(11);
  const char terrain[] = {'.', '.', 'g', 'f', 'm', 'h', 'd', '^'};
  auto rail = std::make_shared<UrbanImprovementType>();
  rail->type = UrbanImprovementTypeEnum::Railroads;
  auto road = std::make_shared<UrbanImprovementType>();
  road->type = UrbanImprovementTypeEnum::Roads;
  auto warrior = AddUnitType(UnitTypeEnum::Warrior, 1, 1, 10);
  for (int trial = 0; trial < 80; ++trial) {
    SCOPED_TRACE(trial);
    const int w = 3 + static_cast<int>(rng() % 9), h = 3 + static_cast<int>(rng() % 9);
    std::vector<std::string> rows(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '.'));
    for (auto& row : rows)
      for (char& c : row) c = terrain[rng() % sizeof(terrain)];
    Session().players.clear();
    Grid(rows);
    world.roadRatio = 2.0f;
    // Strong ratios make long detours over rails cheaper than short ways. A best-first search can
    // miss these if its estimate of the remaining cost is too high.
    world.railRoadRatio = 8.0f;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (rng() % 5 == 0) At(x, y)->SetUrbanImprovement(rng() % 2 ? road : rail);
    Player* me = MakePlayer();
    HexData* from = At(static_cast<int>(rng() % w), static_cast<int>(rng() % h));
    HexData* to = At(static_cast<int>(rng() % w), static_cast<int>(rng() % h));
    // The start is made passable whatever was drawn. The goal may remain a mountain, and then both
    // searches must report no path.
    from->SetBiome(BiomeEnum::Plain);
    Unit* unit = MakeUnit(me, warrior, from->worldPosition.x, from->worldPosition.y);
    PathPtr path = HexPathFinder::FindLandPath(from, to, unit);
    const double expected = ReferenceCost(from, to);
    if (expected < 0) {
      EXPECT_EQ(path, nullptr);
      continue;
    }
    ASSERT_NE(path, nullptr);
    EXPECT_DOUBLE_EQ(path->TotalCost, expected);
    // A right total could still come with a wrong route, so the steps are added up again. The path
    // includes the start, hence the loop from 1.
    double sum = 0;
    const auto steps = path->GetPath();
    for (size_t i = 1; i < steps.size(); ++i) sum += HexPathFinder::land_distance(steps[i - 1], steps[i]);
    EXPECT_DOUBLE_EQ(sum, path->TotalCost);
  }
}

// Searches after a change to a hex find what a search over the hex records finds: the compact
// copies some searches keep follow every kind of change made between two searches.
TEST_F(rules, LandPathsFollowEachChangeBetweenSearches) {
  Grid({".......", ".......", ".......", ".......", "......."});
  world.roadRatio = 10.0f;
  Player* me = MakePlayer();
  Player* stranger = MakePlayer();  // no treaty: its borders are closed
  auto warrior = AddUnitType(UnitTypeEnum::Warrior, 1, 1, 10);
  Unit* unit = MakeUnit(me, warrior, 0, 2);
  Unit* guard = MakeUnit(stranger, warrior, 6, 4);
  auto road = std::make_shared<UrbanImprovementType>();
  road->type = UrbanImprovementTypeEnum::Roads;
  namespace detail = tarnwick::shared::hex::pathfinding::detail;
  struct Step {
    HexPoint at;
    double cost;
    bool operator==(const Step&) const = default;
  };
  // PreviousSteps leads from the goal back to the start, so index 0 is the goal. Running costs are
  // compared along with positions, and a null path gives an empty list.
  auto steps = [](const PathPtr& path) {
    std::vector<Step> out;
    for (PathPtr p = path; p; p = p->PreviousSteps()) out.push_back({p->LastStep->worldPosition, p->TotalCost});
    return out;
  };
  std::vector<Step> before;  // the unit's last path, last step first
  // Takes the middle hex of the unit's last path. The first path runs straight along row 2 with
  // seven hexes, so index 3 is (3, 2). On an empty path at() throws, so a change may use this only
  // after one that left a path.
  auto onTheWay = [&] { return world.GetHexData(before.at(before.size() / 2).at); };
  auto moveGuard = [&](HexData* to) {
    guard->unitHexData->RemoveUnit(guard);
    guard->unitHexData = to;
    to->AddUnit(guard);
  };
  // The changes build on each other, so their order matters. movesThePath tells whether the unit's
  // path must differ from the one before; it is false for the first, which has no predecessor, and
  // for the freed city hex, which lies off the way.
  struct Change {
    const char* name;
    bool movesThePath;
    std::function<void()> make;
  } changes[] = {
      {"none", false, [] {}},
      {"a stranger's unit moves onto the way", true, [&] { moveGuard(onTheWay()); }},
      {"it moves off again", true, [&] { moveGuard(At(6, 4)); }},
      {"a stranger's city is founded by the way", true, [&] { MakeCity(stranger, 3, 3, 1, 1); }},
      {"its border shrinks to the city",
       true,
       [&] {
         for (HexData* h : world.GetHexDataInRadius(HexPoint(3, 3), 1))
           if (h != At(3, 3)) h->SetTerritory(nullptr);
       }},
      {"a road is built", true,
       [&] {
         // A road step costs 10 / 10 = 1, so climbing to row 0 and back beats six plain steps at
         // 10 each.
         for (int x = 0; x < 7; ++x) At(x, 0)->SetUrbanImprovement(road);
       }},
      {"forest grows on the way", true, [&] { onTheWay()->SetBiome(BiomeEnum::Forest); }},
      {"the city falls and its hex is free", false,
       [&] {
         At(3, 3)->SetCity(nullptr);
         At(3, 3)->SetTerritory(nullptr);
       }},
      {"mountains rise across the land", true,
       [&] {
         // The wall spans all five rows and leaves no path. The remembered path is then empty, so
         // the next change has to name its hex.
         for (int y = 0; y < 5; ++y) At(4, y)->SetBiome(BiomeEnum::Mountain);
       }},
      {"a pass opens", true, [&] { At(4, 2)->SetBiome(BiomeEnum::Plain); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    c.make();
    for (const bool withUnit : {true, false}) {
      auto find = [&] {
        return withUnit ? HexPathFinder::FindLandPath(At(0, 2), At(6, 2), unit)
                        : HexPathFinder::FindLandPath(At(0, 2), At(6, 2));
      };
      const auto found = steps(find());
      // The search before this runs with the switch off and may use the compact copies; the next
      // reads the hex records. The switch must go off again, or later rounds would compare the
      // records with themselves.
      detail::RecordsOnly() = true;
      const auto reference = steps(find());
      detail::RecordsOnly() = false;
      EXPECT_EQ(found, reference) << (withUnit ? "with the unit" : "plain");
      if (!withUnit) continue;
      if (c.movesThePath) {
        EXPECT_NE(reference, before);  // the change reaches the unit's way
      }
      before = found;
    }
  }
}

}  // namespace
}  // namespace rules_test
