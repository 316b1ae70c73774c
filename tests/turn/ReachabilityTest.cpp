// The land and water labels that let searches toward the unreachable fail at once.
#include "TurnFixture.h"

namespace turn_test {

TEST_F(turn, ReachabilityFollowsIslandsAndCanalCities) {
  Grid({"~~~~~~~", "~..~..~", "~..^..~", "ll.l.ll"});
  Player* a = MakePlayer();
  Unit* u = MakeUnit(a, Soldier(), 1, 1);
  Reachability::Rebuild(world);
  EXPECT_TRUE(Reachability::LandMayReach(u, At(1, 1), At(2, 2)));
  EXPECT_FALSE(Reachability::LandMayReach(u, At(1, 1), At(5, 1)));  // across the sea
  EXPECT_FALSE(Reachability::LandMayReach(u, At(1, 1), At(3, 2)));  // a mountain
  EXPECT_FALSE(Reachability::LandMayReach(u, At(1, 1), At(0, 0)));  // the sea itself
  EXPECT_FALSE(LandPath(At(1, 1), At(5, 1), u));
  // With a transport the sea may be crossed: no shortcut then.
  MakeUnit(a, AddUnitType(UnitTypeEnum::Trireme, 1, 1, 10, UnitDimensionEnum::Naval), 3, 1)
      ->transportCapacity = 1;
  EXPECT_TRUE(Reachability::LandMayReach(u, At(1, 1), At(5, 1)));

  // The lake at (1, 3) and the one at (3, 3) are apart until a city stands between them.
  EXPECT_FALSE(Reachability::WaterMayReach(At(1, 3), At(3, 3)));
  City* canal = MakeCity(a, 2, 3, 1, 0);
  Reachability::CityPlaced(canal->cityHexData);
  EXPECT_TRUE(Reachability::WaterMayReach(At(1, 3), At(3, 3)));
  EXPECT_TRUE(Reachability::WaterMayReach(At(1, 3), At(2, 3)));
  EXPECT_FALSE(Reachability::WaterMayReach(At(1, 3), At(4, 3)));  // land without a city
  Reachability::Clear();
  EXPECT_TRUE(Reachability::WaterMayReach(At(1, 3), At(4, 3)));  // no labels: maybe
}

}  // namespace turn_test
