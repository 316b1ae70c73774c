/*
 * Decides which orders get a button, which first-time hint a unit gives and which unit is selected
 * next. The hints change the selection's flags, while the button and next-unit choices are static
 * and work from their arguments alone.
 */
#include "scene/WorldSelection.h"

#include <algorithm>

#include "rules/Unit.h"

namespace tarnwick::vardo {

using namespace shared::game;

bool WorldSelection::HasButton(UnitActionEnum a) {
  switch (a) {
    case UnitActionEnum::Repair:
    case UnitActionEnum::Clean:
    case UnitActionEnum::None:
    case UnitActionEnum::Die:
    case UnitActionEnum::GoForEmbark:
    case UnitActionEnum::WaitOnUnit:
    case UnitActionEnum::Sentry:
    case UnitActionEnum::GoForDesembark:
    case UnitActionEnum::Promotion:
      return false;
    // An order added to the enum gets a button unless it is listed above.
    default:
      return true;
  }
}

std::vector<std::string> WorldSelection::ActionButtons() {
  std::vector<std::string> names;
  for (const std::string& name : EnumNames(UnitActionEnum{})) {
    UnitActionEnum a{};
    // The name is turned back into its order so that HasButton can judge it; the list keeps the
    // order of EnumNames.
    Parse(name, a);
    if (HasButton(a)) names.push_back(name);
  }
  names.push_back("Ok");
  names.push_back("Cancel");
  return names;
}

std::optional<WorldSelection::FirstHint> WorldSelection::TakeFirstHint(const UnitType& t) {
  // The flag is taken by reference, so the member itself is set and a second call for the same
  // kind returns nothing.
  auto take = [](bool& flag, AdvisorTypeEnum advisor, const char* event) -> std::optional<FirstHint> {
    if (flag) return std::nullopt;
    flag = true;
    return FirstHint{advisor, event};
  };
  // Naval and air are tested before the combat type, so a ranged ship gives the naval hint and
  // leaves the ranged flag alone.
  if (t.dimension == UnitDimensionEnum::Naval) {
    if (t.type == UnitTypeEnum::CargoShip)
      return take(firstCargoShipSelected, AdvisorTypeEnum::Military, "FirstCargoShip");
    return take(firstNavalUnitSelected, AdvisorTypeEnum::Military, "FirstNaval");
  }
  if (t.dimension == UnitDimensionEnum::Air)
    return take(firstFlighingUnitSelected, AdvisorTypeEnum::Military, "FirstPlane");
  // A melee unit with no attack falls through, so it can still match the worker or caravan tests
  // below.
  if (t.combatType == UnitCombatTypeEnum::Melee && t.attack > 0)
    return take(firstMeleeUnitSelected, AdvisorTypeEnum::Military, "FirstMeleeSelected");
  // This returns a hint whose advisor is None, so a caller must check the advisor as well as the
  // optional.
  if (t.combatType == UnitCombatTypeEnum::Ranged)
    return take(firstRangedUnitSelected, AdvisorTypeEnum::None, "");
  if (t.type == UnitTypeEnum::Worker)
    return take(firstWorkerSelected, AdvisorTypeEnum::Domestic, "FirstWorker");
  if (t.type == UnitTypeEnum::Caravan)
    return take(firstCaravanUnitSelected, AdvisorTypeEnum::Economic, "FirstCaravan");
  return std::nullopt;
}

Unit* WorldSelection::NextInStack(const std::vector<Unit*>& stack, const Unit* selected) {
  auto at = std::find(stack.begin(), stack.end(), selected);
  // With A, B, C in the stack, B leads to C and C back to A; a null or absent selection also gives
  // A.
  return (at == stack.end() || std::next(at) == stack.end()) ? stack.front() : *std::next(at);
}

Unit* WorldSelection::NextWaiting(const std::vector<std::shared_ptr<Unit>>& units, const Unit* selected) {
  auto waiting = [](const Unit* u) {
    return u->currentAction() == UnitActionEnum::None && !u->transportedInUnit;
  };
  auto first = [&]() -> Unit* {
    for (const auto& u : units)
      if (waiting(u.get())) return u.get();
    return nullptr;
  };
  auto at = std::find_if(units.begin(), units.end(), [&](const auto& u) { return u.get() == selected; });
  if (!selected || at == units.end()) return first();
  const size_t start = static_cast<size_t>(at - units.begin());
  for (size_t k = 1; k <= units.size(); ++k) {
    // With three units and the last selected, start is 2: k = 1 gives index 0, k = 2 gives 1, and
    // k = 3 returns to the selected unit.
    Unit* u = units[(start + k) % units.size()].get();
    // Round to the selected unit again: it is kept when it still waits, carried or not.
    if (u == selected) return u->currentAction() == UnitActionEnum::None ? u : nullptr;
    if (waiting(u)) return u;
  }
  return nullptr;
}

}  // namespace tarnwick::vardo
