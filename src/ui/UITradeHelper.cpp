/*
 * Runs the dialog in which a trade unit's city swaps goods with another city, and fills the board
 * that lists trade routes. Choosing a good destroys its offer row and creates an exchange row on
 * the same side, and removing that row does the reverse, so the exchange rows themselves are the
 * state from which the proposal is built. The dialog works in two modes told apart by commFromNet:
 * when it is null the user composes a route with fromUnit, and when it is set the user can only
 * accept or refuse a route that arrived. Rows are copies of hidden templates and must go through
 * Bind before Init. ClearLists has to run before the lists are filled again, since rows and
 * selections outlive a merely hidden dialog.
 */
#include "ui/UITradeHelper.h"

#include <algorithm>

#include "engine/Image.h"
#include "engine/UILayout.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "model/HexWorld.h"
#include "net/GameParty.h"
#include "net/Party.h"
#include "render/art/ProceduralArt.h"
#include "rules/Building.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/RulesHooks.h"
#include "rules/RulesMath.h"
#include "rules/Unit.h"
#include "turn/TurnText.h"
#include "ui/UIMessageBoxHelper.h"
#include "ui/UINotificationHelper.h"
#include "ui/UiBuild.h"
#include "ui/WorldUi.h"

namespace tarnwick::shared::ui {

using namespace build;
using game::City;
using game::CommercialExchange;
using game::CommercialExchangeSide;
using game::ResourceTypeEnum;
using vardo::Global;
using vardo::Session;
using shared::net::PartyOfSession;

namespace {

// The two sides fill the width exactly: 20 margin, 490, 20 gap, 490, 20 margin make 1040. A change
// to kPanel.x or kSideWidth has to keep that sum.
constexpr glm::vec2 kPanel{1040, 632};
constexpr float kSideWidth = 490;
constexpr glm::vec2 kRow{470, 40};
constexpr glm::vec2 kCityRow{560, 40};
constexpr glm::vec2 kTurnRow{140, 36};
constexpr glm::vec2 kIcon{24, 24};
constexpr float kMessageSeconds = 2.0f;

// The distinct map resources of a city, in order of first appearance.
std::vector<ResourceTypeEnum> Distinct(const std::vector<ResourceTypeEnum>& all) {
  // A city can hold the same resource several times, yet it is offered and drawn once: {A, B, A}
  // gives {A, B}.
  std::vector<ResourceTypeEnum> out;
  for (ResourceTypeEnum r : all)
    if (std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
  return out;
}

// Without game data the name is empty rather than an error.
std::string ResourceIcon(ResourceTypeEnum r) {
  const auto* data = game::GameData::instance;
  return data ? data->GetResourceIcon(r) : std::string();
}

void ShowMessageBox(const std::string& text, float seconds, bool block = false) {
  if (UIMessageBoxHelper* box = WorldUi().messageBoxHelper) box->ShowMessage(text, seconds, block, {});
}

// The whole game object goes, not only the component, so passing a row's helper removes the entire
// row. A null pointer is accepted, but the caller's own pointer is left dangling and has to be
// cleared by hand.
void Destroy(engine::Component* c) {
  if (c) c->gameObject().scene().DestroyImmediate(&c->gameObject());
}

game::Player* OwnerOf(const CommercialExchangeSide& side) { return side.city ? side.city->owner : nullptr; }

// The icons of up to `count` resources into the images, the rest of the images removed.
template <size_t N>
void ShowIcons(std::array<eui::Image*, N>& images, size_t first, size_t count,
               const std::vector<ResourceTypeEnum>& resources) {
  // The images used are first to first + count - 1; resources beyond count are not drawn. With
  // count 4 and two resources, images 0 and 1 get icons and 2 and 3 are destroyed. Destroyed
  // images become null and are skipped afterwards, so a second call on the same row can show fewer
  // icons but never bring one back.
  for (size_t i = 0; i < count; ++i) {
    eui::Image*& image = images[first + i];
    if (!image) continue;
    if (i < resources.size()) {
      image->sprite = ResourceIcon(resources[i]);
    } else {
      Destroy(image);
      image = nullptr;
    }
  }
}

}  // namespace

// Names already in the sprite registry are left out, so calling this again, for instance when
// another dialog is created, draws only what is new and returns early when nothing is. All new
// icons share one texture, and each name is registered with its own rectangle in it.
void RegisterResourceIcons() {
  const auto* data = game::GameData::instance;
  if (!data) return;
  std::vector<std::string> icons;
  for (const auto& r : data->resources)
    if (r && !r->icon.empty() && !eui::SpriteRegistry::Contains(r->icon)) icons.push_back(r->icon);
  if (icons.empty()) return;
  vardo::art::IconAtlas atlas = vardo::art::ResourceIconAtlas(icons);
  auto texture = engine::MakeTexture(atlas.image, "ResourceIconsUi", engine::TextureWrapMode::Clamp);
  for (const auto& [name, place] : atlas.places)
    eui::SpriteRegistry::Register(name, texture, {place.x, place.y, place.width, place.height});
}

// ---- Offer rows ----

engine::GameObject* UITradeItemHelper::MakeTemplate(engine::GameObject& holder) {
  // The four amount buttons start at 180, 238, 296 and 354, and the Add button at 370 overlaps the
  // last. That never shows on a finished row, because each Init destroys one of the two sets.
  auto* row = Add<eui::Image>(holder, "itemTemplate", {0, 0}, kRow);
  row->color = kRowColor;
  engine::GameObject& r = row->gameObject();
  AddLabel(r, "txtName", {10, 0}, {160, kRow.y}, 17);
  for (int i = 1; i <= 4; ++i)
    AddButton(r, "btn" + std::to_string(i), {180 + 58.0f * static_cast<float>(i - 1), 4}, {50, 32},
              std::to_string(i));
  AddButton(r, "btnAdd", {kRow.x - 100, 4}, {92, 32}, Tr("Add"));
  r.AddComponent<UITradeItemHelper>();
  r.SetActive(false);
  return &r;
}

// A copied row's fields still point at the template's widgets, so they are looked up again by name
// here. This has to happen before Init, which would otherwise write to the template and destroy
// its buttons.
void UITradeItemHelper::Bind() {
  const engine::GameObject& row = gameObject();
  btn1 = eui::Find<eui::Button>(row, "btn1");
  btn2 = eui::Find<eui::Button>(row, "btn2");
  btn3 = eui::Find<eui::Button>(row, "btn3");
  btn4 = eui::Find<eui::Button>(row, "btn4");
  btnAdd = eui::Find<eui::Button>(row, "btnAdd");
  txtName = eui::Find<eui::Label>(row, "txtName");
  int n = 1;
  for (eui::Button* b : {btn1, btn2, btn3, btn4}) {
    // n is captured by value, giving each button its own amount from 1 to 4. The row is held
    // through a checked reference because the click ends by destroying it.
    b->onClick.AddListener([self = engine::ObjectRef<UITradeItemHelper>(this), n] {
      if (UITradeItemHelper* r = self.get()) r->AddToExchangeList(n);
    });
    ++n;
  }
  btnAdd->onClick.AddListener([self = engine::ObjectRef<UITradeItemHelper>(this)] {
    // A map resource is traded as a whole, so the 1 is only a filler that the exchange row
    // ignores.
    if (UITradeItemHelper* r = self.get()) r->AddToExchangeList(1);
  });
}

// Prepares the row for a good traded by amount. A max of 2 leaves buttons 1 and 2; a max of 4 or 6
// leaves all four, so no more than 4 of a basic good can be chosen at once, even when the limit is
// higher.
void UITradeItemHelper::Init(BaseResourceEnum baseType, int max, UITradeHelper* helper, bool left) {
  txtName->text = Tr(ToString(baseType));
  itemType = TradeItemEnum::BaseResource;
  baseResType = baseType;
  tradeHelper = helper;
  onLeft = left;
  Destroy(btnAdd);
  btnAdd = nullptr;
  // Buttons 1 to max stay, four at most.
  eui::Button** buttons[] = {&btn1, &btn2, &btn3, &btn4};
  for (int i = 1; i <= 4; ++i)
    if (max >= 1 && max <= 3 && i > max) {
      // The slot is cleared along with the button, since amountButtons treats every non-null
      // pointer as a button still on the row.
      Destroy(*buttons[i - 1]);
      *buttons[i - 1] = nullptr;
    }
}

// The counterpart for a map resource: the amount buttons go and the Add button stays.
void UITradeItemHelper::Init(ResourceTypeEnum resType, UITradeHelper* helper, bool left) {
  txtName->text = Tr(ToString(resType));
  itemType = TradeItemEnum::LandResource;
  landResType = resType;
  tradeHelper = helper;
  onLeft = left;
  for (eui::Button** b : {&btn1, &btn2, &btn3, &btn4}) {
    Destroy(*b);
    *b = nullptr;
  }
}

std::vector<eui::Button*> UITradeItemHelper::amountButtons() const {
  std::vector<eui::Button*> out;
  for (eui::Button* b : {btn1, btn2, btn3, btn4})
    if (b) out.push_back(b);
  return out;
}

// The dialog creates the exchange row first, while this row's fields can still be read.
// Destroy(this) must remain the last statement, as no member may be touched after it.
void UITradeItemHelper::AddToExchangeList(int num) {
  if (tradeHelper) tradeHelper->AddToExchangeList(num, itemType, landResType, baseResType, onLeft);
  Destroy(this);
}

// ---- Exchange rows ----

engine::GameObject* UITradeExchangeItem::MakeTemplate(engine::GameObject& holder) {
  auto* row = Add<eui::Image>(holder, "exchangeTemplate", {0, 0}, kRow);
  row->color = {0.16f, 0.26f, 0.22f, 1};
  engine::GameObject& r = row->gameObject();
  AddLabel(r, "txtName", {10, 0}, {kRow.x - 120, kRow.y}, 17);
  AddButton(r, "btnRemove", {kRow.x - 100, 4}, {92, 32}, Tr("Remove"));
  r.AddComponent<UITradeExchangeItem>();
  r.SetActive(false);
  return &r;
}

void UITradeExchangeItem::Bind() {
  txtName = eui::Find<eui::Label>(gameObject(), "txtName");
  btnRemove = eui::Find<eui::Button>(gameObject(), "btnRemove");
  // Checked reference for the same reason as on the offer rows: Remove destroys the row that owns
  // the button.
  btnRemove->onClick.AddListener([self = engine::ObjectRef<UITradeExchangeItem>(this)] {
    if (UITradeExchangeItem* r = self.get()) r->Remove();
  });
}

void UITradeExchangeItem::Init(ResourceTypeEnum res, UITradeHelper* helper, bool left) {
  landRes = res;
  tradeType = TradeItemEnum::LandResource;
  txtName->text = Tr(ToString(res));
  tradeHelper = helper;
  onLeft = left;
}

// The amount is kept in num and not only in the text, because GenerateCommercialExchange reads it
// back from the row.
void UITradeExchangeItem::Init(BaseResourceEnum res, int amount, UITradeHelper* helper, bool left) {
  baseRes = res;
  tradeType = TradeItemEnum::BaseResource;
  num = amount;
  txtName->text = std::to_string(amount) + " " + Tr(ToString(res));
  tradeHelper = helper;
  onLeft = left;
}

// Both resource fields are passed and tradeType tells which one counts. The offer is restored
// before the row destroys itself, so it is never missing from both lists.
void UITradeExchangeItem::Remove() {
  if (tradeHelper) tradeHelper->RestoreToUser(baseRes, landRes, tradeType, onLeft);
  Destroy(this);
}

// ---- Drop-down rows ----

engine::GameObject* UITradeCityHelper::MakeTemplate(engine::Scene& scene) {
  // Built at the top of the scene; Create then moves it under an inactive holder inside the panel.
  engine::GameObject* item = scene.CreateGameObject("cityTemplate");
  item->AddComponent<eui::Button>()->size = kCityRow;
  item->AddComponent<eui::LayoutElement>();
  auto* color = Add<eui::Image>(*item, "imgColor", {0, 0}, {10, kCityRow.y});
  // The colour strip and the icons ignore the pointer, so a click on them still reaches the button
  // that is the row.
  color->raycastTarget = false;
  AddLabel(*item, "txtCityName", {18, 0}, {200, kCityRow.y}, 17);
  AddLabel(*item, "txtPlayerName", {222, 0}, {130, kCityRow.y}, 15, {0.85f, 0.85f, 0.85f, 1});
  for (size_t i = 0; i < kIcons; ++i) {
    auto* icon = Add<eui::Image>(*item, "imgResource" + std::to_string(i + 1),
                                 {356 + 25.0f * static_cast<float>(i), (kCityRow.y - kIcon.y) / 2}, kIcon);
    icon->raycastTarget = false;
    icon->preserveAspect = true;
  }
  item->AddComponent<UITradeCityHelper>();
  item->SetActive(false);
  return item;
}

void UITradeCityHelper::Bind() {
  txtCityName = eui::Find<eui::Label>(gameObject(), "txtCityName");
  txtPlayerName = eui::Find<eui::Label>(gameObject(), "txtPlayerName");
  imgColor = eui::Find<eui::Image>(gameObject(), "imgColor");
  // The images are named from 1 while the array counts from 0: imgResource1 goes into slot 0.
  for (size_t i = 0; i < kIcons; ++i)
    imgResource[i] = eui::Find<eui::Image>(gameObject(), "imgResource" + std::to_string(i + 1));
}

// A null city leaves the texts and icons as they were copied; the row's city is then null, and
// LoadResources2 accepts that.
void UITradeCityHelper::Init(City* c) {
  city = c;
  if (!c) return;
  txtCityName->text = c->name();
  txtPlayerName->text = c->owner ? c->owner->name : std::string();
  ShowIcons(imgResource, 0, kIcons, Distinct(c->resourcesAvailable));
}

engine::GameObject* UITradeTurnHelper::MakeTemplate(engine::Scene& scene) {
  engine::GameObject* item = scene.CreateGameObject("turnTemplate");
  item->AddComponent<eui::Button>()->size = kTurnRow;
  item->AddComponent<eui::LayoutElement>();
  auto* image = Add<eui::Image>(*item, "imgTurns", {8, (kTurnRow.y - 14) / 2}, {14, 14});
  image->raycastTarget = false;
  AddLabel(*item, "txtTurns", {30, 0}, {kTurnRow.x - 34, kTurnRow.y}, 17);
  item->AddComponent<UITradeTurnHelper>();
  item->SetActive(false);
  return item;
}

void UITradeTurnHelper::Bind() {
  txtTurns = eui::Find<eui::Label>(gameObject(), "txtTurns");
  imgTurns = eui::Find<eui::Image>(gameObject(), "imgTurns");
}

void UITradeTurnHelper::Init(int turn, engine::Color color) {
  nbTurns = turn;
  txtTurns->text = std::to_string(turn);
  imgTurns->color = color;
}

// A new destination reloads the right-hand goods only while the user composes a route. For a route
// that arrived, LoadResources2 would empty the exchange list and offer goods that are not part of
// the proposal.
void UITradeCitiesDropDown::ItemSelected(engine::GameObject* objSelected) {
  UIDropDownHelper::ItemSelected(objSelected);
  auto* row = objSelected ? objSelected->GetComponent<UITradeCityHelper>() : nullptr;
  if (!row) return;
  if (row->city) txtDropDown->text = row->city->name();
  if (tradeHelper && !tradeHelper->commFromNet) tradeHelper->LoadResources2(row->city);
  citySelected = row;
}

void UITradeTurnsDropDown::ItemSelected(engine::GameObject* objSelected) {
  UIDropDownHelper::ItemSelected(objSelected);
  auto* row = objSelected ? objSelected->GetComponent<UITradeTurnHelper>() : nullptr;
  if (!row) return;
  txtDropDown->text = std::to_string(row->nbTurns);
  // The row is remembered rather than its number; GenerateCommercialExchange reads nbTurns from
  // it, so ClearLists must reset this pointer when it removes the rows.
  turnSelected = row;
}

// ---- The dialog ----

UITradeHelper* UITradeHelper::Create(engine::GameObject& canvas) {
  // Comes before any row is filled, so that the icon names the rows use are already known to the
  // sprite registry.
  RegisterResourceIcons();
  // Clear of the screen's switches at the bottom.
  auto* root = Add<eui::Panel>(canvas, "TradePanel", {(1280 - kPanel.x) / 2, 14}, kPanel);
  engine::GameObject& object = root->gameObject();
  auto* self = object.AddComponent<UITradeHelper>();
  AddFace(object, kPanel);
  self->txtUnitName = AddLabel(object, "txtUnitName", {20, 10}, {600, 32}, 24, kTitleColor);
  AddLabel(object, "txtTurnsCaption", {kPanel.x - 330, 54}, {140, 36}, 17)->text = Tr("Turns");
  // The first pass builds the sender's side at x = 20, the second the receiver's at 1040 - 20 -
  // 490 = 530. The suffixes 1 and 2 keep the widget names apart.
  for (int side = 0; side < 2; ++side) {
    const bool left = side == 0;
    const float x = left ? 20 : kPanel.x - 20 - kSideWidth;
    const std::string n = left ? "1" : "2";
    eui::Label* heading = AddLabel(object, "txtCity" + n, {x, 104}, {kSideWidth, 30}, 20, kTitleColor);
    (left ? self->txtLeftCity : self->txtRightCity) = heading;
    AddWell(object, "wellResources" + n, {x, 138}, {kSideWidth, 280});
    auto* offers = Add<eui::ScrollView>(object, "scrollResources" + n, {x, 138}, {kSideWidth, 280});
    offers->content =
        &AddColumn(offers->gameObject(), left ? "lstResources" : "lstResources2", {0, 0}, kRow.x, 4)
             ->gameObject();
    AddLabel(object, "txtExchange" + n, {x, 424}, {kSideWidth, 24}, 17, kTitleColor)->text = Tr("Exchange");
    AddWell(object, "wellExchange" + n, {x, 450}, {kSideWidth, 104});
    auto* exchange = Add<eui::ScrollView>(object, "scrollExchange" + n, {x, 450}, {kSideWidth, 104});
    exchange->content =
        &AddColumn(exchange->gameObject(), "lstExchange" + n, {0, 0}, kRow.x, 4)->gameObject();
    (left ? self->lstResources : self->lstResources2) = offers->content.get();
    (left ? self->lstExchange1 : self->lstExchange2) = exchange->content.get();
  }
  const float y = kPanel.y - 62;
  self->btnSend = AddButton(object, "btnSend", {kPanel.x / 2 - 230, y}, {210, 44}, Tr("Send"));
  self->btnClose = AddButton(object, "btnClose", {kPanel.x / 2 + 20, y}, {210, 44}, Tr("Close"));
  // A plain pointer is enough here: both buttons are children of the panel whose component they
  // call, unlike row buttons, which destroy their own row.
  self->btnSend->onClick.AddListener([self] { self->SendProposition(); });
  self->btnClose->onClick.AddListener([self] { self->Close(); });
  self->itemTemplate = UITradeItemHelper::MakeTemplate(object);
  self->exchangeTemplate = UITradeExchangeItem::MakeTemplate(object);
  engine::Scene& scene = object.scene();
  // This inactive holder keeps the two drop-down templates off the screen while they remain part
  // of the panel's object tree.
  engine::GameObject* templates = scene.CreateGameObject("TradeRowTemplates", &object.transform());
  templates->SetActive(false);
  self->cityTemplate = UITradeCityHelper::MakeTemplate(scene);
  self->turnTemplate = UITradeTurnHelper::MakeTemplate(scene);
  const_cast<engine::GameObject*>(self->cityTemplate)->transform().SetParent(&templates->transform(), false);
  const_cast<engine::GameObject*>(self->turnTemplate)->transform().SetParent(&templates->transform(), false);
  // Last, so their open lists lie over the lists of goods.
  self->citiesDropDown = UIDropDownHelper::Create<UITradeCitiesDropDown>(object, {20, 54}, kCityRow);
  self->turnsDropDown = UIDropDownHelper::Create<UITradeTurnsDropDown>(
      object, {kPanel.x - 20 - kTurnRow.x - 40, 54}, {kTurnRow.x + 40, kTurnRow.y});
  self->citiesDropDown->tradeHelper = self;
  self->turnsDropDown->tradeHelper = self;
  object.SetActive(false);
  return self;
}

// The sending city is not stored: it is looked up from the unit's tile on each call. The result is
// null without a world, a unit or a tile, and callers must handle that.
City* UITradeHelper::FromCity() const {
  const hex::HexWorld* world = hex::HexWorld::instance;
  if (!world || !fromUnit) return nullptr;
  const hex::HexData* here = world->GetHexData(fromUnit->position);
  return here ? here->city.value() : nullptr;
}

// Depends on commFromNet, so it must be called after that field has been set or reset.
void UITradeHelper::Captions() {
  Caption(*btnSend)->text = Tr(commFromNet ? "Accept" : "Send");
  Caption(*btnClose)->text = Tr(commFromNet ? "Refuse" : "Close");
}

void UITradeHelper::Init(game::Unit* unit, const std::vector<City*>& cities,
                         const std::vector<int>& nbTurns) {
  // A dialog closed without its lists emptied must not mix in the last unit's goods.
  ClearLists();
  // Must come before the rows are added: a value left from an earlier proposal would give the
  // wrong captions, stop ItemSelected from loading the receiver's goods and strip the Remove
  // buttons.
  commFromNet.reset();
  fromUnit = unit;
  txtUnitName->text = unit ? unit->name : std::string();
  citiesDropDown->citySelected = nullptr;
  turnsDropDown->turnSelected = nullptr;
  citiesDropDown->txtDropDown->text = Tr("Cities");
  Captions();
  gameObject().SetActive(true);
  InitTurns(nbTurns);
  // Has to precede InitCities. Choosing a city runs LoadResources2, which takes its limits from
  // the maxItem worked out here.
  InitResources();
  InitCities(cities);
  citiesDropDown->OpenDropDown();
}

void UITradeHelper::InitTurns(const std::vector<int>& turns) {
  for (int t : turns) {
    engine::GameObject* row = turnsDropDown->AddItem(*turnTemplate);
    auto* helper = row->GetComponent<UITradeTurnHelper>();
    helper->Bind();
    helper->Init(t, turnsColor);
  }
  turnsDropDown->SelectItem(0);
}

// Returns a reference, so AddOffers stores a limit through it and RestoreToUser reads the same one
// back. Search leaves the switch and is served by the final return, which also gives every path a
// result.
int& UITradeHelper::MaxOf(BaseResourceEnum res, bool left) {
  switch (res) {
    case BaseResourceEnum::Gold:
      return left ? maxGold : maxGold2;
    case BaseResourceEnum::Food:
      return left ? maxFood : maxFood2;
    case BaseResourceEnum::Production:
      return left ? maxProd : maxProd2;
    case BaseResourceEnum::Search:
      break;
  }
  return left ? maxSearch : maxSearch2;
}

// Fills one side's list with the basic goods the city has, then its map resources. A good at zero
// or below gets no row, and passing withSearch as false treats search as zero. A null city adds
// nothing.
void UITradeHelper::AddOffers(engine::GameObject& list, City* city, bool left, bool withSearch) {
  if (!city) return;
  const std::pair<BaseResourceEnum, int> bases[] = {
      {BaseResourceEnum::Food, city->food},
      {BaseResourceEnum::Gold, city->gold},
      {BaseResourceEnum::Production, city->production},
      {BaseResourceEnum::Search, withSearch ? city->search : 0}};
  for (auto [res, value] : bases) {
    if (value <= 0) continue;
    // The smaller of what the city has and what the trade allows: 1 food with maxItem 4 gives 1, 9
    // gold gives 4. Storing it lets a removed good come back with the same buttons.
    const int max = std::min(value, maxItem);
    MaxOf(res, left) = max;
    engine::GameObject* row = gameObject().scene().Instantiate(*itemTemplate, &list.transform());
    // The template is inactive and so is its copy, which has to be switched on.
    row->SetActive(true);
    auto* helper = row->GetComponent<UITradeItemHelper>();
    helper->Bind();
    helper->Init(res, max, this, left);
  }
  for (ResourceTypeEnum r : Distinct(city->resourcesAvailable)) {
    engine::GameObject* row = gameObject().scene().Instantiate(*itemTemplate, &list.transform());
    row->SetActive(true);
    auto* helper = row->GetComponent<UITradeItemHelper>();
    helper->Bind();
    helper->Init(r, this, left);
  }
}

void UITradeHelper::InitResources() {
  City* city = FromCity();
  // The limit starts at 2. It becomes 4 for a cargo ship in a city with a harbor or a caravan in a
  // city with a caravansary, and the owner's WW_United_Nations adds 2 in either case, so the
  // result is 2, 4 or 6.
  maxItem = 2;
  if (fromUnit && fromUnit->type && city) {
    const game::UnitTypeEnum kind = fromUnit->type->type;
    if ((kind == game::UnitTypeEnum::CargoShip && city->HasBuilding(game::BuildingTypeEnum::Harbor)) ||
        (kind == game::UnitTypeEnum::Caravan && city->HasBuilding(game::BuildingTypeEnum::Caravansary)))
      maxItem = 4;
  }
  if (fromUnit && fromUnit->owner &&
      fromUnit->owner->HasUniqueBuilding(game::BuildingTypeEnum::WW_United_Nations))
    maxItem += 2;
  // Starting values only: AddOffers lowers them to what the city has for each good it lists.
  maxFood = maxProd = maxGold = maxSearch = maxItem;
  txtLeftCity->text = city ? city->name() : std::string();
  AddOffers(*lstResources, city, true, true);
}

void UITradeHelper::InitCities(const std::vector<City*>& cities) {
  for (City* c : cities) {
    engine::GameObject* row = citiesDropDown->AddItem(*cityTemplate);
    auto* helper = row->GetComponent<UITradeCityHelper>();
    helper->Bind();
    // The strip takes the owner's colour with alpha forced to 1, so it is opaque whatever the
    // player's own alpha is.
    if (c && c->owner) helper->imgColor->color = {c->owner->color.r, c->owner->color.g, c->owner->color.b, 1};
    helper->Init(c);
  }
  citiesDropDown->SelectItem(0);
}

// Called when the destination changes. Goods already picked on the right belonged to the previous
// city and are dropped with its offers, while the sender's picks on the left are kept.
void UITradeHelper::LoadResources2(City* city) {
  ClearResources2();
  ClearExchange2();
  maxFood2 = maxProd2 = maxGold2 = maxSearch2 = maxItem;
  txtRightCity->text =
      city ? city->name() + (city->owner ? " (" + city->owner->name + ")" : "") : std::string();
  // Search is asked only of a city with another owner than the unit's; between two cities of one
  // player the right side does not list it. Without a unit the city counts as foreign.
  const bool foreign = city && (!fromUnit || city->owner != fromUnit->owner);
  AddOffers(*lstResources2, city, false, foreign);
}

// Adds the exchange row on the given side. For a map resource num and baseResType are ignored, for
// a basic good landResType is. Removing the offer row is left to the caller, since InitFromTrade
// comes here with no offer row at all.
void UITradeHelper::AddToExchangeList(int num, TradeItemEnum itemType, ResourceTypeEnum landResType,
                                      BaseResourceEnum baseResType, bool onLeft) {
  engine::GameObject* list = onLeft ? lstExchange1 : lstExchange2;
  engine::GameObject* row = gameObject().scene().Instantiate(*exchangeTemplate, &list->transform());
  row->SetActive(true);
  auto* helper = row->GetComponent<UITradeExchangeItem>();
  helper->Bind();
  if (itemType == TradeItemEnum::LandResource)
    helper->Init(landResType, this, onLeft);
  else
    helper->Init(baseResType, num, this, onLeft);
  // A proposal that arrived is taken or refused as it stands, so its rows lose the Remove button
  // and RestoreToUser cannot be reached from them.
  if (commFromNet) {
    Destroy(helper->btnRemove);
    helper->btnRemove = nullptr;
  }
}

// The offer returns with the side's full limit, not the amount that had been picked: choosing 2 of
// 4 food and removing it gives a row with buttons 1 to 4 again.
void UITradeHelper::RestoreToUser(BaseResourceEnum baseRes, ResourceTypeEnum resType, TradeItemEnum tradeType,
                                  bool onLeft) {
  engine::GameObject* list = onLeft ? lstResources : lstResources2;
  engine::GameObject* row = gameObject().scene().Instantiate(*itemTemplate, &list->transform());
  row->SetActive(true);
  auto* helper = row->GetComponent<UITradeItemHelper>();
  helper->Bind();
  if (tradeType == TradeItemEnum::LandResource)
    helper->Init(resType, this, onLeft);
  else
    helper->Init(baseRes, MaxOf(baseRes, onLeft), this, onLeft);
}

void UITradeHelper::ClearResources2() { ClearChildren(*lstResources2); }
void UITradeHelper::ClearExchange1() { ClearChildren(*lstExchange1); }
void UITradeHelper::ClearExchange2() { ClearChildren(*lstExchange2); }

// Empties rows and selections but keeps commFromNet and fromUnit, which Close and SendProposition
// still need afterwards.
void UITradeHelper::ClearLists() {
  ClearChildren(*lstResources);
  ClearResources2();
  ClearExchange1();
  ClearExchange2();
  citiesDropDown->ClearList();
  turnsDropDown->ClearList();
  // The selections point at rows the drop-downs have just dropped, so they are reset before
  // anything can read them.
  citiesDropDown->citySelected = nullptr;
  turnsDropDown->turnSelected = nullptr;
}

// Reads the proposal back from the widgets without changing them. With no turn chosen nbTurns is
// 0, and either city may be null, which SendProposition checks before using the result.
std::shared_ptr<CommercialExchange> UITradeHelper::GenerateCommercialExchange() const {
  auto comm = std::make_shared<CommercialExchange>();
  comm->nbTurns = turnsDropDown->turnSelected ? turnsDropDown->turnSelected->nbTurns : 0;
  comm->withUnit = fromUnit;
  comm->fromCity.city = FromCity();
  comm->toCity.city = citiesDropDown->citySelected ? citiesDropDown->citySelected->city : nullptr;
  for (bool left : {true, false}) {
    CommercialExchangeSide& side = left ? comm->fromCity : comm->toCity;
    for (const UITradeExchangeItem* row : exchange(left)) {
      if (row->tradeType == TradeItemEnum::LandResource) {
        side.resources.push_back(row->landRes);
        continue;
      }
      // Assigned rather than added up: a basic good has one offer row per side, which disappears
      // when picked, so it cannot have two exchange rows.
      switch (row->baseRes) {
        case BaseResourceEnum::Gold:
          side.gold = row->num;
          break;
        case BaseResourceEnum::Food:
          side.food = row->num;
          break;
        case BaseResourceEnum::Production:
          side.production = row->num;
          break;
        case BaseResourceEnum::Search:
          side.search = row->num;
          break;
      }
    }
  }
  return comm;
}

// Handles the first button in both modes. An arrived route is checked, answered and registered. A
// composed one is registered at once between cities of one owner; otherwise it is sent to the
// other player in a network game, or decided on the spot by ReceiveTradeProposition.
void UITradeHelper::SendProposition() {
  IWorldUi& world = WorldUi();
  const bool network = game::IsNetworkGame();
  if (network && commFromNet) {
    // The route is checked now: its cities may have fallen or changed hands since it was sent.
    const std::shared_ptr<CommercialExchange> comm = commFromNet;
    const bool stands = IsLiveCity(comm->fromCity.city) && IsLiveCity(comm->toCity.city) &&
                        Session().userPlayer && OwnerOf(comm->toCity) == Session().userPlayer;
    if (!stands) {
      ShowMessageBox(Tr("Rejected"), kMessageSeconds);
      // commFromNet is still set, so Close also sends the refusal to the player who proposed the
      // route.
      Close();
      return;
    }
    // The answer goes out while the route still names its unit; the link is then cleared, and the
    // route is registered on this side without a unit.
    world.SendResponseForTradeProposition(true, *comm);
    comm->withUnit = nullptr;
    game::RulesHooks().AddCommercialExchange(comm, false);
    ClearLists();
    // Hide and not Close: with commFromNet still set, Close would send a refusal right after the
    // acceptance.
    Hide();
    return;
  }
  const std::shared_ptr<CommercialExchange> comm = GenerateCommercialExchange();
  // Without both cities there is nothing to propose; the dialog stays open with the picks
  // untouched.
  if (!comm->fromCity.city || !comm->toCity.city) return;
  // The limit applies to the map resources of each side separately and does not count basic goods.
  // With maxItem 2, two resources on each side pass, while three on one side are refused and the
  // dialog stays open for changes.
  if (static_cast<int>(comm->fromCity.resources.size()) > maxItem ||
      static_cast<int>(comm->toCity.resources.size()) > maxItem) {
    ShowMessageBox(game::FormatText(Tr("MaxTradeResource"), {std::to_string(maxItem)}), kMessageSeconds);
    return;
  }
  const bool sameOwner = OwnerOf(comm->fromCity) == OwnerOf(comm->toCity);
  if (network) {
    if (!sameOwner) {
      world.SendTradeProposition(*comm);
      // The blocking message lasts as long as a turn of the party, or 60 seconds when there is no
      // party. The route is not registered in this branch, since the other player has yet to
      // answer.
      const float seconds = PartyOfSession().party ? static_cast<float>(PartyOfSession().party->turnTime) : 60.0f;
      ShowMessageBox("Waiting on player", seconds, true);
    }
    ClearLists();
    Hide();
    Session().gameState = Global::GameStateEnum::World;
    // After the dialog has gone: the used-up unit hands the selection on to the next one.
    if (sameOwner) game::RulesHooks().AddCommercialExchange(comm, false);
    return;
  }
  if (!sameOwner) {
    game::Player* owner = OwnerOf(comm->toCity);
    // An ownerless destination counts as a refusal, as nobody could accept. A refusal closes the
    // dialog and leaves the unit without a route.
    if (!owner || !game::ReceiveTradeProposition(*owner, *comm)) {
      ShowMessageBox(Tr("Rejected"), kMessageSeconds);
      Close();
      return;
    }
    ShowMessageBox(Tr("Accepted"), kMessageSeconds);
  }
  // The route uses the trade unit up, once the dialog has gone (as above).
  fromUnit = nullptr;
  Close();
  // Clearing fromUnit does not affect the route: comm took the unit into withUnit when it was
  // generated, along with everything else it needs from the emptied lists.
  game::RulesHooks().AddCommercialExchange(comm, false);
}

// For an arrived route closing means refusing, so the proposer gets an answer and the game state
// is left alone. In the other case the game returns to the World state.
void UITradeHelper::Close() {
  ClearLists();
  if (game::IsNetworkGame() && commFromNet)
    WorldUi().SendResponseForTradeProposition(false, *commFromNet);
  else
    Session().gameState = Global::GameStateEnum::World;
  Hide();
}

void UITradeHelper::Hide() { gameObject().SetActive(false); }
bool UITradeHelper::IsOpen() const { return gameObject().activeSelf(); }

// Opens the dialog on a route proposed by another player; a null route leaves it as it was. Only
// the exchange lists are filled, the offer lists stay empty, and each drop-down gets a single
// entry, so the terms cannot be altered.
void UITradeHelper::InitFromNet(std::shared_ptr<CommercialExchange> comm) {
  if (!comm) return;
  ClearLists();
  // Set before any row is created, because Captions, ItemSelected and AddToExchangeList all choose
  // their behaviour by it.
  commFromNet = comm;
  fromUnit = comm->withUnit;
  City* from = comm->fromCity.city;
  City* to = comm->toCity.city;
  txtUnitName->text = from ? from->name() : std::string();
  txtLeftCity->text = from ? from->name() : std::string();
  txtRightCity->text = to ? to->name() : std::string();
  Captions();
  gameObject().SetActive(true);
  InitTurns({comm->nbTurns});
  engine::GameObject* row = citiesDropDown->AddItem(*cityTemplate);
  auto* helper = row->GetComponent<UITradeCityHelper>();
  helper->Bind();
  if (to && to->owner)
    helper->imgColor->color = {to->owner->color.r, to->owner->color.g, to->owner->color.b, 1};
  helper->Init(to);
  citiesDropDown->SelectItem(0);
  InitFromTrade(comm->fromCity, true);
  InitFromTrade(comm->toCity, false);
}

void UITradeHelper::InitFromTrade(const CommercialExchangeSide& side, bool onLeft) {
  const std::pair<BaseResourceEnum, int> bases[] = {{BaseResourceEnum::Food, side.food},
                                                    {BaseResourceEnum::Production, side.production},
                                                    {BaseResourceEnum::Gold, side.gold},
                                                    {BaseResourceEnum::Search, side.search}};
  for (auto [res, value] : bases)
    if (value > 0) AddToExchangeList(value, TradeItemEnum::BaseResource, ResourceTypeEnum::None, res, onLeft);
  // The 0 and Gold are fillers: the row is marked as a map resource and uses only r.
  for (ResourceTypeEnum r : side.resources)
    AddToExchangeList(0, TradeItemEnum::LandResource, r, BaseResourceEnum::Gold, onLeft);
}

std::vector<UITradeItemHelper*> UITradeHelper::offers(bool left) const {
  return RowsOf<UITradeItemHelper>(left ? lstResources : lstResources2);
}

std::vector<UITradeExchangeItem*> UITradeHelper::exchange(bool left) const {
  return RowsOf<UITradeExchangeItem>(left ? lstExchange1 : lstExchange2);
}

// ---- Trade-route rows and board ----

namespace {

constexpr glm::vec2 kCommRow{740, 70};
constexpr glm::vec2 kBoard{800, 560};
// The colours of the four goods, shown in the board's key.
constexpr engine::Color kGoldColor{1.0f, 0.85f, 0.3f, 1}, kProductionColor{0.95f, 0.6f, 0.35f, 1},
    kFoodColor{0.5f, 0.9f, 0.45f, 1}, kSearchColor{0.5f, 0.75f, 1.0f, 1};

}  // namespace

engine::GameObject* UICommInfoHelper::MakeTemplate(engine::GameObject& holder) {
  auto* row = Add<eui::Image>(holder, "panelComm", {0, 0}, kCommRow);
  row->color = kRowColor;
  engine::GameObject& r = row->gameObject();
  AddLabel(r, "txtFrom", {10, 4}, {60, 28}, 16, kTitleColor);
  AddLabel(r, "txtFromCity", {72, 4}, {220, 28}, 18);
  AddLabel(r, "txtTo", {300, 4}, {50, 28}, 16, kTitleColor);
  AddLabel(r, "txtToCity", {352, 4}, {220, 28}, 18);
  AddLabel(r, "txtTurns", {580, 4}, {90, 28}, 16, kTitleColor);
  AddLabel(r, "txtNbTurns", {672, 4}, {60, 28}, 18);
  const std::pair<const char*, engine::Color> goods[] = {{"txtGold", kGoldColor},
                                                         {"txtProduction", kProductionColor},
                                                         {"txtFood", kFoodColor},
                                                         {"txtSearch", kSearchColor}};
  // The sender's half starts at x = 72 and the receiver's at 352. Amounts stand 30 apart, the
  // icons follow from 126 to the right, and their numbers run on from 1-4 to 5-8, so that Bind can
  // gather all eight in one array.
  for (int side = 0; side < 2; ++side) {
    const float x = side == 0 ? 72 : 352;
    for (int i = 0; i < 4; ++i)
      AddLabel(r, std::string(goods[i].first) + (side == 0 ? "" : "2"),
               {x + 30.0f * static_cast<float>(i), 36}, {28, 28}, 17, goods[i].second);
    for (int i = 0; i < 4; ++i) {
      auto* icon = Add<eui::Image>(r, "imgResource" + std::to_string(side * 4 + i + 1),
                                   {x + 126 + 26.0f * static_cast<float>(i), 38}, kIcon);
      icon->raycastTarget = false;
      icon->preserveAspect = true;
    }
  }
  r.AddComponent<UICommInfoHelper>();
  r.SetActive(false);
  return &r;
}

// Like the dialog's rows, a copy must find its own widgets before Init writes to them.
void UICommInfoHelper::Bind() {
  const engine::GameObject& row = gameObject();
  auto label = [&row](const char* name) { return eui::Find<eui::Label>(row, name); };
  txtFrom = label("txtFrom");
  txtTo = label("txtTo");
  txtFromCity = label("txtFromCity");
  txtToCity = label("txtToCity");
  txtTurns = label("txtTurns");
  txtNbTurns = label("txtNbTurns");
  txtGold = label("txtGold");
  txtProduction = label("txtProduction");
  txtFood = label("txtFood");
  txtSearch = label("txtSearch");
  txtGold2 = label("txtGold2");
  txtProduction2 = label("txtProduction2");
  txtFood2 = label("txtFood2");
  txtSearch2 = label("txtSearch2");
  for (size_t i = 0; i < imgResource.size(); ++i)
    imgResource[i] = eui::Find<eui::Image>(row, "imgResource" + std::to_string(i + 1));
}

// Keeps the pointer to the route, not a copy, so the route has to exist as long as UpdateInfo may
// be called. Amounts and icons are written only here; city names and remaining turns are left to
// UpdateInfo.
void UICommInfoHelper::Init(CommercialExchange* comm) {
  commExchange = comm;
  if (!comm) return;
  txtFrom->text = Tr("From :");
  txtTo->text = Tr("To :");
  txtTurns->text = Tr("Turns");
  const CommercialExchangeSide& a = comm->fromCity;
  const CommercialExchangeSide& b = comm->toCity;
  txtGold->text = std::to_string(a.gold);
  txtProduction->text = std::to_string(a.production);
  txtFood->text = std::to_string(a.food);
  txtSearch->text = std::to_string(a.search);
  txtGold2->text = std::to_string(b.gold);
  txtProduction2->text = std::to_string(b.production);
  txtFood2->text = std::to_string(b.food);
  txtSearch2->text = std::to_string(b.search);
  // Images 0 to 3 are the sender's and 4 to 7 the receiver's. A fifth resource on a side gets no
  // icon.
  ShowIcons(imgResource, 0, 4, a.resources);
  ShowIcons(imgResource, 4, 4, b.resources);
  UpdateInfo();
}

// Can be called repeatedly to refresh what is read from the live route. A city that is gone from
// the route shows an empty name.
void UICommInfoHelper::UpdateInfo() {
  const CommercialExchange* comm = commExchange;
  if (!comm) return;
  txtFromCity->text = comm->fromCity.city ? comm->fromCity.city->name() : std::string();
  txtToCity->text = comm->toCity.city ? comm->toCity.city->name() : std::string();
  txtNbTurns->text = std::to_string(comm->nbTurns);
}

// The board never keeps a link to a row that is gone.
void UICommInfoHelper::OnDestroy() {
  // The board is reached through a checked reference, so nothing happens if it was destroyed
  // first, or for the template, which was never given one.
  if (UICommBoardHelper* b = board.get()) b->rowsByRoute.Forget(commExchange, this);
}

UICommBoardHelper* UICommBoardHelper::Create(engine::GameObject& canvas) {
  auto* root = Add<eui::Panel>(canvas, "TradeRoutesPanel", {(1280 - kBoard.x) / 2, 58}, kBoard);
  engine::GameObject& object = root->gameObject();
  auto* self = object.AddComponent<UICommBoardHelper>();
  AddFace(object, kBoard);
  AddLabel(object, "txtTitle", {20, 12}, {500, 32}, 24, kTitleColor)->text = Tr("Trade Routes");
  AddButton(object, "btnClose", {kBoard.x - 120, 12}, {100, 34}, Tr("Close"))->onClick.AddListener([self] {
    self->gameObject().SetActive(false);
  });
  const std::pair<const char*, engine::Color> key[] = {
      {"Gold", kGoldColor}, {"Production", kProductionColor}, {"Food", kFoodColor}, {"Search", kSearchColor}};
  // The four entries of the key start at 20, 200, 380 and 560; the last label ends at 730, inside
  // the board's 800.
  float x = 20;
  for (auto [name, color] : key) {
    auto* swatch = Add<eui::Image>(object, std::string("key") + name, {x, 58}, {14, 14});
    swatch->color = color;
    swatch->raycastTarget = false;
    AddLabel(object, std::string("txtKey") + name, {x + 20, 50}, {150, 30}, 16, color)->text = Tr(name);
    x += 180;
  }
  auto* view = Add<eui::ScrollView>(object, "Scroll", {20, 90}, {kCommRow.x + 20, kBoard.y - 110});
  view->content = &AddColumn(view->gameObject(), "gridComm", {0, 0}, kCommRow.x, 6)->gameObject();
  self->gridComm = view->content.get();
  self->panelComm = UICommInfoHelper::MakeTemplate(object);
  object.SetActive(false);
  return self;
}

// The row is bound and filled before it is entered in rowsByRoute, so a lookup by route finds a
// finished row. A null route adds nothing.
void UICommBoardHelper::AddCommercial(CommercialExchange* comm) {
  if (!comm) return;
  engine::GameObject* row = gameObject().scene().Instantiate(*panelComm, &gridComm->transform());
  row->SetActive(true);
  auto* helper = row->GetComponent<UICommInfoHelper>();
  helper->Bind();
  helper->Init(comm);
  // Without this link OnDestroy could not remove the row's entry, and rowsByRoute would keep
  // pointing at a destroyed row.
  helper->board = this;
  rowsByRoute.Set(comm, helper);
}

std::vector<UICommInfoHelper*> UICommBoardHelper::rows() const { return RowsOf<UICommInfoHelper>(gridComm); }

}  // namespace tarnwick::shared::ui
