/*
 * Builds the troop list, the city list and the banners over the cities, and passes the rules'
 * change notices on to whichever row or banner shows the changed object. A list row is cloned from
 * a hidden template, bound, filled and entered in its list's table by unit or city; banners are
 * entered the same way in a table shared per canvas. The hooks at the end go through these tables,
 * so a change refreshes one widget without a search. Objects that drop out of the game are swept
 * by the Update methods, and a destroyed row or banner takes its own entry out.
 */
#include "ui/UITroopsHelper.h"

#include "model/Global.h"
#include "model/HexWorld.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "ui/UIDropDownHelper.h"
#include "ui/UINotificationHelper.h"
#include "ui/UIPlayersHelper.h"
#include "ui/UIUnitPanel.h"
#include "ui/UiBuild.h"
#include "ui/WorldUi.h"

namespace tarnwick::shared::ui {

using namespace build;
using game::City;
using game::Unit;
using vardo::Global;
using vardo::Session;

namespace {

// The scroll view starts 60 down and is 520 - 80 = 440 high, which leaves a margin of 20 at the
// bottom; a row 420 wide leaves 20 on each side.
constexpr glm::vec2 kListPanel{460, 520};
constexpr glm::vec2 kRow{420, 44};
constexpr glm::vec2 kBanner{160, 34};
constexpr float kBannerHeight = 16;  // above the city's hex, in world units

// A list panel at the left of the screen with its title, its close button and a column of rows.
engine::GameObject* ListPanel(engine::GameObject& canvas, const char* name, const char* title,
                              engine::GameObject** grid) {
  auto* root = Add<eui::Panel>(canvas, name, {20, 90}, kListPanel);
  engine::GameObject& object = root->gameObject();
  AddLabel(object, "txtTitle", {20, 14}, {260, 30}, 24, kTitleColor)->text = Tr(title);
  AddButton(object, "btnClose", {kListPanel.x - 120, 12}, {100, 32}, Tr("Close"))
      ->onClick.AddListener([root = engine::ObjectRef<eui::Panel>(root)] {
        // The listener holds an ObjectRef rather than the bare pointer, so a click that comes
        // after the panel is gone does nothing.
        if (eui::Panel* p = root.get()) p->SetActive(false);
      });
  // A row reacts at the press, before a drag may scroll the list.
  auto* view = Add<CustomScrollRect>(object, "Scroll", {20, 60}, {kRow.x, kListPanel.y - 80});
  auto* column = AddColumn(view->gameObject(), "grid", {0, 0}, kRow.x, 4);
  // The view scrolls the column, so rows must be parented to this grid and not to the panel.
  view->content = &column->gameObject();
  *grid = &column->gameObject();
  // The panel starts hidden; the caller gets it as the result and the grid through the out
  // parameter.
  object.SetActive(false);
  return &object;
}

// A row template: a button the size of the row with three texts.
engine::GameObject* RowTemplate(engine::GameObject& panel, const char* name, const char* first,
                                const char* second, const char* third) {
  auto* row = Add<eui::Button>(panel, name, {0, 0}, kRow);
  engine::GameObject& r = row->gameObject();
  // The names given here are the ones Bind looks up in each clone, so the two must be changed
  // together. The texts span 12 to 182, 186 to 346 and 350 to 412 of the row's 420.
  AddLabel(r, first, {12, 10}, {170, 26}, 17);
  AddLabel(r, second, {186, 10}, {160, 26}, 16, {0.85f, 0.85f, 0.85f, 1});
  AddLabel(r, third, {350, 10}, {62, 26}, 17, kTitleColor);
  // The template stays inactive, which is why the Add methods activate each clone.
  r.SetActive(false);
  return &r;
}

}  // namespace

// ---- Troops ----

void UITroopInfoHelper::Bind() {
  txtName = eui::Find<eui::Label>(gameObject(), "txtName");
  txtHealth = eui::Find<eui::Label>(gameObject(), "txtHealth");
  txtAction = eui::Find<eui::Label>(gameObject(), "txtAction");
  buttonSelectUnit = GetComponent<eui::Button>();
  // Clearing first keeps a second Bind from selecting twice per click. It also drops listeners
  // added by others, so Bind has to run before the list adds its own.
  buttonSelectUnit->onClick.RemoveAllListeners();
  buttonSelectUnit->onClick.AddListener([self = engine::ObjectRef<UITroopInfoHelper>(this)] {
    if (UITroopInfoHelper* r = self.get()) r->SelectUnit();
  });
}

// Refreshes health and order only; the name is written once, when the row is made.
void UITroopInfoHelper::UpdateInfo() {
  if (IsLiveUnit(unit)) ShowInfo();
}

// Reads the unit without checking it, so the caller must know that it exists. A unit with 7 of 10
// hit points shows "7 / 10".
void UITroopInfoHelper::ShowInfo() {
  txtHealth->text = std::to_string(unit->currentHitPoints()) + " / " + std::to_string(unit->hitPoints());
  txtAction->text = OrderText(unit->currentAction());
}

// The row can outlast its unit until the list's next Update, hence the check before selecting.
void UITroopInfoHelper::SelectUnit() {
  if (IsLiveUnit(unit)) WorldUi().SelectUnitAndSeeIt(unit);
}

UITroopsHelper* UITroopsHelper::Create(engine::GameObject& canvas) {
  engine::GameObject* grid = nullptr;
  engine::GameObject* panel = ListPanel(canvas, "TroopsPanel", "Troops", &grid);
  auto* self = panel->AddComponent<UITroopsHelper>();
  self->gridTroops = grid;
  // The template hangs under the panel, not the grid, so it is never taken for a row of the list.
  self->troopInfoObject = RowTemplate(*panel, "troopInfoObject", "txtName", "txtAction", "txtHealth");
  // Put on the template so that every clone already carries the component AddUnitHelper asks for.
  self->troopInfoObject->GetComponent<eui::Button>()->gameObject().AddComponent<UITroopInfoHelper>();
  return self;
}

UITroopInfoHelper* UITroopsHelper::AddUnitHelper(Unit* unit) {
  engine::GameObject* row = gameObject().scene().Instantiate(*troopInfoObject, &gridTroops->transform());
  row->SetActive(true);
  auto* helper = row->GetComponent<UITroopInfoHelper>();
  helper->Bind();
  helper->unit = unit;
  // The type's name is preferred; the unit's own name serves when it has no type.
  helper->txtName->text = unit->type ? unit->type->name : unit->name;
  // The unit given is live even before its owner lists it, as a loaded game's units are placed.
  helper->ShowInfo();
  // OnDestroy reaches the table through this link, so without it the entry would stay behind.
  helper->list = this;
  rowsByUnit.Set(unit, helper);
  // Added after Bind, which clears the listeners. A click thus both selects the unit and hides the
  // list.
  helper->buttonSelectUnit->onClick.AddListener([] { WorldUi().HideUITroops(); });
  return helper;
}

void UITroopsHelper::RemoveUnit(Unit* unit) {
  // rows() returns a separate vector, so destroying rows does not disturb the loop.
  for (UITroopInfoHelper* row : rows())
    if (row->unit == unit) gameObject().scene().DestroyImmediate(&row->gameObject());
}

// The list never keeps a link to a row that is gone.
void UITroopInfoHelper::OnDestroy() {
  // The link gives null when the list itself went first, and then there is no table to tidy.
  if (UITroopsHelper* l = list.get()) l->rowsByUnit.Forget(unit, this);
}

std::vector<UITroopInfoHelper*> UITroopsHelper::rows() const { return RowsOf<UITroopInfoHelper>(gridTroops); }

void UITroopsHelper::Update() {
  // A unit gone, or no longer the user's, loses its row; the rules' hooks take most rows at
  // once, so the lists are searched only when they have changed.
  const uint64_t stamp = GameListsStamp();
  if (stamp == checkedAt_) return;
  // The stamp was read before the sweep, so a list change made during it is still noticed at the
  // next Update.
  checkedAt_ = stamp;
  // Liveness is tested before the owner is read, because a dead unit's pointer must not be
  // followed.
  for (UITroopInfoHelper* row : rows())
    if (!IsLiveUnit(row->unit) || row->unit->owner != Session().userPlayer)
      gameObject().scene().DestroyImmediate(&row->gameObject());
}

// ---- Cities ----

void UICityInfoHelper::Bind() {
  txtName = eui::Find<eui::Label>(gameObject(), "txtName");
  txtConstruction = eui::Find<eui::Label>(gameObject(), "txtConstruction");
  txtNbTurns = eui::Find<eui::Label>(gameObject(), "txtNbTurns");
  btnSelectCity = GetComponent<eui::Button>();
  btnSelectCity->onClick.RemoveAllListeners();
  btnSelectCity->onClick.AddListener([self = engine::ObjectRef<UICityInfoHelper>(this)] {
    if (UICityInfoHelper* r = self.get()) r->SelectCity();
  });
}

// The name and construction are read again in full, so one call serves every kind of city change.
void UICityInfoHelper::UpdateInfo() {
  if (!IsLiveCity(city)) return;
  txtName->text = city->name();
  switch (city->constructType()) {
    case ConstructTypeEnum::Unit:
      txtConstruction->text = city->unitInConstruction ? city->unitInConstruction->name : std::string();
      break;
    case ConstructTypeEnum::Building:
      txtConstruction->text =
          city->buildingInConstruction ? city->buildingInConstruction->name : std::string();
      break;
    // With nothing being built, the method returns here and never asks for the turns needed.
    default:
      txtConstruction->text = Tr("Nothing");
      txtNbTurns->text = "-";
      return;
  }
  const int turns = city->TurnsNeeded();
  // A negative count means there is no number to show: -1 gives "~", while 0 gives "0" and 5 gives
  // "5".
  txtNbTurns->text = turns < 0 ? "~" : std::to_string(turns);
}

void UICityInfoHelper::SelectCity() {
  if (IsLiveCity(city)) WorldUi().SelectCity(city);
}

UICitiesHelper* UICitiesHelper::Create(engine::GameObject& canvas) {
  engine::GameObject* grid = nullptr;
  engine::GameObject* panel = ListPanel(canvas, "CitiesPanel", "Cities", &grid);
  auto* self = panel->AddComponent<UICitiesHelper>();
  self->gridCities = grid;
  self->cityInfoObject = RowTemplate(*panel, "cityInfoObject", "txtName", "txtConstruction", "txtNbTurns");
  self->cityInfoObject->GetComponent<eui::Button>()->gameObject().AddComponent<UICityInfoHelper>();
  return self;
}

UICityInfoHelper* UICitiesHelper::AddCityHelper(City* city) {
  engine::GameObject* row = gameObject().scene().Instantiate(*cityInfoObject, &gridCities->transform());
  row->SetActive(true);
  auto* helper = row->GetComponent<UICityInfoHelper>();
  helper->Bind();
  helper->city = city;
  // The city must already be live at this point, since UpdateInfo otherwise leaves the texts
  // unfilled.
  helper->UpdateInfo();
  helper->list = this;
  rowsByCity.Set(city, helper);
  // Unlike a troop row, a city row closes both lists when clicked.
  helper->btnSelectCity->onClick.AddListener([] {
    WorldUi().HideUICities();
    WorldUi().HideUITroops();
  });
  return helper;
}

void UICitiesHelper::RemoveCity(City* city) {
  for (UICityInfoHelper* row : rows())
    if (row->city == city) gameObject().scene().DestroyImmediate(&row->gameObject());
}

void UICityInfoHelper::OnDestroy() {
  if (UICitiesHelper* l = list.get()) l->rowsByCity.Forget(city, this);
}

std::vector<UICityInfoHelper*> UICitiesHelper::rows() const { return RowsOf<UICityInfoHelper>(gridCities); }

void UICitiesHelper::Update() {
  const uint64_t stamp = GameListsStamp();
  if (stamp == checkedAt_) return;
  checkedAt_ = stamp;
  // A city that changes hands loses its row here as well, though its banner stays.
  for (UICityInfoHelper* row : rows())
    if (!IsLiveCity(row->city) || row->city->owner != Session().userPlayer)
      gameObject().scene().DestroyImmediate(&row->gameObject());
}

// ---- Banners ----

CityBanners& CityBanners::On(engine::GameObject& canvas) {
  // Repeated calls for a canvas return the same component, so its banners all share one table.
  if (auto* banners = canvas.GetComponent<CityBanners>()) return *banners;
  return *canvas.AddComponent<CityBanners>();
}

void CityBanners::Update() {
  const uint64_t stamp = GameListsStamp();
  if (stamp == checkedAt_) return;
  checkedAt_ = stamp;
  engine::Transform& canvas = transform();
  // Only dead cities lose their banner; the owner does not matter. Destroy is used rather than
  // DestroyImmediate because the loop goes by child index, and taking a child out at once would
  // shift the next one into a slot already passed.
  for (int i = 0; i < canvas.childCount(); ++i)
    if (auto* banner = canvas.GetChild(i)->gameObject().GetComponent<CityUIHelper>())
      if (!IsLiveCity(banner->city)) gameObject().scene().Destroy(&banner->gameObject());
}

// Up to 10 characters stay whole: "Alexandria" is kept, while "Thessaloniki", with 12, becomes
// "Thessalo...". The result is never longer than 11 characters.
std::string CityUIHelper::ShortName(const std::string& name) {
  return CharacterCount(name) > 10 ? FirstCharacters(name, 8) + "..." : name;
}

CityUIHelper* CityUIHelper::Create(engine::GameObject& canvas, City* city) {
  CityBanners& banners = CityBanners::On(canvas);
  auto* root = Add<eui::Widget>(canvas, "CityBanner", {0, 0}, kBanner);
  root->pivot = {0.5f, 1};
  root->raycastTarget = false;
  engine::GameObject& object = root->gameObject();
  auto* self = object.AddComponent<CityUIHelper>();
  self->btnCity = Add<eui::Button>(object, "btnCity", {0, 0}, {kBanner.x, 26});
  self->imgColor = Add<eui::Image>(object, "imgColor", {0, 0}, {kBanner.x, 26});
  // The colour image covers exactly the button's area, so it must let clicks through or the button
  // would get none.
  self->imgColor->raycastTarget = false;
  auto* size = Add<eui::Image>(object, "citySizeObject", {2, 2}, {24, 22});
  size->color = {0, 0, 0, 0.6f};
  size->raycastTarget = false;
  self->citySizeObject = &size->gameObject();
  self->txtCitySize = AddLabel(*self->citySizeObject, "txtCitySize", {0, 0}, {24, 22}, 16);
  self->txtCitySize->alignment = eui::TextAlignment::MiddleCenter;
  self->txtCityName = AddLabel(object, "txtCityName", {30, 3}, {100, 22}, 16);
  auto* info = Add<eui::Widget>(object, "cityInfoObject", {0, 0}, kBanner);
  info->raycastTarget = false;
  self->cityInfoObject = &info->gameObject();
  auto* shield = Add<eui::Image>(*self->cityInfoObject, "Shield", {kBanner.x - 30, 2}, {28, 22});
  shield->color = {0.1f, 0.1f, 0.1f, 0.6f};
  shield->raycastTarget = false;
  self->txtCityDefense = AddLabel(*self->cityInfoObject, "txtCityDefense", {kBanner.x - 29, 3}, {26, 20}, 14,
                                  {0.75f, 0.9f, 1, 1});
  self->txtCityDefense->alignment = eui::TextAlignment::MiddleCenter;
  Add<eui::Image>(*self->cityInfoObject, "HealthBack", {0, 28}, {kBanner.x, 6})->color = {0.1f, 0, 0, 0.8f};
  // Lies over the dark back image with the same rectangle, so lost health shows as the back
  // appearing.
  self->healthScroll = Add<eui::Image>(*self->cityInfoObject, "healthScroll", {0, 28}, {kBanner.x, 6});
  self->healthScroll->color = {0.3f, 0.85f, 0.3f, 1};
  auto* anchor = object.AddComponent<eui::WorldAnchor>();
  self->city = city;
  // Without a city the banner is still built, but gets no world position, texts or table entry.
  if (city) {
    if (hex::HexWorld::instance)
      anchor->SetWorldPosition(hex::HexWorld::instance->HexToPixel3(city->position, kBannerHeight));
    self->banners = &banners;
    banners.byCity.Set(city, self);
    if (city->owner) self->SetColor({city->owner->color.r, city->owner->color.g, city->owner->color.b, 1});
    self->SetCityName(city->name());
    self->SetCitySize(city->size);
    self->UpdateHealthBar();
    self->UpdateDefense();
  }
  // Comes after the world position is set, so that the placing uses the city's hex.
  anchor->Place();
  return self;
}

void CityUIHelper::Start() {
  // A second Start does nothing, which keeps the click listener from being added twice.
  if (bound_) return;
  bound_ = true;
  btnCity->onClick.AddListener([self = engine::ObjectRef<CityUIHelper>(this)] {
    CityUIHelper* banner = self.get();
    if (banner && IsLiveCity(banner->city)) WorldUi().SelectCity(banner->city);
  });
}

void CityUIHelper::OnDestroy() {
  if (CityBanners* b = banners.get()) b->byCity.Forget(city, this);
}

void CityUIHelper::SetColor(const engine::Color& color) {
  // Each channel is cut to 60 percent and the given alpha is ignored: (1, 0.5, 0) becomes (0.6,
  // 0.3, 0) at 0.92.
  imgColor->color = {color.r * 0.6f, color.g * 0.6f, color.b * 0.6f, 0.92f};
}

void CityUIHelper::SetCityName(const std::string& name) { txtCityName->text = ShortName(name); }
void CityUIHelper::SetCitySize(int size) { txtCitySize->text = std::to_string(size); }
// Hides the shield, defense and health bar together; the name, size and colour hang on the banner
// itself and remain.
void CityUIHelper::HideCityInfo() { cityInfoObject->SetActive(false); }
void CityUIHelper::ShowCityInfo() { cityInfoObject->SetActive(true); }

void CityUIHelper::UpdateHealthBar() {
  if (!IsLiveCity(city)) return;
  // The casts avoid integer division: 150 of 200 fills 0.75 of the bar, where integers would give
  // 0. A maximum of 0 gives an empty bar instead of a division by zero.
  healthScroll->fillAmount =
      city->hpMax() > 0 ? static_cast<float>(city->hp()) / static_cast<float>(city->hpMax()) : 0.0f;
}

void CityUIHelper::UpdateDefense() {
  if (IsLiveCity(city)) txtCityDefense->text = std::to_string(city->defense());
}

// ---- Refreshes asked for by the rules ----

UITroopInfoHelper* TroopRowOf(const Unit* unit) {
  // The lookup may come before the list has been made, so null is a normal answer and each hook
  // tests for it.
  UITroopsHelper* troops = WorldUi().uiTroopsHelper;
  return troops ? troops->rowsByUnit.Find(unit) : nullptr;
}

UICityInfoHelper* CityRowOf(const City* city) {
  UICitiesHelper* cities = WorldUi().uiCitiesHelper;
  return cities ? cities->rowsByCity.Find(city) : nullptr;
}

CityUIHelper* BannerOf(const City* city) {
  CityBanners* banners = WorldUi().cityBanners;
  return banners ? banners->byCity.Find(city) : nullptr;
}

void InterfaceRulesHooks::CityNameChanged(City* city) {
  // Row and banner are tested separately, since a city of another player can have a banner without
  // a row.
  if (UICityInfoHelper* row = CityRowOf(city)) row->UpdateInfo();
  if (CityUIHelper* banner = BannerOf(city)) banner->SetCityName(city->name());
}

void InterfaceRulesHooks::CityDefenseChanged(City* city) {
  // The city rows show no defense or health, so these two hooks touch the banner alone.
  if (CityUIHelper* banner = BannerOf(city)) banner->UpdateDefense();
}

void InterfaceRulesHooks::CityHealthChanged(City* city) {
  if (CityUIHelper* banner = BannerOf(city)) banner->UpdateHealthBar();
}

void InterfaceRulesHooks::CityInfoChanged(City* city) {
  if (UICityInfoHelper* row = CityRowOf(city)) row->UpdateInfo();
}

void InterfaceRulesHooks::UnitInfoChanged(Unit* unit) {
  if (UITroopInfoHelper* row = TroopRowOf(unit)) row->UpdateInfo();
}

void InterfaceRulesHooks::PlayerInfoChanged(game::Player* player) {
  // Player rows are found through their own list's RowOf, not through a table of this kind.
  if (UIPlayersHelper* list = WorldUi().uiPlayersHelper)
    if (UIPlayerInfoHelper* row = list->RowOf(player)) row->UpdateInfo();
}

}  // namespace tarnwick::shared::ui
