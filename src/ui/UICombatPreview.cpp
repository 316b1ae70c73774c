/*
 * Builds one combat window, hidden, and refills its two columns for each pairing instead of making
 * a new one. Init stores both sides, the action and the hex, then UpdateNumbers asks the attacker
 * for an estimate and writes the labels. Fight and Cancel work from those stored fields, so Init
 * has to run before Fight. A city, when given, takes precedence over the defending unit for the
 * name, the estimate and the figures shown.
 */
#include "ui/UICombatPreview.h"

#include <string>

#include "rules/City.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "scene/WorldUiCommands.h"
#include "ui/UiBuild.h"

namespace tarnwick::shared::ui {

using namespace build;
using game::UnitActionEnum;

namespace {

constexpr glm::vec2 kWindow{640, 330};
// Two columns must fit the window: the right one starts at 24 + 296 + 16 = 336, and its labels, 8
// narrower than the column, end at 624 of 640.
constexpr float kColumn = 296;

// Returns the front label and hands its shadow back through the pointer, which must not be null.
// Both get the same alignment, or the shadow would drift from its text.
eui::Label* Line(engine::GameObject& parent, const char* name, glm::vec2 at, int fontSize,
                 eui::Label** shadow) {
  eui::Label* label = AddShadowedLabel(parent, name, at, {kColumn - 8, 30}, fontSize, shadow);
  label->alignment = (*shadow)->alignment = eui::TextAlignment::MiddleLeft;
  return label;
}

}  // namespace

UICombatHelper* UICombatHelper::Create(engine::GameObject& canvas) {
  auto* self = AddDialog<UICombatHelper>(canvas, "CombatWindow", 170, kWindow);
  engine::GameObject& object = self->gameObject();
  const float left = 24, right = 24 + kColumn + 16;
  self->txtUnitAttackName = Line(object, "txtUnitAttackName", {left, 20}, 22, &self->txtUnitAttackNameShadow);
  self->txtUnitDefendName =
      Line(object, "txtUnitDefendName", {right, 20}, 22, &self->txtUnitDefendNameShadow);
  self->txtUnitAttackName->color = self->txtUnitDefendName->color = kTitleColor;
  struct Row {
    const char* attack;
    eui::Label** a;
    eui::Label** as;
    const char* defend;
    eui::Label** d;
    eui::Label** ds;
  };
  // The table holds addresses of the component's own label fields, so the loop below fills those
  // fields directly.
  const Row rows[] = {
      {"txtUnitAttackPower", &self->txtUnitAttackPower, &self->txtUnitAttackPowerShadow, "txtUnitDefendPower",
       &self->txtUnitDefendPower, &self->txtUnitDefendPowerShadow},
      {"txtUnitAttackBonus", &self->txtUnitAttackBonus, &self->txtUnitAttackBonusShadow, "txtUnitDefendBonus",
       &self->txtUnitDefendBonus, &self->txtUnitDefendBonusShadow},
      {"txtUnitAttackDamage", &self->txtUnitAttackDamage, &self->txtUnitAttackDamageShadow,
       "txtUnitDefendDamage", &self->txtUnitDefendDamage, &self->txtUnitDefendDamageShadow},
      {"txtUnitAttackHp", &self->txtUnitAttackHp, &self->txtUnitAttackHpShadow, "txtUnitDefendHp",
       &self->txtUnitDefendHp, &self->txtUnitDefendHpShadow},
  };
  // Four rows, 44 apart, start at 70, 114, 158 and 202; the last ends at 232, above the buttons at
  // 330 - 66 = 264.
  float y = 70;
  for (const Row& r : rows) {
    *r.a = Line(object, r.attack, {left, y}, 17, r.as);
    *r.d = Line(object, r.defend, {right, y}, 17, r.ds);
    y += 44;
  }
  AddLabel(object, "txtVersus", {kWindow.x / 2 - 14, 20}, {28, 30}, 18, kTitleColor)->text = "/";
  self->btnFight =
      AddButton(object, "btnFight", {kWindow.x / 2 - 190, kWindow.y - 66}, {170, 44}, Tr("Fight"));
  self->btnCancel =
      AddButton(object, "btnCancel", {kWindow.x / 2 + 20, kWindow.y - 66}, {170, 44}, Tr("Cancel"));
  self->btnFight->onClick.AddListener([self] { self->Fight(); });
  self->btnCancel->onClick.AddListener([self] { self->Cancel(); });
  object.SetActive(false);
  return self;
}

// Looked up on each call rather than cached, and the result may be null, so callers test it.
vardo::WorldUiCommands* UICombatHelper::World() const { return world ? world : vardo::WorldUiCommands::Running(); }

void UICombatHelper::Init(game::Unit* a, game::Unit* d, game::City* c, UnitActionEnum act,
                          hex::HexData* hex) {
  attacker = a;
  defender = d;
  city = c;
  action = act;
  targetHex = hex;
  const std::string attackName = a && a->type ? a->type->name : std::string();
  const std::string defendName = c ? c->name() : (d && d->type ? d->type->name : std::string());
  SetShadowed(txtUnitAttackNameShadow, txtUnitAttackName, attackName);
  SetShadowed(txtUnitDefendNameShadow, txtUnitDefendName, defendName);
  UpdateNumbers();
}

// Without an attacker the labels keep their previous text.
void UICombatHelper::UpdateNumbers() {
  if (!attacker) return;
  combatInfo =
      city ? attacker->EstimateAttackToCity(city, action) : attacker->EstimateAttackToUnit(defender, action);
  // The columns mirror each other: a power of 12 reads "Power : 12" for the attacker and "12 :
  // Power" for the defender.
  auto mine = [](const char* key, int value) { return Tr(key) + " : " + std::to_string(value); };
  auto theirs = [](int value, const char* key) { return std::to_string(value) + " : " + Tr(key); };
  // Every action other than Attack shows the ranged strength.
  const int power = action == UnitActionEnum::Attack ? attacker->attack : attacker->rangedAttack;
  SetShadowed(txtUnitAttackPowerShadow, txtUnitAttackPower, mine("Power", power));
  SetShadowed(txtUnitAttackBonusShadow, txtUnitAttackBonus, mine("Bonus", combatInfo.bonusToAttacker));
  SetShadowed(txtUnitAttackDamageShadow, txtUnitAttackDamage,
              mine("Approximate Damage Inflicted", combatInfo.damageToDefender));
  SetShadowed(txtUnitAttackHpShadow, txtUnitAttackHp,
              mine("Current HitPoints", attacker->currentHitPoints()));

  const int defense = city ? city->defense() : (defender ? defender->defense : 0);
  const int hp = city ? city->hp() : (defender ? defender->currentHitPoints() : 0);
  SetShadowed(txtUnitDefendPowerShadow, txtUnitDefendPower, theirs(defense, "Power"));
  SetShadowed(txtUnitDefendBonusShadow, txtUnitDefendBonus, theirs(combatInfo.bonusToDefender, "Bonus"));
  SetShadowed(txtUnitDefendHpShadow, txtUnitDefendHp, theirs(hp, "Current HitPoints"));
  // A city never strikes back, nor does a bombarded unit.
  const std::string damage = !city && action == UnitActionEnum::Attack
                                 ? theirs(combatInfo.damageToAttacker, "Approximate Damage Inflicted")
                                 : "0 : " + Tr("Approximate Damage Inflicted");
  SetShadowed(txtUnitDefendDamageShadow, txtUnitDefendDamage, damage);
}

// Hides the window even when there is no attacker, and sets the attacker's targets before the
// battle starts.
void UICombatHelper::Fight() {
  gameObject().SetActive(false);
  if (!attacker) return;
  attacker->targetCity = city;
  attacker->targetUnit = defender;
  // Read before the fight: the battle may remove either side.
  game::Player* from = attacker->owner;
  game::Player* to = defender ? defender->owner : (city ? city->owner : nullptr);
  if (vardo::WorldUiCommands* w = World()) w->Fight(attacker, defender, city, targetHex, action);
  // Uses only the owners saved above, since the units may be gone by now. Nothing changes when a
  // side has no owner or both share one.
  if (from && to && from != to) from->SetDiplomacy(to, game::DiplomacyTypeEnum::War, false);
}

// Drops the unit selection as well as closing the window; the stored sides stay until the next
// Init.
void UICombatHelper::Cancel() {
  if (vardo::WorldUiCommands* w = World()) w->UnSelectUnit();
  gameObject().SetActive(false);
}

}  // namespace tarnwick::shared::ui
