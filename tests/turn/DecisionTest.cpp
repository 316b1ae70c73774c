// Scores of the candidate orders, the choice among them, and what idle and barbarian units do.
#include "TurnFixture.h"

namespace turn_test {

// Builds small grids and checks a unit's decisions at two levels. The UnitDecision builders are
// called directly for their point, action and distance, while UnitChooseNextAction is judged by
// what it leaves on the unit: its current action, target and move points. Where a choice depends
// on chance, a ScriptedRandom supplies the draws, and its ScopedRandomSource has to be in place
// before the choice is made.
TEST_F(turn, DecisionScores) {
  Grid(std::vector<std::string>(9, std::string(9, '.')));
  Player* a = MakePlayer();
  Player* b = MakePlayer();
  auto type = Soldier(4, 4);
  Unit* from = MakeUnit(a, type, 0, 4);
  Unit* equalFar = MakeUnit(b, type, 4, 4);  // distance 4, same sums
  Unit* weak = MakeUnit(b, AddUnitType(UnitTypeEnum::Archer, 1, 1, 10), 1, 4);
  // Current hit points, not the type's 10, enter the strength ratio: this makes the divisor
  // 1+1+0+1 = 3 and the ratio 18 / 3 = 6.
  weak->currentHitPoints(1);
  Unit* friendHurt = MakeUnit(a, type, 2, 4);
  friendHurt->currentHitPoints(5);
  Unit* friendFull = MakeUnit(a, type, 0, 6);
  City* city = MakeCity(b, 6, 4, 1, 0);
  city->hpMax(20);
  city->hp(10);
  city->defense(2);
  City* ruined = MakeCity(a, 0, 0, 1, 0);
  ruined->hpMax(20);
  ruined->hp(0);
  ruined->defense(4);

  struct Case {
    const char* name;
    UnitDecision d;
    float point;
    UnitActionEnum action;
    int distance;
  };
  // Strength ratios are whole-number divisions, but the division by distance is not. An enemy unit
  // scores (3 + ratio) / distance, so the weak one gets (3 + 6) / 1 = 9; for the city 18 / 24
  // drops to 0, leaving 2 / 6.
  const Case cases[] = {
      {"equal strength at 4", UnitDecision::AttackUnit(from, equalFar), (3.0f + 1.0f) / 4.0f,
       UnitActionEnum::Attack, 4},
      // (4+4+0+10) / (1+1+0+1) = 6
      {"weak unit at 1", UnitDecision::AttackUnit(from, weak), 9.0f, UnitActionEnum::Attack, 1},
      // 18 / (2 * (2 + 10)) = 0
      {"city at 6", UnitDecision::AttackCity(from, city), 2.0f / 6.0f, UnitActionEnum::Attack, 6},
      {"hurt friend at 2", UnitDecision::DefendUnit(from, friendHurt), 4.0f / 2.0f, UnitActionEnum::Defend,
       2},
      {"full friend at 2", UnitDecision::DefendUnit(from, friendFull), 5.0f / 2.0f, UnitActionEnum::Defend,
       2},
      // hp 0 counts as 1: 5 + 24 / 1
      {"ruined city", UnitDecision::DefendCity(from, ruined), 29.0f / 4.0f, UnitActionEnum::Defend, 4},
      {"itself", UnitDecision::DefendItSelf(from), 1.0f, UnitActionEnum::Defend, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FLOAT_EQ(c.d.point, c.point);
    EXPECT_EQ(c.d.action, c.action);
    EXPECT_EQ(c.d.distance, c.distance);
  }
  // Changed only after the table is built, because a ranged attack turns the same order against
  // the weak unit from Attack into Bombarde and would upset that row.
  from->rangedAttack = 2;
  EXPECT_EQ(UnitDecision::AttackUnit(from, weak).action, UnitActionEnum::Bombarde);
}

// At war with nothing in reach, a land unit explores; at exactly 20 % health it gets no
// defend-itself order (the test is strict), below it does.
TEST_F(turn, DefendItSelfOnlyBelowOneFifthOfHitPoints) {
  Grid({"~~~~~~~", "~.....~", "~.....~", "~.....~", "~~~~~~~"});
  Player* a = MakePlayer();
  Player* b = MakePlayer();
  Relation(a, b, DiplomacyTypeEnum::War);
  a->isAtWar = true;
  Unit* u = MakeUnit(a, Soldier(), 2, 2);
  // With a maximum of 10, one hit point is 10 % and two are exactly 20 %, the two sides of the
  // limit.
  u->hitPoints(10);

  u->currentHitPoints(1);
  UnitChooseNextAction(*a, u);
  EXPECT_EQ(u->currentAction(), UnitActionEnum::Defend);
  EXPECT_EQ(u->targetPosition, u->position);

  u->currentHitPoints(2);
  ScriptedRandom draws({5, 0, 0, 0, 0, 0});  // radius 5, then five times the first hex (ring 1)
  ScopedRandomSource scope(draws);
  UnitChooseNextAction(*a, u);
  EXPECT_EQ(u->currentAction(), UnitActionEnum::Move);
  ASSERT_TRUE(u->targetPosition);
  EXPECT_EQ(u->targetPosition->DistanceTo(u->position), 1);
}

// The highest score wins: an adjacent weak enemy over a far one; then the order follows the
// distance (Attack only when adjacent).
TEST_F(turn, BestCandidateDecidesTheOrder) {
  // By the scores above, the far enemy of equal strength is worth (3 + 1) / 4 = 1, while an
  // adjacent one is worth at least 3 whatever the ratio.
  Grid(std::vector<std::string>(7, std::string(9, '.')));
  Player* a = MakePlayer();
  Player* b = MakePlayer();
  Relation(a, b, DiplomacyTypeEnum::War);
  a->isAtWar = true;
  b->isAtWar = true;
  auto type = Soldier();
  Unit* u = MakeUnit(a, type, 3, 3);
  Unit* far = MakeUnit(b, type, 7, 3);
  UnitChooseNextAction(*a, u);
  EXPECT_EQ(u->currentAction(), UnitActionEnum::Move);
  // The order is only a Move, yet the enemy it leads to is kept as the target unit.
  EXPECT_EQ(u->targetUnit, far);

  Unit* near = MakeUnit(b, AddUnitType(UnitTypeEnum::Archer, 1, 1, 10), 4, 3);
  near->currentHitPoints(1);
  UnitChooseNextAction(*a, u);
  EXPECT_EQ(u->currentAction(), UnitActionEnum::Attack);
  EXPECT_EQ(u->targetUnit, near);
}

// A lone barbarian in its village stays and loses its remaining move points; a second one on the
// same hex is sent 3 to 8 hexes away.
TEST_F(turn, BarbarianGuardsItsVillageAloneAndLeavesWithCompany) {
  Grid(std::vector<std::string>(13, std::string(13, '.')));
  Player* barb = MakePlayer(PlayerControlEnum::Barbarian);
  MakeCity(barb, 6, 6, 0, 0);
  auto type = Soldier();
  Unit* guard = MakeUnit(barb, type, 6, 6);
  guard->currentMovePoints = 2.0f;
  UnitChooseNextAction(*barb, guard);
  EXPECT_EQ(guard->currentAction(), UnitActionEnum::Nothing);
  EXPECT_EQ(guard->currentMovePoints, 0.0f);

  Unit* second = MakeUnit(barb, type, 6, 6);
  ScriptedRandom draws({0});
  ScopedRandomSource scope(draws);
  UnitChooseNextAction(*barb, second);
  EXPECT_EQ(second->currentAction(), UnitActionEnum::Move);
  ASSERT_TRUE(second->targetPosition);
  const int d = second->targetPosition->DistanceTo(second->position);
  EXPECT_GE(d, 3);
  EXPECT_LE(d, 8);
}

// Three failed searches and the barbarian gives up: its origin village is across the water.
TEST_F(turn, BarbarianTriesThreeTimesThenWaits) {
  Grid({"..~..", "..~..", "..~.."});
  Player* barb = MakePlayer(PlayerControlEnum::Barbarian);
  City* village = MakeCity(barb, 4, 1, 0, 0);
  auto type = Soldier();
  // Built by hand so that its origin can be a village it does not stand in. It then has to be
  // added both to its player, which receives the shared pointer, and to its hex, which gets a
  // plain one.
  auto unit = std::make_shared<Unit>("b", barb, HexPoint(0, 1), type, village);
  barb->AddUnit(unit);
  At(0, 1)->AddUnit(unit.get());
  ScriptedRandom draws({0, 0, 0});
  ScopedRandomSource scope(draws);
  UnitChooseNextAction(*barb, unit.get());
  EXPECT_EQ(unit->currentAction(), UnitActionEnum::Nothing);
  // Nothing alone could also come from giving up early; the used-up script shows that all three
  // draws were taken.
  EXPECT_TRUE(draws.Exhausted());
}

}  // namespace turn_test
