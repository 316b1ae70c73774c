#include "ui/UnitPanels.h"

#include "model/Global.h"
#include "rules/Player.h"
#include "rules/PlayerDiplomacy.h"
#include "rules/Unit.h"
#include "scene/HexWorld.h"

namespace tarnwick::shared::ui {

using vardo::Global;
using vardo::Session;
using State = Global::GameStateEnum;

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
  info->showTransported = [stack](game::Unit* unit) { stack->Show(unit); };
  world.showUnitInfo = [info](game::Unit* unit) {
    info->InitFromUnit(unit);
    info->gameObject().SetActive(true);
  };
  world.hideUnitInfo = [info] { info->gameObject().SetActive(false); };
  world.stackedUnitsRequested = [stack](vardo::HexWorld& w, hex::HexData& hex) {
    const State s = Session().gameState;
    if (w.isEndOfTurn || (s != State::World && s != State::UnitSelected) || stack->gameObject().activeSelf())
      return;
    if (hex.units.empty()) return;
    const game::Player* owner = hex.units.front()->owner;
    const game::Player* user = Session().userPlayer;
    if (owner == user || (user && owner && user->GetDiplomacy(owner) == game::DiplomacyTypeEnum::Ally))
      stack->Show(&hex);
  };
  UIImprovementHelper* improvements = p.uiImprovementHelper;
  world.showImprovements = [improvements, &world](game::Unit* unit) {
    if (improvements->InitFromUnit(unit) > 0) {
      improvements->gameObject().SetActive(true);
    } else {
      const std::string key = "No Improvement Available";
      world.ShowMessageBox(world.translationManager.GetTranslation(key).value_or(key), 2.0f);
    }
  };
  UIUpgradeHelper* upgrade = p.upgradeHelper;
  world.showUpgrade = [upgrade](game::Unit* unit) { upgrade->Show(unit); };
  UICombatHelper* combat = p.uiCombatHelper;
  world.showCombatWindow = [combat](game::Unit* a, game::Unit* d, game::City* c, game::UnitActionEnum action,
                                    hex::HexData* hex) {
    combat->Init(a, d, c, action, hex);
    combat->gameObject().SetActive(true);
  };
  return p;
}

void UnitPanels::ShowUnitCard(std::shared_ptr<game::UnitType> type) const {
  if (!unitBoardInfo || !type) return;
  unitBoardInfo->InitFromUnitType(std::move(type));
  unitBoardInfo->gameObject().SetActive(true);
}

void UnitPanels::Uninstall(vardo::HexWorld& world) {
  world.showUnitInfo = nullptr;
  world.hideUnitInfo = nullptr;
  world.stackedUnitsRequested = nullptr;
  world.showUpgrade = nullptr;
  world.showImprovements = nullptr;
  world.showCombatWindow = nullptr;
}

}  // namespace tarnwick::shared::ui
