/*
 * Runs the unit rules on small hand-drawn grids and compares the results with figures that can be
 * worked out on paper. A test draws its grid first, then makes players, unit types, cities and
 * units on it, and calls the rule on a unit or through WorldRules. Estimates are deterministic,
 * while attacks draw random floats, so those tests install their own random source for the length
 * of a scope. Several results are cut to whole numbers, and the chosen strengths make that
 * rounding visible.
 */
#include <climits>
#include <utility>
#include <vector>

#include "RulesFixture.h"
#include "model/GameRecords.h"

namespace rules_test {
namespace {

using tarnwick::engine::IRandomSource;
using tarnwick::engine::ScopedRandomSource;

// Answers every float draw with its lower bound and keeps the bounds asked for.
struct LowestDraw : IRandomSource {
  // Kept in call order: the draw for the defender comes first, the one for the attacker second.
  std::vector<std::pair<float, float>> asked;
  // Whole-number draws also give their lower bound but leave no trace in asked.
  int RangeInt(int a, int) override { return a; }
  float RangeFloat(float a, float b) override {
    asked.emplace_back(a, b);
    return a;
  }
};

// The one percent flag governs both bonuses. The three targets start as None, so a caller must set
// one before a bonus against a unit type can match.
UnitAbility Ability(UnitAbilityTypeEnum kind, int attack, int defense, bool percent) {
  UnitAbility a;
  a.abilityType = kind;
  a.attackBonus = attack;
  a.defenseBonus = defense;
  a.attackBonusIsPercent = percent;
  a.defenseBonusIsPercent = percent;
  a.againstUnitType = UnitTypeEnum::None;
  a.againstCombatType = UnitCombatTypeEnum::None;
  a.againstDimension = UnitDimensionEnum::None;
  return a;
}

TEST_F(rules, CombatEstimates) {
  //        0123
  Grid({"~.h.", "...."});
  // The hill is column 2 of the top row. Its 25 % alone would raise defence 2 to 2.5 and give 6 /
  // 2.5 × 3 = 7 damage, so the 5 expected in the fort case shows that the fort adds its own share.
  SetDefenseBonus(BiomeEnum::Hill, 25);
  auto fort = std::make_shared<TerrainImprovementType>();
  fort->type = TerrainImprovementTypeEnum::Fort;
  Player* a = MakePlayer();
  Player* d = MakePlayer();
  auto attackerType = AddUnitType(UnitTypeEnum::Swordsman, 6, 3, 10);
  // Bombarde uses this value in place of the attack of 6: 4 / 2 × 3 = 6.
  attackerType->rangedAttack = 4;
  auto defenderType = AddUnitType(UnitTypeEnum::Spearman, 1, 2, 10);
  auto stubborn = AddUnitType(UnitTypeEnum::Pikeman, 1, 2, 10);
  // This ability drops the hill and fort bonus, but turns spent defending still count. Three turns
  // make 2 into 2.6, and 6 / 2.6 × 3 = 6.9 is cut to 6; with no bonus at all it would be 9.
  stubborn->abilities.push_back(Ability(UnitAbilityTypeEnum::NoDefenseBonus, 0, 0, false));
  auto weak = AddUnitType(UnitTypeEnum::Warrior, 1, 2, 10);

  // Damage is the ratio of the strengths times 3, cut to a whole number. In the plain case that is
  // 6 / 2 × 3 = 9, with 2 / 6 × 3 = 1 in return. Column 0 is ocean, where attack 6 counts as 3:
  // 4.5 becomes 4, and 2 / 3 × 3 = 2 comes back. An attack of 1 stays 1 there instead of 0.5,
  // which gives 1.5 cut to 1, and 6 in return.
  struct Case {
    const char* name;
    std::shared_ptr<UnitType> attacker, defender;
    int attackerX, defenderX;
    int nbTurnDefending;
    bool onFort;
    UnitActionEnum action;
    int toDefender, toAttacker, bonusToDefender;
  } cases[] = {
      {"plain", attackerType, defenderType, 1, 3, 0, false, UnitActionEnum::Attack, 9, 1, 0},
      {"bombard is not answered", attackerType, defenderType, 1, 3, 0, false, UnitActionEnum::Bombarde, 6, 0,
       0},
      {"at sea halves attack", attackerType, defenderType, 0, 3, 0, false, UnitActionEnum::Attack, 4, 2, 0},
      {"at sea never below 1", weak, defenderType, 0, 3, 0, false, UnitActionEnum::Attack, 1, 6, 0},
      {"other orders do nothing", attackerType, defenderType, 1, 3, 0, false, UnitActionEnum::Move, 0, 0, 0},
      {"hill and fort", attackerType, defenderType, 1, 2, 0, true, UnitActionEnum::Attack, 5, 1, 1},
      {"no defence bonus", attackerType, stubborn, 1, 2, 3, true, UnitActionEnum::Attack, 6, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set on each pass, null included, because a fort left from one case would stay under the next
    // defender on the hill.
    At(2, 0)->terrainImprovement = c.onFort ? fort : nullptr;
    Unit* attacker = MakeUnit(a, c.attacker, c.attackerX, 0);
    Unit* defender = MakeUnit(d, c.defender, c.defenderX, 0);
    defender->nbTurnDefending = c.nbTurnDefending;
    CombatInfo info = attacker->EstimateAttackToUnit(defender, c.action);
    EXPECT_EQ(info.damageToDefender, c.toDefender);
    EXPECT_EQ(info.damageToAttacker, c.toAttacker);
    EXPECT_EQ(info.bonusToDefender, c.bonusToDefender);
  }
}

TEST_F(rules, FortifyingRaisesDefence) {
  Grid({"...."});
  Player* p = MakePlayer();
  auto type = AddUnitType(UnitTypeEnum::Spearman, 1, 10, 10);
  Unit* attacker = MakeUnit(p, type, 0, 0);
  Unit* defender = MakeUnit(p, type, 1, 0);
  // Each turn of defending adds a tenth of the base 10, up to three turns, so 7 turns give the
  // same 13 as 3.
  const std::pair<int, float> cases[] = {{0, 10.0f}, {1, 11.0f}, {2, 12.0f}, {3, 13.0f}, {7, 13.0f}};
  for (auto [turns, defence] : cases) {
    defender->nbTurnDefending = turns;
    EXPECT_FLOAT_EQ(defender->CalculateDefenseAgainstUnit(attacker), defence) << turns << " turns";
  }
  // The last case left the counter at 7, so the zero below shows that giving the order starts the
  // count afresh.
  defender->currentAction(UnitActionEnum::Defend);
  EXPECT_EQ(defender->nbTurnDefending, 0);
}

TEST_F(rules, AbilityBonusesAgainstUnitsAndCities) {
  Grid({"...."});
  Player* p = MakePlayer();
  auto horse = AddUnitType(UnitTypeEnum::Horseman, 1, 1, 10);
  horse->combatType = UnitCombatTypeEnum::Mounted;
  auto pike = AddUnitType(UnitTypeEnum::Pikeman, 4, 4, 10);
  // Percentages of the pikeman's own 4 and 4: attack gains 2 and defence gains 4 against mounted
  // units.
  UnitAbility antiHorse = Ability(UnitAbilityTypeEnum::BonusAgainstUnitType, 50, 100, true);
  antiHorse.againstCombatType = UnitCombatTypeEnum::Mounted;
  pike->abilities.push_back(antiHorse);
  pike->abilities.push_back(
      Ability(UnitAbilityTypeEnum::BonusAgainstUnitType, 2, 0, false));  // matches nothing
  // The flat bonus stands before the percentage on purpose for the city check: taking 50 % of the
  // running total would give (4 + 2) × 1.5 = 9 instead of 8.
  UnitAbility siege = Ability(UnitAbilityTypeEnum::CityBonus, 2, 0, false);
  UnitAbility siegePercent = Ability(UnitAbilityTypeEnum::CityBonus, 50, 0, true);
  pike->abilities.push_back(siege);
  pike->abilities.push_back(siegePercent);
  Unit* pikeman = MakeUnit(p, pike, 0, 0);
  Unit* rider = MakeUnit(p, horse, 1, 0);
  // 4 + 50 % of 4 = 6. The flat 2 without a target would have made it 8, and the city bonuses must
  // not count against a unit.
  EXPECT_FLOAT_EQ(pikeman->CalculateAttackAgainstUnit(rider, 4), 6.0f);
  EXPECT_FLOAT_EQ(pikeman->CalculateDefenseAgainstUnit(rider), 8.0f);
  // Against a city the percentage applies to the base attack: 4 + 2 + 50 % of 4.
  EXPECT_FLOAT_EQ(pikeman->CalculateAttackAgainstCity(nullptr, 4), 8.0f);
}

// Zero strengths saturate instead of dividing by zero.
TEST_F(rules, CombatWithZeroStrength) {
  Grid({"...."});
  Player* p = MakePlayer();
  auto strong = AddUnitType(UnitTypeEnum::Knight, 5, 0, 10);
  auto idle = AddUnitType(UnitTypeEnum::Worker, 0, 0, 10);
  auto wall = AddUnitType(UnitTypeEnum::Pikeman, 0, 5, 10);
  Unit* knight = MakeUnit(p, strong, 0, 0);
  Unit* worker = MakeUnit(p, idle, 1, 0);
  Unit* worker2 = MakeUnit(p, idle, 2, 0);
  Unit* pikeman = MakeUnit(p, wall, 3, 0);

  // Attack 5 against defence 0 saturates at INT_MAX, while the worker's defence of 0 returns
  // nothing.
  CombatInfo info = knight->EstimateAttackToUnit(worker, UnitActionEnum::Attack);
  EXPECT_EQ(info.damageToDefender, INT_MAX);
  EXPECT_EQ(info.damageToAttacker, 0);
  // The reverse case: 0 / 5 does no damage, and the answer of 5 / 0 saturates on the attacker's
  // side.
  info = worker->EstimateAttackToUnit(pikeman, UnitActionEnum::Attack);
  EXPECT_EQ(info.damageToDefender, 0);
  EXPECT_EQ(info.damageToAttacker, INT_MAX);
  // With zero on both sides the result is 0 each way, not INT_MAX.
  info = worker->EstimateAttackToUnit(worker2, UnitActionEnum::Attack);
  EXPECT_EQ(info.damageToDefender, 0);
  EXPECT_EQ(info.damageToAttacker, 0);

  LowestDraw draws;
  // Declared after draws, so it is destroyed first and the source it refers to outlives it.
  ScopedRandomSource scope(draws);
  info = knight->AttackUnit(worker, UnitActionEnum::Attack);
  // The lowest draw is half of the saturated estimate. INT_MAX has no exact float value, so the
  // check is a lower bound instead of an exact number.
  EXPECT_GE(info.damageToDefender, INT_MAX / 2);
  EXPECT_TRUE(worker->lastTurnAttacked);
}

TEST_F(rules, CombatDrawsBetweenHalfAndOneAndAHalf) {
  Grid({"....", "...."});
  Player* p = MakePlayer();
  auto four = AddUnitType(UnitTypeEnum::Swordsman, 4, 3, 10);
  auto target = AddUnitType(UnitTypeEnum::Spearman, 1, 3, 10);
  Unit* attacker = MakeUnit(p, four, 0, 0);
  Unit* defender = MakeUnit(p, target, 1, 0);
  {
    LowestDraw draws;
    ScopedRandomSource scope(draws);
    CombatInfo info = attacker->AttackUnit(defender, UnitActionEnum::Attack);  // estimates 4 and 2
    // Stops the test here if a draw is missing, because the next lines index into the vector.
    ASSERT_EQ(draws.asked.size(), 2u);
    EXPECT_EQ(draws.asked[0], std::make_pair(2.0f, 6.0f));
    // The bounds come from the estimate after it was cut: 3 / 4 × 3 = 2.25 becomes 2, giving 1 to
    // 3 and not 1.125 to 3.375.
    EXPECT_EQ(draws.asked[1], std::make_pair(1.0f, 3.0f));
    EXPECT_EQ(info.damageToDefender, 2);
    EXPECT_EQ(info.damageToAttacker, 1);
  }
  {
    LowestDraw draws;
    ScopedRandomSource scope(draws);
    // A zero estimate still uses up one draw for the defender, with both bounds 0. A scripted
    // source has to allow for it.
    CombatInfo info = attacker->AttackUnit(defender, UnitActionEnum::Bombarde);  // ranged 0: estimate 0
    EXPECT_EQ(info.damageToDefender, 0);
    EXPECT_EQ(info.damageToAttacker, 0);
    ASSERT_EQ(draws.asked.size(), 1u);  // nothing to draw for the attacker
    EXPECT_EQ(draws.asked[0], std::make_pair(0.0f, 0.0f));
  }
}

TEST_F(rules, AttackingACity) {
  Grid({".h..", "...."});
  SetDefenseBonus(BiomeEnum::Hill, 50);
  Player* p = MakePlayer();
  Player* q = MakePlayer();
  auto sword = AddUnitType(UnitTypeEnum::Swordsman, 6, 3, 10);
  Unit* attacker = MakeUnit(p, sword, 0, 1);
  City* city = MakeCity(q, 1, 0, 1, 0);
  // The hill under the city adds 50 % of this 10, so the attack of 6 meets 15.
  city->defense(10);
  CombatInfo info = attacker->EstimateAttackToCity(city, UnitActionEnum::Attack);
  EXPECT_EQ(info.damageToDefender, 1);  // 6 / 15 × 3
  EXPECT_EQ(info.bonusToDefender, 5);   // the 50 % counts although it is below 100
  // The city does not strike back: the ratio used between units would have given 15 / 6 × 3 = 7.
  EXPECT_EQ(info.damageToAttacker, 0);

  city->defense(0);
  // The drawn 3.0e9 lies above INT_MAX, which is 2147483647, so the damage has to be clamped.
  // Converting such a float straight to int is undefined in C++.
  tarnwick::engine::ScriptedRandom script({}, {3.0e9f});
  ScopedRandomSource scope(script);
  info = attacker->AttackCity(city, UnitActionEnum::Attack);
  EXPECT_EQ(info.damageToDefender, INT_MAX);
  EXPECT_EQ(info.damageToAttacker, 0);
  EXPECT_TRUE(city->isAttacked);
}

TEST_F(rules, HealingDependsOnWhoseLand) {
  Grid({".......", "......."});
  Player* owner = MakePlayer();
  Player* ally = MakePlayer();
  Player* friendly = MakePlayer();
  Relation(owner, ally, DiplomacyTypeEnum::Ally);
  Relation(owner, friendly, DiplomacyTypeEnum::Friend);
  MakeCity(owner, 0, 0, 1, 0);
  MakeCity(ally, 2, 0, 1, 0);
  MakeCity(friendly, 4, 0, 1, 0);
  auto type = AddUnitType(UnitTypeEnum::Warrior, 1, 1, 10);
  // Pairs of column and hit points gained. Own and allied land heal 2, while a friend's land heals
  // only 1, the same as column 6, where no city was made.
  const std::pair<int, int> cases[] = {{0, 2}, {2, 2}, {4, 1}, {6, 1}};
  for (auto [x, gain] : cases) {
    Unit* u = MakeUnit(owner, type, x, 0);
    // Starting at 5 leaves room below the maximum of 10, so the cap cannot hide a difference
    // between 1 and 2.
    u->currentHitPoints(5);
    u->HealItSelf();
    EXPECT_EQ(u->currentHitPoints(), 5 + gain) << "at column " << x;
  }
  Unit* nearlyWhole = MakeUnit(owner, type, 0, 0);
  // On own land the gain is 2, so 9 would become 11 without the cap at the maximum.
  nearlyWhole->currentHitPoints(9);
  nearlyWhole->HealItSelf();
  EXPECT_EQ(nearlyWhole->currentHitPoints(), 10);
}

TEST_F(rules, UpgradeCost) {
  Grid({".......", "......."});
  Global::constructionCostRatio = 2;
  Player* owner = MakePlayer();
  Player* ally = MakePlayer();
  Player* friendly = MakePlayer();
  Relation(owner, ally, DiplomacyTypeEnum::Ally);
  Relation(owner, friendly, DiplomacyTypeEnum::Friend);
  City* home = MakeCity(owner, 0, 0, 1, 0);
  MakeCity(ally, 2, 0, 1, 0);
  MakeCity(friendly, 4, 0, 1, 0);
  auto old = AddUnitType(UnitTypeEnum::Spearman, 1, 1, 30);
  old->upgradeUnit = UnitTypeEnum::Pikeman;
  auto next = AddUnitType(UnitTypeEnum::Pikeman, 1, 1, 50);
  // Only types in this list can be upgraded to; the last check empties it.
  owner->availableUnits = {next};
  // Pairs of column and cost. CanUpgrade answers with the price, and 0 means that no upgrade is
  // possible there: own and allied land allow it, a friend's land and column 6 do not.
  const std::pair<int, int> cases[] = {{0, 65}, {2, 65}, {4, 0}, {6, 0}};
  for (auto [x, cost] : cases) EXPECT_EQ(MakeUnit(owner, old, x, 0)->CanUpgrade(), cost) << "at column " << x;

  auto pentagon = AddBuildingType(BuildingTypeEnum::WW_Pentagon);
  // Owning this building lowers the same upgrade on the same tile from 65 to 48.
  owner->uniqueBuildings.push_back(std::make_shared<Building>(home, pentagon));
  EXPECT_EQ(MakeUnit(owner, old, 0, 0)->CanUpgrade(), 48);

  // The owner has been given no iron, so the upgrade is refused although the type is still
  // available.
  next->resourceRequired = ResourceTypeEnum::Iron;
  EXPECT_EQ(MakeUnit(owner, old, 0, 0)->CanUpgrade(), 0);
  // The iron requirement is lifted again below, which leaves the missing type as the only reason
  // for the 0.
  owner->availableUnits.clear();
  next->resourceRequired = ResourceTypeEnum::None;
  EXPECT_EQ(MakeUnit(owner, old, 0, 0)->CanUpgrade(), 0);
}

TEST_F(rules, ExploreFiltersByDimension) {
  Grid({"..~..", ".^~..", "..~..", ".....", "....."});
  // Marks one neighbour of the units' hex as already seen, which takes it out of the land unit's
  // choices.
  At(3, 2)->visibility = tarnwick::shared::hex::HexVisibility::Visible;
  Player* p = MakePlayer();
  Unit* land = MakeUnit(p, AddUnitType(UnitTypeEnum::Scout, 1, 1, 10), 2, 2);
  Unit* ship = MakeUnit(p, AddUnitType(UnitTypeEnum::Trireme, 1, 1, 10, UnitDimensionEnum::Naval), 2, 2);
  Unit* plane = MakeUnit(p, AddUnitType(UnitTypeEnum::Fighter, 1, 1, 10, UnitDimensionEnum::Air), 2, 2);
  for (HexData* h : land->Explore(1, 1)) {
    EXPECT_NE(h->biome, BiomeEnum::Ocean);
    EXPECT_NE(h->biome, BiomeEnum::Mountain);
    EXPECT_NE(h, At(3, 2));
  }
  for (HexData* h : ship->Explore(1, 1)) EXPECT_EQ(h->biome, BiomeEnum::Ocean);
  // The aircraft gets as many hexes as the plain radius query returns, so nothing is filtered out
  // for it.
  EXPECT_EQ(plane->Explore(1, 2).size(), world.GetHexDataInRadius(HexPoint(2, 2), 1, 2).size());
  // One step around a hex lie six others. The two results cannot overlap, one being ocean only and
  // the other never ocean, so their sizes can be added.
  EXPECT_EQ(land->Explore(1, 1).size() + ship->Explore(1, 1).size() + 2,
            6u);  // less the mountain and the seen hex
}

TEST_F(rules, PlacedUnitGetsItsCitysExperience) {
  Grid({"...", "..."});
  Player* p = MakePlayer();
  auto barracks = AddBuildingType(BuildingTypeEnum::Barracks);
  barracks->expPoint = 50;
  barracks->expUnitDimension = UnitDimensionEnum::Land;
  // If its 25 points counted as well, the swordsman's attack would be 4 + 75 % = 7 instead of 6.
  auto academy = AddBuildingType(BuildingTypeEnum::Military_Academy);
  academy->expPoint = 25;
  academy->expUnitType = UnitTypeEnum::Archer;  // targets another type only
  AddUnitType(UnitTypeEnum::Swordsman, 4, 3, 10);
  City* city = MakeCity(p, 0, 0, 1, 0);
  // The buildings must stand before PlaceUnit runs, since the unit takes its experience bonus when
  // it is placed.
  city->AddBuilding(std::make_shared<Building>(city, barracks));
  city->AddBuilding(std::make_shared<Building>(city, academy));
  Unit* u = WorldRules::PlaceUnit(UnitTypeEnum::Swordsman, HexPoint(1, 1), p, city, false);
  ASSERT_NE(u, nullptr);
  // 50 points add 50 %: 4 + 2.
  EXPECT_EQ(u->attack, 6);
  EXPECT_EQ(u->defense, 4);  // 3 + trunc(1.5)
  EXPECT_EQ(u->rangedAttack, 0);
  // Placing enters the unit both in its home city's list and in that of its hex, although the two
  // are on different tiles.
  EXPECT_EQ(city->units, std::vector<Unit*>{u});
  EXPECT_EQ(At(1, 1)->units, std::vector<Unit*>{u});
}

TEST_F(rules, PlacedUnitGetsItsOwnersAbilities) {
  Grid({"~.", "~."});
  Player* p = MakePlayer();
  p->abilities = {{CivilizationAbilityEnum::NavalUnitBonus, 1},
                  {CivilizationAbilityEnum::ShipPromotion, 20},
                  {CivilizationAbilityEnum::MeleeUnitBonus, 1}};
  auto frigate = AddUnitType(UnitTypeEnum::Frigate, 10, 10, 10, UnitDimensionEnum::Naval);
  // Being ranged keeps the melee bonus, which lifts the soldier below from 10 to 11, away from the
  // ship.
  frigate->combatType = UnitCombatTypeEnum::Ranged;
  frigate->rangedAttack = 20;
  AddUnitType(UnitTypeEnum::Swordsman, 10, 10, 10);
  Unit* ship = WorldRules::PlaceUnit(UnitTypeEnum::Frigate, HexPoint(0, 0), p, nullptr, false);
  EXPECT_EQ(ship->movePoints, 3);
  // Each percentage is applied in whole numbers and cut before the next: 10 becomes 11, then 13.
  // The ranged 20 becomes 23, then 27.
  EXPECT_EQ(ship->attack, 10 * 115 / 100 * 120 / 100);
  EXPECT_EQ(ship->rangedAttack, 20 * 115 / 100 * 120 / 100);
  // Only the 20 % reaches defence; with the 15 % as well it would be 13.
  EXPECT_EQ(ship->defense, 12);
  Unit* soldier = WorldRules::PlaceUnit(UnitTypeEnum::Swordsman, HexPoint(1, 0), p, nullptr, false);
  EXPECT_EQ(soldier->attack, 11);
  EXPECT_EQ(soldier->defense, 10);
}

// A received unit upgrades, changes hands, changes home city and moves, in that order.
TEST_F(rules, ReceivedUnitIsApplied) {
  Grid({"....", "...."});
  Player* me = MakePlayer();
  Player* other = MakePlayer();
  AddUnitType(UnitTypeEnum::Spearman, 2, 4, 10);
  auto pike = AddUnitType(UnitTypeEnum::Pikeman, 3, 7, 20);
  City* home = MakeCity(me, 0, 0, 1, 0);
  City* away = MakeCity(other, 3, 0, 1, 0);
  Unit* local = WorldRules::PlaceUnit(UnitTypeEnum::Spearman, HexPoint(0, 0), me, home, false);
  local->attack += 1;  // veteran: one point above its type

  WorldRules::UpgradeUnit(local, UnitTypeEnum::Pikeman, true);
  EXPECT_EQ(local->type, pike);
  EXPECT_EQ(local->attack, 4);  // the new type's 3 plus the point it had
  EXPECT_EQ(local->defense, 7);
  // An upgrade uses up the turn: no move points are left and the order is Nothing, which is a
  // different value from None.
  EXPECT_EQ(local->currentMovePoints, 0.0f);
  EXPECT_EQ(local->currentAction(), UnitActionEnum::Nothing);

  // Carries the local unit's id but another owner, city and place, so each change can be seen. It
  // is built directly and serves only as a source of values; it does not appear in its owner's
  // list, which holds one unit afterwards.
  Unit received("Pikeman", other, HexPoint(2, 1), pike, away, local->id);
  received.attack = 9;
  received.currentHitPoints(4);
  received.currentAction(UnitActionEnum::Defend);
  // Owner, home city and hex each keep a list of units, so the update has to take the unit out of
  // the old list as well as enter it in the new one. The checks below look at both ends.
  local->UpdateFromUnit(received);
  EXPECT_EQ(local->attack, 9);
  EXPECT_EQ(local->currentHitPoints(), 4);
  EXPECT_EQ(local->owner, other);
  ASSERT_EQ(other->units.size(), 1u);
  EXPECT_TRUE(me->units.empty());
  EXPECT_EQ(local->origin, away);
  EXPECT_TRUE(home->units.empty());
  EXPECT_EQ(away->units, std::vector<Unit*>{local});
  EXPECT_EQ(local->position, HexPoint(2, 1));
  EXPECT_EQ(local->unitHexData, At(2, 1));
  EXPECT_TRUE(At(0, 0)->units.empty());
  EXPECT_EQ(At(2, 1)->units, std::vector<Unit*>{local});
  // The upgrade had left Nothing, so Defend comes from the received unit and has survived the
  // change of owner and the move.
  EXPECT_EQ(local->currentAction(), UnitActionEnum::Defend);
}

TEST_F(rules, UnitIdsComeFromTheRightCounter) {
  Grid({"..."});
  Player* a = MakePlayer();
  Player* b = MakePlayer();
  auto type = AddUnitType(UnitTypeEnum::Warrior, 1, 1, 10);
  // In a standalone game both players draw from one counter, so the second player's first unit
  // gets 2.
  EXPECT_EQ(MakeUnit(a, type, 0, 0)->id, 1);
  EXPECT_EQ(MakeUnit(b, type, 0, 0)->id, 2);
  Session().netGameLocation = tarnwick::shared::net::NetGameLocationEnum::Lan;
  // In a network game each player counts on from a number of their own. The ranges lie far apart,
  // so ids given out on different machines do not meet.
  a->unitId = 1000000;
  b->unitId = 2000000;
  EXPECT_EQ(MakeUnit(a, type, 0, 0)->id, 1000001);
  EXPECT_EQ(MakeUnit(b, type, 0, 0)->id, 2000001);
  // A failed EXPECT does not end the test, so this reset is reached even then.
  Session().netGameLocation = tarnwick::shared::net::NetGameLocationEnum::Standalone;
}

}  // namespace
}  // namespace rules_test
