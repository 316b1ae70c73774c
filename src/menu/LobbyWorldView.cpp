// The read-only view of a party's world settings, opened from the party's row before joining.
#include <climits>
#include <string>
#include <tuple>
#include <vector>

#include "menu/Lobby.h"
#include "menu/MainMenu.h"
#include "menu/MenuWidgets.h"
#include "model/HexWorldParam.h"
#include "net/Party.h"
#include "ui/UiBuild.h"

namespace tarnwick::shared::ui {

using build::Tr;
using game::ResourceTypeEnum;

namespace {

// Sets the bar without running a handler, then writes the number from the slider and not from the
// argument, so that both agree after the slider has limited or rounded the value: 75 on a bar that
// ends at 60 reads as the bar's own value.
void Show(engine::ui::Slider* slider, float value) {
  if (!slider) return;
  slider->SetValueWithoutNotify(value);
  if (auto* number = engine::ui::Find<engine::ui::Label>(slider->gameObject(), "value"))
    number->text = std::to_string(static_cast<int>(slider->value()));
}

// A resource missing from the map counts as rarity 0. The lookup uses find because the settings
// are const and must not gain an entry.
int Rarity(const hex::HexWorldParam& param, ResourceTypeEnum resource) {
  const auto it = param.resourceRarity.find(resource);
  return it == param.resourceRarity.end() ? 0 : it->second;
}

}  // namespace

// Copies the settings into the controls that BuildPartyWorldView created. Controls that are
// missing are skipped, and the setters used on the sliders and the toggle do not notify, so
// showing another party's world changes no setting of this device.
void UIPartyWorldConfigHelper::InitFromWorldConfig(const hex::HexWorldParam& param, UIMainMenu* mm) {
  mainMenu = mm;
  Show(sliderNbVeryBigIslands, static_cast<float>(param.numExtraBigIslands));
  Show(sliderNbBigIslands, static_cast<float>(param.numBigIslands));
  Show(sliderNbMediumIslands, static_cast<float>(param.numMedIslands));
  Show(sliderNbSmallIslands, static_cast<float>(param.numSmallIslands));
  // The bar counts in steps of five, and the integer division drops the rest: an amount of 17
  // shows as 3.
  Show(sliderResourceAmount, static_cast<float>(param.resourcesAmount / 5));
  // The toggle says the opposite of the stored flag: random biomes are on when isIsland is false.
  if (toggleRandomBiome) toggleRandomBiome->SetIsOnWithoutNotify(!param.isIsland);
  if (txtClimat) txtClimat->text = Tr(ToString(param.worldClimat()));
  const std::pair<engine::ui::Slider*, int> terrains[] = {
      {sliderPlain, param.plainPercent},   {sliderGrass, param.grassPercent},   {sliderForest, param.forestPercent},
      {sliderJungle, param.junglePercent}, {sliderDesert, param.desertPercent}, {sliderTundra, param.tundraPercent},
      {sliderLake, param.lakePercent},     {sliderMarsh, param.marshPercent}};
  for (auto [slider, percent] : terrains) Show(slider, static_cast<float>(percent));
  using R = ResourceTypeEnum;
  // The last bar stands for the other resources together and takes its value from Fish.
  const std::pair<engine::ui::Slider*, R> rarities[] = {
      {sliderAluminium, R::Aluminium}, {sliderCoal, R::Coal},       {sliderHorse, R::Horse},
      {sliderIron, R::Iron},           {sliderMarble, R::Marble},   {sliderOil, R::Oil},
      {sliderStone, R::Stone},         {sliderUranium, R::Uranium}, {sliderGems, R::Gems},
      {sliderOthers, R::Fish}};
  for (auto [slider, resource] : rarities) Show(slider, static_cast<float>(Rarity(param, resource)));
  // Shown last, when the controls already hold this party's values.
  gameObject().SetActive(true);
}

void UIPartyWorldConfigHelper::Close() { gameObject().SetActive(false); }

// Does nothing until the menu has its view and the party has its world settings; otherwise the one
// shared view is filled again for this row's party.
void UIPartyInfoHelper::ShowWorld() {
  if (!mainMenu || !mainMenu->worldConfigParty || !party || !party->worldParam) return;
  mainMenu->worldConfigParty->InitFromWorldConfig(*party->worldParam, mainMenu);
}

}  // namespace tarnwick::shared::ui

namespace tarnwick::vardo::menu {

namespace eui = engine::ui;
namespace build = shared::ui::build;
using build::Tr;
using shared::ui::UIPartyWorldConfigHelper;

// Creates the panel once, stores it in the menu as worldConfigParty and leaves it hidden.
// ShowWorld later fills and opens it for whichever row asks. The table below drives the layout, so
// a new setting needs a row here, a slider field in the view and a line in InitFromWorldConfig.
void BuildPartyWorldView(shared::ui::UIMainMenu& menu, engine::GameObject& canvas) {
  constexpr glm::vec2 kView{1000, 560};
  // Half of what the screen has left over on each axis puts the panel in the middle.
  auto* panel = build::Add<eui::Image>(canvas, "worldConfigParty", (widgets::kScreen - kView) * 0.5f, kView);
  panel->color = build::kPanelColor;
  panel->color.a = 1;  // over the party list
  engine::GameObject& o = panel->gameObject();
  auto* view = o.AddComponent<UIPartyWorldConfigHelper>();
  view->mainMenu = &menu;
  menu.worldConfigParty = view;
  build::AddLabel(o, "txtWorldConfigPartyTitle", {30, 14}, {600, 40}, 26, build::kTitleColor)->text = Tr("World");

  // Three columns of the settings, shown and never changed here.
  using V = UIPartyWorldConfigHelper;
  // One line of the view: the control's name, the key of its caption, the view's field that
  // receives the slider, and the bar's upper end.
  struct Row {
    const char* name;
    const char* key;
    eui::Slider* V::*slider;
    float max;
  };
  // The upper ends fit the values that InitFromWorldConfig passes. Resources end at 6 because that
  // value is already divided by five, so a full bar means an amount of 30.
  const std::vector<std::vector<Row>> columns{
      {{"sliderNbVeryBigIslands", "Very big islands", &V::sliderNbVeryBigIslands, 60},
       {"sliderNbBigIslands", "Big islands", &V::sliderNbBigIslands, 60},
       {"sliderNbMediumIslands", "Medium islands", &V::sliderNbMediumIslands, 60},
       {"sliderNbSmallIslands", "Small islands", &V::sliderNbSmallIslands, 60},
       {"sliderResourceAmount", "Resources", &V::sliderResourceAmount, 6}},
      {{"sliderPlain", "Plain", &V::sliderPlain, 40},
       {"sliderGrass", "Grass", &V::sliderGrass, 40},
       {"sliderForest", "Forest", &V::sliderForest, 40},
       {"sliderJungle", "Jungle", &V::sliderJungle, 40},
       {"sliderDesert", "Desert", &V::sliderDesert, 40},
       {"sliderTundra", "Tundra", &V::sliderTundra, 40},
       {"sliderLake", "Lake", &V::sliderLake, 40},
       {"sliderMarsh", "Marsh", &V::sliderMarsh, 40}},
      {{"sliderAluminium", "Aluminium", &V::sliderAluminium, 100},
       {"sliderCoal", "Coal", &V::sliderCoal, 100},
       {"sliderHorse", "Horse", &V::sliderHorse, 100},
       {"sliderIron", "Iron", &V::sliderIron, 100},
       {"sliderMarble", "Marble", &V::sliderMarble, 100},
       {"sliderOil", "Oil", &V::sliderOil, 100},
       {"sliderStone", "Stone", &V::sliderStone, 100},
       {"sliderUranium", "Uranium", &V::sliderUranium, 100},
       {"sliderGems", "Gold and gems", &V::sliderGems, 100},
       {"sliderOthers", "Other resources", &V::sliderOthers, 100}}};
  // Columns start at x 30, 350 and 670, rows at y 70 and then every 40. The longest column has ten
  // rows, so its last one lies at 430, above the close button at 490.
  float x = 30;
  for (const auto& column : columns) {
    float y = 70;
    for (const Row& row : column) {
      // Named apart from the set-up's own sliders, which the menu finds by name.
      const std::string name = std::string("party") + row.name;
      build::AddLabel(o, name + "Key", {x, y + 3}, {140, 26}, 16)->text = Tr(row.key);
      // A bar filled up to the value, the number beside it: nothing here looks movable.
      auto* slider = build::Add<eui::Slider>(o, name, {x + 145, y + 8}, {110, 14});
      // The steps are whole numbers, like the settings shown, and Show prints the value as an
      // integer.
      slider->SetWholeNumbers(true);
      slider->SetMaxValue(row.max);
      slider->interactable = false;
      slider->hasHandle = false;
      slider->showValue = false;
      // A string, not a literal: GCC 12 inlines the literal's assignment into a false -Wrestrict.
      build::AddLabel(slider->gameObject(), "value", {118, -6}, {40, 26}, 16)->text = std::string(1, '0');
      // The member pointer puts the slider into its own field of the view, where
      // InitFromWorldConfig looks for it.
      view->*row.slider = slider;
      y += 40;
    }
    x += 320;
  }
  // The first column has only five rows and its last begins at 230, which leaves room below it for
  // the toggle and the climate.
  view->toggleRandomBiome = build::Add<eui::Toggle>(o, "partyToggleRandomBiome", {30, 290}, {240, 30});
  view->toggleRandomBiome->interactable = false;
  build::AddLabel(view->toggleRandomBiome->gameObject(), "partyToggleRandomBiomeKey", {40, 0}, {200, 30}, 16)
      ->text = Tr("Random biomes");
  build::AddLabel(o, "txtClimatKey", {30, 333}, {140, 26}, 16)->text = Tr("Climate");
  view->txtClimat = build::AddLabel(o, "txtClimat", {175, 333}, {150, 26}, 16, build::kTitleColor);
  view->txtClimat->shrinkToFit = true;
  // The button is a child of the panel that carries the view, so the captured pointer is used only
  // from within that same object.
  build::AddButton(o, "btnCloseWorldConfigParty", {kView.x - 230, kView.y - 70}, {200, 44}, Tr("Close"))
      ->onClick.AddListener([view] { view->Close(); });
  // Hidden until a row asks for it.
  o.SetActive(false);
}

}  // namespace tarnwick::vardo::menu
