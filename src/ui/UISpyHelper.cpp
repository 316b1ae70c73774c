/*
 * Lists a player's cities that are in the user's sight and lets the user place, withdraw and task
 * spies there. Create builds a hidden panel holding one hidden row; Show empties the list, stores
 * the player and copies that row for each visible city. A row's buttons edit the spy list kept in
 * the city under the user's id, redraw what changed and, outside a standalone game, pass the city
 * on. Rows hold raw city pointers, so the button handlers test IsLiveCity before reading through
 * them, and Update drops rows whose city is gone or has changed owner.
 */
#include "ui/UISpyHelper.h"

#include <algorithm>

#include "engine/Time.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "model/HexWorld.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "ui/UIInputBoxHelper.h"
#include "ui/UIMessageBoxHelper.h"
#include "ui/UINotificationHelper.h"
#include "ui/UiBuild.h"
#include "ui/WorldUi.h"

namespace tarnwick::shared::ui {

using namespace build;
using game::City;
using game::Player;
using game::Spy;
using vardo::Global;
using vardo::Session;

namespace {

constexpr glm::vec2 kPanel{900, 540};
constexpr glm::vec2 kRow{860, 66};

// Diagonal stripes that repeat across a bar.
std::shared_ptr<engine::Texture2D> StripeTexture() {
  // Painted on the first call and shared by every later one.
  static std::shared_ptr<engine::Texture2D> texture;
  if (texture) return texture;
  texture = std::make_shared<engine::Texture2D>(32, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 32; ++x) {
      // In row 0 pixels 0 to 7 are light and 8 to 15 dark; in row 1 the change comes one pixel
      // earlier, at x = 7, which makes the slant. The 32 pixels hold two whole periods of 16, so
      // copies laid side by side join without a seam.
      const bool light = ((x + y) / 8) % 2 == 0;
      texture->SetPixel32(x, y,
                          light ? engine::Color32{120, 220, 120, 255} : engine::Color32{40, 130, 60, 255});
    }
  // Needed because the bar's uvRect is three textures wide and its offset keeps growing past 1.
  texture->wrapMode = engine::TextureWrapMode::Repeat;
  texture->Apply();
  return texture;
}

// Returns the list stored in the city itself, so callers change it in place. Null means no city,
// no user, or no entry for the user while create is false.
std::vector<std::shared_ptr<Spy>>* UserSpies(City* city, bool create) {
  if (!city || !Session().userPlayer) return nullptr;
  const int32_t id = Session().userPlayer->UserId();
  auto it = city->spies.find(id);
  if (it == city->spies.end()) {
    // Plain reads pass false, so looking at a city leaves no empty entry behind.
    if (!create) return nullptr;
    it = city->spies.emplace(id, std::vector<std::shared_ptr<Spy>>{}).first;
  }
  return &it->second;
}

bool Visible(const City& city) {
  const hex::HexData* hex = city.cityHexData;
  // A city without a hex pointer of its own is looked up by position; if that finds nothing
  // either, the city counts as not visible.
  if (!hex && hex::HexWorld::instance)
    hex = hex::HexWorld::instance->GetHexData(city.position.x, city.position.y);
  return hex && hex->visibility == hex::HexVisibility::Visible;
}

void RowButton(engine::GameObject& row, const char* name, glm::vec2 at) {
  Caption(*AddButton(row, name, at, {92, 28}))->fontSize = 14;
}

}  // namespace

// ---- A row ----

engine::GameObject* UISpyCityHelper::MakeTemplate(engine::GameObject& holder) {
  // The child names given below are the ones Bind searches for, so both places must change
  // together.
  auto* plate = Add<eui::Image>(holder, "panelCity", {0, 0}, kRow);
  plate->color = kRowColor;
  engine::GameObject& row = plate->gameObject();
  auto* city = Add<eui::Image>(row, "imgCity", {6, 5}, {56, 56});
  city->preserveAspect = true;
  auto* badge = Add<eui::Image>(row, "SizeBadge", {4, 3}, {24, 22});
  badge->color = {0, 0, 0, 0.7f};
  AddLabel(row, "txtCitySize", {5, 4}, {22, 20}, 15)->alignment = eui::TextAlignment::MiddleCenter;
  AddLabel(row, "txtCityName", {76, 8}, {190, 26}, 18, kTitleColor);
  AddLabel(row, "lblNbSpies", {280, 8}, {80, 20}, 14, {0.8f, 0.8f, 0.8f, 1});
  AddLabel(row, "txtNbSpies", {280, 30}, {80, 28}, 22);
  AddLabel(row, "txtSpyLevel", {366, 8}, {140, 20}, 14, {0.8f, 0.8f, 0.8f, 1});
  // Same rectangle as the fill that follows: the dark back shows where the fill stops short.
  Add<eui::Image>(row, "SpyLevelBack", {366, 36}, {140, 14})->color = {0.05f, 0.05f, 0.08f, 1};
  Add<eui::Image>(row, "imgSpyLevel", {366, 36}, {140, 14})->color = {0.95f, 0.55f, 0.2f, 1};
  AddLabel(row, "txtAction", {520, 8}, {130, 20}, 15);
  Add<eui::Image>(row, "ProgressBack", {520, 36}, {130, 14})->color = {0.05f, 0.05f, 0.08f, 1};
  auto* bar = Add<eui::Image>(row, "imgProgressBar", {520, 36}, {130, 14});
  bar->texture = StripeTexture();
  // Three texture widths across the bar, so each repeat covers about 43 of its 130 units.
  bar->uvRect = {0, 0, 3, 1};
  RowButton(row, "btnAddSpy", {664, 4});
  RowButton(row, "btnRemoveSpy", {664, 36});
  RowButton(row, "btnStealTech", {762, 4});
  RowButton(row, "btnSabotage", {762, 36});
  // Bind comes after the children are added, because it looks them up. The template then stays
  // hidden, and Init of the panel has to switch every copy on.
  row.AddComponent<UISpyCityHelper>()->Bind();
  row.SetActive(false);
  return &row;
}

void UISpyCityHelper::Bind() {
  const engine::GameObject& row = gameObject();
  imgCity = eui::Find<eui::Image>(row, "imgCity");
  txtCitySize = eui::Find<eui::Label>(row, "txtCitySize");
  txtCityName = eui::Find<eui::Label>(row, "txtCityName");
  lblNbSpies = eui::Find<eui::Label>(row, "lblNbSpies");
  txtNbSpies = eui::Find<eui::Label>(row, "txtNbSpies");
  txtSpyLevel = eui::Find<eui::Label>(row, "txtSpyLevel");
  imgSpyLevel = eui::Find<eui::Image>(row, "imgSpyLevel");
  txtAction = eui::Find<eui::Label>(row, "txtAction");
  imgProgressBar = eui::Find<eui::Image>(row, "imgProgressBar");
  btnAddSpy = eui::Find<eui::Button>(row, "btnAddSpy");
  btnRemoveSpy = eui::Find<eui::Button>(row, "btnRemoveSpy");
  btnStealTech = eui::Find<eui::Button>(row, "btnStealTech");
  btnSabotage = eui::Find<eui::Button>(row, "btnSabotage");
  // The captions are reached through the buttons, so the four buttons must be found first.
  txtAddSpy = Caption(*btnAddSpy);
  txtRemoveSpy = Caption(*btnRemoveSpy);
  txtStealTech = Caption(*btnStealTech);
  txtSabotage = Caption(*btnSabotage);
  // The buttons call this row, also in a copy of the template.
  for (auto [button, handler] : {std::pair{btnAddSpy, &UISpyCityHelper::AddSpy},
                                 {btnRemoveSpy, &UISpyCityHelper::RemoveSpy},
                                 {btnStealTech, &UISpyCityHelper::StealTech},
                                 {btnSabotage, &UISpyCityHelper::Sabotage}}) {
    // Cleared first, so that calling Bind again on a row cannot make one click run its handler
    // twice.
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener([self = engine::ObjectRef<UISpyCityHelper>(this), handler] {
      if (UISpyCityHelper* r = self.get()) (r->*handler)();
    });
  }
}

// Ties the row to a city, which must not be null, and fills every widget. Bind has to have run on
// this row before.
void UISpyCityHelper::Init(City* c) {
  city = c;
  const game::CitySize* model = nullptr;
  // The icon depends on the age of the owner's civilization and on the city's size. If the data,
  // the owner or the age is absent, the sprite name stays empty.
  if (game::GameData::instance && city->owner && city->owner->civilizationAge)
    model = game::GameData::instance->GetCityFromAge(city->owner->civilizationAge->age, city->size);
  imgCity->sprite = model ? model->icon : std::string();
  if (city->owner) imgCity->color = {city->owner->color.r, city->owner->color.g, city->owner->color.b, 1};
  txtCitySize->text = std::to_string(city->size);
  txtCityName->text = city->name();
  // Spies in the user's own city get no missions, so both mission buttons disappear there.
  const bool own = city->owner == Session().userPlayer;
  btnSabotage->SetActive(!own);
  btnStealTech->SetActive(!own);
  SetCurrentAction();
  Translate();
  RefreshLevel();
}

void UISpyCityHelper::Translate() {
  lblNbSpies->text = Tr("Spies");
  txtRemoveSpy->text = Tr("Remove Spy");
  txtAddSpy->text = Tr("Add Spy");
  txtSabotage->text = Tr("Sabotage");
  txtStealTech->text = Tr("Steal Tech");
  txtSpyLevel->text = Tr("Spy Level");
}

// Reads the mission back from the city's spies, so the row follows the model and not the button
// last pressed.
void UISpyCityHelper::SetCurrentAction() {
  const auto* list = IsLiveCity(city) ? UserSpies(city, false) : nullptr;
  // The first spy speaks for all: SetMission and both confirm methods write the same action to the
  // whole list. No spies means Nothing.
  action = list && !list->empty() ? list->front()->action : SpyActionEnum::Nothing;
  switch (action) {
    case SpyActionEnum::StealTech:
      txtAction->text = Tr("Steal Tech");
      break;
    case SpyActionEnum::Sabotage:
      txtAction->text = Tr("Sabotage");
      break;
    default:
      txtAction->text = Tr("Nothing");
  }
  // The bar moves and shines only while a mission runs.
  imgProgressBar->color =
      action == SpyActionEnum::Nothing ? engine::Color{0.3f, 0.3f, 0.3f, 0.5f} : engine::Color::white();
}

void UISpyCityHelper::RefreshLevel() {
  if (!IsLiveCity(city)) return;
  // The level counts up to 100 and the fill to 1: a level of 45 fills 0.45 of the bar.
  imgSpyLevel->fillAmount = city->GetSpyPowerLevel(Session().userPlayer) / 100.0f;
  const auto* list = UserSpies(city, false);
  // A missing list is shown as 0, the same as an empty one.
  txtNbSpies->text = std::to_string(list ? list->size() : 0);
}

void UISpyCityHelper::RefreshFreeSpies() {
  if (UISpyHelper* panel = WorldUi().spyHelper) panel->RefreshFreeSpies();
}

void UISpyCityHelper::SendSpies() {
  if (Session().netGameLocation != net::NetGameLocationEnum::Standalone) WorldUi().SetCitySpy(city);
}

void UISpyCityHelper::AskThen(const char* question, void (UISpyCityHelper::*confirm)()) {
  // A change of spies cancels a running mission: yes/no first.
  UIInputBoxHelper* box = WorldUi().inputBoxHelper;
  // With no mission there is nothing to lose, so the change happens at once; it also does when no
  // input box exists to ask with.
  if (action == SpyActionEnum::Nothing || !box) {
    (this->*confirm)();
    return;
  }
  // The row can be destroyed by Update or Hide while the question is open, so the callback holds
  // an ObjectRef and does nothing once the row is gone.
  box->Show(
      Tr(question), false, UIInputBoxHelper::InputBoxTypeEnum::YesNo, "", Session().gameState, "", nullptr,
      nullptr,
      [self = engine::ObjectRef<UISpyCityHelper>(this), confirm] {
        if (UISpyCityHelper* row = self.get()) (row->*confirm)();
      },
      nullptr);
}

std::vector<std::shared_ptr<Spy>>* UISpyCityHelper::RoomForASpy() {
  const Player* user = Session().userPlayer;
  if (!user || user->freeSpies.empty() || !IsLiveCity(city)) return nullptr;
  // Creates the user's entry on first use; it stays, empty, if the user then declines.
  auto* list = UserSpies(city, true);
  // With 7 spies in the city one more fits; with 8 the message appears instead.
  if (list->size() < UISpyHelper::kMaxSpiesPerCity) return list;
  if (UIMessageBoxHelper* box = WorldUi().messageBoxHelper)
    box->ShowMessage(Tr("CannotPlaceMoreSpies"), 3, true, nullptr);
  return nullptr;
}

void UISpyCityHelper::AddSpy() {
  // Used here as a test alone, so that a full city is refused before any question is asked.
  // ConfirmAddSpy fetches the list anew.
  if (RoomForASpy()) AskThen("AddSpyCancelAction", &UISpyCityHelper::ConfirmAddSpy);
}

void UISpyCityHelper::ConfirmAddSpy() {
  // Checked again: a question may have stood open while the spies or the city changed.
  auto* list = RoomForASpy();
  if (!list) return;
  Player* user = Session().userPlayer;
  // The copied pointer keeps the spy at hand after its entry in freeSpies is erased.
  std::shared_ptr<Spy> spy = user->freeSpies.front();
  spy->city = city;
  list->push_back(spy);
  action = SpyActionEnum::Nothing;
  // The newcomer is already in the list, so it is reset along with the others: the whole group
  // starts again from zero turns without a mission.
  for (const auto& s : *list) {
    s->nbTurns = 0;
    s->action = SpyActionEnum::Nothing;
  }
  user->freeSpies.erase(user->freeSpies.begin());
  // Follows the change of spy->city, because the panel counts free spies by that field and not by
  // the freeSpies list.
  RefreshFreeSpies();
  RefreshLevel();
  SetCurrentAction();
  SendSpies();
}

// Asks first if a mission runs; the checks are repeated in ConfirmRemoveSpy, since the answer may
// come much later.
void UISpyCityHelper::RemoveSpy() {
  const auto* list = IsLiveCity(city) ? UserSpies(city, false) : nullptr;
  if (!list || list->empty()) return;
  AskThen("RemoveSpyCancelAction", &UISpyCityHelper::ConfirmRemoveSpy);
}

void UISpyCityHelper::ConfirmRemoveSpy() {
  auto* list = IsLiveCity(city) ? UserSpies(city, false) : nullptr;
  if (!list || list->empty()) return;
  // Held by a copy, so the spy outlives its removal from the city's list until freeSpies takes it.
  std::shared_ptr<Spy> spy = list->front();
  spy->city = nullptr;
  // The turns are left alone here; ConfirmAddSpy sets them to zero when the spy is placed again.
  spy->action = SpyActionEnum::Nothing;
  list->erase(list->begin());
  if (Session().userPlayer) Session().userPlayer->freeSpies.push_back(spy);
  RefreshLevel();
  action = SpyActionEnum::Nothing;
  // The spies that stay lose their mission and the turns spent on it.
  for (const auto& s : *list) {
    s->nbTurns = 0;
    s->action = SpyActionEnum::Nothing;
  }
  RefreshFreeSpies();
  SetCurrentAction();
  SendSpies();
}

void UISpyCityHelper::SetMission(SpyActionEnum mission) {
  auto* list = IsLiveCity(city) ? UserSpies(city, false) : nullptr;
  if (!list) return;
  // The turns already spent count for the new mission.
  for (const auto& s : *list) s->action = mission;
  // Refreshed from the list before sending, so the label and bar show the new mission at once.
  SetCurrentAction();
  SendSpies();
}

void UISpyCityHelper::StealTech() { SetMission(SpyActionEnum::StealTech); }
void UISpyCityHelper::Sabotage() { SetMission(SpyActionEnum::Sabotage); }

// ---- The panel ----

UISpyHelper* UISpyHelper::Create(engine::GameObject& canvas) {
  // Centred across a layout 1280 wide: (1280 - 900) / 2 = 190.
  auto* root = Add<eui::Widget>(canvas, "SpyPanel", {(1280 - kPanel.x) / 2, 90}, kPanel);
  engine::GameObject& object = root->gameObject();
  auto* self = object.AddComponent<UISpyHelper>();
  AddFace(object, kPanel)->raycastTarget = true;
  self->txtTitle = AddLabel(object, "txtTitle", {20, 14}, {500, 30}, 24, kTitleColor);
  AddLabel(object, "lblFreeSpies", {520, 18}, {200, 24}, 16)->text = Tr("Free Spies");
  self->txtFreeSpies = AddLabel(object, "txtFreeSpies", {700, 14}, {60, 30}, 22);
  eui::Button* close = AddButton(object, "btnClose", {kPanel.x - 120, 12}, {100, 32}, Tr("Close"));
  close->onClick.AddListener([self] { self->Hide(); });
  auto* view = Add<eui::ScrollView>(object, "Scroll", {20, 60}, {kPanel.x - 40, kPanel.y - 80});
  auto* content = AddColumn(view->gameObject(), "lstCitiesObj", {0, 0}, kRow.x);
  view->content = &content->gameObject();
  self->lstCitiesObj = &content->gameObject();
  self->panelCityTemplate = UISpyCityHelper::MakeTemplate(object);
  object.SetActive(false);
  return self;
}

// Counts spies whose city is null, so a change to spy->city must come before this call. Without a
// user the label shows 0.
void UISpyHelper::RefreshFreeSpies() {
  int free = 0;
  if (Session().userPlayer)
    for (const auto& spy : Session().userPlayer->spies) free += spy && !spy->city;
  if (txtFreeSpies) txtFreeSpies->text = std::to_string(free);
}

void UISpyHelper::Show(Player* p) {
  // Filled afresh: a second opening never lists a city twice.
  Clear();
  player = p;
  Init();
  IWorldUi& world = WorldUi();
  // The flag is true once the hint has been given, so the advice appears on the first opening for
  // another player and not again while the flag stays set.
  if (player != Session().userPlayer && !world.firstTimePlaceSpy) {
    world.firstTimePlaceSpy = true;
    world.ShowAdvisorEvent(game::AdvisorTypeEnum::Domestic, "MaxSpiesOnVisibleCities", false);
  }
  gameObject().SetActive(true);
}

void UISpyHelper::Init() {
  RefreshFreeSpies();
  if (txtTitle && player) txtTitle->text = Tr("Spies") + " : " + player->name;
  if (!player || !IsLivePlayer(player)) return;
  for (const auto& c : player->cities) {
    if (!c || !Visible(*c)) continue;
    engine::GameObject* row =
        gameObject().scene().Instantiate(*panelCityTemplate, &lstCitiesObj->transform());
    row->SetActive(true);
    auto* helper = row->GetComponent<UISpyCityHelper>();
    // Bind before Init: until then the copy's fields lead to the template's widgets, and Init
    // would write there.
    helper->Bind();
    helper->Init(c.get());
    // These are plain pointers to components of the rows, so a row and its entry here must go
    // together.
    cities.push_back(helper);
  }
}

void UISpyHelper::Clear() {
  ClearChildren(*lstCitiesObj);
  cities.clear();
}

void UISpyHelper::Hide() {
  // Dropping the rows on closing leaves no city pointers behind in a hidden panel.
  Clear();
  gameObject().SetActive(false);
}

void UISpyHelper::Update() {
  // A city gone since the panel opened (razed, or taken by another player) loses its row.
  std::erase_if(cities, [this](UISpyCityHelper* row) {
    // The live test stands first, so the owner is read only from a city that still exists.
    if (IsLiveCity(row->city) && row->city->owner == player) return false;
    // The row goes immediately and its pointer is erased with it, so the loop below meets no
    // destroyed row.
    gameObject().scene().DestroyImmediate(&row->gameObject());
    return true;
  });
  // At the default speed of 0.5, a frame of 0.02 seconds moves the stripes by 0.01 of a texture
  // width. One rectangle serves all rows, so their bars move in step.
  offset += engine::Time::deltaTime() * scrollSpeed;
  progressRect.x = offset;
  for (UISpyCityHelper* row : cities)
    if (row->action != SpyActionEnum::Nothing) row->imgProgressBar->uvRect = progressRect;
}

}  // namespace tarnwick::shared::ui
