/*
 * Creates the unit panels, gives those that act on the game their world, and connects the unit
 * information panel to the stack list, so that asking for a unit's cargo opens it there.
 */
#include "ui/UnitPanels.h"

#include "rules/Unit.h"

namespace tarnwick::shared::ui {

UnitPanels UnitPanels::Install(engine::GameObject& canvas, engine::GameObject& cardCanvas,
                               vardo::HexWorld& world) {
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
  // Captures the stack panel's pointer rather than the local struct, which is gone once Install
  // returns.
  info->showTransported = [stack](game::Unit* unit) { stack->Show(unit); };
  return p;
}

void UnitPanels::ShowUnitCard(std::shared_ptr<game::UnitType> type) const {
  // With no card or no type nothing changes, so a card already open keeps its contents.
  if (!unitBoardInfo || !type) return;
  unitBoardInfo->InitFromUnitType(std::move(type));
  unitBoardInfo->gameObject().SetActive(true);
}

}  // namespace tarnwick::shared::ui
