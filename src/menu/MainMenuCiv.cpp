// The civilization choice: the cards, the ability-point budget and the player colour.
#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <string>
#include <utility>

#include "menu/MainMenu.h"
#include "engine/Log.h"
#include "engine/Mesh.h"
#include "engine/UILayout.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "ui/UiBuild.h"

namespace tarnwick::shared::ui {

using build::Tr;
using game::CivilizationAbilityEnum;
using vardo::Global;
using vardo::Session;

namespace {

constexpr engine::Color kRed{1, 0, 0, 1};
constexpr engine::Color kGreen{0, 1, 0, 1};

// Marks the card of that civilization among the cards of the list, and only that one.
void MarkChosenCard(const engine::GameObject* list, const game::Civilization* chosen) {
  // Cards are compared by race, not by address, so a different object for the same civilization
  // still matches. A null choice matches no card and so takes the mark off all of them.
  for (UICivAttributeHelper* card : build::RowsOf<UICivAttributeHelper>(list))
    if (auto* mark = engine::ui::Find<engine::ui::Image>(card->gameObject(), "imgChosen"))
      mark->SetActive(chosen && card->civilization && card->civilization->race == chosen->race);
}

}  // namespace

// Argument i replaces every "{i}" in the translated text. The search goes on behind the inserted
// value, so inserted digits are not read again. A marker with no argument stays in the text as it
// is, so the number of arguments has to fit the translation.
std::string UIMainMenu::FormatKey(std::string_view key, const std::vector<int>& args) {
  std::string text = Tr(key);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string marker = "{" + std::to_string(i) + "}";
    const std::string value = std::to_string(args[i]);
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value.size()))
      text.replace(at, marker.size(), value);
  }
  return text;
}

// A control's position here is also the index of its label in abilityLabels, so both must keep the
// same order. The multiples give the numbers shown: LandedElite at value 3 is written with 15 and
// 3. MilitaryTradition has no row, because it is switched on or off and its text takes no number.
const std::vector<UIMainMenu::AbilityControl>& UIMainMenu::AbilityControls() {
  using A = CivilizationAbilityEnum;
  // The label's arguments as multiples of the value.
  static const std::vector<AbilityControl> controls = {
      {A::Merchant, "sliderMerchant", "MerchantValue", {1}},
      {A::LandedElite, "sliderLandedElite", "LandMasterValue", {5, 1}},
      {A::Worker, "sliderWorker", "WorkerValue", {1, 5}},
      {A::WarriorCode, "sliderWarriorCode", "WarriorCodeValue", {5}},
      {A::FreeThought, "sliderFreeThought", "FreeThoughtValue", {1}},
      {A::MaritimInfra, "sliderMaritimInfra", "MaritimeInfraValue", {1}},
      {A::MerchantNavy, "sliderMerchantNavy", "MerchantNavyValue", {1}},
      {A::CulturalCenters, "sliderCulturalCenters", "CulturalCentersValue", {10}},
  };
  return controls;
}

// Sets one ability in the session, settles the budget and rewrites that ability's label. Before
// the session has abilities it does nothing, not even to the label.
void UIMainMenu::SetAbilityValue(CivilizationAbilityEnum ability, int value) {
  if (!Session().abilities) return;
  for (game::CivilizationAbility& entry : *Session().abilities) {
    if (entry.ability != ability) continue;
    // The old value is given back and the new one taken, so this has to run before entry.value is
    // overwritten. With 4 points left, going from 1 to 3 leaves 4 + 1 - 3 = 2. Setting the same
    // value again costs nothing, which RefreshCivAbilitiesTranslation relies on.
    Session().civilizationPoints += entry.value - value;
    entry.value = value;
  }
  for (size_t i = 0; i < AbilityControls().size(); ++i) {
    const AbilityControl& control = AbilityControls()[i];
    // An ability without a row among the controls, such as MilitaryTradition, passes through here
    // without touching a label, yet its points still count.
    if (control.ability != ability || i >= abilityLabels.size() || !abilityLabels[i]) continue;
    std::vector<int> args;
    for (int times : control.multiples) args.push_back(times * value);
    abilityLabels[i]->text = FormatKey(control.key, args);
  }
  UpdateCivilizationPoints();
}

void UIMainMenu::SetMilitaryTraditionValue(bool on) {
  // Switching it on costs 2 points and switching it off returns them, through the same bookkeeping
  // as the sliders.
  SetAbilityValue(CivilizationAbilityEnum::MilitaryTradition, on ? 2 : 0);
}

void UIMainMenu::UpdateCivilizationPoints() {
  // The budget may be spent down to exactly 0; only a negative rest turns the labels red and
  // blocks the start.
  const bool overspent = Session().civilizationPoints < 0;
  for (engine::ui::Label* label : {txtCivPoints, txtCivPoints2}) {
    if (!label) continue;
    label->text = std::to_string(Session().civilizationPoints);
    label->color = overspent ? kRed : kGreen;
  }
  // Starting needs both a budget that is not overspent and a chosen civilization. The hint speaks
  // only of the missing choice; an overspent budget shows in the colour of the points.
  if (btnStartGame) btnStartGame->interactable = !overspent && civilizationChosen;
  if (txtStartHint) txtStartHint->text = civilizationChosen ? std::string() : Tr("ChooseCivilizationToStart");
}

void UIMainMenu::LoadCivilizationAbilitiesTranslations() {
  // Every label is written for the value 0, with one zero for each multiple so that each marker
  // gets a number. The session's values are not read here; RefreshCivAbilitiesTranslation is the
  // one that writes those.
  for (size_t i = 0; i < AbilityControls().size() && i < abilityLabels.size(); ++i)
    if (abilityLabels[i])
      abilityLabels[i]->text =
          FormatKey(AbilityControls()[i].key, std::vector<int>(AbilityControls()[i].multiples.size(), 0));
  if (txtMilitaryTraditionValue) txtMilitaryTraditionValue->text = Tr("MilitaryTraditionValue");
  for (engine::ui::Label* label : {txtCivPoints, txtCivPoints2})
    if (label) label->text = std::to_string(Session().civilizationPoints);
}

void UIMainMenu::SelectCivilization(const game::Civilization& card) {
  // The session holds a shared pointer, so the entry of the same race is looked up in the global
  // list instead of keeping the reference passed in.
  for (const auto& civ : Global::civilizations)
    if (civ->race == card.race) Session().civSelected = civ;
  if (txtCivilizationChoosen) txtCivilizationChoosen->text = Tr(card.name);
  // Has to be set before UpdateCivilizationPoints, which reads it to enable the start button and
  // to clear the hint.
  civilizationChosen = true;
  MarkChosenCard(lstCivilizationObject, &card);
  UpdateCivilizationPoints();
}

void UIMainMenu::SetPlayerColor(const engine::ui::Toggle& toggle) {
  // A toggle being switched off must not set its colour, or it could overwrite that of the toggle
  // switched on in its place.
  if (!toggle.isOn()) return;
  for (const auto& [name, colour] : PlayerColours())
    if (toggle.gameObject().name() == name) Session().playerColor = {colour.r, colour.g, colour.b, colour.a};
}

const std::vector<std::pair<std::string, engine::Color>>& UIMainMenu::PlayerColours() {
  // The names are compared with those of the toggles' game objects in SetPlayerColor, so a toggle
  // renamed on one side only would no longer change the colour.
  static const std::vector<std::pair<std::string, engine::Color>> colours = {
      {"toggleColorGreen", {0, 1, 0, 1}},         {"toggleColorCyan", {0, 1, 1, 1}},
      {"toggleColorMagenta", {1, 0, 1, 1}},       {"toggleColorYellow", {1, 235.0f / 255, 4.0f / 255, 1}},
      {"toggleColorBlue", {0, 0, 1, 1}},          {"toggleColorWhite", {1, 1, 1, 1}},
      {"toggleColorGray", {0.5f, 0.5f, 0.5f, 1}}, {"toggleColorOrange", {1, 0.5f, 0, 1}},
  };
  return colours;
}

void UIMainMenu::ShowCivConfig() {
  if (panCivConfig) panCivConfig->SetActive(true);
  if (panWorldConfig5) panWorldConfig5->SetActive(false);
}

void UIMainMenu::ReturnFromCivConfig() {
  if (panWorldConfig5) panWorldConfig5->SetActive(true);
  if (panCivConfig) panCivConfig->SetActive(false);
}

}  // namespace tarnwick::shared::ui

namespace tarnwick::shared::ui {

namespace {

// A civilization's emblem, drawn here: a shield halved in two colours of the race's own, with one
// of four marks in the middle; registered once under the name it returns.
std::string CivilizationEmblem(game::CivilizationEnum race) {
  const std::string name = "civEmblem" + std::string(ToString(race));
  if (engine::ui::SpriteRegistry::Contains(name)) return name;
  static constexpr std::array<engine::Color, 8> kColours{{{0.75f, 0.12f, 0.14f, 1},
                                                          {0.13f, 0.33f, 0.70f, 1},
                                                          {0.10f, 0.55f, 0.27f, 1},
                                                          {0.90f, 0.72f, 0.16f, 1},
                                                          {0.95f, 0.95f, 0.92f, 1},
                                                          {0.45f, 0.20f, 0.55f, 1},
                                                          {0.10f, 0.10f, 0.12f, 1},
                                                          {0.90f, 0.45f, 0.10f, 1}}};
  // The race's number decides the whole design, and it must not be negative, since the remainders
  // index the table. For 5 the field is colour 5, the other half (0 + 5 + 3) % 8 = 0 and the mark
  // (5 + 4) % 8 = 1. Race 13 shares the field of 5, but n / 8 moves its other half on to colour 1.
  const int n = static_cast<int>(race);
  const engine::Color field = kColours[static_cast<size_t>(n % 8)];
  const engine::Color half = kColours[static_cast<size_t>((n / 8 + n % 8 + 3) % 8)];
  const engine::Color mark = kColours[static_cast<size_t>((n % 8 + 4) % 8)];
  constexpr int size = 64;
  auto picture = std::make_shared<engine::Texture2D>(size, size, name);
  // The centre is 31.5, between two pixels, so each half gets 32 columns or rows.
  const float c = (size - 1) * 0.5f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Rows count from the bottom: the shield's flat top, its point at the foot.
      const float dx = std::abs(x - c) / c, top = static_cast<float>(y) / (size - 1);
      // Straight sides down to a third of the height, then narrowing to the point.
      const bool inShield = dx < 0.92f * std::min(1.0f, top / 0.35f);
      // Halfway up the narrowing part, at top = 0.175, the half-width is 0.92 * 0.5 = 0.46 of c.
      // In row 0 it is 0, so that row stays wholly transparent.
      if (!inShield) {
        picture->SetPixel(x, y, {0, 0, 0, 0});
        continue;
      }
      // The rim is the band between 0.82 and 0.92 of the half-width, narrowing along with the
      // shield, and the top four rows, 60 to 63.
      const bool edge = dx > 0.82f * std::min(1.0f, top / 0.35f) || top > 0.94f;
      // Numbers 0 to 3 are split left and right, 4 to 7 into upper and lower, and so on in turn.
      // Together with the four marks this gives eight patterns before the colours come into play.
      engine::Color colour = (n / 4) % 2 == 0 ? (x < c ? field : half) : (y > c ? field : half);
      // The mark sits a little above the middle, at about row 33, as rows count upwards.
      const float mx = x - c, my = y - c * 1.05f;
      const float r = std::sqrt(mx * mx + my * my);
      bool onMark = false;
      // The disc, the lozenge and the ring end about 10 to 13 pixels from the mark's centre. The
      // cross has no such limit and its arms run on to the rim.
      switch (n % 4) {
        case 0: onMark = r < size * 0.16f; break;                                        // a disc
        case 1: onMark = std::abs(mx) < size * 0.06f || std::abs(my) < size * 0.06f; break;  // a cross
        case 2: onMark = std::abs(mx) + std::abs(my) < size * 0.2f; break;               // a lozenge
        default: onMark = r < size * 0.2f && r > size * 0.11f; break;                    // a ring
      }
      if (onMark) colour = mark;
      // Comes after the mark, so that the rim also covers the ends of the cross.
      if (edge) colour = {0.85f, 0.75f, 0.45f, 1};
      picture->SetPixel(x, y, colour);
    }
  picture->Apply();
  engine::ui::SpriteRegistry::Register(name, picture);
  return name;
}

}  // namespace

void UIMainMenu::MergeCivilizationRecords() {
  // The emblems need no game data and are set first, so the cards have a picture even if reading
  // the data fails below.
  for (const auto& civ : Global::civilizations)
    if (civ) civ->image = CivilizationEmblem(civ->race);
  game::GameData* data = game::GameData::instance;
  if (!data) {
    try {
      data = game::GameData::CreateInstance();
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("The civilizations' abilities and buildings cannot be read: ") + e.what());
      return;
    }
  }
  for (const auto& record : data->civilizations)
    for (const auto& civ : Global::civilizations) {
      if (!civ || civ->race != record->race) continue;
      civ->abilities = record->abilities;
      // The lists are emptied first because this runs again with every InitCivilizations;
      // otherwise each language change would add the same buildings and units once more.
      civ->uniqueBuildings.clear();
      for (game::BuildingTypeEnum b : record->uniqueBuildings)
        if (auto type = data->GetBuildingType(b)) civ->uniqueBuildings.push_back(type);
      civ->uniqueUnits.clear();
      for (game::UnitTypeEnum u : record->uniqueUnits)
        if (auto type = data->GetUnitType(u)) civ->uniqueUnits.push_back(type);
    }
}

void UIMainMenu::InitCivilizations() {
  // Done before the check for the list, so the civilizations get their records even where no cards
  // can be shown.
  MergeCivilizationRecords();
  if (!lstCivilizationObject || !makeCivCard) return;
  build::ClearChildren(*lstCivilizationObject);
  // A copy is sorted, which leaves the global order alone. The key is the stored name, not the
  // translated one, so the order is the same in every language.
  auto civs = Global::civilizations;
  std::sort(civs.begin(), civs.end(), [](const auto& a, const auto& b) { return a->name < b->name; });
  for (const auto& civ : civs) {
    if (UICivAttributeHelper* card = makeCivCard(*lstCivilizationObject)) card->InitFromCiv(civ, this);
  }
  // The cards are new and have lost the mark. civSelected counts only once the user has chosen;
  // until then no card is marked.
  MarkChosenCard(lstCivilizationObject, civilizationChosen ? Session().civSelected.get() : nullptr);
  engine::ui::RebuildLayouts(*lstCivilizationObject);
}

void UIMainMenu::RefreshCivAbilitiesTranslation() {
  // Each ability is set to the value it already has: the budget stays the same, while the label is
  // written again in the current language.
  if (Session().abilities)
    for (const AbilityControl& control : AbilityControls())
      for (const auto& entry : *Session().abilities)
        if (entry.ability == control.ability) SetAbilityValue(control.ability, entry.value);
  if (txtMilitaryTraditionValue) txtMilitaryTraditionValue->text = Tr("MilitaryTraditionValue");
  InitCivilizations();
}

void UICivAttributeHelper::InitFromCiv(std::shared_ptr<game::Civilization> civ, UIMainMenu* menu) {
  civilization = std::move(civ);
  mainMenu = menu;
  if (!civilization) return;
  // The name as the user reads it; the party keeps the stored one.
  if (txtCivilization) txtCivilization->text = Tr(civilization->name);
  if (txtLeader) txtLeader->text = civilization->leaderName.value_or(std::string());
  if (imgCivilization) imgCivilization->sprite = civilization->image;
  // Abilities come first, then unique buildings, then unique units. The card has three lines, so
  // whatever comes after the third item is not shown.
  std::vector<std::string> items;
  for (const auto& a : civilization->abilities) items.push_back(Tr(ToString(a.ability)));
  for (const auto& b : civilization->uniqueBuildings) {
    if (!b) continue;
    if (b->replaceBuilding != game::BuildingTypeEnum::None) {
      std::string text = Tr("AreplacesB");
      const auto fill = [&](std::string_view marker, const std::string& value) {
        if (const size_t at = text.find(marker); at != std::string::npos)
          text.replace(at, marker.size(), value);
      };
      fill("{0}", Tr(b->name));
      // The replaced building by its shown name: several enum names have no text of their own.
      const auto replaced = game::GameData::instance ? game::GameData::instance->GetBuildingType(b->replaceBuilding)
                                                     : nullptr;
      fill("{1}", Tr(replaced ? replaced->name : std::string(ToString(b->replaceBuilding))));
      items.push_back(text);
    } else {
      items.push_back(Tr(b->name));
    }
  }
  for (const auto& u : civilization->uniqueUnits)
    if (u) items.push_back(Tr(u->name));
  engine::ui::Label* lines[] = {txtBonus1, txtBonus2, txtBonus3};
  // With two items the third line is removed along with its parent, at once, so that the layout
  // rebuilt at the end of InitCivilizations no longer counts it. A removed line does not come
  // back, so a card is filled once and the list is refilled with new cards.
  for (size_t i = 0; i < 3; ++i) {
    if (!lines[i]) continue;
    if (i < items.size())
      lines[i]->text = items[i];
    else
      // Each line sits in a parent of its own.
      scene().DestroyImmediate(&lines[i]->transform().parent()->gameObject());
  }
}

void UICivAttributeHelper::Select() {
  if (!civilization || !mainMenu) return;
  // A party's card only names the choice; the server decides whether it is still free.
  if (inParty) {
    if (mainMenu->txtPartyCivilization) mainMenu->txtPartyCivilization->text = civilization->name;
    // The cards beside this one are found through its own parent, as the party's list need not be
    // lstCivilizationObject. The session's choice and the start button are left untouched on this
    // path.
    MarkChosenCard(transform().parent() ? &transform().parent()->gameObject() : nullptr, civilization.get());
    return;
  }
  mainMenu->SelectCivilization(*civilization);
}

}  // namespace tarnwick::shared::ui
