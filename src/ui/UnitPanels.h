#pragma once
// The unit panels of the world screen together, built on one canvas: unit information, stacks,
// upgrades, improvements and the combat preview.
#include "engine/GameObject.h"
#include "ui/UICombatPreview.h"
#include "ui/UIUnitPanel.h"

namespace tarnwick::vardo {
struct WorldUiCommands;
}

namespace tarnwick::shared::ui {

struct UnitPanels {
  UIUnitBoardInfo* unitBoardInfo = nullptr;
  UIUnitInfoHelper* unitInfoHelper = nullptr;
  UIStackedUnitsHelper* uiStackedUnits = nullptr;
  UIUpgradeHelper* upgradeHelper = nullptr;
  UICombatHelper* uiCombatHelper = nullptr;
  UIImprovementHelper* uiImprovementHelper = nullptr;

  // Builds the panels (hidden) for the world; the unit-type card goes on a canvas of its own,
  // over the screens that open it (city screen, research panel).
  static UnitPanels Install(engine::GameObject& canvas, engine::GameObject& cardCanvas,
                            vardo::WorldUiCommands& world);
  // Fills the card with a unit type and shows it.
  void ShowUnitCard(std::shared_ptr<game::UnitType> type) const;
  // A unit that leaves the game leaves the panels: those about it close, its row in a stack's
  // list goes.
  void Forget(const game::Unit* unit) const;
};

}  // namespace tarnwick::shared::ui
