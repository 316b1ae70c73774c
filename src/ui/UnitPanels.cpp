/*
 * Creates the unit panels, ties them to the world and to each other, and closes whichever ones
 * refer to a unit that is leaving the game.
 */
#include "ui/UnitPanels.h"

#include "rules/Unit.h"

namespace tarnwick::shared::ui {

UnitPanels UnitPanels::Install(engine::GameObject& canvas, engine::GameObject& cardCanvas,
                               vardo::WorldUiCommands& world) {
  UnitPanels p;
  p.unitInfoHelper = UIUnitInfoHelper::Create(canvas);
  p.uiStackedUnits = UIStackedUnitsHelper::Create(canvas);
  p.unitBoardInfo = UIUnitBoardInfo::Create(cardCanvas);
  p.upgradeHelper = UIUpgradeHelper::Create(canvas);
  p.uiCombatHelper = UICombatHelper::Create(canvas);
  p.uiImprovementHelper = UIImprovementHelper::Create(canvas);
  p.uiStackedUnits->world = p.upgradeHelper->world = p.uiCombatHelper->world = p.uiImprovementHelper->world =
      &world;
  UIUnitInfoHelper* info = p.unitInfoHelper;
  UIStackedUnitsHelper* stack = p.uiStackedUnits;
  // Captures the stack panel's own pointer, not `p`, which is a local returned by value.
  info->showTransported = [stack](game::Unit* unit) { stack->Show(unit); };
  return p;
}

// A null type leaves the card as it was.
void UnitPanels::ShowUnitCard(std::shared_ptr<game::UnitType> type) const {
  if (!unitBoardInfo || !type) return;
  unitBoardInfo->InitFromUnitType(std::move(type));
  unitBoardInfo->gameObject().SetActive(true);
}

// The panels hold plain unit pointers, so call this for a unit before its pointer goes stale.
void UnitPanels::Forget(const game::Unit* unit) const {
  if (!unit) return;
  if (unitInfoHelper && unitInfoHelper->_unit == unit) {
    unitInfoHelper->_unit = nullptr;
    unitInfoHelper->gameObject().SetActive(false);
  }
  if (uiStackedUnits) uiStackedUnits->Forget(unit);
  if (upgradeHelper && upgradeHelper->unitSelected == unit) {
    // Cleared first, so Close already runs without the unit.
    upgradeHelper->unitSelected = nullptr;
    upgradeHelper->Close();
  }
  // The preview needs both sides, so losing either one drops both pointers and hides it.
  if (uiCombatHelper && (uiCombatHelper->attacker == unit || uiCombatHelper->defender == unit)) {
    uiCombatHelper->attacker = uiCombatHelper->defender = nullptr;
    uiCombatHelper->gameObject().SetActive(false);
  }
}

}  // namespace tarnwick::shared::ui
