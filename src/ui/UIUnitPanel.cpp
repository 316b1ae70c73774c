/*
 * Builds and drives five pieces of the unit interface: the unit-type card, the selected unit's
 * readout, the list of stacked or carried units, the worker's improvement buttons and the upgrade
 * dialog. Each Create lays out its widgets once and leaves the panel inactive; an Init or Show
 * method later fills the same widgets again for another unit. Lists clone an inactive row or
 * button template and are emptied before they are refilled. Choices go out through
 * WorldUiCommands, from the panel's own pointer or else the running world. The list and the
 * readout also have an Update that follows changes in the game, so the unit pointers they hold are
 * checked before use there.
 */
#include "ui/UIUnitPanel.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "engine/Physics.h"
#include "engine/Screen.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "model/HexWorld.h"
#include "render/art/MapModels.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/PlayerDiplomacy.h"
#include "rules/Unit.h"
#include "scene/WorldUiCommands.h"
#include "ui/UINotificationHelper.h"
#include "ui/UiBuild.h"

namespace tarnwick::shared::ui {

using namespace build;
using game::GameData;
using game::Unit;
using game::UnitAbilityTypeEnum;
using game::UnitActionEnum;
using game::UnitType;
using vardo::Global;
using vardo::Session;

namespace {

// Panel sizes in the interface's own units, where the canvas is 1280 wide. A stack row is 560
// because the 600 wide panel keeps 20 on each side of its scroll view.
constexpr glm::vec2 kCard{480, 470};
constexpr glm::vec2 kInfo{400, 150};
constexpr glm::vec2 kStack{600, 440};
constexpr glm::vec2 kStackRow{560, 44};
constexpr glm::vec2 kUpgrade{640, 470};

std::string Number(int value) { return std::to_string(value); }

// The enum's name serves as the translation key, so renaming an enum member also changes which
// translation is looked up.
std::string Member(std::string_view name) { return Tr(name); }

// A caption and a value beside it; the value label is returned.
eui::Label* Field(engine::GameObject& parent, const char* name, const char* caption, glm::vec2 at,
                  float captionWidth = 150, float valueWidth = 70) {
  // The caption's object is called after the value with "Caption" added, so a caption can be found
  // by name when its value has to be hidden. With the default width, a field at x 24 has its value
  // at x 174.
  AddLabel(parent, std::string(name) + "Caption", at, {captionWidth, 26}, 16, {0.75f, 0.8f, 0.88f, 1})->text =
      Tr(caption);
  return AddLabel(parent, name, at + glm::vec2(captionWidth, 0), {valueWidth, 26}, 16);
}

// Label and shadow are aligned together: with different alignments the two copies of the text
// would drift apart as its length changes. Text for such a pair goes through SetShadowed, which
// takes both labels.
eui::Label* Shadowed(engine::GameObject& parent, const char* name, glm::vec2 at, glm::vec2 size, int fontSize,
                     eui::Label** shadow) {
  eui::Label* label = AddShadowedLabel(parent, name, at, size, fontSize, shadow);
  label->alignment = (*shadow)->alignment = eui::TextAlignment::MiddleLeft;
  return label;
}

// Null stands for no unit or no world yet, so callers have a single case to test.
hex::HexData* HexOf(const Unit* unit) {
  if (!unit || !hex::HexWorld::instance) return nullptr;
  return hex::HexWorld::instance->GetHexData(unit->position);
}

// A world set on the panel wins over the running one. Callers still test the result, and without a
// world the command is left out.
vardo::WorldUiCommands* WorldOr(vardo::WorldUiCommands* world) {
  return world ? world : vardo::WorldUiCommands::Running();
}

// A unit type's picture: its icon when the atlas has it, else its map symbol drawn in code.
void ShowUnitIcon(eui::Image* img, const UnitType& type) {
  // One texture per symbol, drawn at its first use and shared by every later picture of that
  // symbol. The map is static, so the textures stay until the program ends.
  static std::map<game::UnitSymbolEnum, std::shared_ptr<engine::Texture2D>> symbols;
  img->sprite = type.realIcon;
  // The image is reused for one type after another, so the last type's drawn symbol has to be
  // dropped before the atlas is asked; otherwise it would stay set beside the new sprite.
  img->texture = nullptr;
  if (eui::SpriteRegistry::Contains(type.realIcon)) return;
  // A reference into the map: the first lookup makes an empty entry, and the next line fills that
  // same entry in place.
  auto& symbol = symbols[type.symbol];
  if (!symbol) symbol = vardo::art::UnitSymbolTexture(type.symbol);
  img->texture = symbol;
}

}  // namespace

std::string OrderText(game::UnitActionEnum action) {
  // "None" alone reads as the neutral relation.
  return action == game::UnitActionEnum::None ? Tr("No orders") : Tr(ToString(action));
}

// Two decimals at most, without trailing zeros: 1.5 becomes "1.50" and then "1.5", 0.333 becomes
// "0.33", and 2 becomes "2.00", "2." and then "2".
std::string FormatMovePoints(float value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(value));
  // Stripping zeros from the end stops at the decimal point, so the zeros of a whole number
  // survive: "10.00" goes to "10." and then to "10", not to "1".
  std::string text = buffer;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  // A tiny negative such as -0.001 prints as "-0.00" and is stripped to "-0", which would look odd
  // on the panel.
  return text == "-0" ? "0" : text;
}

// One line per ability that has a text, each closed by a line break, the last one too. An ability
// without a text is skipped by a continue, which leaves the switch and moves the loop on, so no
// blank line appears. A type with no such ability gives an empty string.
std::string UnitSpecialText(const UnitType& type) {
  const GameData* data = GameData::instance;
  std::string out;
  for (const game::UnitAbility& a : type.abilities) {
    std::string line;
    switch (a.abilityType) {
      case UnitAbilityTypeEnum::CityBonus:
        line = Tr(a.attackBonus > 0 ? "Bonus vs Cities" : "Weak vs Cities");
        break;
      case UnitAbilityTypeEnum::RangedBonus:
        line = Tr("RangedDefense Bonus");
        break;
      case UnitAbilityTypeEnum::BonusAgainstUnitType: {
        std::string target;
        // The narrowest target named wins: a single unit type, then a dimension, then a combat
        // type. An ability that sets both a unit type and a dimension is therefore described by
        // the unit type alone.
        if (a.againstUnitType != game::UnitTypeEnum::None) {
          // Without the game data, or without a row for the type, the enum's own name stands in
          // for the display name.
          const auto t = data ? data->GetUnitType(a.againstUnitType) : nullptr;
          target = t ? t->name : std::string(ToString(a.againstUnitType));
        } else if (a.againstDimension != game::UnitDimensionEnum::None) {
          target = Member(ToString(a.againstDimension));
        } else if (a.againstCombatType != game::UnitCombatTypeEnum::None) {
          target = Member(ToString(a.againstCombatType));
        } else {
          continue;
        }
        // The attack bonus is asked first, so an ability with both bonuses above zero reads as an
        // attack bonus.
        const std::string prefix = a.attackBonus > 0    ? Tr("Attack Bonus vs ")
                                   : a.defenseBonus > 0 ? Tr("Defense Bonus vs ")
                                                        : std::string();
        line = prefix + target;
        break;
      }
      case UnitAbilityTypeEnum::IgnoreTerrainCost:
        line = Tr("Ignore Terrain Cost");
        break;
      case UnitAbilityTypeEnum::NoDefenseBonus:
        line = Tr("No Defense Bonus");
        break;
      default:
        continue;
    }
    out += line + "\r\n";
  }
  return out;
}

std::string UnitTransportText(const UnitType& type) {
  // These two types answer with a fixed text; their list of dimensions is not read.
  if (type.type == game::UnitTypeEnum::MissileCruiser || type.type == game::UnitTypeEnum::NuclearSubmarine)
    return Tr("Missile");
  std::string out;
  for (game::UnitDimensionEnum d : type.transportUnitDimensions) out += Member(ToString(d)) + " ";
  return out;
}

// The difference in cost times the construction ratio, plus a flat 25. From cost 40 to 70 at a
// ratio of 2 that is 30 * 2 + 25 = 85. With the building, 85 * 100 / 133 gives 63, as integer
// division drops the fraction. A null buyer pays the full price.
int32_t UpgradePrice(const UnitType& from, const UnitType& to, const game::Player* buyer) {
  int32_t price = (to.cost - from.cost) * Global::constructionCostRatio + 25;
  if (buyer && buyer->HasUniqueBuilding(game::BuildingTypeEnum::WW_Pentagon)) price = price * 100 / 133;
  return price;
}

// ---- Unit-type card ----

UIUnitBoardInfo* UIUnitBoardInfo::Create(engine::GameObject& canvas) {
  auto* self = AddDialog<UIUnitBoardInfo>(canvas, "UnitBoardInfo", 110, kCard);
  engine::GameObject& o = self->gameObject();
  self->imgIcon = Add<eui::Image>(o, "imgIcon", {20, 20}, {96, 96});
  self->imgIcon->preserveAspect = true;
  self->txtName = Shadowed(o, "txtName", {132, 20}, {kCard.x - 150, 34}, 24, &self->txtNameShadow);
  self->txtName->color = kTitleColor;
  self->txtDimension = AddLabel(o, "txtDimension", {132, 60}, {150, 26}, 17);
  self->txtCombatType = AddLabel(o, "txtCombatType", {290, 60}, {170, 26}, 17);
  // Two columns share each row, and y moves down 30 per row. The three fields that hold names
  // instead of numbers take a whole row, with a value 280 wide.
  const float l = 24, r = 250;
  float y = 132;
  self->txtAttack = Field(o, "txtAttack", "Attack", {l, y});
  self->txtDefense = Field(o, "txtDefense", "Defense", {r, y});
  y += 30;
  self->txtRangedAttack = Field(o, "txtRangedAttack", "Ranged Attack", {l, y});
  self->txtRangedAttackDistance = Field(o, "txtRangedAttackDistance", "Range", {r, y});
  y += 30;
  self->txtMovePoints = Field(o, "txtMovePoints", "Move Points", {l, y});
  self->txtHitPoints = Field(o, "txtHitPoints", "Hit Points", {r, y});
  y += 30;
  self->txtDistanceVisibility = Field(o, "txtDistanceVisibility", "Visibility", {l, y});
  self->txtTransportCapacity = Field(o, "txtTransportCapacity", "Transport", {r, y});
  y += 30;
  self->txtTransportType = Field(o, "txtTransportType", "Carries", {l, y}, 150, 280);
  y += 30;
  self->txtResourceRequired = Field(o, "txtResourceRequired", "Resource required", {l, y}, 150, 280);
  y += 30;
  self->txtBuildingRequired = Field(o, "txtBuildingRequired", "Building required", {l, y}, 150, 280);
  y += 36;
  self->txtSpecial = AddLabel(o, "txtSpecial", {l, y}, {kCard.x - 48, 80}, 16, {0.6f, 0.95f, 0.6f, 1});
  self->txtSpecial->alignment = eui::TextAlignment::UpperLeft;
  // The handler can hold the bare pointer because the button sits under the dialog's own object.
  AddButton(o, "btnClose", {kCard.x - 140, kCard.y - 56}, {120, 40}, Tr("Close"))
      ->onClick.AddListener([self] { self->Close(); });
  o.SetActive(false);
  return self;
}

// Fills the card but does not open it; activating the object is left to the caller. Keeping the
// shared pointer keeps the type alive while its card is up. With null, the stored type is cleared
// and the labels keep their former text.
void UIUnitBoardInfo::InitFromUnitType(std::shared_ptr<UnitType> type) {
  unitType = std::move(type);
  if (!unitType) return;
  const UnitType& t = *unitType;
  SetShadowed(txtNameShadow, txtName, t.name);
  txtDimension->text = Member(ToString(t.dimension));
  txtCombatType->text = Member(ToString(t.combatType));
  txtAttack->text = Number(t.attack);
  txtDefense->text = Number(t.defense);
  txtRangedAttack->text = Number(t.rangedAttack);
  txtRangedAttackDistance->text = Number(t.rangedAttackDistance);
  txtMovePoints->text = Number(t.mp);
  txtHitPoints->text = Number(t.hp);
  txtDistanceVisibility->text = Number(t.distanceVisibility);
  txtTransportCapacity->text = Number(t.transportCapacity);
  txtTransportType->text = UnitTransportText(t);
  const GameData* data = GameData::instance;
  // The table is asked only for a real requirement. None, absent data and an unknown resource all
  // end in an empty label, and the building below follows the same pattern.
  const auto resource = data && t.resourceRequired != game::ResourceTypeEnum::None
                            ? data->GetResourceFromResourceType(t.resourceRequired)
                            : nullptr;
  txtResourceRequired->text = resource ? resource->name : std::string();
  const auto building = data && t.buildingRequired != game::BuildingTypeEnum::None
                            ? data->GetBuildingType(t.buildingRequired)
                            : nullptr;
  txtBuildingRequired->text = building ? building->name : std::string();
  txtSpecial->text = UnitSpecialText(t);
  ShowUnitIcon(imgIcon, t);
}

void UIUnitBoardInfo::Close() { gameObject().SetActive(false); }

// ---- Selected unit ----

namespace {
// Under the resource bar, in the corner away from the unit; the notifications keep the right edge.
constexpr float kInfoLeft = 8, kInfoRight = 1280 - 8 - 150 - 8 - kInfo.x, kInfoTop = 54;
}  // namespace

UIUnitInfoHelper* UIUnitInfoHelper::Create(engine::GameObject& canvas) {
  auto* root = Add<eui::Panel>(canvas, "UnitInfo", {kInfoLeft, kInfoTop}, kInfo);
  engine::GameObject& o = root->gameObject();
  auto* self = o.AddComponent<UIUnitInfoHelper>();
  self->txtUnitName = Shadowed(o, "txtUnitName", {14, 6}, {kInfo.x - 28, 30}, 20, &self->txtUnitNameShadow);
  self->txtUnitName->color = kTitleColor;
  // Each slot carries the addresses of two members, so one loop can build a caption, a value and a
  // shadow and store the last two where the other methods expect them.
  struct Slot {
    const char* name;
    const char* caption;
    glm::vec2 at;
    eui::Label** label;
    eui::Label** shadow;
  };
  const Slot slots[] = {
      {"txtHp", "HP", {14, 40}, &self->txtHp, &self->txtHpShadow},
      {"txtMp", "MP", {140, 40}, &self->txtMp, &self->txtMpShadow},
      {"txtAttack", "ATT", {14, 70}, &self->txtAttack, &self->txtAttackShadow},
      {"txtBombarde", "RNG", {140, 70}, &self->txtBombarde, &self->txtBombardeShadow},
      {"txtDefense", "DEF", {266, 70}, &self->txtDefense, &self->txtDefenseShadow},
      {"txtEmbarkedUnits", "Cargo", {266, 40}, &self->txtEmbarkedUnits, &self->txtEmbarkedUnitsShadow},
  };
  for (const Slot& s : slots) {
    AddLabel(o, std::string(s.name) + "Caption", s.at, {50, 26}, 15, {0.75f, 0.8f, 0.88f, 1})->text =
        Tr(s.caption);
    *s.label = Shadowed(o, s.name, s.at + glm::vec2(50, 0), {74, 26}, 16, s.shadow);
  }
  self->txtAction = Shadowed(o, "txtAction", {14, 104}, {250, 30}, 16, &self->txtActionShadow);
  // The member keeps the button's object and not the button, since later code only switches it on
  // and off.
  auto* cargo = AddButton(o, "btnTransportedUnits", {kInfo.x - 124, 102}, {110, 34}, Tr("Cargo"));
  cargo->onClick.AddListener([self] { self->ShowTransportedUnits(); });
  self->btnTransportedUnits = &cargo->gameObject();
  o.SetActive(false);
  return self;
}

// Points the readout at a unit and decides how much of it the user may see. Name and numbers are
// shown for any unit; orders and cargo only for the user's own, an ally's, or in debug mode. Null
// just clears the pointer, after which Update and UpdateNumbers do nothing. The panel's own
// visibility is not touched here.
void UIUnitInfoHelper::InitFromUnit(Unit* unit) {
  _unit = unit;
  if (!unit) return;
  const game::Player* user = Session().userPlayer;
  const bool known =
      unit->owner == user ||
      (user && unit->owner && user->GetDiplomacy(unit->owner) == game::DiplomacyTypeEnum::Ally) ||
      Global::isDebug;
  std::string name = unit->type ? unit->type->name : unit->name;
  if (Global::isDebug) name += " : " + std::to_string(unit->id);
  SetShadowed(txtUnitNameShadow, txtUnitName, name);
  UpdateNumbers();
  // UpdateNumbers writes the order's text for every unit, so a foreign unit's orders are kept back
  // by switching the labels off, not by leaving them blank. A later UpdateNumbers therefore does
  // not reveal them.
  for (eui::Label* l : {txtAction, txtActionShadow}) l->SetActive(known);
  if (known) {
    InitTransportedUnits();
  } else {
    btnTransportedUnits->SetActive(false);
    // The caption has no member of its own and is found by the name Create gave it, the slot's
    // name plus "Caption". Renaming that slot must be matched here and in InitTransportedUnits.
    for (eui::Label* l : {txtEmbarkedUnits, txtEmbarkedUnitsShadow,
                          eui::Find<eui::Label>(gameObject(), "txtEmbarkedUnitsCaption")})
      if (l) l->SetActive(false);
  }
}

void UIUnitInfoHelper::Update() {
  // The hexes around the unit shown stay in view and in reach of a click: the panel goes to the
  // other corner once the unit comes near it.
  const engine::Camera* camera = engine::Camera::main();
  hex::HexWorld* world = hex::HexWorld::instance;
  auto* panel = GetComponent<eui::Widget>();
  // The unit may have left the game since it was selected, so it is tested before its position is
  // read.
  if (!camera || !world || !panel || !IsLiveUnit(_unit)) return;
  const glm::vec3 s = camera->WorldToScreenPoint(world->HexToPixel3(_unit->position));
  // The camera's screen point counts y from the bottom and the panel's rectangle from the top,
  // hence the flip.
  const glm::vec2 at{s.x, static_cast<float>(engine::Screen::height()) - s.y};
  const eui::Rect r = panel->screenRect();
  // True when the unit lies within one panel height of a panel whose left edge is at x. At scale 1
  // the left place, 8 by 54 and 400 by 150, counts as near for x between -142 and 558 and y
  // between -96 and 354. Only x is a parameter because both corners share the same top.
  const auto near = [&](float x) {
    const float margin = r.height;
    return at.x > x - margin && at.x < x + r.width + margin && at.y > r.y - margin &&
           at.y < r.y + r.height + margin;
  };
  // The exact comparison of floats works because Create and this method place the panel at one of
  // the two constants, 8 or 714, with no arithmetic on them. At twice the scale, a panel at screen
  // x 16 has its other corner at 16 + 706 * 2 = 1428.
  const float other = panel->anchoredPosition.x == kInfoLeft ? kInfoRight : kInfoLeft;
  // The other corner's place on the screen, at the interface's scale.
  const float otherX = r.x + (other - panel->anchoredPosition.x) * r.width / kInfo.x;
  // Both tests are needed: if the unit were near both corners, moving on the first test alone
  // would make the panel jump back and forth every frame.
  if (near(r.x) && !near(otherX)) panel->anchoredPosition.x = other;
}

// Rewrites the values that change while a unit stays selected, without touching which labels are
// visible. The unit is read directly, so it must still be in the game when this is called.
void UIUnitInfoHelper::UpdateNumbers() {
  Unit* u = _unit;
  if (!u) return;
  SetShadowed(txtHpShadow, txtHp, Number(u->currentHitPoints()) + " / " + Number(u->hitPoints()));
  SetShadowed(txtMpShadow, txtMp, FormatMovePoints(u->currentMovePoints) + " / " + Number(u->movePoints));
  SetShadowed(txtAttackShadow, txtAttack, Number(u->attack));
  SetShadowed(txtBombardeShadow, txtBombarde, Number(u->rangedAttack));
  SetShadowed(txtDefenseShadow, txtDefense, Number(u->defense));
  std::string action;
  // With no data, or no row for the current action, the text stays empty and clears what the label
  // showed before.
  if (const auto row = GameData::instance ? GameData::instance->GetUnitAction(u->currentAction()) : nullptr) {
    action = row->name;
    const UnitActionEnum a = row->action;
    // These jobs run over several turns, so the turns left are added, and for Improve the thing
    // being built as well. With rows named Improve and Farm and 3 turns to go, the label reads
    // "Improve : Farm 3"; a Repair with 2 left reads "Repair : 2".
    if (a == UnitActionEnum::Improve || a == UnitActionEnum::Repair || a == UnitActionEnum::Clean ||
        a == UnitActionEnum::AutoImprove) {
      action += " : ";
      if (a == UnitActionEnum::Improve) {
        const auto imp = GameData::instance->GetTerrainImprovement(u->improvement);
        action += (imp ? imp->name : std::string(ToString(u->improvement))) + " ";
      }
      action += Number(u->turnsForEndingAction);
    }
  }
  SetShadowed(txtActionShadow, txtAction, action);
  SetShadowed(txtEmbarkedUnitsShadow, txtEmbarkedUnits,
              Number(static_cast<int>(u->transportedUnits.size())) + " / " + Number(u->transportCapacity));
}

// Capacity decides, not the present load: an empty carrier for 4 still shows its button and "0 /
// 4", while a unit that can carry nothing shows neither. This also switches back on what a foreign
// unit before it had switched off.
void UIUnitInfoHelper::InitTransportedUnits() {
  const bool carrier = _unit && _unit->transportCapacity > 0;
  btnTransportedUnits->SetActive(carrier);
  for (eui::Label* l : {txtEmbarkedUnits, txtEmbarkedUnitsShadow,
                        eui::Find<eui::Label>(gameObject(), "txtEmbarkedUnitsCaption")})
    if (l) l->SetActive(carrier);
  if (carrier)
    SetShadowed(
        txtEmbarkedUnitsShadow, txtEmbarkedUnits,
        Number(static_cast<int>(_unit->transportedUnits.size())) + " / " + Number(_unit->transportCapacity));
}

void UIUnitInfoHelper::ShowTransportedUnits() {
  // The callback is set from outside; while it is unset the click does nothing.
  if (_unit && showTransported) showTransported(_unit);
}

// ---- Stacked units ----

void UIStackedUnit::Bind() {
  // A clone of the row template has its own child widgets, so its pointers are looked up by name
  // within this row. This must run before Init, which writes to the labels without testing them.
  // The names must match those in UIStackedUnitsHelper::Create.
  const engine::GameObject& row = gameObject();
  txtUnit = eui::Find<eui::Label>(row, "txtUnit");
  txtAction = eui::Find<eui::Label>(row, "txtAction");
  txtAttack = eui::Find<eui::Label>(row, "txtAttack");
  txtDefense = eui::Find<eui::Label>(row, "txtDefense");
  txtHP = eui::Find<eui::Label>(row, "txtHP");
  txtMP = eui::Find<eui::Label>(row, "txtMP");
  btnSelect = eui::Find<eui::Button>(row, "btnSelect");
  txtSelect = btnSelect ? Caption(*btnSelect) : nullptr;
  if (btnSelect) {
    // Makes a second Bind harmless: without it, each extra call would add another listener and one
    // click would run Select more than once.
    btnSelect->onClick.RemoveAllListeners();
    btnSelect->onClick.AddListener([self = engine::ObjectRef<UIStackedUnit>(this)] {
      if (UIStackedUnit* r = self.get()) r->Select();
    });
  }
}

void UIStackedUnit::Init(Unit* u, const std::string& selectName) {
  unit = u;
  if (!u) return;
  txtUnit->text = u->type ? u->type->name : u->name;
  txtDefense->text = Number(u->defense);
  txtHP->text = Number(u->currentHitPoints());
  txtMP->text = FormatMovePoints(u->currentMovePoints) + " / " + Number(u->movePoints);
  // A type with an attack of at least 1 shows the unit's attack. Others, such as a type with
  // attack 0 that only fires at range, show the ranged value in the same column.
  txtAttack->text = Number(u->type && u->type->attack >= 1 ? u->attack : u->rangedAttack);
  txtAction->text = OrderText(u->currentAction());
  if (txtSelect) txtSelect->text = selectName;
  // Units of other owners are listed but cannot be selected.
  btnSelect->interactable = u->owner == Session().userPlayer;
}

void UIStackedUnit::Select() {
  if (selected) selected();
}

UIStackedUnitsHelper* UIStackedUnitsHelper::Create(engine::GameObject& canvas) {
  auto* root = Add<eui::Panel>(canvas, "StackedUnits", {(1280 - kStack.x) / 2, 120}, kStack);
  engine::GameObject& o = root->gameObject();
  auto* self = o.AddComponent<UIStackedUnitsHelper>();
  AddLabel(o, "txtTitle", {20, 12}, {300, 32}, 22, kTitleColor)->text = Tr("Units");
  self->txtNumber = AddLabel(o, "txtNumber", {330, 12}, {80, 32}, 20);
  AddButton(o, "btnClose", {kStack.x - 130, 10}, {110, 34}, Tr("Close"))->onClick.AddListener([self] {
    self->Close();
  });
  struct Column {
    const char* caption;
    float x, width;
  };
  // Each caption's x repeats that of the matching label in the row below, and the added 20 is the
  // scroll view's left edge. ATT stands at 250 in the row and at 270 in the panel. Moving a column
  // means changing both places.
  for (const Column& c : {Column{"Unit", 10, 150}, Column{"Action", 160, 90}, Column{"ATT", 250, 40},
                          Column{"DEF", 290, 40}, Column{"HP", 330, 40}, Column{"MP", 370, 70}})
    AddLabel(o, std::string("header") + c.caption, {20 + c.x, 52}, {c.width, 24}, 14, {0.75f, 0.8f, 0.88f, 1})
        ->text = Tr(c.caption);
  auto* view = Add<eui::ScrollView>(o, "Scroll", {20, 80}, {kStackRow.x, kStack.y - 100});
  auto* list = AddColumn(view->gameObject(), "lstUnits", {0, 0}, kStackRow.x, 4);
  view->content = &list->gameObject();
  self->lstUnits = &list->gameObject();

  // The template hangs under the panel and not under the list, so ClearList, which removes the
  // list's children, leaves it in place.
  auto* row = Add<eui::Image>(o, "StackedUnitRow", {0, 0}, kStackRow);
  row->color = kRowColor;
  engine::GameObject& r = row->gameObject();
  AddLabel(r, "txtUnit", {10, 8}, {150, 28}, 16);
  AddLabel(r, "txtAction", {160, 8}, {90, 28}, 14, {0.75f, 0.8f, 0.88f, 1});
  AddLabel(r, "txtAttack", {250, 8}, {40, 28}, 16);
  AddLabel(r, "txtDefense", {290, 8}, {40, 28}, 16);
  AddLabel(r, "txtHP", {330, 8}, {40, 28}, 16);
  AddLabel(r, "txtMP", {370, 8}, {70, 28}, 16);
  AddButton(r, "btnSelect", {kStackRow.x - 110, 5}, {100, 34});
  // The component goes on the template so that every clone comes with one, ready for LoadList to
  // bind.
  r.AddComponent<UIStackedUnit>();
  r.SetActive(false);
  self->rowTemplate = &r;
  o.SetActive(false);
  return self;
}

void UIStackedUnitsHelper::ClearList() { ClearChildren(*lstUnits); }

// Rebuilds all rows from the given units and keeps a copy of them in listed_, which Update
// compares with the live list to notice a change.
void UIStackedUnitsHelper::LoadList(const std::vector<Unit*>& units) {
  ClearList();
  listed_ = units;
  const std::string select = Tr("Select");
  for (Unit* u : units) {
    engine::GameObject* row = gameObject().scene().Instantiate(*rowTemplate, &lstUnits->transform());
    // The clone is made from an inactive template and has to be switched on itself.
    row->SetActive(true);
    auto* helper = row->GetComponent<UIStackedUnit>();
    helper->Bind();
    helper->Init(u, select);
    // Close comes last because it clears the rows, including the one whose click is being handled;
    // nothing captured is read after it.
    helper->selected = [self = engine::ObjectRef<UIStackedUnitsHelper>(this), u] {
      UIStackedUnitsHelper* list = self.get();
      if (!list) return;
      if (vardo::WorldUiCommands* w = WorldOr(list->world)) w->SelectUnit(u);
      list->Close();
    };
  }
  txtNumber->text = Number(static_cast<int>(units.size()));
}

// Lists the units on a hex. Each Show sets one source and clears the other, so Update knows which
// live list to follow.
void UIStackedUnitsHelper::Show(hex::HexData* hex) {
  hexData = hex;
  transportUnit = nullptr;
  LoadList(hex ? hex->units : std::vector<Unit*>{});
  gameObject().SetActive(true);
}

// Lists the cargo of a transport instead, with the transport itself as the source to watch.
void UIStackedUnitsHelper::Show(Unit* unit) {
  transportUnit = unit;
  hexData = nullptr;
  LoadList(unit ? unit->transportedUnits : std::vector<Unit*>{});
  gameObject().SetActive(true);
}

void UIStackedUnitsHelper::Close() {
  ClearList();
  listed_.clear();
  hexData = nullptr;
  transportUnit = nullptr;
  gameObject().SetActive(false);
}

// Follows the source from frame to frame: the panel closes when the last unit leaves or the
// transport is gone, and is rebuilt only when the list differs from the copy. The comparison
// covers order too, so the same units in another order also cause a rebuild.
void UIStackedUnitsHelper::Update() {
  if (!hexData && !transportUnit) return;
  // The transport itself may be gone (sunk, disbanded): its hold is read only while it lives.
  const std::vector<Unit*>* now = hexData ? &hexData->units.list() : nullptr;
  if (transportUnit) now = IsLiveUnit(transportUnit) ? &transportUnit->transportedUnits : nullptr;
  if (!now || now->empty()) {
    Close();
    return;
  }
  if (*now != listed_) LoadList(*now);
}

// Takes a unit out of the panel at once, without waiting for the next Update. If it is the
// transport being shown, the whole list goes with it.
void UIStackedUnitsHelper::Forget(const Unit* unit) {
  if (!unit) return;
  if (transportUnit == unit) {
    transportUnit = nullptr;
    Close();
    return;
  }
  // The copy is shortened together with the rows. Once the live list has lost the unit too, the
  // two are equal again and Update has nothing to rebuild.
  std::erase(listed_, unit);
  int left = 0;
  // The rows come as a separate vector, so destroying one inside the loop does not disturb the
  // iteration. With three rows and one match, left ends at 2 and the title shows 2; with a single
  // matching row it ends at 0 and the panel closes.
  for (UIStackedUnit* row : rows()) {
    if (row->unit != unit) {
      ++left;
      continue;
    }
    row->unit = nullptr;
    gameObject().scene().DestroyImmediate(&row->gameObject());
  }
  txtNumber->text = Number(left);
  if (left == 0) Close();
}

std::vector<UIStackedUnit*> UIStackedUnitsHelper::rows() const { return RowsOf<UIStackedUnit>(lstUnits); }

// ---- Worker's improvements ----

namespace {
constexpr float kImprovementWidth = 240, kImprovementRow = 47;
}

UIImprovementHelper* UIImprovementHelper::Create(engine::GameObject& canvas) {
  // Under the selected unit's panel.
  auto* root = Add<eui::Panel>(canvas, "Improvements", {12, kInfoTop + kInfo.y + 8},
                               {kImprovementWidth, kImprovementRow});
  // The panel starts at y 54 + 150 + 8 = 212, just below the unit's readout in its left corner.
  engine::GameObject& o = root->gameObject();
  auto* self = o.AddComponent<UIImprovementHelper>();
  self->panelImprovement = root;
  self->gridImprovement = &AddColumn(o, "gridImprovement", {0, 0}, kImprovementWidth, 0)->gameObject();
  auto* button = Add<eui::Button>(o, "btnImprovement", {0, 0}, {kImprovementWidth, kImprovementRow - 3});
  engine::GameObject& b = button->gameObject();
  // The icon lies on top of the button and must not catch the pointer, or a click on it would not
  // reach the button.
  Add<eui::Image>(b, "imgIcon", {6, 6}, {34, 34})->raycastTarget = false;
  AddLabel(b, "txtName", {48, 8}, {kImprovementWidth - 56, 30}, 16);
  b.AddComponent<UIButtonImprovementHelper>();
  b.SetActive(false);
  // The template stays outside the grid, so clearing the grid does not remove it.
  self->btnImprovement = &b;
  o.SetActive(false);
  return self;
}

void UIImprovementHelper::ClearList() { ClearChildren(*gridImprovement); }

std::vector<UIButtonImprovementHelper*> UIImprovementHelper::buttons() const {
  return RowsOf<UIButtonImprovementHelper>(gridImprovement);
}

// Fills the grid with what the unit may build on its hex and returns the number of buttons. It
// does not show the panel; a result of 0 tells the caller there is nothing to offer. No unit, no
// hex, or a Worker on ocean or lake gives 0 and a panel of no height.
int32_t UIImprovementHelper::InitFromUnit(Unit* unit) {
  ClearList();
  hex::HexData* here = HexOf(unit);
  const bool water = here && (here->biome == hex::BiomeEnum::Ocean || here->biome == hex::BiomeEnum::Lake);
  if (!unit || !here || (unit->type && unit->type->type == game::UnitTypeEnum::Worker && water)) {
    panelImprovement->size = {kImprovementWidth, 0};
    return 0;
  }
  const game::City* territory = here->territory;
  // True for a hex without a city in the territory of the unit's owner or of an ally.
  const bool ownLand =
      !here->city && territory &&
      (territory->owner == unit->owner ||
       (unit->owner && unit->owner->GetDiplomacy(territory->owner) == game::DiplomacyTypeEnum::Ally));
  int32_t count = 0;
  for (const auto& imp : here->GetAvailableImprovements(unit->owner)) {
    if (!imp) continue;
    const bool road = imp->type == game::TerrainImprovementTypeEnum::Roads ||
                      imp->type == game::TerrainImprovementTypeEnum::Railroads;
    // Elsewhere only roads and railroads remain. If the hex offers two other improvements and
    // Roads, land outside the territory gives one button and own land gives three.
    if (!ownLand && !road) continue;
    engine::GameObject* b = gameObject().scene().Instantiate(*btnImprovement, &gridImprovement->transform());
    b->SetActive(true);
    b->GetComponent<UIButtonImprovementHelper>()->improvement = imp;
    eui::Find<eui::Image>(*b, "imgIcon")->sprite = imp->icon;
    eui::Find<eui::Label>(*b, "txtName")->text = imp->name;
    // The handler captures the kind by value, so it does not depend on the loop's variables after
    // the loop has ended.
    const game::TerrainImprovementTypeEnum kind = imp->type;
    b->GetComponent<eui::Button>()->onClick.AddListener(
        [self = engine::ObjectRef<UIImprovementHelper>(this), kind] {
          UIImprovementHelper* list = self.get();
          if (!list) return;
          // The panel is hidden before the order is given, and that happens even when no world is
          // found to take it.
          list->gameObject().SetActive(false);
          if (vardo::WorldUiCommands* w = WorldOr(list->world)) w->ConstructImprovement(kind);
        });
    ++count;
  }
  // The height follows the number of buttons: three give 3 * 47 = 141, and none gives 0.
  panelImprovement->size = {kImprovementWidth, kImprovementRow * static_cast<float>(count)};
  return count;
}

// ---- Upgrade ----

UIUpgradeHelper* UIUpgradeHelper::Create(engine::GameObject& canvas) {
  auto* self = AddDialog<UIUpgradeHelper>(canvas, "UpgradeDialog", 110, kUpgrade);
  engine::GameObject& o = self->gameObject();
  AddLabel(o, "txtTitle", {24, 12}, {400, 34}, 24, kTitleColor)->text = Tr("Upgrade");
  // Describes one half of the dialog, so both halves are built by the same loop. Entry 0 of values
  // is the name; entries 1 to 8 follow the order of captions and suffixes.
  struct Side {
    float x;
    const char* prefix;
    eui::Image** img;
    eui::Label** values[9];
  };
  const Side sides[] = {
      {24,
       "txtUnit",
       &self->imgUnit,
       {&self->txtUnitName, &self->txtUnitAttack, &self->txtUnitDefense, &self->txtUnitMove,
        &self->txtUnitTransport, &self->txtUnitRangedAttack, &self->txtUnitHP, &self->txtUnitVisibility,
        &self->txtUnitRangedDistance}},
      {kUpgrade.x / 2 + 12,
       "txtUpgrade",
       &self->imgUpgrade,
       {&self->txtUpgradeName, &self->txtUpgradeAttack, &self->txtUpgradeDefense, &self->txtUpgradeMove,
        &self->txtUpgradeTransport, &self->txtUpgradeRangedAttack, &self->txtUpgradeHP,
        &self->txtUpgradeVisibility, &self->txtUpgradeRangedDistance}},
  };
  const char* captions[] = {"Attack",        "Defense",    "Move Points", "Transport",
                            "Ranged Attack", "Hit Points", "Visibility",  "Range"};
  // Runs parallel to captions: the same index gives the caption shown and the ending of the
  // object's name, so index 7 on the left half makes "txtUnitRangedDistance" with the caption
  // "Range". A new entry needs a place in both arrays, in values and in FillSide.
  const char* suffixes[] = {"Attack",       "Defense", "Move",       "Transport",
                            "RangedAttack", "HP",      "Visibility", "RangedDistance"};
  for (const Side& s : sides) {
    *s.img = Add<eui::Image>(o, std::string(s.prefix) + "Icon", {s.x, 58}, {64, 64});
    (*s.img)->preserveAspect = true;
    *s.values[0] = AddLabel(o, std::string(s.prefix) + "Name", {s.x + 74, 74}, {200, 30}, 20, kTitleColor);
    // Rows are 28 apart, so the eighth starts at 132 + 28 * 7 = 328 and stays clear of the
    // resource line at 366.
    for (int i = 0; i < 8; ++i)
      *s.values[i + 1] = Field(o, (std::string(s.prefix) + suffixes[i]).c_str(), captions[i],
                               {s.x, 132 + 28 * static_cast<float>(i)}, 150, 80);
  }
  AddLabel(o, "txtArrow", {kUpgrade.x / 2 - 12, 74}, {24, 30}, 22, kTitleColor)->text = ">";
  self->imgResource = Add<eui::Image>(o, "imgResource", {24, 366}, {32, 32});
  self->txtResource = AddLabel(o, "txtResource", {64, 366}, {220, 32}, 16);
  self->txtGold = Field(o, "txtGold", "Gold", {kUpgrade.x / 2 + 12, 366}, 80, 160);
  self->txtGold->color = kTitleColor;
  self->txtMessage = AddLabel(o, "txtMessage", {24, 404}, {kUpgrade.x - 330, 48}, 15, {1, 0.55f, 0.45f, 1});
  self->txtMessage->alignment = eui::TextAlignment::UpperLeft;
  self->btnUpgrade =
      AddButton(o, "btnUpgrade", {kUpgrade.x - 290, kUpgrade.y - 58}, {130, 42}, Tr("Upgrade"));
  self->btnUpgrade->onClick.AddListener([self] { self->Upgrade(); });
  AddButton(o, "btnClose", {kUpgrade.x - 150, kUpgrade.y - 58}, {130, 42}, Tr("Close"))
      ->onClick.AddListener([self] { self->Close(); });
  o.SetActive(false);
  return self;
}

namespace {

void FillSide(const UnitType& t, eui::Image* img, eui::Label* const (&values)[9]) {
  ShowUnitIcon(img, t);
  // The order must be that of the labels passed in by Show, which is also the order of the
  // captions; a swap here would put a right number under a wrong caption.
  const int numbers[] = {t.attack,
                         t.defense,
                         t.mp,
                         t.transportCapacity,
                         t.rangedAttack,
                         t.hp,
                         t.distanceVisibility,
                         t.rangedAttackDistance};
  values[0]->text = t.name;
  for (int i = 0; i < 8; ++i) values[i + 1]->text = Number(numbers[i]);
}

}  // namespace

// Compares the unit's type with the type it upgrades to and works out whether the user can have it
// now. It returns before opening when there is no unit, type, data or next type.
void UIUpgradeHelper::Show(Unit* unit) {
  unitSelected = unit;
  // The dialog is reused, so a disabled button, message or resource left from the last unit is
  // cleared before anything is decided.
  btnUpgrade->interactable = true;
  txtMessage->text.clear();
  imgResource->SetActive(false);
  imgResource->sprite.clear();
  txtResource->text.clear();
  const GameData* data = GameData::instance;
  if (!unit || !unit->type || !data) return;
  const UnitType& present = *unit->type;
  const auto next = data->GetUnitType(present.upgradeUnit);
  if (!next || present.upgradeUnit == game::UnitTypeEnum::None) return;
  FillSide(present, imgUnit,
           {txtUnitName, txtUnitAttack, txtUnitDefense, txtUnitMove, txtUnitTransport, txtUnitRangedAttack,
            txtUnitHP, txtUnitVisibility, txtUnitRangedDistance});
  FillSide(*next, imgUpgrade,
           {txtUpgradeName, txtUpgradeAttack, txtUpgradeDefense, txtUpgradeMove, txtUpgradeTransport,
            txtUpgradeRangedAttack, txtUpgradeHP, txtUpgradeVisibility, txtUpgradeRangedDistance});
  // The price is kept in a member because Upgrade charges this same amount at the click.
  goldRequired = UpgradePrice(present, *next, Session().userPlayer);
  txtGold->text = Number(goldRequired);
  if (next->resourceRequired != game::ResourceTypeEnum::None) {
    const auto resource = data->GetResourceFromResourceType(next->resourceRequired);
    const std::string name = resource ? resource->name : std::string(ToString(next->resourceRequired));
    imgResource->SetActive(true);
    imgResource->sprite = resource ? resource->icon : std::string();
    txtResource->text = name;
    // Outside every territory there is no city to supply it.
    const hex::HexData* here = HexOf(unit);
    // The supply is that of the city whose territory the unit stands on, so the same unit may be
    // upgradable on one hex and not on the next.
    const game::City* territory = here ? here->territory.value() : nullptr;
    const bool supplied =
        territory && std::find(territory->resourcesAvailable.begin(), territory->resourcesAvailable.end(),
                               next->resourceRequired) != territory->resourcesAvailable.end();
    if (!supplied) {
      btnUpgrade->interactable = false;
      txtMessage->text = Tr("Resource required: ") + name;
    }
  }
  // Gold equal to the price is enough. When the resource is missing as well, both reasons are
  // shown, joined by the separator, with the resource first.
  if (unit->owner && unit->owner->gold < goldRequired) {
    btnUpgrade->interactable = false;
    const std::string money = Tr("Not enough money");
    txtMessage->text = txtMessage->text.empty() ? money : txtMessage->text + " //// " + money;
  }
  gameObject().SetActive(true);
}

void UIUpgradeHelper::Upgrade() {
  // The button's state carries the resource check made in Show, so it is tested here along with
  // the gold.
  Unit* unit = unitSelected;
  // The gold is checked again at the click: it may have been spent since the dialog opened.
  if (!unit || !unit->owner || !unit->type || !btnUpgrade->interactable || unit->owner->gold < goldRequired)
    return;
  const game::UnitTypeEnum next = unit->type->upgradeUnit;
  unit->owner->gold -= goldRequired;
  if (vardo::WorldUiCommands* w = WorldOr(world)) w->UpgradeUserUnit(unit, next);
  // Accepting puts the game back in its world state, while Close below only hides the dialog and
  // leaves the state alone.
  Session().gameState = Global::GameStateEnum::World;
  gameObject().SetActive(false);
}

void UIUpgradeHelper::Close() { gameObject().SetActive(false); }

}  // namespace tarnwick::shared::ui
