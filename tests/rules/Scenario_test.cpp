#include "RulesFixture.h"

namespace rules_test {
namespace {

using tarnwick::engine::ScopedRandomSource;
using tarnwick::engine::ScriptedRandom;

// Ten turns of one computer player's city and warrior on a bare grid: growth, a border hex,
// a building from the queue and a fight, with the owner's totals checked after every turn.
TEST_F(rules, TenTurnsOfACityAndAUnit) {
  Grid({"~~~~~~~", "~ggggg~", "~gfff.~", "~gf.fg~", "~gfffg~", "~ggggg~", "~~~~~~~"});
  Player* me = MakePlayer();
  me->difficultyLevel = AIDifficultyLevelEnum::Normal;
  Player* enemy = MakePlayer();
  Relation(me, enemy, DiplomacyTypeEnum::War);
  auto deepThought = AddTech(TechnologyTypeEnum::Philosophy, 100000, TechnologyCategoryEnum::Search);
  me->currentSearch = deepThought;

  auto monument = AddBuildingType(BuildingTypeEnum::Monument);
  monument->culture = 5;
  monument->food = 4;
  monument->gold = 1;
  auto library = AddBuildingType(BuildingTypeEnum::Library, 12);
  library->maintenanceCost = 1;
  me->availableBuildings = {library};
  auto warriorType = AddUnitType(UnitTypeEnum::Warrior, 4, 2, 10);

  City* city = MakeCity(me, 3, 3, 1);
  city->AddBuilding(std::make_shared<Building>(city, monument));
  ConstructionQueueInfo item;
  item.type = ConstructTypeEnum::Building;
  item.buildingType = library;
  city->constructionQueue.push_back(item);
  Unit* warrior = WorldRules::PlaceUnit(UnitTypeEnum::Warrior, city->position, me, city, false);
  ASSERT_NE(warrior, nullptr);
  Unit* raider = nullptr;
  const size_t startTerritory = city->ownedTerrains.size();

  ScriptedRandom draws({}, {7.0f, 1.2f});
  ScopedRandomSource scope(draws);
  int gold = me->gold, research = me->searchPoint;
  for (int turn = 1; turn <= 10; ++turn) {
    SCOPED_TRACE("turn " + std::to_string(turn));
    Session().turnNumber = turn;
    if (turn == 5) {
      raider = MakeUnit(enemy, warriorType, 4, 3);
      CombatInfo fight = warrior->AttackUnit(raider, UnitActionEnum::Attack);
      EXPECT_EQ(fight.damageToDefender, 7);  // drawn from 3 to 9
      EXPECT_EQ(fight.damageToAttacker, 1);
      raider->currentHitPoints(raider->currentHitPoints() - fight.damageToDefender);
      warrior->currentHitPoints(warrior->currentHitPoints() - fight.damageToAttacker);
      EXPECT_TRUE(raider->lastTurnAttacked);
    }
    if (turn == 6) At(4, 3)->ClearUnits();  // the raider withdraws
    if (turn >= 6) warrior->HealItSelf();

    me->DoEndOfTurn();
    // The treasury takes the rates as the cities' turn leaves them.
    gold += me->goldPerTurn;
    research += me->searchPointPerTurn;

    ASSERT_EQ(me->cities.size(), 1u);
    EXPECT_EQ(me->goldPerTurn, SumOfCityGold(me));
    EXPECT_EQ(me->searchPointPerTurn, SumOfCitySearch(me));
    EXPECT_EQ(me->population, city->size);
    EXPECT_EQ(me->gold, gold);
    EXPECT_EQ(me->searchPoint, research);
    EXPECT_EQ(city->workingTerrains.size(), static_cast<size_t>(city->size) + 1);
    EXPECT_EQ(city->workingTerrains.front(), city->cityHexData);

    // 5 food a turn fills the 15 needed on turn 3; then 4 a turn the 22 of size 2 on turn 9.
    EXPECT_EQ(city->size, turn < 3 ? 1 : turn < 9 ? 2 : 3);
    EXPECT_EQ(city->ownedTerrains.size(), startTerritory + (turn < 3 ? 0 : turn < 7 ? 1 : 2));
    EXPECT_EQ(city->HasBuilding(BuildingTypeEnum::Library), turn >= 4);
    EXPECT_EQ(city->isAttacked, turn == 5);
    if (turn == 3) {
      EXPECT_EQ(city->totalFood, 0);
    }
    if (turn == 9) {
      EXPECT_EQ(city->totalFood, 2);
    }
    if (turn == 4) {
      EXPECT_EQ(city->constructType(), ConstructTypeEnum::Nothing);
      EXPECT_TRUE(city->constructionQueue.empty());
    }
  }
  EXPECT_EQ(raider->currentHitPoints(), 3);
  EXPECT_EQ(warrior->currentHitPoints(), warrior->hitPoints());
  EXPECT_TRUE(draws.Exhausted());
  EXPECT_FALSE(me->KnowsTechnology(TechnologyTypeEnum::Philosophy));
}

}  // namespace
}  // namespace rules_test
