/*
 * Lets two players trade and make treaties, and shows every known relation on a board. In the
 * panel, Init with two players fills the offers; AddItem turns an offer into a proposition line
 * and RemoveItem turns it back. Init with a finished proposition locks the panel and shows just
 * its lines. The rows hold the data: GenerateDiplomacyProposition reads them back, and
 * SendProposition or RefuseProposition passes the result to the network or the rules, then closes.
 * The board builds a square table of cells and updates it in place until the players change.
 */
#include "ui/UIDiplomacyHelper.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/UILayout.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "net/GameParty.h"
#include "net/Party.h"
#include "rules/City.h"
#include "rules/Diplomacy.h"
#include "rules/Player.h"
#include "rules/RulesMath.h"
#include "rules/Unit.h"
#include "turn/ComputerPlayer.h"
#include "turn/TurnText.h"
#include "ui/UIMessageBoxHelper.h"
#include "ui/UINotificationHelper.h"
#include "ui/UiBuild.h"
#include "ui/WorldUi.h"

namespace tarnwick::shared::ui {

using namespace build;
using game::City;
using game::DiplomacyTypeEnum;
using game::Player;
using game::PlayersDiplomacyProposition;
using game::TechnologyTypeEnum;
using game::Unit;
using vardo::Global;
using vardo::Session;
using shared::net::PartyOfSession;

namespace {

// On a canvas 1280 wide the panel starts at 60. Inside it the sides span 20 to 570 and 590 to
// 1140, leaving 20 between them; rows are 30 narrower than a side.
constexpr glm::vec2 kPanel{1160, 632};
constexpr float kSideWidth = 550;
constexpr glm::vec2 kOfferRow{520, 40};
// The gold offer's name leaves room for its amount field.
constexpr glm::vec2 kGoldLabel{143, 40};
// Offers end at 376 and the proposition runs from 410 to 570, which leaves room for the caption
// drawn 26 above each list. Layout uses the same numbers to stretch the locked view.
constexpr float kOffersTop = 126, kOffersHeight = 250;
constexpr float kPropositionTop = 410, kPropositionHeight = 160;
// The hexes around the user's cities within which a computer player looks for targets.
constexpr int kAttackRadius = 20;

// The result is opaque whatever the alpha of the input.
engine::Color Darkened(const glm::vec4& c) { return {c.r * 0.55f, c.g * 0.55f, c.b * 0.55f, 1}; }

// The null test comes first, so a missing player isn't taken for the user when there is no user
// either.
bool IsUser(const Player* p) { return p && p == Session().userPlayer; }

// "Declare war on" with the target's name where the text wants it.
std::string WarOnText(const std::string& target) {
  const std::string pattern = Tr("DeclareWarOn");
  if (pattern.find("{0}") != std::string::npos) {
    // An empty target leaves a stray space where the name would stand, so the ends are trimmed:
    // "Declare war on {0}" becomes "Declare war on". A pattern without the placeholder gets the
    // name appended after a space instead.
    std::string text = game::FormatText(pattern, {target});
    while (!text.empty() && text.back() == ' ') text.pop_back();
    while (!text.empty() && text.front() == ' ') text.erase(text.begin());
    return text;
  }
  return target.empty() ? pattern : pattern + " " + target;
}

const std::string& TechnologyName(TechnologyTypeEnum tech) {
  // A static empty string, because the function returns a reference and needs something that
  // outlives the call when there is no data or no such technology.
  static const std::string none;
  if (const auto* data = game::GameData::instance)
    if (auto t = data->GetTechnologyType(tech)) return t->name;
  return none;
}

// Reads the variant without throwing: a value that holds no int counts as 0.
int Amount(const DiplomacyItemValue& v) {
  const int* n = std::get_if<int>(&v);
  return n ? *n : 0;
}

// The seconds a player has for a turn in the current party.
// A war proposed by the user starts at once and no answer says so: the notice tells what happened.
constexpr float kWarNoticeSeconds = 4.0f;

void ShowWarDeclared(IWorldUi& world, const Player* enemy) {
  if (!world.messageBoxHelper || !enemy) return;
  world.messageBoxHelper->ShowMessage(game::FormatText(Tr("WarDeclaredOn"), {enemy->name}), kWarNoticeSeconds,
                                      false, {});
}

// Used as the time the waiting message stays up; without a party it is 60 seconds.
float TurnTime() { return PartyOfSession().party ? static_cast<float>(PartyOfSession().party->turnTime) : 60.0f; }

}  // namespace

// ---- Offer rows ----

engine::GameObject* DiplomacyItemHelper::MakeTemplate(engine::GameObject& holder) {
  // The template carries both an amount field and a dropdown, though a row needs one of them at
  // most. Bind hides both on a copy, and the gold or war setup turns its own back on.
  auto* row = Add<eui::Image>(holder, "diplomacyItem", {0, 0}, kOfferRow);
  row->color = kRowColor;
  engine::GameObject& r = row->gameObject();
  AddLabel(r, "txtItemName", {10, 0}, {kOfferRow.x - 130, kOfferRow.y}, 17);
  auto* input = Add<eui::InputField>(r, "txtInputValue", {160, 6}, {120, 28});
  input->contentType = eui::ContentType::IntegerNumber;
  // Nine digits reach at most 999,999,999, which fits a 32-bit int.
  input->characterLimit = 9;
  auto* dropdown = Add<eui::Dropdown>(r, "dropDownCivilization", {200, 6}, {190, 28});
  (void)dropdown;
  AddButton(r, "btnAdd", {kOfferRow.x - 100, 4}, {92, 32}, Tr("Add"));
  r.AddComponent<DiplomacyItemHelper>();
  // Stays inactive as a pattern to copy; NewOffer activates the copies.
  r.SetActive(false);
  return &r;
}

// Must run on a fresh copy before any of the InitFor methods, since those write through the
// pointers found here.
void DiplomacyItemHelper::Bind() {
  const engine::GameObject& row = gameObject();
  txtItemName = eui::Find<eui::Label>(row, "txtItemName");
  txtInputValue = eui::Find<eui::InputField>(row, "txtInputValue");
  btnAdd = eui::Find<eui::Button>(row, "btnAdd");
  dropDownCivilization = eui::Find<eui::Dropdown>(row, "dropDownCivilization");
  txtInputValue->SetActive(false);
  dropDownCivilization->SetActive(false);
  // Cleared first so that binding twice doesn't run the handler twice.
  txtInputValue->onValueChanged.RemoveAllListeners();
  txtInputValue->onValueChanged.AddListener(
      [self = engine::ObjectRef<DiplomacyItemHelper>(this)](const std::string& v) {
        if (DiplomacyItemHelper* r = self.get()) r->InputValueChanged(v);
      });
}

// Common part of all the InitFor methods. Type and value have to match, since RemoveItem and
// GenerateDiplomacyProposition later pick the variant's alternative by the type alone.
void DiplomacyItemHelper::Set(Player* p, UIDiplomacyHelper* h, DiplomacyItemType type, std::string name,
                              DiplomacyItemValue value) {
  itemName = std::move(name);
  player = p;
  itemType = type;
  obj = std::move(value);
  helper = h;
  // In a locked panel the data is stored, but the label and the button stay as they are.
  if (h && h->listsAreLocked) return;
  if (txtItemName) txtItemName->text = itemName;
  if (btnAdd) {
    // A row that is set up again must have one listener, or a single click would add the offer
    // more than once.
    btnAdd->onClick.RemoveAllListeners();
    btnAdd->onClick.AddListener([self = engine::ObjectRef<DiplomacyItemHelper>(this)] {
      if (DiplomacyItemHelper* r = self.get())
        if (r->helper) r->helper->AddItem(r);
    });
  }
}

// Starts at amount 0 with an empty field, and AddItem ignores the row until a positive number has
// been typed.
void DiplomacyItemHelper::InitForGold(Player* p, UIDiplomacyHelper* h) {
  Set(p, h, DiplomacyItemType::Gold, Tr("Gold"), 0);
  if (h && h->listsAreLocked) return;
  txtInputValue->SetActive(true);
  // Set without notice, so InputValueChanged isn't run for a text the user did not type.
  txtInputValue->SetTextWithoutNotify("");
  // The label spans 10 to 153 and the field starts at 160; at its full width of 390 the name would
  // run under the field.
  txtItemName->size = kGoldLabel;
  txtItemName->anchoredPosition.y = 0;
}

void DiplomacyItemHelper::InitForTechnology(Player* p, UIDiplomacyHelper* h, TechnologyTypeEnum tech) {
  Set(p, h, DiplomacyItemType::Technology, TechnologyName(tech), tech);
}

void DiplomacyItemHelper::InitForTreaty(Player* p, UIDiplomacyHelper* h, DiplomacyTypeEnum dipl) {
  // The value is the relation the treaty would bring about, and the row's name is that relation's
  // translated name.
  Set(p, h, DiplomacyItemType::Treaty, Tr(ToString(dipl)), dipl);
}

void DiplomacyItemHelper::InitForResource(Player* p, UIDiplomacyHelper* h, game::ResourceTypeEnum res) {
  Set(p, h, DiplomacyItemType::Resource, Tr(ToString(res)), res);
}

void DiplomacyItemHelper::InitForUnit(Player* p, UIDiplomacyHelper* h, Unit* unit) {
  Set(p, h, DiplomacyItemType::Unit, unit && unit->type ? unit->type->name : std::string(), unit);
}

void DiplomacyItemHelper::InitForCity(Player* p, UIDiplomacyHelper* h, City* city) {
  Set(p, h, DiplomacyItemType::City, city ? city->name() : std::string(), city);
}

void DiplomacyItemHelper::InitForOpenBorders(Player* p, UIDiplomacyHelper* h) {
  // Open borders need no value beyond their type, hence the monostate.
  Set(p, h, DiplomacyItemType::OpenBorders, Tr("OpenBorders"), std::monostate{});
}

void DiplomacyItemHelper::InitForDeclareWarOnOther(Player* p, UIDiplomacyHelper* h,
                                                   const std::vector<Player*>& players) {
  // The whole list of candidates is the value, and the dropdown shows it in the same order, so its
  // selected index is also the index into the list.
  Set(p, h, DiplomacyItemType::DeclareWarOnOther, WarOnText(""), players);
  // Options are appended and not replaced, which relies on a newly copied row. A null candidate
  // still gets an empty option, keeping the two indexes in step.
  for (Player* candidate : players)
    dropDownCivilization->options.push_back({candidate ? candidate->name : "", ""});
  dropDownCivilization->SetActive(true);
  dropDownCivilization->SetValueWithoutNotify(0);
  dropDownCivilization->RefreshShownValue();
  // Ends the label at 195, just before the dropdown at 200.
  txtItemName->size.x = 185;
}

// Turns the typed text into the offer's value, with 0 for whatever isn't a whole number: "250"
// gives 250, while "12x", an empty text or a number too large for int gives 0. "-5" does parse,
// and is turned away later by AddItem.
void DiplomacyItemHelper::InputValueChanged(const std::string& value) {
  int amount = 0;
  if (!value.empty()) {
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), amount);
    if (error != std::errc() || end != value.data() + value.size()) amount = 0;
  }
  obj = amount;
}

const std::vector<Player*>& DiplomacyItemHelper::candidates() const {
  // Lets a row of another type return an empty list by reference.
  static const std::vector<Player*> none;
  const auto* list = std::get_if<std::vector<Player*>>(&obj);
  return list ? *list : none;
}

// ---- Proposition rows ----

engine::GameObject* ExchangeItemHelper::MakeTemplate(engine::GameObject& holder) {
  auto* row = Add<eui::Image>(holder, "exchangeItem", {0, 0}, kOfferRow);
  row->color = {0.16f, 0.26f, 0.22f, 1};
  engine::GameObject& r = row->gameObject();
  AddLabel(r, "itemName", {10, 0}, {kOfferRow.x - 120, kOfferRow.y}, 17);
  AddButton(r, "btnDel", {kOfferRow.x - 100, 4}, {92, 32}, Tr("Remove"));
  r.AddComponent<ExchangeItemHelper>();
  r.SetActive(false);
  return &r;
}

void ExchangeItemHelper::Bind() {
  itemName = eui::Find<eui::Label>(gameObject(), "itemName");
  btnDel = eui::Find<eui::Button>(gameObject(), "btnDel");
}

// Takes over an offer that the user added. The offer row is destroyed right after, so everything
// the line needs later is copied here.
void ExchangeItemHelper::Init(const DiplomacyItemHelper& item) {
  player = item.player;
  itemType = item.itemType;
  obj = item.obj;
  if (itemType == DiplomacyItemType::Gold) {
    itemName->text = Tr("Gold") + " : " + std::to_string(Amount(obj));
  } else if (itemType == DiplomacyItemType::DeclareWarOnOther) {
    const auto& list = item.candidates();
    const int chosen = item.dropDownCivilization ? item.dropDownCivilization->value() : 0;
    // Resolves the dropdown to one player, or to none when the index lies outside the list: with
    // three candidates, index 1 is the second and 3 gives null. The full list stays in obj, so
    // RemoveItem can rebuild the offer with all its choices.
    targetPlayer =
        chosen >= 0 && chosen < static_cast<int>(list.size()) ? list[static_cast<size_t>(chosen)] : nullptr;
    itemName->text = WarOnText(targetPlayer ? targetPlayer->name : "");
  } else {
    itemName->text = item.itemName;
  }
}

// Fills a line of a received proposition, where no offer row exists to copy from. For gold the
// given name is ignored and the text is made from the amount.
void ExchangeItemHelper::Init(Player* p, DiplomacyItemType type, DiplomacyItemValue value,
                              const std::string& name, Player* target) {
  player = p;
  itemType = type;
  obj = std::move(value);
  targetPlayer = target;
  itemName->text = type == DiplomacyItemType::Gold ? Tr("Gold") + " : " + std::to_string(Amount(obj)) : name;
  // The line is to be answered, not edited, so its button goes. The pointer is cleared with it, or
  // it would be left pointing at a destroyed object.
  if (btnDel) {
    gameObject().scene().DestroyImmediate(&btnDel->gameObject());
    btnDel = nullptr;
  }
}

// ---- The proposition panel ----

UIDiplomacyHelper* UIDiplomacyHelper::Create(engine::GameObject& canvas) {
  // Clear of the screen's switches at the bottom.
  auto* root = Add<eui::Panel>(canvas, "DiplomacyPanel", {(1280 - kPanel.x) / 2, 14}, kPanel);
  engine::GameObject& object = root->gameObject();
  auto* self = object.AddComponent<UIDiplomacyHelper>();
  AddFace(object, kPanel);
  AddLabel(object, "txtTitle", {20, 10}, {600, 32}, 24, kTitleColor)->text = Tr("Diplomacy");
  // Both sides are built by the same code, with names ending in 1 or 2; Layout finds the widgets
  // again by these names.
  for (int side = 1; side <= 2; ++side) {
    const float x = side == 1 ? 20 : kPanel.x - 20 - kSideWidth;
    const std::string n = std::to_string(side);
    auto* back = Add<eui::Image>(object, "imgBackgroundUser" + n, {x, 50}, {kSideWidth, 44});
    back->raycastTarget = false;
    eui::Label* shadow = nullptr;
    eui::Label* name = AddShadowedLabel(object, "txtUserName" + n, {x, 50}, {kSideWidth, 44}, 22, &shadow);
    AddLabel(object, "txtOffers" + n, {x, kOffersTop - 26}, {kSideWidth, 24}, 17, kTitleColor)->text =
        Tr("Offers");
    AddWell(object, "wellItems" + n, {x, kOffersTop}, {kSideWidth, kOffersHeight});
    auto* offers =
        Add<eui::ScrollView>(object, "scrollItems" + n, {x, kOffersTop}, {kSideWidth, kOffersHeight});
    offers->content = &AddColumn(offers->gameObject(), "lstItems" + n, {0, 0}, kOfferRow.x, 4)->gameObject();
    AddLabel(object, "txtProposition" + n, {x, kPropositionTop - 26}, {kSideWidth, 24}, 17, kTitleColor)
        ->text = Tr("Proposition");
    AddWell(object, "wellExchange" + n, {x, kPropositionTop}, {kSideWidth, kPropositionHeight});
    auto* exchange = Add<eui::ScrollView>(object, "scrollExchange" + n, {x, kPropositionTop},
                                          {kSideWidth, kPropositionHeight});
    exchange->content =
        &AddColumn(exchange->gameObject(), "lstExchangeItems" + n, {0, 0}, kOfferRow.x, 4)->gameObject();
    if (side == 1) {
      self->imgBackgroundUser1 = back;
      self->txtUserName1 = name;
      self->txtUserName1Shadow = shadow;
      // The lists kept here are the columns inside the scroll views. New rows have to go under
      // them, not under the views.
      self->lstItems1 = offers->content.get();
      self->lstExchangeItems1 = exchange->content.get();
    } else {
      self->imgBackgroundUser2 = back;
      self->txtUserName2 = name;
      self->txtUserName2Shadow = shadow;
      self->lstItems2 = offers->content.get();
      self->lstExchangeItems2 = exchange->content.get();
    }
  }
  const float y = kPanel.y - 58;
  self->btnSend = AddButton(object, "btnSend", {kPanel.x / 2 - 230, y}, {210, 44}, Tr("Send"));
  self->btnCancel = AddButton(object, "btnCancel", {kPanel.x / 2 + 20, y}, {210, 44}, Tr("Cancel"));
  // The same two buttons serve both uses of the panel: Send also accepts and Cancel also refuses.
  // The handlers tell the cases apart by whether player2 is the user.
  self->btnSend->onClick.AddListener([self] { self->SendProposition(); });
  self->btnCancel->onClick.AddListener([self] { self->RefuseProposition(); });
  // Both templates hang on the panel itself and outside the four lists, so ClearLists doesn't
  // destroy them.
  self->diplomacyItem = DiplomacyItemHelper::MakeTemplate(object);
  self->exchangeItem = ExchangeItemHelper::MakeTemplate(object);
  object.SetActive(false);
  return self;
}

// Reads listsAreLocked, so both Init methods set the flag before calling it.
void UIDiplomacyHelper::Layout() {
  // A received proposition has no offers: its lines take the whole height.
  const engine::GameObject& panel = gameObject();
  for (const char* n : {"1", "2"}) {
    const std::string side(n);
    eui::Find<eui::Label>(panel, "txtOffers" + side)->SetActive(!listsAreLocked);
    eui::Find<eui::ScrollView>(panel, "scrollItems" + side)->SetActive(!listsAreLocked);
    eui::Find<eui::Image>(panel, "wellItems" + side)->SetActive(!listsAreLocked);
    auto* caption = eui::Find<eui::Label>(panel, "txtProposition" + side);
    auto* view = eui::Find<eui::ScrollView>(panel, "scrollExchange" + side);
    const float top = listsAreLocked ? kOffersTop : kPropositionTop;
    auto* well = eui::Find<eui::Image>(panel, "wellExchange" + side);
    caption->anchoredPosition.y = top - 26;
    view->anchoredPosition.y = well->anchoredPosition.y = top;
    // Locked, the list starts at 126 and is 410 + 160 - 126 = 444 high, so its lower edge stays at
    // 570 as in the unlocked view.
    view->size.y = well->size.y =
        listsAreLocked ? kPropositionTop + kPropositionHeight - kOffersTop : kPropositionHeight;
  }
  Caption(*btnSend)->text = Tr(listsAreLocked ? "Accept" : "Send");
  Caption(*btnCancel)->text = Tr(listsAreLocked ? "Refuse" : "Cancel");
}

void UIDiplomacyHelper::Init(Player* p1, Player* p2) {
  // Rows of an earlier opening that was never closed would mix two players' offers.
  ClearLists();
  player1 = p1;
  player2 = p2;
  // Has to be reset before any row is made: after a received proposition the flag is still true,
  // and Set would leave the new rows without text or button.
  listsAreLocked = false;
  Layout();
  InitPlayer1();
  InitPlayer2();
}

// Adds offers for the players already set and clears nothing, so rows already in the lists stay
// beside the new ones.
void UIDiplomacyHelper::InitLists() {
  InitPlayer1();
  InitPlayer2();
}

// Returns a row that is visible and bound but still blank; the caller has to follow with one of
// the InitFor methods. Side 1 is the left column, any other number the right.
DiplomacyItemHelper* UIDiplomacyHelper::NewOffer(int side) {
  engine::GameObject* list = side == 1 ? lstItems1 : lstItems2;
  engine::GameObject* row = gameObject().scene().Instantiate(*diplomacyItem, &list->transform());
  row->SetActive(true);
  auto* helper = row->GetComponent<DiplomacyItemHelper>();
  helper->Bind();
  return helper;
}

void UIDiplomacyHelper::AddTreatyOffers() {
  // Offers the relations the pair could move to, but not the present one: allies can go to war or
  // back to peace, enemies to peace or alliance. Players who haven't met get no treaty offers.
  switch (player1->GetDiplomacy(player2)) {
    case DiplomacyTypeEnum::None:
    case DiplomacyTypeEnum::Friend:
      AddAllyForPlayer1();
      AddWarForPlayer1();
      break;
    case DiplomacyTypeEnum::Ally:
      AddWarForPlayer1();
      AddPeaceForPlayer1();
      break;
    case DiplomacyTypeEnum::War:
      AddPeaceForPlayer1();
      AddAllyForPlayer1();
      break;
    case DiplomacyTypeEnum::Unknown:
      break;
  }
}

void UIDiplomacyHelper::AddAllyForPlayer1() {
  NewOffer(1)->InitForTreaty(player1, this, DiplomacyTypeEnum::Ally);
}
void UIDiplomacyHelper::AddWarForPlayer1() {
  NewOffer(1)->InitForTreaty(player1, this, DiplomacyTypeEnum::War);
}
void UIDiplomacyHelper::AddPeaceForPlayer1() {
  // Peace has no value of its own; it is a treaty for the Friend relation.
  NewOffer(1)->InitForTreaty(player1, this, DiplomacyTypeEnum::Friend);
}

// Players self knows, neither side's own, that the other side knows and is not at war with.
void UIDiplomacyHelper::AddWarOffer(Player* self, Player* other, int side) {
  // If self knows X and Y, and other is at war with Y but on speaking terms with X, only X is
  // offered.
  std::vector<Player*> candidates;
  for (const auto& entry : self->diplomacy) {
    Player* p = entry ? entry->player : nullptr;
    // Unknown is tested on both sides, here for self and below for other, so a player that one of
    // them hasn't met isn't named.
    if (!p || entry->diplomacy == DiplomacyTypeEnum::Unknown || p == self || p == other) continue;
    const DiplomacyTypeEnum seen = other->GetDiplomacy(p);
    if (seen != DiplomacyTypeEnum::Unknown && seen != DiplomacyTypeEnum::War) candidates.push_back(p);
  }
  // Without a candidate the row is left out, so a dropdown always has at least one option when it
  // is built here.
  if (!candidates.empty()) NewOffer(side)->InitForDeclareWarOnOther(self, this, candidates);
}

// Lists what the first player can give: gold if he has some, technologies the other lacks and
// cities other than a capital. Treaties and open borders come on this side only, and hackWar
// leaves both out along with the war offers.
void UIDiplomacyHelper::InitPlayer1() {
  if (!player1 || !player2) return;
  SetShadowed(txtUserName1Shadow, txtUserName1, player1->name);
  imgBackgroundUser1->color = Darkened(player1->color);
  if (player1->gold > 0) NewOffer(1)->InitForGold(player1, this);
  if (!Session().hackWar) {
    AddTreatyOffers();
    const game::PlayerDiplomacy* d = player1->GetPlayerDiplomacy(player2);
    // A missing record counts as borders not yet open.
    if (!d || !d->openBorders) NewOffer(1)->InitForOpenBorders(player1, this);
  }
  for (const auto& t : player1->technologies)
    if (t && !player2->KnowsTechnology(t->type)) NewOffer(1)->InitForTechnology(player1, this, t->type);
  for (const auto& c : player1->cities)
    if (c && !c->isCapital) NewOffer(1)->InitForCity(player1, this, c.get());
  if (!Session().hackWar) AddWarOffer(player1, player2, 1);
}

// The mirror of InitPlayer1 for gold, technologies, cities and war, without treaties and open
// borders, which the first side already lists.
void UIDiplomacyHelper::InitPlayer2() {
  if (!player1 || !player2) return;
  SetShadowed(txtUserName2Shadow, txtUserName2, player2->name);
  imgBackgroundUser2->color = Darkened(player2->color);
  if (player2->gold > 0) NewOffer(2)->InitForGold(player2, this);
  for (const auto& t : player2->technologies)
    if (t && !player1->KnowsTechnology(t->type)) NewOffer(2)->InitForTechnology(player2, this, t->type);
  for (const auto& c : player2->cities)
    if (c && !c->isCapital) NewOffer(2)->InitForCity(player2, this, c.get());
  if (!Session().hackWar) AddWarOffer(player2, player1, 2);
}

// Moves an offer to the proposition: makes the line, copies the data, destroys the offer and then
// puts the line in its list. The order matters, because the line is filled from the offer.
void UIDiplomacyHelper::AddItem(DiplomacyItemHelper* item) {
  if (!item) return;
  if (item->itemType == DiplomacyItemType::Gold) {
    const int amount = Amount(item->obj);
    // A rejected amount leaves the offer where it is, so the user can correct it.
    if (!item->txtInputValue || item->txtInputValue->text().empty() || amount <= 0) return;
    // Capped at what the player has: 500 typed with 120 in hand becomes 120.
    if (item->player && amount > item->player->gold) item->obj = item->player->gold;
  }
  const int side = item->player == player1 ? 1 : 2;
  engine::GameObject* list = side == 1 ? lstExchangeItems1 : lstExchangeItems2;
  // The line is first placed under the panel and not in its list. Otherwise the search for an
  // earlier treaty below would find the new line and send it straight back.
  engine::GameObject* copy = gameObject().scene().Instantiate(*exchangeItem, &gameObject().transform());
  copy->SetActive(true);
  auto* row = copy->GetComponent<ExchangeItemHelper>();
  row->Bind();
  row->Init(*item);
  if (listsAreLocked) {
    gameObject().scene().DestroyImmediate(&row->btnDel->gameObject());
    row->btnDel = nullptr;
  } else {
    // Both ends are references that are tested on the click, since the panel and the line can each
    // go before the other.
    row->btnDel->onClick.AddListener(
        [self = engine::ObjectRef<UIDiplomacyHelper>(this), r = engine::ObjectRef<ExchangeItemHelper>(row)] {
          if (UIDiplomacyHelper* h = self.get())
            if (ExchangeItemHelper* e = r.get()) h->RemoveItem(e);
        });
  }
  // Read now, because item is gone after the next statement.
  const bool treaty = item->itemType == DiplomacyItemType::Treaty;
  gameObject().scene().DestroyImmediate(&item->gameObject());
  // One treaty at most: the one there goes back to the offers.
  if (treaty)
    for (ExchangeItemHelper* other : proposition(side))
      if (other->itemType == DiplomacyItemType::Treaty) {
        RemoveItem(other);
        break;
      }
  // Joins the list last, once an earlier treaty has left it; with false as the second argument the
  // line takes its place from the new parent.
  copy->transform().SetParent(&list->transform(), false);
}

// Adds a line directly, with no offer behind it. Used for a received proposition; any player other
// than player1 lands on the right side.
void UIDiplomacyHelper::AddItem(Player* player, DiplomacyItemType itemType, DiplomacyItemValue obj,
                                const std::string& name, Player* targetPlayer) {
  engine::GameObject* list = player == player1 ? lstExchangeItems1 : lstExchangeItems2;
  engine::GameObject* copy = gameObject().scene().Instantiate(*exchangeItem, &list->transform());
  copy->SetActive(true);
  auto* row = copy->GetComponent<ExchangeItemHelper>();
  row->Bind();
  row->Init(player, itemType, std::move(obj), name, targetPlayer);
}

// Takes a line out of the proposition and puts the matching offer back, unless what it names is no
// longer the player's.
void UIDiplomacyHelper::RemoveItem(ExchangeItemHelper* item) {
  if (!item) return;
  // A city or unit its player has lost since is no longer his to offer.
  const City* const* city = std::get_if<City*>(&item->obj);
  const Unit* const* unit = std::get_if<Unit*>(&item->obj);
  // The live check must stand before the owner is read, as the pointer may refer to something
  // already removed from the game. In that case the line goes without an offer in return.
  if ((city && !(IsLiveCity(*city) && (*city)->owner == item->player)) ||
      (unit && !(IsLiveUnit(*unit) && (*unit)->owner == item->player))) {
    gameObject().scene().DestroyImmediate(&item->gameObject());
    return;
  }
  DiplomacyItemHelper* offer = NewOffer(item->player == player1 ? 1 : 2);
  Player* p = item->player;
  // A reference into the line itself, which is why the line is destroyed only at the very end.
  const DiplomacyItemValue& v = item->obj;
  switch (item->itemType) {
    case DiplomacyItemType::Gold:
      // The amount isn't carried back: the offer returns with an empty field and has to be typed
      // again.
      offer->InitForGold(p, this);
      break;
    case DiplomacyItemType::Technology:
      // std::get throws if the value doesn't hold this alternative, so the pairing of type and
      // value made when the row was filled must hold.
      offer->InitForTechnology(p, this, std::get<TechnologyTypeEnum>(v));
      break;
    case DiplomacyItemType::Treaty:
      offer->InitForTreaty(p, this, std::get<DiplomacyTypeEnum>(v));
      break;
    case DiplomacyItemType::Resource:
      offer->InitForResource(p, this, std::get<game::ResourceTypeEnum>(v));
      break;
    case DiplomacyItemType::Unit:
      offer->InitForUnit(p, this, std::get<Unit*>(v));
      break;
    case DiplomacyItemType::City:
      offer->InitForCity(p, this, std::get<City*>(v));
      break;
    case DiplomacyItemType::OpenBorders:
      offer->InitForOpenBorders(p, this);
      break;
    case DiplomacyItemType::DeclareWarOnOther:
      // Gives back every candidate, not just the one that had been chosen.
      offer->InitForDeclareWarOnOther(p, this, std::get<std::vector<Player*>>(v));
      break;
    case DiplomacyItemType::None:
      break;
  }
  gameObject().scene().DestroyImmediate(&item->gameObject());
}

// Shows a proposition that has already been made. The rows become its working copy, and an answer
// is built from them and not from prop.
void UIDiplomacyHelper::Init(PlayersDiplomacyProposition& prop) {
  ClearLists();
  if (!prop.player1 || !prop.player2) return;
  // Set before Layout, which chooses the tall lists and the words Accept and Refuse by it.
  listsAreLocked = true;
  player1 = prop.player1->player;
  player2 = prop.player2->player;
  Layout();
  if (player1) {
    SetShadowed(txtUserName1Shadow, txtUserName1, player1->name);
    imgBackgroundUser1->color = Darkened(player1->color);
  }
  if (player2) {
    SetShadowed(txtUserName2Shadow, txtUserName2, player2->name);
    imgBackgroundUser2->color = Darkened(player2->color);
  }
  const game::DiplomacyProposition& s1 = *prop.player1;
  const game::DiplomacyProposition& s2 = *prop.player2;
  // Open borders and the treaty are taken from the first side, matching the side on which they are
  // offered.
  if (s1.openBorders)
    AddItem(player1, DiplomacyItemType::OpenBorders, std::monostate{}, Tr("OpenBorders"), nullptr);
  if (s1.treaty) AddItem(player1, DiplomacyItemType::Treaty, *s1.treaty, Tr(ToString(*s1.treaty)), nullptr);
  // The order of these blocks is the order of the lines on screen.
  for (const game::DiplomacyProposition* side : {&s1, &s2}) {
    Player* p = side == &s1 ? player1 : player2;
    if (side->gold > 0) AddItem(p, DiplomacyItemType::Gold, side->gold, "", nullptr);
    for (TechnologyTypeEnum t : side->technologies)
      AddItem(p, DiplomacyItemType::Technology, t, TechnologyName(t), nullptr);
    for (Unit* u : side->units)
      AddItem(p, DiplomacyItemType::Unit, u, u && u->type ? u->type->name : std::string(), nullptr);
    for (City* c : side->cities)
      AddItem(p, DiplomacyItemType::City, c, c ? c->name() : std::string(), nullptr);
    if (Player* w = side->declareWarOnPlayer)
      AddItem(p, DiplomacyItemType::DeclareWarOnOther, std::vector<Player*>{w}, WarOnText(w->name), w);
  }
}

void UIDiplomacyHelper::ClearLists() {
  // Empties the lists but leaves the players and the lock flag alone.
  for (engine::GameObject* list : {lstItems1, lstItems2, lstExchangeItems1, lstExchangeItems2})
    if (list) ClearChildren(*list);
}

// Builds a new proposition from the lines of both columns on each call. Offers that were not added
// play no part, and nothing in the panel changes.
std::shared_ptr<PlayersDiplomacyProposition> UIDiplomacyHelper::GenerateDiplomacyProposition() const {
  auto prop = std::make_shared<PlayersDiplomacyProposition>();
  for (int side = 1; side <= 2; ++side) {
    auto s = std::make_shared<game::DiplomacyProposition>();
    s->player = side == 1 ? player1 : player2;
    for (const ExchangeItemHelper* row : proposition(side)) {
      const DiplomacyItemValue& v = row->obj;
      switch (row->itemType) {
        case DiplomacyItemType::Gold:
          // Assigned and not summed, like the treaty and the war target: one value per side.
          s->gold = Amount(v);
          break;
        case DiplomacyItemType::Technology:
          s->technologies.push_back(std::get<TechnologyTypeEnum>(v));
          break;
        case DiplomacyItemType::Treaty:
          s->treaty = std::get<DiplomacyTypeEnum>(v);
          break;
        case DiplomacyItemType::Resource: {
          const auto res = std::get<game::ResourceTypeEnum>(v);
          // Keeps each resource once, however many lines name it.
          if (std::find(s->resources.begin(), s->resources.end(), res) == s->resources.end())
            s->resources.push_back(res);
          break;
        }
        case DiplomacyItemType::Unit:
          s->units.push_back(std::get<Unit*>(v));
          break;
        case DiplomacyItemType::City:
          s->cities.push_back(std::get<City*>(v));
          break;
        case DiplomacyItemType::OpenBorders:
          // The flag is written for the first side alone.
          if (side == 1) s->openBorders = true;
          break;
        case DiplomacyItemType::DeclareWarOnOther:
          // Uses the player picked when the line was made, not the list of candidates in the
          // value.
          s->declareWarOnPlayer = row->targetPlayer;
          break;
        case DiplomacyItemType::None:
          break;
      }
    }
    // A row may name a city or unit its player has lost since the panel opened.
    game::KeepWhatIsOwned(*s);
    (side == 1 ? prop->player1 : prop->player2) = s;
  }
  return prop;
}

// Sends a new proposition or accepts a received one. Network games talk to the other player;
// otherwise the computer's answer is asked for and applied at once. Each path ends in Close.
void UIDiplomacyHelper::SendProposition() {
  // A received proposition is answered from its lines: what the user did not see is not accepted.
  const auto prop = GenerateDiplomacyProposition();
  const game::DiplomacyProposition& s1 = *prop->player1;
  const game::DiplomacyProposition& s2 = *prop->player2;
  // The first side's treaty counts before the second's.
  const std::optional<DiplomacyTypeEnum> treaty = s1.treaty ? s1.treaty : s2.treaty;
  Player* user = Session().userPlayer;
  // The proposer is always player1, so the user standing as player2 means that this click is an
  // acceptance.
  const bool toUser = IsUser(player2);
  IWorldUi& world = WorldUi();
  if (game::IsNetworkGame()) {
    if (toUser) {
      game::DiplomacyPropositionResult result;
      // With no treaty in the proposition the result carries the present relation, so accepting a
      // plain trade doesn't change it.
      result.diplomacyResult = treaty ? treaty : std::optional(user->GetDiplomacy(player1));
      game::WorldDiplomacy::AcceptDiplomacyProposition(*prop, result);
      world.SendResponseForDiplomacyProposition(true, *prop);
    } else if (treaty == DiplomacyTypeEnum::War) {
      // War needs no consent, so it is set here directly and no proposition is sent to wait for.
      if (user) user->SetDiplomacy(player2, DiplomacyTypeEnum::War, false);
      ShowWarDeclared(world, player2);
    } else {
      world.SendDiplomacyProposition(*prop);
      // The message stays for as long as a turn can last, since the answer depends on the other
      // player.
      if (world.messageBoxHelper)
        world.messageBoxHelper->ShowMessage(Tr("Waiting on player ..."), TurnTime(), true, {});
    }
  } else if (toUser) {
    game::WorldDiplomacy::AcceptDiplomacyProposition(*prop, {});
    // This is the proposer's record about the user, not the user's own.
    if (game::PlayerDiplomacy* d = player1 ? player1->GetPlayerDiplomacy(user) : nullptr) {
      d->lastCommunication = Session().turnNumber;
      d->lastProposition = prop;
      // Counts repeats of the same answer, so it must be worked out before the result is
      // overwritten. An acceptance after a refusal gives 0, the next ones 1 and 2.
      d->nbSame = d->lastPropositionResult.result ? d->nbSame + 1 : 0;
      d->lastPropositionResult.result = true;
    }
  } else if (player2) {
    const game::DiplomacyPropositionResult answer = game::ReceiveDiplomacyProposition(*player2, *prop);
    // A refusal leaves the game untouched; at most its message is shown below.
    if (answer.result) game::WorldDiplomacy::AcceptDiplomacyProposition(*prop, answer);
    // A declared war that comes back without words gets the standard notice; any other answer
    // shows its own message for two seconds, if it has one.
    if (answer.result && answer.diplomacyResult == DiplomacyTypeEnum::War && answer.message.empty())
      ShowWarDeclared(world, player2);
    else if (world.messageBoxHelper && !answer.message.empty())
      world.messageBoxHelper->ShowMessage(answer.message, 2.0f, false, {});
  }
  Close();
}

// Serves both as Refuse and as Cancel. If player2 isn't the user nothing had been sent yet, and
// the panel just closes.
void UIDiplomacyHelper::RefuseProposition() {
  Player* user = Session().userPlayer;
  if (IsUser(player2)) {
    const auto prop = GenerateDiplomacyProposition();
    if (game::IsNetworkGame()) {
      WorldUi().SendResponseForDiplomacyProposition(false, *prop);
    } else if (game::PlayerDiplomacy* d =
                   IsLivePlayer(player1) ? player1->GetPlayerDiplomacy(user) : nullptr) {
      d->lastCommunication = Session().turnNumber;
      d->lastProposition = prop;
      // Counts refusals in a row: the first after an acceptance gives 0, the second 1 and the
      // third 2, which is where the attack below begins. It reads the previous result, so it has
      // to come before that is replaced.
      d->nbSame = d->lastPropositionResult.result ? 0 : d->nbSame + 1;
      d->lastPropositionResult.result = false;
      // Holds for every further refusal too, until an accepted proposition starts the count again.
      if (d->nbSame >= 2) game::PrepareAttack(*player1, user, kAttackRadius);
      // Even a first refusal ends a friendship; other relations are left as they are.
      if (player1->GetDiplomacy(user) == DiplomacyTypeEnum::Friend)
        player1->SetDiplomacy(user, DiplomacyTypeEnum::None, false);
    }
  }
  Close();
}

// The full way out: it empties the lists and returns the game to the world state. Hide does
// neither, so the rows survive it.
void UIDiplomacyHelper::Close() {
  ClearLists();
  Hide();
  Session().gameState = Global::GameStateEnum::World;
}

void UIDiplomacyHelper::Show() { gameObject().SetActive(true); }
void UIDiplomacyHelper::Hide() { gameObject().SetActive(false); }
bool UIDiplomacyHelper::IsOpen() const { return gameObject().activeSelf(); }
// The lock alone isn't enough: the flag stays set after closing, so the panel must also be open
// and the user be the one asked.
bool UIDiplomacyHelper::AwaitsUsersAnswer() const { return IsOpen() && listsAreLocked && IsUser(player2); }

std::vector<DiplomacyItemHelper*> UIDiplomacyHelper::offers(int side) const {
  // Read from the list's children at each call, so there is no second list to keep in step when
  // rows are added or destroyed.
  return RowsOf<DiplomacyItemHelper>(side == 1 ? lstItems1 : lstItems2);
}

std::vector<ExchangeItemHelper*> UIDiplomacyHelper::proposition(int side) const {
  return RowsOf<ExchangeItemHelper>(side == 1 ? lstExchangeItems1 : lstExchangeItems2);
}

// ---- The relations board ----

namespace {

// Between the bar at the top of the world screen and the buttons at its foot.
constexpr glm::vec2 kBoardPanel{820, 596};
constexpr float kBoardTop = 58;
// As wide as the board less 20 on either side; it starts at 56 and ends at 520, above the key at
// 596 - 60 = 536.
constexpr glm::vec2 kGrid{780, 464};

bool IsBarbarian(const Player* p) { return p && p->control == game::PlayerControlEnum::Barbarian; }

bool KnownToUser(const Player* p) {
  // False for everyone while there is no user. Callers test for the user himself separately.
  return Session().userPlayer && Session().userPlayer->GetDiplomacy(p) != DiplomacyTypeEnum::Unknown;
}

bool AnyBarbarian() {
  return std::any_of(Session().players.begin(), Session().players.end(),
                     [](const auto& p) { return IsBarbarian(p.get()); });
}

// The session's order without the barbarians; rows and columns both follow it.
std::vector<Player*> BoardPlayers() {
  std::vector<Player*> out;
  for (const auto& p : Session().players)
    if (p && !IsBarbarian(p.get())) out.push_back(p.get());
  return out;
}

// A relation's picture: 32 x 32, a sign a player can tell apart at a glance.
std::shared_ptr<engine::Texture2D> RelationIcon(DiplomacyTypeEnum relation) {
  constexpr int kSize = 32;
  auto t = std::make_shared<engine::Texture2D>(kSize, kSize);
  t->Fill({0, 0, 0, 0});
  // Measured from the centre of each pixel. The default inner radius of -1 lies below any distance
  // and gives a full disc; a positive one leaves a hole and makes a ring.
  auto disc = [&](float radius, engine::Color c, float inner = -1) {
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const float d = std::hypot(x + 0.5f - 16, y + 0.5f - 16);
        if (d <= radius && d >= inner) t->SetPixel(x, y, c);
      }
  };
  auto bar = [&](float dx, float dy, float half, engine::Color c) {
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        // For the direction (1, 0) with half 2 the test is |v| <= 2, which fills four rows of
        // pixels, 14 to 17. A diagonal is longer than 1, so its half of 3 stands for a true
        // distance of about 2.1.
        const float u = x + 0.5f - 16, v = y + 0.5f - 16;
        // Distance to the line through the centre along (dx, dy), within the picture.
        if (std::abs(u * dy - v * dx) <= half && std::abs(u) < 13 && std::abs(v) < 13) t->SetPixel(x, y, c);
      }
  };
  switch (relation) {
    case DiplomacyTypeEnum::None:
      disc(13, {0.75f, 0.75f, 0.75f, 1}, 9);
      break;
    case DiplomacyTypeEnum::Friend:
      disc(13, {0.35f, 0.8f, 0.4f, 1});
      bar(1, 0, 2, {1, 1, 1, 1});
      bar(0, 1, 2, {1, 1, 1, 1});
      break;
    case DiplomacyTypeEnum::Ally:
      // Later shapes paint over earlier ones, so the smaller disc leaves the larger one showing as
      // a rim.
      disc(14, {0.95f, 0.8f, 0.3f, 1});
      disc(9, {0.3f, 0.45f, 0.9f, 1});
      break;
    case DiplomacyTypeEnum::War:
      bar(1, 1, 3, {0.95f, 0.25f, 0.2f, 1});
      bar(1, -1, 3, {0.95f, 0.25f, 0.2f, 1});
      break;
    case DiplomacyTypeEnum::Unknown:
      disc(13, {0.4f, 0.4f, 0.45f, 1});
      disc(3, {0.85f, 0.85f, 0.85f, 1});
      break;
  }
  t->Apply();
  return t;
}

}  // namespace

void RegisterDiplomacyIcons() {
  for (DiplomacyTypeEnum d : {DiplomacyTypeEnum::None, DiplomacyTypeEnum::Friend, DiplomacyTypeEnum::Ally,
                              DiplomacyTypeEnum::War, DiplomacyTypeEnum::Unknown}) {
    // The name ends in the relation's own text and must agree with the names that Create stores in
    // the board's img fields.
    const std::string name = std::string("Icons/Diplomacy/") + std::string(ToString(d));
    // Skipping names already present lets this run again for another board without drawing the
    // pictures anew.
    if (!eui::SpriteRegistry::Contains(name)) eui::SpriteRegistry::Register(name, RelationIcon(d));
  }
}

void UIDiplomacyCellHelper::Bind() {
  imgBackground = gameObject().GetComponent<eui::Image>();
  imgIcon = eui::Find<eui::Image>(gameObject(), "imgIcon");
  txtCell = eui::Find<eui::Label>(gameObject(), "txtCell");
}

UIDiplomacyBoardHelper* UIDiplomacyBoardHelper::Create(engine::GameObject& canvas) {
  // Comes first, because the key below already refers to the icons by name.
  RegisterDiplomacyIcons();
  auto* root =
      Add<eui::Panel>(canvas, "DiplomacyBoard", {(1280 - kBoardPanel.x) / 2, kBoardTop}, kBoardPanel);
  engine::GameObject& object = root->gameObject();
  auto* self = object.AddComponent<UIDiplomacyBoardHelper>();
  AddFace(object, kBoardPanel);
  AddLabel(object, "txtTitle", {20, 12}, {500, 32}, 24, kTitleColor)->text = Tr("Diplomacy Board");
  AddButton(object, "btnClose", {kBoardPanel.x - 120, 12}, {100, 34}, Tr("Close"))
      ->onClick.AddListener([self] { self->Hide(); });
  auto* grid = Add<eui::Widget>(object, "grid", {20, 56}, kGrid);
  grid->raycastTarget = false;
  auto* layout = grid->gameObject().AddComponent<eui::GridLayoutGroup>();
  layout->spacing = 0;
  layout->spacingY = 0;
  self->grid = &grid->gameObject();
  self->imgNone = "Icons/Diplomacy/None";
  self->imgFriend = "Icons/Diplomacy/Friend";
  self->imgUnknown = "Icons/Diplomacy/Unknown";
  self->imgAlly = "Icons/Diplomacy/Ally";
  self->imgWar = "Icons/Diplomacy/War";
  // The key to the icons under the table.
  float x = 20;
  // Five entries 156 apart start at 20, 176, 332, 488 and 644. Icon and text take 148, so the last
  // ends at 792 of 820.
  for (DiplomacyTypeEnum d : {DiplomacyTypeEnum::None, DiplomacyTypeEnum::Friend, DiplomacyTypeEnum::Ally,
                              DiplomacyTypeEnum::War, DiplomacyTypeEnum::Unknown}) {
    auto* icon = Add<eui::Image>(object, std::string("key") + std::string(ToString(d)),
                                 {x, kBoardPanel.y - 60}, {32, 32});
    icon->sprite = self->Icon(d);
    icon->raycastTarget = false;
    AddLabel(object, std::string("txtKey") + std::string(ToString(d)), {x + 38, kBoardPanel.y - 60},
             {110, 32}, 16)
        ->text = Tr(ToString(d));
    x += 156;
  }
  auto* cell = Add<eui::Image>(object, "cellTemplate", {0, 0}, {100, 100});
  cell->raycastTarget = false;
  auto* icon = Add<eui::Image>(cell->gameObject(), "imgIcon", {0, 0}, {32, 32});
  icon->raycastTarget = false;
  auto* text = AddLabel(cell->gameObject(), "txtCell", {0, 0}, {100, 100}, 16);
  text->alignment = eui::TextAlignment::MiddleCenter;
  cell->gameObject().AddComponent<UIDiplomacyCellHelper>();
  cell->gameObject().SetActive(false);
  // Hangs on the board and not in the grid, so that ClearGrid spares it and the grid's child count
  // covers real cells only.
  self->cellTemplate = &cell->gameObject();
  object.SetActive(false);
  return self;
}

const std::string& UIDiplomacyBoardHelper::Icon(DiplomacyTypeEnum relation) const {
  switch (relation) {
    case DiplomacyTypeEnum::None:
      return imgNone;
    case DiplomacyTypeEnum::Friend:
      return imgFriend;
    case DiplomacyTypeEnum::Ally:
      return imgAlly;
    case DiplomacyTypeEnum::War:
      return imgWar;
    case DiplomacyTypeEnum::Unknown:
      break;
  }
  // A value outside the known relations also gets the unknown icon.
  return imgUnknown;
}

// Appends the next cell of the table. Its place follows from how many there are already, so Init
// has to set the layout first and then add the cells row by row.
UIDiplomacyCellHelper* UIDiplomacyBoardHelper::AddCell() {
  engine::GameObject* copy = gameObject().scene().Instantiate(*cellTemplate, &grid->transform());
  copy->SetActive(true);
  auto* cell = copy->GetComponent<UIDiplomacyCellHelper>();
  cell->Bind();
  const glm::vec2 size = grid->GetComponent<eui::GridLayoutGroup>()->cellSize;
  cell->imgBackground->size = size;
  // A checkerboard, headers darker, so rows and columns can be followed.
  const int n = std::max(grid->GetComponent<eui::GridLayoutGroup>()->constraintCount, 1);
  const int index = static_cast<int>(cells.size());
  // With n = 4, indexes 0 to 3 are the top row and 4, 8 and 12 the first column. Index 6 is row 1,
  // column 2; the sum 3 is odd and picks the darker of the two shades.
  const bool header = index < n || index % n == 0;
  const bool odd = (index / n + index % n) % 2 == 1;
  cell->imgBackground->color = header ? engine::Color{0.08f, 0.1f, 0.14f, 1}
                               : odd  ? engine::Color{0.16f, 0.2f, 0.27f, 1}
                                      : engine::Color{0.21f, 0.25f, 0.33f, 1};
  // At most 32, or 70% of the cell's shorter side: with 12 columns a cell is 65 by about 38.7 and
  // the icon about 27.
  const float side = std::min(32.0f, std::min(size.x, size.y) * 0.7f);
  cell->imgIcon->size = {side, side};
  cell->imgIcon->anchoredPosition = {(size.x - side) / 2, (size.y - side) / 2};
  cell->txtCell->size = size;
  cells.push_back(cell);
  return cell;
}

// Sets player1 and leaves player2 empty, which is how Refresh tells a header from a relation. The
// colour is shown even for a player the user hasn't met.
void UIDiplomacyBoardHelper::HeaderCell(UIDiplomacyCellHelper* cell, Player* p) {
  cell->imgIcon->SetActive(false);
  cell->txtCell->text = IsUser(p) || KnownToUser(p) ? p->name : Tr("Unknown");
  cell->txtCell->color = {p->color.r, p->color.g, p->color.b, 1};
  cell->player1 = p;
}

void UIDiplomacyBoardHelper::Show() {
  // An empty grid means the table has yet to be built; after that, Show updates the cells it has.
  if (grid->transform().childCount() > 0)
    Refresh();
  else
    Init();
}

// Builds the whole table and makes the board visible. It expects an empty grid, since AddCell
// numbers cells by those already there.
void UIDiplomacyBoardHelper::Init() {
  gameObject().SetActive(true);
  // One column per player plus one for the headers, less the barbarian who isn't shown: five
  // players with a barbarian among them give 5, without one 6.
  const int n = static_cast<int>(Session().players.size()) + (AnyBarbarian() ? 0 : 1);
  const glm::vec2 size = grid->GetComponent<eui::Widget>()->size;
  auto* layout = grid->GetComponent<eui::GridLayoutGroup>();
  // The lower bound of 1 keeps the division away from zero.
  layout->cellSize = {size.x / static_cast<float>(std::max(n, 1)),
                      size.y / static_cast<float>(std::max(n, 1))};
  layout->constraintCount = std::max(n, 1);
  const std::vector<Player*> players = BoardPlayers();
  UIDiplomacyCellHelper* corner = AddCell();
  corner->imgIcon->SetActive(false);
  corner->txtCell->SetActive(false);
  for (Player* p : players) HeaderCell(AddCell(), p);
  for (Player* p : players) {
    HeaderCell(AddCell(), p);
    for (Player* q : players) {
      UIDiplomacyCellHelper* cell = AddCell();
      cell->txtCell->SetActive(false);
      cell->player1 = p;
      cell->player2 = q;
      // A player has no relation with himself, so the diagonal stays blank.
      if (p == q) {
        cell->imgIcon->SetActive(false);
      } else if (IsUser(p) || IsUser(q) || (KnownToUser(p) && KnownToUser(q))) {
        cell->imgIcon->sprite = Icon(p->GetDiplomacy(q));
      } else {
        // The user learns how two others stand only when he knows both of them.
        cell->imgIcon->sprite = imgUnknown;
      }
    }
  }
  eui::RebuildLayouts(*grid);
}

void UIDiplomacyBoardHelper::Refresh() {
  const int rows = static_cast<int>(Session().players.size()) - (AnyBarbarian() ? 1 : 0) + 1;
  // The table is square, so the root of the cell count is its side: 25 cells give 5. It is
  // compared with the side that Init would use now.
  const int side = static_cast<int>(std::sqrt(static_cast<double>(grid->transform().childCount())));
  // A player gone from the game is never read through a cell that still names him.
  const bool stale = std::any_of(cells.begin(), cells.end(), [](const UIDiplomacyCellHelper* c) {
    return (c->player1 && !IsLivePlayer(c->player1)) || (c->player2 && !IsLivePlayer(c->player2));
  });
  if (side != rows || stale) {
    // Starting again replaces every cell along with the players it names.
    ClearGrid();
    Init();
    return;
  }
  gameObject().SetActive(true);
  Player* user = Session().userPlayer;
  for (UIDiplomacyCellHelper* cell : cells) {
    Player* p = cell->player1;
    Player* q = cell->player2;
    if (!p) continue;  // the corner
    if (!q) {
      // A header goes from unknown to the name once the user has met the player; it isn't turned
      // back here.
      if (!IsUser(p) && KnownToUser(p)) cell->txtCell->text = p->name;
      continue;
    }
    if (p == q) continue;
    // Relations with the user are read from his own record, whichever of the two is the row. If
    // neither is the user and one is unknown to him, the icon stays as it was.
    if (IsUser(p))
      cell->imgIcon->sprite = Icon(user->GetDiplomacy(q));
    else if (IsUser(q))
      cell->imgIcon->sprite = Icon(user->GetDiplomacy(p));
    else if (KnownToUser(p) && KnownToUser(q))
      cell->imgIcon->sprite = Icon(p->GetDiplomacy(q));
  }
}

void UIDiplomacyBoardHelper::ClearGrid() {
  // Grid and vector must be emptied together: cells holds pointers to the destroyed children, and
  // its size sets the place of the next cell.
  ClearChildren(*grid);
  cells.clear();
}

// The table is kept, so the next Show can refresh it.
void UIDiplomacyBoardHelper::Hide() { gameObject().SetActive(false); }

}  // namespace tarnwick::shared::ui
