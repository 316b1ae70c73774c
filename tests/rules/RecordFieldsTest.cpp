/*
 * Checks the field tables through which units, cities and players are turned into value records
 * and back. A shared helper walks the fields that VisitFields presents and collects their names,
 * elements and ranks in sets, so that anything used twice shows up as a failed insert. The
 * remaining tests fill an object, read it with ValuesOf, write the result into a fresh object with
 * ApplyValues and compare a second reading with the first.
 */
#include <set>
#include <string>

#include "RulesFixture.h"
#include "rules/CityFields.h"
#include "rules/PlayerFields.h"
#include "rules/UnitFields.h"

namespace rules_test {
namespace {

// Each field names itself once and takes a place of its own among the record's elements, and
// together with the elements the record writes itself they leave no place empty.
template <class Values>
void ExpectOnePlaceEach(std::set<int> ranks, int count) {
  std::set<std::string_view> names, elements;
  // Taken before the walk, because ranks grows with every field that has an element.
  const size_t byHand = ranks.size();
  Values values;
  VisitFields(values, [&](const RecordField& field, auto&, auto, auto) {
    EXPECT_TRUE(names.insert(field.what).second) << field.what;
    // A field without an element still needs a name of its own, but it takes no place and stays
    // out of both counts.
    if (field.element.empty()) return;
    EXPECT_TRUE(elements.insert(field.element).second) << field.element;
    EXPECT_TRUE(field.rank >= 0 && field.rank < count) << field.element;
    EXPECT_TRUE(ranks.insert(field.rank).second) << field.element << " shares its place";
  });
  // With distinct ranks from 0 to count - 1, only a full set has no gap: for a count of 5, the
  // ranks 0, 1, 2 and 4 give a size of 4 and the check fails.
  EXPECT_EQ(ranks.size(), static_cast<size_t>(count));
  EXPECT_EQ(elements.size() + byHand, static_cast<size_t>(count));
}

TEST_F(rules, RecordFieldsHoldOnePlaceEachInTheNetworkRecord) {
  // The braces list the places written outside the table. When such an element becomes a table
  // field it must leave this list, or its rank is found already taken.
  ExpectOnePlaceEach<UnitValues>({kUnitOwnerRank}, kUnitElementCount);
  namespace at = city_elements;
  ExpectOnePlaceEach<CityValues>({at::kOwner, at::kQueue, at::kUnits, at::kResources, at::kTerrains,
                                  at::kBuildings, at::kTrades},
                                 at::kCount);
  ExpectOnePlaceEach<PlayerValues>({player_elements::kTechnologies, player_elements::kFreeSpies},
                                   player_elements::kCount);
}

TEST_F(rules, UnitValuesGoBackIntoAUnitFieldForField) {
  Unit from("Scout", nullptr, {2, 3}, nullptr, nullptr, 41);
  // The numbers assigned below all differ, so a value that lands in the wrong field is not hidden
  // by an equal one.
  from.angle = 90.0f;
  from.attack = 5;
  from.currentAction(UnitActionEnum::Improve);
  from.currentHitPoints(7);
  from.currentMovePoints = 1.5f;
  from.defense = 4;
  from.distanceVisibility = 3;
  from.hitPoints(9);
  from.improvement = TerrainImprovementTypeEnum::Farm;
  from.lastTurnAttacked = true;
  from.movePoints = 2;
  from.nbTurnDoingNothing = 6;
  from.rangedAttack = 8;
  from.rangedAttackDistance = 10;
  from.targetPosition = HexPoint(4, 1);
  from.transportCapacity = 11;
  from.turnsForEndingAction = 12;
  from.urbanImprovement = UrbanImprovementTypeEnum::Roads;
  const UnitValues values = ValuesOf(from);

  Unit all("Scout", nullptr, {2, 3}, nullptr, nullptr, 1);
  ApplyValues(all, values, [](const UnitField&) { return true; });
  EXPECT_EQ(ValuesOf(all), values);

  // An update takes its marked fields and leaves the unit's orders and place alone.
  Unit updated("Scout", nullptr, {2, 3}, nullptr, nullptr, 41);
  ApplyValues(updated, values, [](const UnitField& field) { return field.update(); });
  EXPECT_EQ(updated.hitPoints(), 9);
  EXPECT_EQ(updated.currentHitPoints(), 7);
  EXPECT_FLOAT_EQ(updated.currentMovePoints, 1.5f);
  EXPECT_EQ(updated.rangedAttackDistance, 10);
  // The source held Improve, 12 turns and a target, so None, 0 and no target show that the filter
  // held these fields back.
  EXPECT_EQ(updated.currentAction(), UnitActionEnum::None);
  EXPECT_EQ(updated.turnsForEndingAction, 0);
  EXPECT_FALSE(updated.targetPosition);
}

TEST_F(rules, CityValuesGoBackIntoACityFieldForField) {
  City from;
  from.id = 12;
  from.constructType(ConstructTypeEnum::Building);
  from.hp(17);
  from.hpMax(30);
  from.defense(6);
  from.isAttacked = true;
  from.isCapital = true;
  from.name("Oslo");
  from.nbCityExpansions = 2;
  from.totalProduction = 40;
  from.totalFood = 21;
  from.totalCulture = 9;
  from.size = 4;
  from.manage = CityManageEnum::Production;
  const CityValues values = ValuesOf(from);
  City to;
  // The comparison notices only fields whose value differs from a new City's, so a field added to
  // the table needs a value set above to be exercised.
  ApplyValues(to, values, [](const RecordField&) { return true; });
  EXPECT_EQ(ValuesOf(to), values);
}

TEST_F(rules, PlayerValuesGoBackIntoAPlayerFieldForField) {
  auto research = AddTech(TechnologyTypeEnum::Mining, 10, TechnologyCategoryEnum::Money);
  Player from;
  from.techDirection = TechnologyCategoryEnum::Army;
  from.searchPoint = 14;
  from.isAtWar = true;
  from.currentSearch = research;
  from.gold = 120;
  from.difficultyLevel = AIDifficultyLevelEnum::Hard;
  from.cameraPosition = {1.5f, 20.0f, -3.0f};
  from.unitId = 31;
  from.cityId = 7;
  from.goldPerTurn = 5;
  const PlayerValues values = ValuesOf(from);
  Player to;
  ApplyValues(to, values, [](const RecordField&) { return true; });
  EXPECT_EQ(ValuesOf(to), values);
  // Compares pointers: the player must hold the very TechnologyType that AddTech put into the
  // data, not an equal copy.
  EXPECT_EQ(to.currentSearch, research);
}

}  // namespace
}  // namespace rules_test
