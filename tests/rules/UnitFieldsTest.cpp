/*
 * Checks that the table of unit fields gives each field its own name and network place, and that
 * values read from a unit can be written back. VisitUnitFields walks the table, ValuesOf reads a
 * unit, and ApplyUnitValues writes the fields its filter accepts, so one set of values serves both
 * a full copy and a partial update.
 */
#include <set>
#include <string>

#include "RulesFixture.h"
#include "rules/UnitFields.h"

namespace rules_test {
namespace {

TEST_F(rules, UnitFieldsHoldOnePlaceEachInTheNetworkRecord) {
  std::set<std::string_view> names, elements;
  // The owner's rank is put in first because the visit does not yield it. A field claiming that
  // rank fails its insert, and the final count includes it.
  std::set<int> ranks{kUnitOwnerRank};
  UnitValues values;
  VisitUnitFields(values, [&](const UnitField& field, auto&, auto, auto) {
    EXPECT_TRUE(names.insert(field.what).second) << field.what;
    // A field without an element has no place in the record, so only its name is checked.
    if (field.element.empty()) return;
    EXPECT_TRUE(elements.insert(field.element).second) << field.element;
    EXPECT_TRUE(field.rank >= 0 && field.rank < kUnitElementCount) << field.element;
    EXPECT_TRUE(ranks.insert(field.rank).second) << field.element << " shares its place";
  });
  // A gap would leave an element out of every record.
  EXPECT_EQ(ranks.size(), static_cast<size_t>(kUnitElementCount));
}

TEST_F(rules, UnitValuesGoBackIntoAUnitFieldForField) {
  Unit from("Scout", nullptr, {2, 3}, nullptr, nullptr, 41);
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
  ApplyUnitValues(all, values, [](const UnitField&) { return true; });
  EXPECT_EQ(ValuesOf(all), values);

  // An update takes its marked fields and leaves the unit's orders and place alone.
  Unit updated("Scout", nullptr, {2, 3}, nullptr, nullptr, 41);
  ApplyUnitValues(updated, values, [](const UnitField& field) { return field.update(); });
  EXPECT_EQ(updated.hitPoints(), 9);
  EXPECT_EQ(updated.currentHitPoints(), 7);
  EXPECT_FLOAT_EQ(updated.currentMovePoints, 1.5f);
  EXPECT_EQ(updated.rangedAttackDistance, 10);
  // The values carry Improve, 12 turns and a target at (4, 1), so the defaults seen here show that
  // the filter held them back.
  EXPECT_EQ(updated.currentAction(), UnitActionEnum::None);
  EXPECT_EQ(updated.turnsForEndingAction, 0);
  EXPECT_FALSE(updated.targetPosition);
}

}  // namespace
}  // namespace rules_test
