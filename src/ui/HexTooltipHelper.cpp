/*
 * Builds one hidden tooltip panel and refills it for whichever hex is asked about. ShowHexTooltip
 * gathers the terrain's figures and the resource's data, then hands them to DisplayAt, which
 * places the panel, writes its labels, picks its size and shows it. Create must have run first,
 * because the other methods use the widget pointers it stores without testing them.
 */
#include "ui/HexTooltipHelper.h"

#include "engine/Screen.h"
#include "model/GameData.h"
#include "model/HexData.h"
#include "ui/UiBuild.h"

namespace tarnwick::shared::ui {

using namespace build;
using hex::BiomeEnum;

// The figures stand in the order food, production, gold. A value outside the cases gets an empty
// key, which ShowHexTooltip turns into a blank terrain name.
TooltipYield TooltipYieldOf(BiomeEnum biome) {
  switch (biome) {
    case BiomeEnum::Ocean:
      return {"Ocean", 1, 0, 1};
    case BiomeEnum::Marsh:
      return {"Marsh", -1, 0, 0};
    case BiomeEnum::Ice:
      return {"Ice", 0, 0, 0};
    case BiomeEnum::Lake:
      return {"Lake", 2, 0, 1};
    case BiomeEnum::Mountain:
      return {"Mountain", 0, 0, 0};
    case BiomeEnum::Hill:
      return {"Hill", 0, 2, 0};
    case BiomeEnum::Plain:
      return {"Plain", 1, 1, 0};
    case BiomeEnum::Grassland:
      return {"Grassland", 2, 0, 0};
    case BiomeEnum::Forest:
      return {"Forest", 1, 1, 0};
    case BiomeEnum::Jungle:
      return {"Jungle", 2, 1, 0};
    case BiomeEnum::Desert:
      return {"Desert", 0, 0, 0};
    case BiomeEnum::Tundra:
      return {"Tundra", 1, 0, 0};
  }
  return {"", 0, 0, 0};
}

namespace {

// A caption on the left and its figure on the right, one row of the panel.
eui::Label* AddRow(engine::GameObject& panel, const std::string& name, const char* caption, float y) {
  // The "Caption" ending matters: DisplayAt finds the bonus captions by the name ending
  // "BonusCaption", so "txtFoodBonusCaption" is switched with the resource rows and
  // "txtFoodCaption" is not.
  AddLabel(panel, name + "Caption", {14, y}, {150, 24}, 16, {0.8f, 0.84f, 0.9f, 1})->text = Tr(caption);
  return AddLabel(panel, name, {170, y}, {116, 24}, 17);
}

}  // namespace

HexTooltipHelper* HexTooltipHelper::Create(engine::GameObject& canvas) {
  auto* root = Add<eui::Widget>(canvas, "HexTooltip", {0, 0}, {0, 0});
  // Neither the root nor the panel takes part in raycasts, so the tooltip does not catch the
  // pointer over the map.
  root->raycastTarget = false;
  auto* self = root->gameObject().AddComponent<HexTooltipHelper>();
  self->_currentRectTransform = root;
  // The pivot is the top-left corner: the clamping below relies on it.
  auto* panel = Add<eui::Image>(root->gameObject(), "panel", {0, 0}, kPlainSize);
  panel->color = kPanelColor;
  panel->raycastTarget = false;
  self->panel = panel;
  engine::GameObject& p = panel->gameObject();
  self->txtTerrain = AddLabel(p, "txtTerrain", {14, 8}, {272, 28}, 20, kTitleColor);
  self->txtFood = AddRow(p, "txtFood", "Food", 38);
  self->txtProduction = AddRow(p, "txtProduction", "Production", 62);
  self->txtGold = AddRow(p, "txtGold", "Gold", 86);
  self->txtResource = AddLabel(p, "txtResource", {14, 114}, {272, 26}, 18, kTitleColor);
  // The resource's name ends at 114 + 26 = 140, inside the plain height of 146; from here on the
  // rows need the larger panel, whose last row ends at 276 of 280.
  self->imgResource = Add<eui::Image>(p, "imgResource", {14, 146}, {40, 40});
  self->imgResource->raycastTarget = false;
  self->imgResource->preserveAspect = true;
  self->txtImprovement = AddLabel(p, "txtImprovement", {62, 154}, {224, 26}, 16);
  self->txtFoodBonus = AddRow(p, "txtFoodBonus", "Food", 186);
  self->txtProdBonus = AddRow(p, "txtProdBonus", "Production", 208);
  self->txtGoldBonus = AddRow(p, "txtGoldBonus", "Gold", 230);
  self->txtSearchBonus = AddRow(p, "txtSearchBonus", "Research", 252);
  // The panel alone is hidden, not the root with the script; DisplayAt and Hide switch the same
  // widget.
  p.SetActive(false);
  return self;
}

void HexTooltipHelper::DisplayAt(const std::string& terrain, int food, int production, int gold,
                                 const std::string& resourceIcon, const std::string& resource, int bonusFood,
                                 float x, float y, int bonusProd, int bonusGold, int bonusSearch,
                                 const std::string& impNeeded) {
  const float width = panel->size.x, height = panel->size.y;
  // The script's own widget scales the panel on screen.
  const float own = _currentRectTransform ? _currentRectTransform->scale : 1.0f;
  const float sx = own, sy = own;
  const auto screenWidth = static_cast<float>(engine::Screen::width());
  // The panel grows right and down from its point, so the right and bottom edges are the ones
  // tested. At scale 1 on a 1280 wide screen, x = 1100 with width 300 becomes 980; y = 100 with
  // height 146 becomes 146.
  if (x + width * sx > screenWidth) x = screenWidth - width * sx;
  if (y - height * sy < 0) y = height * sy;
  _vec3Position = {x, y, _vec3Position.z};
  // Screen points count from the bottom, the layout from the top.
  panel->anchoredPosition = {x, static_cast<float>(engine::Screen::height()) - y};

  txtTerrain->text = terrain;
  txtFood->text = std::to_string(food);
  txtProduction->text = std::to_string(production);
  txtGold->text = std::to_string(gold);
  txtResource->text = resource;
  txtFoodBonus->text = "+" + std::to_string(bonusFood);
  txtProdBonus->text = "+" + std::to_string(bonusProd);
  txtGoldBonus->text = "+" + std::to_string(bonusGold);
  txtSearchBonus->text = "+" + std::to_string(bonusSearch);
  txtImprovement->text = impNeeded;

  // The icon decides the layout, not the resource: a resource without an icon still shows its
  // name, in the small panel.
  const bool withIcon = !resourceIcon.empty();
  panel->size = withIcon ? kIconSize : kPlainSize;
  imgResource->sprite = resourceIcon;
  // The resource's rows belong to the larger panel.
  for (eui::Widget* part :
       {static_cast<eui::Widget*>(imgResource), static_cast<eui::Widget*>(txtImprovement),
        static_cast<eui::Widget*>(txtFoodBonus), static_cast<eui::Widget*>(txtProdBonus),
        static_cast<eui::Widget*>(txtGoldBonus), static_cast<eui::Widget*>(txtSearchBonus)})
    part->SetActive(withIcon);
  // The captions have no fields of their own, so they are found among the panel's children by
  // name.
  for (engine::Transform* child : panel->transform().children())
    if (child->gameObject().name().ends_with("BonusCaption")) child->gameObject().SetActive(withIcon);
  panel->SetActive(true);
}

void HexTooltipHelper::ShowHexTooltip(const hex::HexData& hex, float x, float y) {
  // Returns without hiding anything: a tooltip already on screen stays until Hide is called.
  if (hex.visibility != hex::HexVisibility::Visible) return;
  const TooltipYield yield = TooltipYieldOf(hex.biome);
  const std::string terrain = *yield.key ? Tr(yield.key) : std::string();
  // A river adds one food to the biome's figure, so a marsh goes from -1 to 0 and a desert from 0
  // to 1.
  const int food = yield.food + (hex.hasRiver ? 1 : 0);
  std::string resource, improvement, icon;
  int bonusFood = 0, bonusProd = 0, bonusGold = 0, bonusSearch = 0;
  const auto* data = game::GameData::instance;
  if (hex.resourceType != game::ResourceTypeEnum::None && data) {
    resource = Tr(ToString(hex.resourceType));
    if (const auto row = data->GetResourceFromResourceType(hex.resourceType);
        row && !row->improvements.empty()) {
      // The bonuses come from the first improvement listed. Without a row or an improvement they
      // stay 0, while the resource's name and icon are still shown.
      const game::ResourceImprovement& first = row->improvements.front();
      bonusFood = first.food;
      bonusProd = first.production;
      bonusGold = first.gold;
      bonusSearch = first.search;
      improvement = Tr(first.name);
    }
    // Oil takes its improvement's name from the biome, water or land; the bonus figures stay those
    // read above.
    if (hex.resourceType == game::ResourceTypeEnum::Oil)
      improvement = Tr(hex.biome == BiomeEnum::Ocean || hex.biome == BiomeEnum::Lake ? "Offshore Platform"
                                                                                     : "Oil Well");
    icon = data->GetResourceIcon(hex.resourceType);
  }
  // Mind the order: the food bonus comes before x and y, the other three after them, and a swapped
  // int and float would still compile.
  DisplayAt(terrain, food, yield.production, yield.gold, icon, resource, bonusFood, x, y, bonusProd,
            bonusGold, bonusSearch, improvement);
}

void HexTooltipHelper::Hide() { panel->SetActive(false); }

}  // namespace tarnwick::shared::ui
