// The city screen's markers over the map (worked hexes, hexes for sale) and the management
// mode's drop-down.
#include <algorithm>
#include <cmath>

#include "engine/UILayout.h"
#include "model/Global.h"
#include "model/HexWorld.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/RulesHooks.h"
#include "rules/RulesMath.h"
#include "ui/InCityUIHelper.h"
#include "ui/UIDropDownHelper.h"
#include "ui/UiBuild.h"

namespace tarnwick::shared::ui {

using namespace build;
using game::City;
using hex::HexData;
using vardo::Global;
using vardo::Session;

namespace {

// Markers stand this high over their hex, in world units.
constexpr float kMarkerHeight = 15;
// A marker's layout units are drawn this many pixels wide.
constexpr float kMarkerScale = 3;
// Side of a yield icon and also the step between two icons, in layout units: 8 units are drawn 24
// pixels wide.
constexpr float kIcon = 8;

// Null without a world or without a scene on it, so callers test the result before use.
hex::IWorldSceneHooks* SceneHooks() {
  return hex::HexWorld::instance ? hex::HexWorld::instance->sceneHooks() : nullptr;
}

// A marker: a widget over the hex, through the camera, its centre on the hex.
engine::GameObject& MakeMarker(engine::GameObject& parent, const char* name, const HexData& hex,
                               glm::vec2 size) {
  // The position given here is only a start: the anchor sets the real one from the hex. The root
  // takes no clicks itself, so only the button inside a marker reacts.
  auto* root = Add<eui::Widget>(parent, name, {0, 0}, size);
  root->pivot = {0.5f, 0.5f};
  root->scale = kMarkerScale;
  root->raycastTarget = false;
  auto* anchor = root->gameObject().AddComponent<eui::WorldAnchor>();
  if (hex::HexWorld::instance)
    anchor->SetWorldPosition(hex::HexWorld::instance->HexToPixel3(hex.worldPosition, kMarkerHeight));
  anchor->Place();
  return root->gameObject();
}

}  // namespace

// ---- Worked hexes ----

std::string WorkingTerrainHelper::YieldSprite(const char* kind, int value) {
  // A value of 3 for "food" gives "CityScreen/food_3", and 7 gives "CityScreen/food_big". Callers
  // pass values above 0 only.
  return std::string("CityScreen/") + kind + (value >= 5 ? std::string("_big") : "_" + std::to_string(value));
}

// Removes the sale markers too, since both kinds hang under the same parent.
void InCityUIHelper::ClearWorkingTerrains() {
  if (uiWorkingTerrainsObject) ClearChildren(*uiWorkingTerrainsObject);
}

// Adds markers without removing old ones, so ClearWorkingTerrains has to run first or they double
// up. The custom mode shows all the city's hexes, so that idle ones can be picked; the other modes
// show just the worked ones. Mountains get no marker in either case.
void InCityUIHelper::LoadWorkingTerrains() {
  City* city = citySelected;
  if (!city || !uiWorkingTerrainsObject) return;
  const bool custom = city->manage == CityManageEnum::Custom;
  const std::vector<HexData*> hexes = custom ? city->ownedTerrains : city->workingTerrains;
  for (HexData* hex : hexes) {
    if (!hex || hex->biome == hex::BiomeEnum::Mountain) continue;
    engine::GameObject& marker =
        MakeMarker(*uiWorkingTerrainsObject, "uiWorkingTerrainObject", *hex, {16, 16});
    auto* helper = marker.AddComponent<WorkingTerrainHelper>();
    helper->cityUIHelper = this;
    helper->workingIcon = "CityScreen/working";
    helper->nonWorkingIcon = "CityScreen/nonWorking";
    // The toggle: a two-picture button, centred on the hex. A click the rules refuse (no
    // inhabitant free) keeps the picture of the hex's state.
    auto* button = Add<UISwapButton>(marker, "btnWorkButton", {0, 0}, {16, 16});
    // Init finds the button as the parent of this picture, so the picture must be the button's
    // child and be set before Init runs. It ignores clicks so that they reach the button.
    helper->btnWork = Add<eui::Image>(button->gameObject(), "btnWork", {1, 1}, {14, 14});
    helper->btnWork->raycastTarget = false;
    button->imageButton = helper->btnWork;
    button->spriteOn = helper->workingIcon;
    button->spriteOff = helper->nonWorkingIcon;
    button->SwapButtonClicked.AddListener(
        [self = engine::ObjectRef<WorkingTerrainHelper>(helper), swap = engine::ObjectRef<UISwapButton>(button)](bool) {
          WorkingTerrainHelper* h = self.get();
          if (h) h->Click();
          if (h && swap) swap->IsOn(h->isWorking);
        });
    helper->Init(hex, city);
    button->IsOn(helper->isWorking);
    // Hides the toggle alone: the yields are a child of the marker, not of the button, and stay
    // visible.
    if (!custom) button->gameObject().SetActive(false);
  }
}

// The start state comes from the city's list of worked hexes, which Click keeps in step with
// isWorking from then on.
void WorkingTerrainHelper::Init(HexData* h, City* c) {
  hex = h;
  city = c;
  isWorking = std::find(city->workingTerrains.begin(), city->workingTerrains.end(), hex) !=
              city->workingTerrains.end();
  btnWork->sprite = isWorking ? workingIcon : nonWorkingIcon;
  // The city's own hex is worked at all times, so its toggle is locked. Click refuses it as well.
  if (hex->worldPosition == city->position)
    if (auto* button = btnWork->transform().parent()->gameObject().GetComponent<UISwapButton>())
      button->interactable = false;
  int food = 0, production = 0, gold = 0, search = 0;
  hex->GetFoodProductionGold(food, production, gold, search);
  // Counts the kinds with something to show, which sets the width of the row. Search is read with
  // the others but has no icon.
  const int n = (food > 0) + (production > 0) + (gold > 0);
  if (n == 0) return;
  // One row of icons centred on the marker, under the toggle (layout y grows downward).
  auto* row = Add<eui::Widget>(gameObject(), "Yields", {8, 8}, {0, 0});
  row->raycastTarget = false;
  row->transform().SetSiblingIndex(0);
  int i = 0;
  auto icon = [&](const char* kind, int value, int childPosition) {
    // x is the centre of the icon, as the pivot is in its middle. Two icons stand at -4 and 4,
    // three at -8, 0 and 8.
    auto* image = Add<eui::Image>(row->gameObject(), kind, {-4.0f * (n - 1) + kIcon * i, 10}, {kIcon, kIcon});
    image->pivot = {0.5f, 0.5f};
    image->raycastTarget = false;
    image->sprite = YieldSprite(kind, value);
    // The wanted place is cut to the last one present: gold asks for place 2, but gets 0 when it
    // is the only icon.
    image->transform().SetSiblingIndex(std::min(childPosition, row->transform().childCount() - 1));
    ++i;
  };
  if (food > 0) icon("food", food, 0);
  if (production > 0) icon("production", production, 1);
  if (gold > 0) icon("gold", gold, 2);
}

// Changes the city's list at once and then recomputes what depends on it. A refused click returns
// before anything has changed, so nothing is sent for it.
void WorkingTerrainHelper::Click() {
  if (!city || !hex || hex->worldPosition == city->position) return;
  auto& worked = city->workingTerrains;
  if (isWorking) {
    isWorking = false;
    worked.erase(std::remove(worked.begin(), worked.end(), hex), worked.end());
    btnWork->sprite = nonWorkingIcon;
  } else {
    // The city's own hex and one per inhabitant.
    if (static_cast<int>(worked.size()) >= city->size + 1) return;
    isWorking = true;
    worked.push_back(hex);
    btnWork->sprite = workingIcon;
  }
  // The city's totals come first, because the screen shows them; the city is sent once they are up
  // to date.
  city->UpdateNumbers();
  if (cityUIHelper) cityUIHelper->UpdateNumbers();
  InCityUIHelper::SendCity(city);
}

std::vector<WorkingTerrainHelper*> InCityUIHelper::workingMarkers() const {
  return RowsOf<WorkingTerrainHelper>(uiWorkingTerrainsObject);
}

std::vector<BuyingTerrainHelper*> InCityUIHelper::buyingMarkers() const {
  return RowsOf<BuyingTerrainHelper>(uiWorkingTerrainsObject);
}

// ---- Hexes for sale ----

float InCityUIHelper::TilePriceFactor(const City& city) {
  // The reductions are points taken off the factor, not shares of what is left: the ability with
  // Krepost gives 50 - 33 = 17, and both buildings without the ability give 42.
  float f = 100;
  if (city.owner)
    for (const auto& a : city.owner->abilities)
      if (a.ability == game::CivilizationAbilityEnum::DiscountTile50) {
        f = 50;
        break;
      }
  if (city.HasBuilding(game::BuildingTypeEnum::Krepost)) f -= 33;
  if (city.HasBuilding(game::BuildingTypeEnum::WW_Angkor_Wat)) f -= 25;
  return f;
}

int InCityUIHelper::TilePrice(float factor, int distance) {
  // At factor 100 and distance 3 this is (100 * 80 + 80) / 100 = 80.8, and the cast drops the
  // fraction: 80 gold. At factor 50 the same hex costs 40.
  const float price = (factor * static_cast<float>(40 * distance - 40) + 80.0f) / 100.0f;
  // With every discount the factor falls below 0: a hex is then free, never paid for.
  return std::max(0, static_cast<int>(price));
}

// Offers the unowned hexes within five of the city that border its territory. Like
// LoadWorkingTerrains it only adds markers. The price is fixed here and Click charges that figure,
// so a change in discounts shows after the next rebuild.
void InCityUIHelper::PlaceBuyingTerrains() {
  City* city = citySelected;
  const hex::HexWorld* world = hex::HexWorld::instance;
  if (!city || !world || !uiWorkingTerrainsObject) return;
  const float factor = TilePriceFactor(*city);
  for (HexData* candidate : world->GetHexDataInRadius(city->position, 5)) {
    if (!candidate || candidate->territory) continue;
    // Being in range is not enough: a hex must touch one the city already holds. Each purchase can
    // therefore bring further hexes up for sale when the markers are rebuilt.
    const bool touches = std::any_of(candidate->neighbors.begin(), candidate->neighbors.end(),
                                     [city](const HexData* n) { return n && n->territory == city; });
    if (!touches) continue;
    engine::GameObject& marker =
        MakeMarker(*uiWorkingTerrainsObject, "uiBuyingTerrainObject", *candidate, {20, 9});
    auto* helper = marker.AddComponent<BuyingTerrainHelper>();
    helper->cityUIHelper = this;
    auto* button = AddButton(marker, "btnBuyTerrain", {0, 0}, {20, 9});
    helper->txtPrice = Caption(*button);
    helper->txtPrice->fontSize = 5;
    helper->txtPrice->color = {1, 0.922f, 0.016f, 1};
    button->onClick.AddListener([self = engine::ObjectRef<BuyingTerrainHelper>(helper)] {
      if (BuyingTerrainHelper* h = self.get()) h->Click();
    });
    // The distance runs from the city's centre, not from its border, so outer hexes cost more
    // however far the territory reaches. Init writes to txtPrice, which must be set by now.
    helper->Init(TilePrice(factor, candidate->worldPosition.DistanceTo(city->position)), candidate);
  }
}

void BuyingTerrainHelper::Init(int p, HexData* h) {
  price = p;
  hex = h;
  txtPrice->text = std::to_string(price);
}

// Pays, hands the hex to the city, updates the map, rebuilds the markers and sends the city last,
// with all changes in it. Gold equal to the price is enough.
void BuyingTerrainHelper::Click() {
  game::Player* user = Session().userPlayer;
  City* city = cityUIHelper ? cityUIHelper->citySelected : nullptr;
  // A hex another city took since the markers were placed is no longer for sale.
  if (!user || !city || !hex || hex->territory || user->gold < price) return;
  user->gold -= price;
  hex::IWorldSceneHooks* scene = SceneHooks();
  if (scene) scene->UpdateResources();
  // Both records are needed: the worked-hex markers read ownedTerrains, while the sale markers and
  // the test above read the hex's territory.
  city->ownedTerrains.push_back(hex);
  hex->SetTerritory(city);
  if (scene) {
    scene->UpdateCityBorders(city);
    scene->SetMapVisibility(hex->worldPosition.x, hex->worldPosition.y, hex::HexVisibility::Visible, 0);
    if (game::IsNetworkGame())
      scene->SetMapVisibilityForParty(hex->worldPosition.x, hex->worldPosition.y, true, 0, city->owner);
  }
  // Copied to locals so that the steps after Destroy need none of this marker's own fields.
  InCityUIHelper* screen = cityUIHelper;
  HexData* bought = hex;
  // The markers are rebuilt; this one, whose button is still running, leaves them now and
  // goes at the end of the frame.
  gameObject().SetActive(false);
  // Taken out of the container first, so that the clearing in RefreshWorkingTerrains does not
  // reach this marker while its click is still running.
  transform().SetParent(nullptr, false);
  gameObject().scene().Destroy(&gameObject());
  screen->RefreshWorkingTerrains();
  game::RulesHooks().UpdateBigMap(bought);
  // Outside the custom mode the city applies its mode again with the new hex among its own. That
  // can change which hexes are worked, hence the second rebuild. The call goes to the city
  // directly because UIExpansionHelper::SetManage skips a mode that is already set.
  if (city->manage != CityManageEnum::Custom) {
    city->SetManage(city->manage);
    screen->RefreshWorkingTerrains();
  }
  InCityUIHelper::SendCity(city);
}

// Clearing must come first, since the two steps after it only add markers.
void InCityUIHelper::RefreshWorkingTerrains() {
  ClearWorkingTerrains();
  LoadWorkingTerrains();
  PlaceBuyingTerrains();
  UpdateNumbers();
}

// ---- The management mode ----

void InCityUIHelper::InitExpansion() {
  // Shows the drop-down folded, with the city's mode as its heading. Without a city, or with a
  // mode that has no row, the heading and the toggles keep what they had.
  expansionHelper->gameObject().SetActive(true);
  expansionHelper->CloseDropDown();
  City* city = citySelected;
  if (!city) return;
  UIManageButtonHelper* chosen = expansionHelper->Row(city->manage);
  if (!chosen) return;
  expansionHelper->txtManage->text = chosen->txtManage->text;
  // Exactly one row ends up on. The toggles are set without notifying, so that showing the mode
  // does not count as choosing it.
  for (UIManageButtonHelper* row :
       {expansionHelper->btnBalanced, expansionHelper->btnCustom, expansionHelper->btnExpansion,
        expansionHelper->btnProduction, expansionHelper->btnGold})
    row->toggle->SetIsOnWithoutNotify(row == chosen);
}

void InCityUIHelper::DisableExpansion() { expansionHelper->gameObject().SetActive(false); }

// Null when no row carries the mode; rows not yet set are skipped.
UIManageButtonHelper* UIExpansionHelper::Row(CityManageEnum manage) const {
  for (UIManageButtonHelper* row : {btnExpansion, btnProduction, btnBalanced, btnCustom, btnGold})
    if (row && row->manage == manage) return row;
  return nullptr;
}

void UIExpansionHelper::OpenDropDown() { panelDropDown->SetActive(true); }
void UIExpansionHelper::CloseDropDown() { panelDropDown->SetActive(false); }
void UIExpansionHelper::OpenCloseDropDown() { panelDropDown->SetActive(!panelDropDown->activeSelf()); }

// Picking the mode already in force, or picking without a city, just folds the list: nothing is
// rebuilt or sent.
void UIExpansionHelper::SetManage(CityManageEnum manage, const std::string& name) {
  City* city = cityHelper ? cityHelper->citySelected : nullptr;
  if (city && manage != city->manage) {
    txtManage->text = name;
    // The city changes before the markers are rebuilt, because they depend on its mode and on its
    // worked hexes.
    city->SetManage(manage);
    cityHelper->RefreshWorkingTerrains();
    InCityUIHelper::SendCity(city);
  }
  CloseDropDown();
}

void UIManageButtonHelper::SetToggle() {
  // Forced on, so that pressing the row already chosen does not leave it switched off. No
  // notification goes out, which keeps this from being triggered again by its own change.
  toggle->SetIsOnWithoutNotify(true);
  if (expansionHelper) expansionHelper->SetManage(manage, txtManage->text);
}

}  // namespace tarnwick::shared::ui
