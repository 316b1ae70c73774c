// The selection's own rules: the first-time hint of each kind of unit, and which unit a click on
// a stack or the "next unit" button picks.
#include <memory>
#include <vector>

#include "TestWorld.h"
#include "scene/WorldSelection.h"

using namespace scene_test;
using tarnwick::vardo::WorldSelection;

namespace {

UnitType Kind(UnitTypeEnum type, UnitDimensionEnum dimension, UnitCombatTypeEnum combat, int attack) {
  UnitType t;
  t.type = type;
  t.dimension = dimension;
  t.combatType = combat;
  t.attack = attack;
  return t;
}

std::shared_ptr<Unit> Waiting(UnitActionEnum action = UnitActionEnum::None) {
  auto u = std::make_shared<Unit>("u", nullptr, HexPoint(0, 0), nullptr, nullptr);
  u->currentAction(action);
  return u;
}

}  // namespace

// Each kind sets its own saved flag and gives its hint once; a kind without a flag gives none.
TEST_F(scene, FirstSelectionOfAKindGivesItsHintOnce) {
  using D = UnitDimensionEnum;
  using C = UnitCombatTypeEnum;
  struct Case {
    UnitType kind;
    bool WorldSelection::*flag;
    AdvisorTypeEnum advisor;
    std::string event;
  };
  const std::vector<Case> cases = {
      {Kind(UnitTypeEnum::CargoShip, D::Naval, C::Melee, 0), &WorldSelection::firstCargoShipSelected,
       AdvisorTypeEnum::Military, "FirstCargoShip"},
      {Kind(UnitTypeEnum::Trireme, D::Naval, C::Melee, 2), &WorldSelection::firstNavalUnitSelected,
       AdvisorTypeEnum::Military, "FirstNaval"},
      {Kind(UnitTypeEnum::Fighter, D::Air, C::Ranged, 5), &WorldSelection::firstFlighingUnitSelected,
       AdvisorTypeEnum::Military, "FirstPlane"},
      {Kind(UnitTypeEnum::Warrior, D::Land, C::Melee, 1), &WorldSelection::firstMeleeUnitSelected,
       AdvisorTypeEnum::Military, "FirstMeleeSelected"},
      {Kind(UnitTypeEnum::Archer, D::Land, C::Ranged, 1), &WorldSelection::firstRangedUnitSelected,
       AdvisorTypeEnum::None, ""},
      // A melee unit without attack is told by its own kind.
      {Kind(UnitTypeEnum::Worker, D::Land, C::Melee, 0), &WorldSelection::firstWorkerSelected,
       AdvisorTypeEnum::Domestic, "FirstWorker"},
      {Kind(UnitTypeEnum::Caravan, D::Land, C::Melee, 0), &WorldSelection::firstCaravanUnitSelected,
       AdvisorTypeEnum::Economic, "FirstCaravan"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event.empty() ? "ranged" : c.event);
    WorldSelection s;
    auto hint = s.TakeFirstHint(c.kind);
    ASSERT_TRUE(hint.has_value());
    EXPECT_EQ(hint->advisor, c.advisor);
    EXPECT_EQ(std::string(hint->event), c.event);
    EXPECT_TRUE(s.*c.flag);
    EXPECT_FALSE(s.TakeFirstHint(c.kind).has_value()) << "a kind's hint comes once";
    // No other kind's flag was taken on the way.
    int set = 0;
    for (const Case& other : cases) set += s.*other.flag ? 1 : 0;
    EXPECT_EQ(set, 1);
  }
  WorldSelection s;
  EXPECT_FALSE(s.TakeFirstHint(Kind(UnitTypeEnum::Settler, D::Land, C::Melee, 0)).has_value());
}

// A click on a stack takes the unit after the selected one, round to the first; a selection
// elsewhere starts at the first.
TEST_F(scene, StackClicksGoRoundTheStack) {
  auto a = Waiting(), b = Waiting(), c = Waiting(), away = Waiting();
  const std::vector<Unit*> stack = {a.get(), b.get(), c.get()};
  EXPECT_EQ(WorldSelection::NextInStack(stack, nullptr), a.get());
  EXPECT_EQ(WorldSelection::NextInStack(stack, away.get()), a.get());
  EXPECT_EQ(WorldSelection::NextInStack(stack, a.get()), b.get());
  EXPECT_EQ(WorldSelection::NextInStack(stack, c.get()), a.get());
  EXPECT_EQ(WorldSelection::NextInStack({a.get()}, a.get()), a.get());
}

// The next unit waiting for an order: after the selected one and round, skipping units with
// orders and carried units; the selected unit is kept last, even carried, when it still waits.
TEST_F(scene, NextWaitingUnitGoesRoundFromTheSelection) {
  auto carrier = Waiting();
  auto idle0 = Waiting(), busy1 = Waiting(UnitActionEnum::Defend), idle2 = Waiting(), carried3 = Waiting();
  carried3->transportedInUnit = carrier.get();
  const std::vector<std::shared_ptr<Unit>> units = {idle0, busy1, idle2, carried3};
  const std::vector<std::shared_ptr<Unit>> alone = {busy1, carried3};
  auto outsider = Waiting();
  struct Case {
    const char* what;
    const std::vector<std::shared_ptr<Unit>>& list;
    const Unit* selected;
    const Unit* expected;
  };
  const Case cases[] = {
      {"no selection: the first waiting", units, nullptr, idle0.get()},
      {"a selection no longer listed: the first waiting", units, outsider.get(), idle0.get()},
      {"the next after the selection, past units with orders", units, idle0.get(), idle2.get()},
      {"round the end, past a carried unit", units, idle2.get(), idle0.get()},
      {"from a unit with orders", units, busy1.get(), idle2.get()},
      {"only the selection waits: it is kept, carried as it is", alone, carried3.get(), carried3.get()},
      {"nothing waits", alone, busy1.get(), nullptr},
      {"nothing waits and nothing is selected", alone, nullptr, nullptr},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WorldSelection::NextWaiting(c.list, c.selected), c.expected) << c.what;
}
