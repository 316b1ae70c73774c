/*
 * Runs the tile rules on tiny drawn grids: what a hex yields, what may be built on it and which
 * unit there defends it. The fixture lays out the grid and holds the data tables; each test then
 * adds the cities or units it needs and questions single hexes by column and row. Yields and
 * improvements depend on whose land a hex is, so the cities are placed for the hexes they cover.
 */
#include "RulesFixture.h"

namespace rules_test {
namespace {

TEST_F(rules, HexYieldsUseTheTerritoryCitysBuildingsAndOwner) {
  Grid({"...~", "...."});
  At(1, 0)->resourceType = ResourceTypeEnum::Gold;
  At(3, 0)->resourceType = ResourceTypeEnum::Fish;
  Player* p = MakePlayer();
  auto mint = AddBuildingType(BuildingTypeEnum::Mint);
  auto lighthouse = AddBuildingType(BuildingTypeEnum::Lighthouse);
  City* city = MakeCity(p, 2, 0, 1);
  city->AddBuilding(std::make_shared<Building>(city, mint));
  city->AddBuilding(std::make_shared<Building>(city, lighthouse));
  int f = 0, pr = 0, g = 0, s = 0;
  // g goes from 2 here to 0 at the end without being reset in between, so the call sets its
  // outputs and does not add to them.
  At(1, 0)->GetFoodProductionGold(f, pr, g, s);
  EXPECT_EQ(g, 2);  // unimproved, but the Mint counts
  At(3, 0)->GetFoodProductionGold(f, pr, g, s);
  EXPECT_EQ(f, 1 + 2);                              // ocean 1, Lighthouse 2 for fish
  At(0, 1)->resourceType = ResourceTypeEnum::Gold;  // outside the territory
  At(0, 1)->GetFoodProductionGold(f, pr, g, s);
  EXPECT_EQ(g, 0);
}

TEST_F(rules, ImprovementsOutsideOwnLandAreOnlyForts) {
  Grid({"......"});
  auto row = data.terrainResources[static_cast<size_t>(BiomeEnum::Plain)];
  row->improvements = {TerrainImprovementTypeEnum::Farm, TerrainImprovementTypeEnum::Fort};
  for (auto kind : row->improvements) {
    auto t = std::make_shared<TerrainImprovementType>();
    t->type = kind;
    data.terrainImprovements.push_back(t);
  }
  Player* me = MakePlayer();
  Player* other = MakePlayer();
  me->terrainImprovements = data.terrainImprovements;
  MakeCity(me, 0, 0, 1, 0);
  // The last argument is the radius of the land: this city holds columns 2 to 4, which leaves
  // column 5 to nobody.
  MakeCity(other, 3, 0, 1, 1);
  auto count = [&](int x) { return At(x, 0)->GetAvailableImprovements(me).size(); };
  EXPECT_EQ(count(0), 2u);
  EXPECT_EQ(count(2), 1u);  // another player's land
  EXPECT_EQ(count(5), 1u);  // nobody's land
  Relation(me, other, DiplomacyTypeEnum::Friend);
  EXPECT_EQ(count(2), 2u);
}

TEST_F(rules, BestDefenderScoresHitPointsAndDefence) {
  Grid({"..."});
  Player* p = MakePlayer();
  auto weak = AddUnitType(UnitTypeEnum::Worker, 0, 0, 10);
  auto strong = AddUnitType(UnitTypeEnum::Spearman, 1, 5, 10);
  // The attacker has the same owner as the defenders, so the choice does not leave out its own
  // side.
  Unit* attacker = MakeUnit(p, strong, 0, 0);
  Unit* w = MakeUnit(p, weak, 1, 0);
  EXPECT_EQ(At(1, 0)->GetBestDefendingUnit(attacker), w);
  w->currentHitPoints(0);
  EXPECT_EQ(At(1, 0)->GetBestDefendingUnit(attacker), nullptr);  // a score of 0 never defends
  Unit* s = MakeUnit(p, strong, 1, 0);
  MakeUnit(p, strong, 1, 0);
  EXPECT_EQ(At(1, 0)->GetBestDefendingUnit(nullptr), s);  // the first of equals
}

}  // namespace
}  // namespace rules_test
