// The new-game set-up's handlers: each writes its value into the world parameters at once.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "engine/PlatformRandom.h"
#include "menu/MainMenu.h"
#include "menu/MainMenuFriends.h"
#include "model/Global.h"
#include "model/HexWorldParam.h"
#include "net/GameParty.h"
#include "net/Party.h"
#include "ui/UiBuild.h"

namespace tarnwick::shared::ui {

using build::Tr;
using game::ResourceTypeEnum;
using hex::HexWorldParam;
using vardo::Global;
using vardo::Session;
using shared::net::PartyOfSession;

namespace {

// Turns the positions of the set-up's sliders, switches and drop-downs into game settings and
// moves between its pages. The single-player handlers write to the session and its world
// parameters, which must exist before one of them runs; the party twins write to the current party
// and do nothing without one. Both sides share the Apply functions, so a slider position means the
// same in each. A map chosen on either side ends up in the same Session().customMapSelected.
HexWorldParam& Param() { return *Session().worldParam; }
// The party being set up; none outside the party pages.
HexWorldParam* PartyParam() { return PartyOfSession().party ? PartyOfSession().party->worldParam.get() : nullptr; }
// Cuts towards zero, so 2.9 gives 2 and -2.9 gives -2.
int Whole(float value) { return static_cast<int>(std::trunc(value)); }

// A share near the slider's position: -5 to +4 around it.
int Near(float position) {
  // Position 30 gives a share from 25 to 34. Each call rolls anew, so the same position can give
  // another share next time.
  return Whole(position + static_cast<float>(engine::PlatformRandom::Range(-5, 5)));
}

// Sets one share and redraws the mountains; a null share redraws the mountains alone. The range's
// upper bound is left out, as in Near, so they get 5 to 14.
void ApplyTerrainPercent(HexWorldParam& param, int HexWorldParam::*share, float value) {
  if (share) param.*share = Near(value);
  // No slider sets the mountains: every terrain change draws them anew.
  param.mountainPercent = engine::PlatformRandom::Range(5, 15);
}

// A climate position onto `param`, its label and its terrain sliders, which only Custom unlocks.
void ApplyClimat(HexWorldParam& param, float value, engine::ui::Label* label,
                 const std::vector<engine::ui::Slider*>& sliders, const std::vector<engine::ui::Label*>& labels,
                 const engine::Color& grey) {
  using Climat = HexWorldParam::WorldClimatEnum;
  // In the order of the slider's positions, which count from 1: position 3 reads index 2, Wet.
  // Random and Custom must stay last, because ApplyRandomBiome shuts them off by lowering the
  // slider's maximum to 3.
  static constexpr std::array<std::pair<Climat, std::string_view>, 5> kClimates{{{Climat::Barren, "Barren"},
                                                                                 {Climat::Normal, "Normal"},
                                                                                 {Climat::Wet, "Wet"},
                                                                                 {Climat::Random, "Random"},
                                                                                 {Climat::Custom, "Custom"}}};
  const int position = Whole(value);
  // A position outside the table changes nothing, neither the climate nor the label nor the
  // sliders.
  if (position < 1 || position > 5) return;
  const auto [climat, key] = kClimates[static_cast<size_t>(position - 1)];
  param.worldClimat(climat);
  if (label) label->text = Tr(key);
  const bool custom = climat == Climat::Custom;
  // The sliders go by index with TerrainSliders(), so they must be in the same order and no more
  // than that table holds. The labels may be fewer, and null entries are skipped.
  for (size_t i = 0; i < sliders.size(); ++i) {
    engine::ui::Slider* slider = sliders[i];
    if (!slider) continue;
    slider->interactable = custom;
    if (i < labels.size() && labels[i]) labels[i]->color = custom ? engine::Color::white() : grey;
    // Choosing Custom takes over where each slider stands now, without waiting for it to be moved.
    // The other climates leave the shares as they are.
    if (custom) param.*UIMainMenu::TerrainSliders()[i].share = Near(slider->value());
  }
}

// Positions 0 to 3: Easy to VeryHard; any other keeps the level.
void ApplyDifficulty(HexWorldParam& param, float value, engine::ui::Label* label) {
  const int position = Whole(value);
  // The enum values are taken straight from the position, 2.7 counting as 2. The label is then
  // written from the stored level, so it stays true when a position is ignored.
  if (position >= 0 && position <= 3) param.difficultyLevel = static_cast<game::AIDifficultyLevelEnum>(position);
  if (label) label->text = Tr(ToString(param.difficultyLevel));
}

// Positions 0 to 3: Ancient to Modern; any other keeps the age.
void ApplyStartEra(HexWorldParam& param, float value, engine::ui::Label* label) {
  const int position = Whole(value);
  if (position >= 0 && position <= 3) param.startAge = static_cast<game::CivilizationAgeEnum>(position);
  if (label) label->text = Tr(ToString(param.startAge));
}

// Switching random biomes off makes the world an island one and ends the climate slider at 3, Wet;
// switching them on lets it reach 5, Custom.
void ApplyRandomBiome(HexWorldParam& param, bool on, engine::ui::Slider* climate) {
  param.isIsland = !on;
  // Random and Custom climates need random biomes.
  if (climate) climate->SetMaxValue(param.isIsland ? 3 : 5);
}

// The maps folder's file for entry `index` of a custom-map drop-down; none for a generated world.
std::optional<std::string> CustomMapOf(const engine::ui::Dropdown* maps, int index) {
  if (!maps || index <= 0 || index >= static_cast<int>(maps->options.size())) return std::nullopt;
  // Puts back the ending that InitCustomMaps took off for display: the entry "Alps" becomes
  // "Alps.vdxmap" behind the folder. The folder's text is joined as it is, so it must end with a
  // separator.
  return Global::mapsFolder + maps->options[static_cast<size_t>(index)].text + ".vdxmap";
}

}  // namespace

void UIMainMenu::SwitchWorldConfigPage(int shown, int hidden) {
  const std::array<engine::GameObject*, 5> pages{panWorldConfig, panWorldConfig2, panWorldConfig3,
                                                 panWorldConfig4, panWorldConfig5};
  // Pages count from 1. Both numbers are checked before either page changes, so a bad one cannot
  // leave two pages shown or none.
  if (shown < 1 || shown > 5 || hidden < 1 || hidden > 5) return;
  if (auto* page = pages[static_cast<size_t>(shown - 1)]) page->SetActive(true);
  if (auto* page = pages[static_cast<size_t>(hidden - 1)]) page->SetActive(false);
}

void UIMainMenu::ShowWorldConfigPage(int page) {
  // Page 3 shows the third page and hides the second. Page 1 has none before it and is ignored;
  // numbers above 5 are turned away by SwitchWorldConfigPage.
  if (page >= 2) SwitchWorldConfigPage(page, page - 1);
}

void UIMainMenu::ReturnFromWorldConfigPage(int page) {
  if (page >= 2) SwitchWorldConfigPage(page - 1, page);
}

void UIMainMenu::ShowHackMode() {
  if (panHackMode) panHackMode->SetActive(true);
  if (panWorldConfig5) panWorldConfig5->SetActive(false);
}

void UIMainMenu::ReturnFromHackMode() {
  if (panWorldConfig5) panWorldConfig5->SetActive(true);
  if (panHackMode) panHackMode->SetActive(false);
}

void UIMainMenu::SetTerrainPercent(int HexWorldParam::*share, float value) {
  ApplyTerrainPercent(Param(), share, value);
}

// Ties each slider to its share through a member pointer, so that one handler serves them all.
// ApplyClimat reads the table by index, so a change of order here must be matched in
// terrainSliders and terrainSlidersParty.
const std::vector<UIMainMenu::TerrainSlider>& UIMainMenu::TerrainSliders() {
  static const std::vector<TerrainSlider> sliders = {
      {"sliderPlain", "Plain", &HexWorldParam::plainPercent},
      {"sliderGrass", "Grass", &HexWorldParam::grassPercent},
      {"sliderForest", "Forest", &HexWorldParam::forestPercent},
      {"sliderJungle", "Jungle", &HexWorldParam::junglePercent},
      {"sliderDesert", "Desert", &HexWorldParam::desertPercent},
      {"sliderTundra", "Tundra", &HexWorldParam::tundraPercent},
      {"sliderLake", "Lake", &HexWorldParam::lakePercent},
      {"sliderMarsh", "Marsh", &HexWorldParam::marshPercent},
  };
  return sliders;
}

void UIMainMenu::SetClimat(float value) {
  ApplyClimat(Param(), value, txtSliderClimat, terrainSliders, terrainLabels, disableGrayColor);
}

void UIMainMenu::SetRandomBiome(bool on) { ApplyRandomBiome(Param(), on, sliderClimat); }

// Moves in steps of 5: position 3 gives 15.
void UIMainMenu::SetResourceAmount(float value) { Param().resourcesAmount = 5 * Whole(value); }

void UIMainMenu::SetRarity(const std::vector<ResourceTypeEnum>& resources, float value) {
  for (ResourceTypeEnum resource : resources) Param().resourceRarity[resource] = Whole(value);
}

// A row may steer several resources at once: its list is what SetRarity and SetPartyRarity run
// through, giving each the same value. The last field names one resource out of that list, such as
// Wheat for the others.
const std::vector<UIMainMenu::RaritySlider>& UIMainMenu::RaritySliders() {
  using R = ResourceTypeEnum;
  static const std::vector<RaritySlider> sliders = {
      {"sliderAluminium", "Aluminium", {R::Aluminium}, R::Aluminium},
      {"sliderCoal", "Coal", {R::Coal}, R::Coal},
      {"sliderHorse", "Horse", {R::Horse}, R::Horse},
      {"sliderIron", "Iron", {R::Iron}, R::Iron},
      {"sliderMarble", "Marble", {R::Marble}, R::Marble},
      {"sliderOil", "Oil", {R::Oil}, R::Oil},
      {"sliderStone", "Stone", {R::Stone}, R::Stone},
      {"sliderUranium", "Uranium", {R::Uranium}, R::Uranium},
      {"sliderGoldGems", "Gold and gems", {R::Gold, R::Gems}, R::Gold},
      {"sliderOthers",
       "Other resources",
       {R::Banana, R::Citrus, R::Corn, R::Fish, R::Ivory, R::Meat, R::Milk, R::Sheep, R::Sugar, R::Wheat,
        R::Wine, R::Whale},
       R::Wheat},
  };
  return sliders;
}

void UIMainMenu::SetAIDifficulty(float value) { ApplyDifficulty(Param(), value, txtAIDifficulty); }

void UIMainMenu::SetStartEra(float value) { ApplyStartEra(Param(), value, txtStartEra); }

std::string UIMainMenu::GroupThousands(int amount) {
  // Widened to long long before the sign is dropped, because the lowest int has no positive
  // counterpart in int.
  const std::string digits = std::to_string(std::llabs(static_cast<long long>(amount)));
  std::string grouped = amount < 0 ? "-" : "";
  for (size_t i = 0; i < digits.size(); ++i) {
    // A mark goes in wherever the digits still to come are a multiple of three. For 1234567 that
    // is before the 2, with six left, and before the 5, with three left: 1'234'567.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += '\'';
    grouped += digits[i];
  }
  return grouped;
}

void UIMainMenu::SetHackGold(float value) {
  // Position 2 gives 20000, shown as 20'000.
  Session().hackGold = 10000 * Whole(value);
  if (txtHackGold) txtHackGold->text = GroupThousands(Session().hackGold);
}

void UIMainMenu::SetTestPerformances(bool on) { Param().testPerformances = on; }

void UIMainMenu::SetHackProduction(float value) {
  Session().hackProduction = Whole(value);
  if (txtHackProduction) txtHackProduction->text = std::to_string(Session().hackProduction) + "x";
}

void UIMainMenu::InitCustomMaps() {
  // The first entry of each list stands for a generated world.
  for (engine::ui::Dropdown* maps : {dropDownCustomMap, dropDownCustomMapParty})
    if (maps) maps->options.resize(std::min<size_t>(maps->options.size(), 1));
  TranslateGeneratedWorldOption();
  std::error_code ec;
  const std::filesystem::path folder(Global::mapsFolder);
  // A missing folder is made, so that there is a place to put maps, and the lists keep just their
  // first entry.
  if (!std::filesystem::is_directory(folder, ec)) {
    std::filesystem::create_directories(folder, ec);
    return;
  }
  std::vector<std::string> files;
  // With an error code given, a folder that cannot be opened yields an empty loop instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.is_regular_file(ec)) files.push_back(entry.path().string());
  // A directory is read in no set order; sorting keeps the entries in a steady order from one
  // start to the next.
  std::sort(files.begin(), files.end());
  std::vector<std::string> names;
  for (const std::string& file : files) {
    std::string name = std::filesystem::path(file).filename().string();
    // The 7 is the length of ".vdxmap": "Alps.vdxmap" is listed as "Alps".
    if (const size_t at = name.find(".vdxmap"); at != std::string::npos) name.erase(at, 7);
    names.push_back(name);
  }
  for (engine::ui::Dropdown* maps : {dropDownCustomMap, dropDownCustomMapParty})
    if (maps) maps->AddOptions(names);
}

void UIMainMenu::TranslateGeneratedWorldOption() {
  // The lists are built before the language is known.
  for (engine::ui::Dropdown* maps : {dropDownCustomMap, dropDownCustomMapParty})
    if (maps && !maps->options.empty()) {
      maps->options[0].text = Tr("Generated world");
      maps->RefreshShownValue();
    }
}

void UIMainMenu::SelectCustomMap(int index) {
  // The online entry must be caught before CustomMapOf, which would turn its text into a file name
  // in the maps folder. Index 0 is the generated world and never counts as the online entry.
  if (index > 0 && index == onlineMapOption) {
    Session().customMapSelected = OnlineMapPath();
    return;
  }
  // Entry 0 gives no path, which also wipes a map chosen earlier.
  Session().customMapSelected = CustomMapOf(dropDownCustomMap, index);
}

// ---------------------------------------------------------------- the party's twins

void UIMainMenu::SetPartyTerrainPercent(int HexWorldParam::*share, float value) {
  if (HexWorldParam* param = PartyParam()) ApplyTerrainPercent(*param, share, value);
}

void UIMainMenu::SetPartyClimat(float value) {
  if (HexWorldParam* param = PartyParam())
    ApplyClimat(*param, value, txtSliderClimatParty, terrainSlidersParty, terrainLabelsParty, disableGrayColor);
}

void UIMainMenu::SetPartyRandomBiome(bool on) {
  if (HexWorldParam* param = PartyParam()) ApplyRandomBiome(*param, on, sliderClimatParty);
}

void UIMainMenu::SetPartyIslands(int HexWorldParam::*count, float value) {
  // Both the party and the member pointer may be missing; the value is then dropped.
  if (HexWorldParam* param = PartyParam(); param && count) param->*count = Whole(value);
}

void UIMainMenu::SetPartyResourceAmount(float value) {
  if (HexWorldParam* param = PartyParam()) param->resourcesAmount = 5 * Whole(value);
}

// Whales are left out only when they come in a list with others, as in the row of other resources;
// a list of whales alone would still set them.
void UIMainMenu::SetPartyRarity(const std::vector<ResourceTypeEnum>& resources, float value) {
  HexWorldParam* param = PartyParam();
  if (!param) return;
  // In a party the whales keep their own rarity.
  for (ResourceTypeEnum resource : resources)
    if (resources.size() == 1 || resource != ResourceTypeEnum::Whale) param->resourceRarity[resource] = Whole(value);
}

void UIMainMenu::UsePartyFogOfWar(bool on) {
  if (HexWorldParam* param = PartyParam()) param->useFogOfWar = on;
}

void UIMainMenu::SetHackGoldParty(float value) {
  if (!PartyOfSession().party) return;
  PartyOfSession().party->hackGold = 10000 * Whole(value);
  if (txtHackGoldParty) txtHackGoldParty->text = GroupThousands(PartyOfSession().party->hackGold);
}

void UIMainMenu::SetHackTechnologyParty(bool on) {
  if (PartyOfSession().party) PartyOfSession().party->hackTechnology = on;
}

void UIMainMenu::SetHackProductionParty(float value) {
  if (!PartyOfSession().party) return;
  PartyOfSession().party->hackProduction = Whole(value);
  if (txtHackProductionParty) txtHackProductionParty->text = std::to_string(PartyOfSession().party->hackProduction) + "x";
}

void UIMainMenu::SetHackWarParty(bool on) {
  if (PartyOfSession().party) PartyOfSession().party->hackWar = on;
}

// Unlike SelectCustomMap, this knows no online entry: an index above 0 is read as a file in the
// maps folder.
void UIMainMenu::SelectCustomMapForParty(int index) {
  Session().customMapSelected = CustomMapOf(dropDownCustomMapParty, index);
}

// ---------------------------------------------------------------- the party's pages

namespace {
// Either page may be null and is then skipped. The hiding comes last, so the same page given twice
// ends up hidden.
void Swap(engine::GameObject* shown, engine::GameObject* hidden) {
  if (shown) shown->SetActive(true);
  if (hidden) hidden->SetActive(false);
}
}  // namespace

void UIMainMenu::ShowWorldConfigParty() { Swap(panWorldConfigParty, panCreateParty); }
void UIMainMenu::ReturnFromWorldConfigParty() { Swap(panCreateParty, panWorldConfigParty); }

void UIMainMenu::ShowWorldConfigPartyPage(int page) {
  const std::array<engine::GameObject*, 4> pages{panWorldConfigParty, panWorldConfigParty2, panWorldConfigParty3,
                                                 panWorldConfigParty4};
  if (page < 2 || page > 4) return;
  // Page numbers count from 1 and the array from 0: page 3 shows pages[2] and hides pages[1].
  Swap(pages[static_cast<size_t>(page - 1)], pages[static_cast<size_t>(page - 2)]);
  if (page == 4 && dropDownNumAI) dropDownNumAI->interactable = true;
}

void UIMainMenu::ReturnFromWorldConfigPartyPage(int page) {
  const std::array<engine::GameObject*, 4> pages{panWorldConfigParty, panWorldConfigParty2, panWorldConfigParty3,
                                                 panWorldConfigParty4};
  if (page < 2 || page > 4) return;
  // The reverse of ShowWorldConfigPartyPage: leaving page 3 shows pages[1] and hides pages[2].
  Swap(pages[static_cast<size_t>(page - 2)], pages[static_cast<size_t>(page - 1)]);
}

// The computers' level, the start era and the victory rules are each device's own: no party page
// sets them, and the rarities lead to the hack options.
void UIMainMenu::ShowHackModeParty() { Swap(panHackModeParty, panWorldConfigParty4); }
void UIMainMenu::ReturnFromHackModeParty() { Swap(panWorldConfigParty4, panHackModeParty); }
// Goes from the last page straight back to the party, without passing the pages between. Nothing
// needs saving here, as the handlers have already written their values.
void UIMainMenu::FinishWorldConfigParty() { Swap(panCreateParty, panHackModeParty); }

}  // namespace tarnwick::shared::ui
