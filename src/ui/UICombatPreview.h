#pragma once
// The combat preview shown before an attack or a bombardment: both sides' power, bonus, hit
// points and the damage the rules expect; its fight button is the way into the battle.
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "model/GameEnums.h"
#include "model/HexData.h"
#include "model/SceneHandles.h"
#include "rules/CombatInfo.h"

namespace tarnwick::vardo {
struct WorldUiCommands;
}

namespace tarnwick::shared::ui {

class UICombatHelper : public engine::Component {
 public:
  using Label = engine::ui::Label;

  game::Unit* attacker = nullptr;
  game::Unit* defender = nullptr;
  game::City* city = nullptr;
  hex::HexData* targetHex = nullptr;
  game::UnitActionEnum action = game::UnitActionEnum::Attack;
  Label *txtUnitAttackName = nullptr, *txtUnitAttackNameShadow = nullptr;
  Label *txtUnitAttackPower = nullptr, *txtUnitAttackPowerShadow = nullptr;
  Label *txtUnitAttackBonus = nullptr, *txtUnitAttackBonusShadow = nullptr;
  Label *txtUnitAttackDamage = nullptr, *txtUnitAttackDamageShadow = nullptr;
  Label *txtUnitAttackHp = nullptr, *txtUnitAttackHpShadow = nullptr;
  Label *txtUnitDefendName = nullptr, *txtUnitDefendNameShadow = nullptr;
  Label *txtUnitDefendPower = nullptr, *txtUnitDefendPowerShadow = nullptr;
  Label *txtUnitDefendBonus = nullptr, *txtUnitDefendBonusShadow = nullptr;
  Label *txtUnitDefendDamage = nullptr, *txtUnitDefendDamageShadow = nullptr;
  Label *txtUnitDefendHp = nullptr, *txtUnitDefendHpShadow = nullptr;
  engine::ui::Button* btnFight = nullptr;
  engine::ui::Button* btnCancel = nullptr;
  game::CombatInfo combatInfo;
  // The world the battle is fought in; none: the running one.
  vardo::WorldUiCommands* world = nullptr;

  // Builds the window (hidden) on a canvas.
  static UICombatHelper* Create(engine::GameObject& canvas);

  void Init(game::Unit* attacker, game::Unit* defender, game::City* city, game::UnitActionEnum action,
            hex::HexData* targetHex);
  void UpdateNumbers();
  // The window's buttons.
  void Fight();
  void Cancel();

 private:
  vardo::WorldUiCommands* World() const;
};

}  // namespace tarnwick::shared::ui
