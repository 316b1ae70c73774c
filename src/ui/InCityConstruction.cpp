// The construction side of the city screen: the lists, picking, starting, buying, the queue,
// the city's buildings and the building card.
#include <algorithm>

#include "engine/UILayout.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "model/HexWorld.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/RulesHooks.h"
#include "rules/Spy.h"
#include "rules/WorldRules.h"
#include "ui/InCityUIHelper.h"
#include "ui/UIMessageBoxHelper.h"
#include "ui/UINotificationHelper.h"
#include "ui/UiBuild.h"
#include "ui/WorldUi.h"

namespace tarnwick::shared::ui {

using namespace build;
using game::BuildingType;
using game::BuildingTypeEnum;
using game::City;
using game::UnitType;
using vardo::Global;
using vardo::Session;

namespace {

constexpr engine::Color kGrey{0.5f, 0.5f, 0.5f, 1};
// The name label starts at 38 and is 262 - 42 = 220 wide, which leaves 4 free at the row's right
// edge.
constexpr glm::vec2 kConstructRow{262, 34};

// The percentage the city takes off a unit's cost, chosen by where the unit moves. A dimension
// outside the three gets 0 and so pays the full cost.
int DimensionBonus(const City& city, const UnitType& type) {
  switch (type.dimension) {
    case game::UnitDimensionEnum::Land:
      return city.bonusProductionUnitLand;
    case game::UnitDimensionEnum::Naval:
      return city.bonusProductionUnitNaval;
    case game::UnitDimensionEnum::Air:
      return city.bonusProductionUnitAir;
    default:
      return 0;
  }
}

// These two can be started but neither bought nor queued; the buy button, BuyConfirmed and
// AddToConstructionQueue each ask here.
bool NeverBought(const BuildingType& type) {
  return type.type == BuildingTypeEnum::Wealth || type.type == BuildingTypeEnum::Science;
}

// The mark is added for percentages alone: 15 becomes "15%" or plain "15". The caller supplies the
// mark because the building card uses its own string.
std::string WithPercent(int value, bool percent, const std::string& mark) {
  return std::to_string(value) + (percent ? mark : std::string());
}

// Without a message box the text is dropped, so callers need no test of their own.
void Say(const std::string& text) {
  if (UIMessageBoxHelper* box = WorldUi().messageBoxHelper) box->ShowMessage(text, 2, false, {});
}

// Does nothing when there is no world or the world has no scene hooks, so the rules part of a
// purchase does not depend on them.
void UpdateWorldResources() {
  if (hex::HexWorld::instance)
    if (auto* hooks = hex::HexWorld::instance->sceneHooks()) hooks->UpdateResources();
}

}  // namespace

// ---- Costs and prices ----

int InCityUIHelper::BarUnitCost(const City& city, const UnitType& type) {
  // The integer division comes first, so full hundreds of the cost count: with a bonus of 20, a
  // cost of 250 gives 80 * 2 = 160. ListUnitCost gives 200 for the same unit, so the two are not
  // interchangeable.
  const int bonus = DimensionBonus(city, type);
  return bonus > 0 ? (100 - bonus) * (type.cost / 100) : type.cost;
}

int InCityUIHelper::ListUnitCost(const City& city, const UnitType& type) {
  const int bonus = DimensionBonus(city, type);
  if (bonus < 1) return type.cost;
  // Worked out in floating point and cut to a whole number at the end: 250 with a bonus of 20
  // gives 2.5 * 80 = 200.
  return static_cast<int>(static_cast<float>(type.cost) / 100.0f * static_cast<float>(100 - bonus));
}

std::string InCityUIHelper::WithTurns(const std::string& name, int cost, const City& city) {
  // A city that produces nothing would never finish, so a "~" stands for the number of turns; this
  // also keeps a zero or negative production away from TurnsFor.
  if (city.production <= 0) return name + "(~)";
  // What the city has already stored counts towards whichever entry is listed: with 40 stored, an
  // entry of cost 100 is reckoned on the remaining 60.
  return name + "(" + std::to_string(TurnsFor(cost - city.totalProduction, city.production)) + ")";
}

int InCityUIHelper::UnitPrice(const UnitType& type) const {
  const City* city = citySelected;
  // The city's own price applies when this very type object is under construction, compared by
  // address. Anything else costs its full cost times the ratio; if the ratio were 3, a unit of
  // cost 100 would be priced at 300.
  if (city && city->constructType() == ConstructTypeEnum::Unit && city->unitInConstruction.get() == &type)
    return city->GetPriceToBuyUnit(&type);
  return type.cost * Global::constructionCostRatio;
}

int InCityUIHelper::BuildingPrice(const BuildingType& type) const {
  const City* city = citySelected;
  // The same rule as UnitPrice, with the building's construction cost. BuyConfirmed works its
  // price out again and compares by type value, not by address.
  if (city && city->constructType() == ConstructTypeEnum::Building &&
      city->buildingInConstruction.get() == &type)
    return city->GetPriceToBuyBuilding(&type);
  return type.constructionCost * Global::constructionCostRatio;
}

// ---- Lists ----

InCityConstructHelper* InCityUIHelper::AddConstructRow(engine::GameObject& grid) {
  auto* button = Add<eui::Button>(grid, "constructionItem", {0, 0}, kConstructRow);
  engine::GameObject& row = button->gameObject();
  auto* image = Add<eui::Image>(row, "imgIcon", {4, 3}, {28, 28});
  image->raycastTarget = false;
  image->preserveAspect = true;
  auto* label = AddLabel(row, "txtName", {38, 4}, {kConstructRow.x - 42, 26}, 16);
  auto* helper = row.AddComponent<InCityConstructHelper>();
  helper->button = button;
  helper->image = image;
  helper->label = label;
  helper->cityUIHelper = this;
  // The listener holds a reference that is looked up at each click instead of a raw pointer,
  // because the rows are thrown away and rebuilt whenever the lists are refreshed.
  button->onClick.AddListener([self = engine::ObjectRef<InCityConstructHelper>(helper)] {
    if (InCityConstructHelper* r = self.get()) r->UpdateConstructInfo();
  });
  return helper;
}

void InCityUIHelper::FillRow(InCityConstructHelper& row, const std::string& icon, const std::string& text,
                             bool available) {
  row.image->sprite = icon;
  // No picture drawn for the type: the row shows its name alone.
  row.image->gameObject().SetActive(eui::SpriteRegistry::Contains(icon));
  row.label->text = text;
  // A construction the city lacks a requirement for is listed grey; it can still be picked.
  if (!available) {
    row.label->color = kGrey;
    row.image->color = kGrey;
  }
}

void InCityUIHelper::InitConstructionList() {
  // Rows are appended to whatever the grids hold, so ClearConstructionList has to run first on a
  // refresh or each entry would appear twice.
  City* city = citySelected;
  if (!city) return;
  auto units = city->GetAvailableUnits();
  // Sorts a local copy by base cost, cheapest first; the stable sort keeps entries of equal cost
  // in the order the city gave them. The city's bonus is not part of the ordering, though the
  // turns shown in the row do include it.
  std::stable_sort(units.begin(), units.end(),
                   [](const auto& a, const auto& b) { return a->cost < b->cost; });
  for (const auto& type : units) {
    InCityConstructHelper* row = AddConstructRow(*gridUnitConstruction);
    FillRow(*row, type->icon, WithTurns(type->name, ListUnitCost(*city, *type), *city),
            type->isAvailableForCity);
    // A click hands these fields to the screen's UpdateConstructInfo. The row's building pointer
    // is not set, and the type tells which of the two to read.
    row->constructType = ConstructTypeEnum::Unit;
    row->unitType = type;
  }
  auto buildings = city->GetAvailableBuildings();
  std::stable_sort(buildings.begin(), buildings.end(),
                   [](const auto& a, const auto& b) { return a->constructionCost < b->constructionCost; });
  for (const auto& type : buildings) {
    InCityConstructHelper* row = AddConstructRow(*gridBuildingConstruction);
    FillRow(*row, type->icon, WithTurns(type->name, type->constructionCost, *city), type->isAvailableForCity);
    row->constructType = ConstructTypeEnum::Building;
    row->buildingType = type;
  }
}

// Empties the rows alone: the current pick stays in its own fields, so it outlives a rebuild of
// the lists.
void InCityUIHelper::ClearConstructionList() {
  ClearRows(gridUnitConstruction);
  ClearRows(gridBuildingConstruction);
}

std::vector<InCityConstructHelper*> InCityUIHelper::unitRows() const {
  return RowsOf<InCityConstructHelper>(gridUnitConstruction);
}

std::vector<InCityConstructHelper*> InCityUIHelper::buildingRows() const {
  return RowsOf<InCityConstructHelper>(gridBuildingConstruction);
}

// ---- Picking ----

void InCityConstructHelper::UpdateConstructInfo() {
  if (cityUIHelper) cityUIHelper->UpdateConstructInfo(constructType, buildingType, unitType);
}

// The price is shown even when it cannot be paid; the flag just decides whether the button can be
// pressed.
void InCityUIHelper::ShowPrice(int price, bool usable) {
  txtBuy->text = strBuyTranslated + std::to_string(price) + " $";
  btnBuy->interactable = usable;
}

// Shows a type's figures and makes it the current pick, which StartConstruction, BuyConstruction
// and AddToConstructionQueue read later. A type without its matching pointer falls to the last
// branch, which blanks the texts and buttons but leaves the pick fields as they were.
void InCityUIHelper::UpdateConstructInfo(ConstructTypeEnum constructType,
                                         std::shared_ptr<BuildingType> buildingType,
                                         std::shared_ptr<UnitType> unitType) {
  City* city = citySelected;
  if (!city) return;
  // A city without an owner counts as having no gold, so a price above zero cannot be paid.
  const int gold = city->owner ? city->owner->gold : 0;
  if (constructType == ConstructTypeEnum::Unit && unitType) {
    txtUnitAttack->text = std::to_string(unitType->attack);
    txtUnitAttackDistance->text = std::to_string(unitType->rangedAttackDistance);
    txtUnitBombarde->text = std::to_string(unitType->rangedAttack);
    txtUnitMovement->text = std::to_string(unitType->mp);
    txtUnitVisibility->text = std::to_string(unitType->distanceVisibility);
    txtUnitDefense->text = std::to_string(unitType->defense);
    txtUnitInfo->text = unitType->name;
    constructionTypeSelected = ConstructTypeEnum::Unit;
    unitConstructSelected = unitType;
    const int price = UnitPrice(*unitType);
    // Buying needs enough gold, no earlier purchase still marked on the city, and a met
    // requirement. With 200 gold and a price of 300 the button is dead, yet the construct button
    // below still shows, since building it needs no gold.
    ShowPrice(price, gold >= price && !city->alreadyBought && unitType->isAvailableForCity);
    btnConstructObject->SetActive(unitType->isAvailableForCity);
  } else if (constructType == ConstructTypeEnum::Building && buildingType) {
    const BuildingType& b = *buildingType;
    txtBuildingCulture->text = WithPercent(b.culture, b.cultureIsPercent, "%");
    txtBuildingFood->text = WithPercent(b.food, b.foodIsPercent, "%");
    txtBuildingGold->text = WithPercent(b.gold, b.goldIsPercent, "%");
    txtBuildingHappy->text = WithPercent(b.happy, b.happyIsPercent, "%");
    txtBuildingProd->text = WithPercent(b.production, b.productionIsPercent, "%");
    txtBuildingSearch->text = WithPercent(b.search, b.searchIsPercent, "%");
    txtBuildingMaintenanceCost->text = std::to_string(b.maintenanceCost);
    txtBuildingDefense->text = WithPercent(b.defense, b.defenseIsPercent, "%");
    txtBuildingInfo->text = b.name;
    constructionTypeSelected = ConstructTypeEnum::Building;
    buildingConstructSelected = buildingType;
    const int price = BuildingPrice(b);
    // As for units, with the types that cannot be bought ruled out first.
    ShowPrice(price, !NeverBought(b) && gold >= price && !city->alreadyBought && b.isAvailableForCity);
    btnConstructObject->SetActive(b.isAvailableForCity);
  } else {
    txtBuy->text.clear();
    btnBuy->interactable = false;
    btnConstructObject->SetActive(false);
    for (eui::Label* l :
         {txtBuildingFood, txtBuildingProd, txtBuildingGold, txtBuildingSearch, txtBuildingHappy,
          txtBuildingCulture, txtBuildingMaintenanceCost, txtBuildingDefense, txtBuildingInfo, txtUnitAttack,
          txtUnitBombarde, txtUnitAttackDistance, txtUnitMovement, txtUnitVisibility, txtUnitDefense,
          txtUnitInfo})
      l->text.clear();
  }
}

void InCityUIHelper::ShowUnitConstruction(bool value) {
  // Works as a toggle's handler too: the call for a toggle going off is ignored, and the one going
  // on does the switching.
  if (!value) return;
  // Set without notifying, or changing one toggle would call the handlers again from inside this
  // one.
  toggleBuildingConstruction->SetIsOnWithoutNotify(false);
  toggleUnitConstruction->SetIsOnWithoutNotify(true);
  scrollUnitConstruction->SetActive(true);
  panelUnitInfo->SetActive(true);
  scrollBuildingConstruction->SetActive(false);
  panelBuildingInfo->SetActive(false);
}

void InCityUIHelper::ShowBuildingConstruction(bool value) {
  // The mirror of ShowUnitConstruction; the two must switch the same four objects, or both lists
  // could show at once.
  if (!value) return;
  toggleUnitConstruction->SetIsOnWithoutNotify(false);
  toggleBuildingConstruction->SetIsOnWithoutNotify(true);
  scrollBuildingConstruction->SetActive(true);
  panelBuildingInfo->SetActive(true);
  scrollUnitConstruction->SetActive(false);
  panelUnitInfo->SetActive(false);
}

// ---- Starting and buying ----

void InCityUIHelper::StartConstruction() {
  City* city = citySelected;
  if (!city) return;
  // The pick's type decides which pointer counts, because the other one may still hold an earlier
  // pick.
  if (constructionTypeSelected == ConstructTypeEnum::Building && buildingConstructSelected) {
    // A building bought since it was picked stands already.
    if (city->HasBuilding(buildingConstructSelected->type)) return;
    city->StartBuildingConstruction(buildingConstructSelected);
  } else if (constructionTypeSelected == ConstructTypeEnum::Unit && unitConstructSelected)
    city->StartUnitConstruction(unitConstructSelected);
  else
    return;
  // Reached when a construction was really started; the returns above leave the display and the
  // city's notification alone.
  UpdateNumbers();
  UpdateConstructionSlider();
  if (notificationHelper) notificationHelper->RemoveNotificationForCity(city);
  // The pick is now the construction under way: its price is what is left to build.
  UpdateConstructInfo(constructionTypeSelected, buildingConstructSelected, unitConstructSelected);
}

// Asks the question and changes nothing else: gold, city and pick stay untouched until
// BuyConfirmed runs.
void InCityUIHelper::BuyConstruction() {
  City* city = citySelected;
  if (!city || city->alreadyBought || constructionTypeSelected == ConstructTypeEnum::Nothing) return;
  const std::string name =
      constructionTypeSelected == ConstructTypeEnum::Unit
          ? (unitConstructSelected ? unitConstructSelected->name : std::string())
          : (buildingConstructSelected ? buildingConstructSelected->name : std::string());
  std::string question = Tr("Are you sure you want to buy ?");
  // The name replaces the first "{0}" of the translated text; a translation without that mark is
  // shown as it is.
  if (const size_t at = question.find("{0}"); at != std::string::npos) question.replace(at, 3, name);
  Ask(
      question, [this] { BuyConfirmed(); }, [this] { BuyCancelled(); });
}

// Either answer returns the session to the city screen; BuyConfirmed does so before its checks, so
// a refused purchase does not leave the game in another state.
void InCityUIHelper::BuyCancelled() { Session().gameState = Global::GameStateEnum::InCity; }

void InCityUIHelper::BuyConfirmed() {
  Session().gameState = Global::GameStateEnum::InCity;
  City* city = citySelected;
  game::Player* owner = city ? city->owner : nullptr;
  if (!owner || city->alreadyBought) return;
  if (constructionTypeSelected == ConstructTypeEnum::Unit && unitConstructSelected) {
    const auto pick = unitConstructSelected;
    // True when the pick is what the city is building now. The price is then the city's own for
    // that work, and the purchase ends it; any other purchase leaves the current work and its
    // stored production alone.
    const bool same = city->constructType() == ConstructTypeEnum::Unit && city->unitInConstruction &&
                      city->unitInConstruction->type == pick->type;
    const int price = same ? city->GetPriceToBuyUnit(pick.get()) : pick->cost * Global::constructionCostRatio;
    // The gold is counted again now: what was spent since the pick may leave too little.
    if (owner->gold < price || !pick->isAvailableForCity) {
      btnBuy->interactable = false;
      return;
    }
    // Marks the city before anything is handed over. While the mark is set, BuyConstruction,
    // BuyConfirmed and the buy button refuse another purchase here.
    city->alreadyBought = true;
    btnBuy->interactable = false;
    if (same) {
      // Without this the city would go on building the unit it has just received. Clearing the
      // pick as well makes the buy and queue buttons do nothing until something is picked again.
      city->constructType(ConstructTypeEnum::Nothing);
      constructionTypeSelected = ConstructTypeEnum::Nothing;
      city->totalProduction = 0;
    }
    // Uses the price worked out above, before the construction and its stored production were
    // cleared.
    owner->gold -= price;
    // A spy is not placed on the map: the same object joins both the player's list of spies and
    // the list of free ones.
    if (pick->type == game::UnitTypeEnum::Spy) {
      auto spy = std::make_shared<game::Spy>();
      spy->owner = Session().userPlayer;
      if (Session().userPlayer) {
        Session().userPlayer->spies.push_back(spy);
        Session().userPlayer->freeSpies.push_back(spy);
      }
    } else {
      game::WorldRules::PlaceUnit(pick->type, city->position, owner, city, false);
    }
    UpdateNumbers();
    UpdateWorldResources();
    // Comes last, when the gold, the construction and the new unit or spy are already in place.
    SendCity(city);
  } else if (constructionTypeSelected == ConstructTypeEnum::Building && buildingConstructSelected) {
    const auto pick = buildingConstructSelected;
    const bool same = city->constructType() == ConstructTypeEnum::Building && city->buildingInConstruction &&
                      city->buildingInConstruction->type == pick->type;
    const int price = same ? city->GetPriceToBuyBuilding(pick.get())
                           : pick->constructionCost * Global::constructionCostRatio;
    // Checks again what the button promised, since the pick may be out of date: a refusal disables
    // the button and changes neither gold nor city.
    if (NeverBought(*pick) || owner->gold < price || !pick->isAvailableForCity ||
        city->HasBuilding(pick->type)) {
      btnBuy->interactable = false;
      return;
    }
    city->alreadyBought = true;
    btnBuy->interactable = false;
    // The building must stand before the lists below are rebuilt, because they are filled from the
    // city's buildings and from what it can build now.
    city->AddBuilding(std::make_shared<game::Building>(city, pick));
    if (same) {
      city->constructType(ConstructTypeEnum::Nothing);
      constructionTypeSelected = ConstructTypeEnum::Nothing;
      city->totalProduction = 0;
    }
    owner->gold -= price;
    // Each list is cleared before it is filled, as the fill methods just append.
    ClearBuildingList();
    InitBuildingList();
    ClearConstructionList();
    InitConstructionList();
    RefreshWorkingTerrains();
    UpdateWorldResources();
    SendCity(city);
  }
}

// ---- The queue ----

namespace {
// A queue row: the entry's name, then its three buttons.
UIConstructionQueueItem* AddQueueRow(engine::GameObject& list, InCityUIHelper* screen) {
  auto* plate = Add<eui::Image>(list, "constructionQueueItem", {0, 0}, {440, 36});
  plate->color = kRowColor;
  engine::GameObject& row = plate->gameObject();
  auto* item = row.AddComponent<UIConstructionQueueItem>();
  item->cityUIHelper = screen;
  item->txtConstruction = AddLabel(row, "txtConstruction", {10, 4}, {220, 28}, 17);
  const engine::ObjectRef<UIConstructionQueueItem> self(item);
  // One helper wires the three buttons by taking the method to call. The inner listener copies the
  // row reference and the method, because it runs long after this function's locals are gone.
  auto button = [&](const char* name, const char* caption, float x, void (UIConstructionQueueItem::*f)()) {
    AddButton(row, name, {x, 3}, {64, 30}, Tr(caption))->onClick.AddListener([self, f] {
      if (UIConstructionQueueItem* r = self.get()) (r->*f)();
    });
  };
  // The buttons are 64 wide with gaps of 4: 236 to 300, 304 to 368 and 372 to 436, in a row of
  // 440.
  button("btnUp", "Up", 236, &UIConstructionQueueItem::MoveUp);
  button("btnDown", "Down", 304, &UIConstructionQueueItem::MoveDown);
  button("btnRemove", "Remove", 372, &UIConstructionQueueItem::Remove);
  return item;
}
}  // namespace

void InCityUIHelper::ShowConstructionQueue() {
  // The old rows go first, even without a city, so the list cannot show another city's queue.
  ClearRows(lstConstructionQueue);
  City* city = citySelected;
  if (!city) return;
  {
    // The lock is held while the queue is walked. Row i gets index i, and Move and Remove rely on
    // that match between a row's index and its entry's place.
    std::lock_guard lock(lockQueue);
    for (size_t i = 0; i < city->constructionQueue.size(); ++i)
      AddQueueRow(*lstConstructionQueue, this)->Init(city->constructionQueue[i], city, static_cast<int>(i));
  }
  uiConstructionQueueObject->SetActive(true);
}

void InCityUIHelper::CloseConstructionQueue() {
  // Drops the rows on screen; the city's queue keeps its entries and ShowConstructionQueue builds
  // the rows from it again.
  ClearRows(lstConstructionQueue);
  uiConstructionQueueObject->SetActive(false);
}

std::vector<UIConstructionQueueItem*> InCityUIHelper::queueRows() const {
  // A removed row lives on, inactive, until the end of the frame. Leaving it out keeps the rows in
  // step with the queue.
  std::vector<UIConstructionQueueItem*> rows;
  for (UIConstructionQueueItem* row : RowsOf<UIConstructionQueueItem>(lstConstructionQueue))
    if (row->gameObject().activeSelf()) rows.push_back(row);
  return rows;
}

// Puts the pick at the end of the queue. A building may stand there once, while the same unit may
// be queued repeatedly. The city is sent when an entry was really added; each refusal returns
// earlier.
void InCityUIHelper::AddToConstructionQueue() {
  City* city = citySelected;
  if (!city) return;
  if (constructionTypeSelected == ConstructTypeEnum::Building) {
    const auto pick = buildingConstructSelected;
    if (!pick || NeverBought(*pick)) return;
    // A building already under way is refused without a message, unlike one found waiting in the
    // queue.
    if (city->constructType() == ConstructTypeEnum::Building && city->buildingInConstruction &&
        city->buildingInConstruction->type == pick->type)
      return;
    {
      // The search and the insertion share one lock, so no second entry for the same building can
      // slip in between them under that lock.
      std::lock_guard lock(lockQueue);
      for (const auto& entry : city->constructionQueue)
        if (entry.type == ConstructTypeEnum::Building && entry.buildingType &&
            entry.buildingType->type == pick->type) {
          Say(Tr("Already in construction queue"));
          return;
        }
      city->constructionQueue.push_back({ConstructTypeEnum::Building, pick, nullptr});
    }
    if (notificationHelper) notificationHelper->RemoveNotificationForCity(city);
    Say(pick->name + Tr("added to construction queue"));
  } else if (constructionTypeSelected == ConstructTypeEnum::Unit) {
    const auto pick = unitConstructSelected;
    if (!pick) return;
    {
      std::lock_guard lock(lockQueue);
      city->constructionQueue.push_back({ConstructTypeEnum::Unit, nullptr, pick});
    }
    if (notificationHelper) notificationHelper->RemoveNotificationForCity(city);
    Say(pick->name + Tr("added to construction queue"));
  } else {
    return;
  }
  SendCity(city);
}

// Ties the row to one entry of the city's queue. The index is kept up to date by Move and Remove
// afterwards; an entry without its type object leaves the label's text unchanged.
void UIConstructionQueueItem::Init(const game::ConstructionQueueInfo& q, City* c, int i) {
  constructInfo = q;
  city = c;
  index = i;
  if (q.type == ConstructTypeEnum::Unit && q.unitType)
    txtConstruction->text = q.unitType->name;
  else if (q.type == ConstructTypeEnum::Building && q.buildingType)
    txtConstruction->text = q.buildingType->name;
}

// Without a screen the list is empty, which gives the caller no rows to change.
std::vector<UIConstructionQueueItem*> UIConstructionQueueItem::Siblings() const {
  return cityUIHelper ? cityUIHelper->queueRows() : std::vector<UIConstructionQueueItem*>{};
}

// Minus one is towards index 0, the front of the queue.
void UIConstructionQueueItem::MoveUp() { Move(-1); }
void UIConstructionQueueItem::MoveDown() { Move(1); }

// The row and its entry swap places with the neighbour on that side; past an end, nothing.
void UIConstructionQueueItem::Move(int step) {
  if (!city || !cityUIHelper) return;
  std::lock_guard lock(cityUIHelper->lockQueue);
  auto& queue = city->constructionQueue;
  const auto rows = Siblings();
  const int to = index + step;
  // The smaller of the two counts bounds both indexes, so neither the rows nor the queue can be
  // read past the end if they differ in length.
  const int count = std::min(static_cast<int>(queue.size()), static_cast<int>(rows.size()));
  if (index < 0 || index >= count || to < 0 || to >= count) return;
  // The neighbour takes this row's old index: moving from 2 to 1 has a step of -1, so the
  // neighbour goes from 1 to 2.
  rows[static_cast<size_t>(to)]->index -= step;
  // A copy, because the erase below would leave a reference dangling. With A, B, C and A moving
  // down, the erase gives B, C and the insertion at 1 gives B, A, C.
  const game::ConstructionQueueInfo entry = queue[static_cast<size_t>(index)];
  queue.erase(queue.begin() + index);
  index = to;
  // The row's place among its siblings equals its index, since removed rows are moved behind the
  // active ones.
  transform().SetSiblingIndex(index);
  queue.insert(queue.begin() + index, entry);
  InCityUIHelper::SendCity(city);
}

void UIConstructionQueueItem::Remove() {
  if (!city || !cityUIHelper) return;
  {
    std::lock_guard lock(cityUIHelper->lockQueue);
    auto& queue = city->constructionQueue;
    if (index < 0 || index >= static_cast<int>(queue.size())) return;
    // Rows after this one move up by one before the entry goes: removing 1 of 0, 1, 2 turns 2 into
    // 1. This row is still in the list, but its own index is not greater than itself.
    for (UIConstructionQueueItem* row : Siblings())
      if (row->index > index) row->index -= 1;
    queue.erase(queue.begin() + index);
    // The row goes at the end of the frame (its own button is running); out of sight and out of
    // the rows' order at once.
    gameObject().SetActive(false);
    transform().SetAsLastSibling();
    gameObject().scene().Destroy(&gameObject());
  }
  // The lock is released by now. The row's fields can still be read, as its destruction waits for
  // the end of the frame.
  UINotificationHelper* strip = cityUIHelper->notificationHelper;
  // The notification is for a city left with nothing to do: an empty queue, no construction under
  // way and no notification already on the strip for it.
  if (city->constructionQueue.empty() && city->constructType() == ConstructTypeEnum::Nothing && strip &&
      !strip->GetCityNotification(city) && game::GameData::instance)
    if (auto kind =
            game::GameData::instance->GetNotification(game::NotificationTypeEnum::CityConstructionQueueEmpty))
      strip->InsertNotification(*kind, nullptr, city, nullptr, nullptr, 2);
  InCityUIHelper::SendCity(city);
}

// ---- The city's buildings ----

void InCityUIHelper::InitBuildingList() {
  // Appends a row per building, so ClearBuildingList has to come first on a refresh. A building
  // without a type is skipped, and the figure in brackets before the name is its maintenance cost.
  City* city = citySelected;
  if (!city) return;
  for (const auto& building : city->buildings) {
    if (!building || !building->type) continue;
    auto* plate = Add<eui::Image>(*gridBuildings, "buildingItem", {0, 0}, {262, 30});
    plate->color = kRowColor;
    engine::GameObject& row = plate->gameObject();
    AddLabel(row, "txtName", {8, 2}, {200, 26}, 15)->text =
        "(" + std::to_string(building->type->maintenanceCost) + ") " + building->type->name;
    auto* helper = row.AddComponent<InCityBuildingHelper>();
    helper->cityUIHelper = this;
    auto* remove = AddButton(row, "btnDelete", {214, 2}, {44, 26}, "X");
    helper->buttonObject = &remove->gameObject();
    remove->onClick.AddListener([self = engine::ObjectRef<InCityBuildingHelper>(helper)] {
      if (InCityBuildingHelper* r = self.get()) r->Delete();
    });
    // Has to follow the setting of buttonObject, which it may destroy for a unique building; the
    // local button pointer must not be used after this call.
    helper->InitFromBuilding(building);
  }
}

void InCityUIHelper::ClearBuildingList() { ClearRows(gridBuildings); }

std::vector<InCityBuildingHelper*> InCityUIHelper::buildingListRows() const {
  // Leaves out rows that Delete has hidden but that are not destroyed until later.
  std::vector<InCityBuildingHelper*> rows;
  for (InCityBuildingHelper* row : RowsOf<InCityBuildingHelper>(gridBuildings))
    if (row->gameObject().activeSelf()) rows.push_back(row);
  return rows;
}

void InCityBuildingHelper::InitFromBuilding(std::shared_ptr<game::Building> b) {
  building = std::move(b);
  // Unique buildings cannot be deleted.
  if (building && building->type &&
      (building->type->isUniqueInCivilization || building->type->isUniqueInWorld) && buttonObject) {
    // Can go at once, unlike in Delete, because no click on this button is being handled; the
    // pointer is then cleared so that it does not dangle.
    gameObject().scene().DestroyImmediate(buttonObject);
    buttonObject = nullptr;
  }
}

void InCityBuildingHelper::Delete() {
  if (!building || !building->city || !cityUIHelper) return;
  // The building's own city is used, not the selected one. The local shared pointer keeps the
  // building alive while the city drops it.
  City* city = building->city;
  const auto kept = building;
  city->DeleteBuilding(kept);
  // What the city can build may change with the loss, so these lists are filled anew. The building
  // list is not: this row is simply taken out below.
  cityUIHelper->ClearConstructionList();
  cityUIHelper->InitConstructionList();
  cityUIHelper->UpdateNumbers();
  InCityUIHelper::SendCity(city);
  // Hidden at once so that buildingListRows skips it; the object itself is destroyed later,
  // because its own button's handler is still running.
  gameObject().SetActive(false);
  gameObject().scene().Destroy(&gameObject());
}

// ---- The building card ----

void UIBuildingBoardInfo::InitFromBuilding(std::shared_ptr<BuildingType> type) {
  // Fills the card without showing it. With a null type the texts of the previous building stay as
  // they were.
  bt = std::move(type);
  if (!bt) return;
  const BuildingType& b = *bt;
  imgIcon->sprite = b.icon;
  imgIcon->gameObject().SetActive(eui::SpriteRegistry::Contains(b.icon));
  SetShadowed(txtNameShadow, txtName, b.name);
  txtGoldValue->text = WithPercent(b.gold, b.goldIsPercent, strPercent);
  txtSearchValue->text = WithPercent(b.search, b.searchIsPercent, strPercent);
  txtProductionValue->text = WithPercent(b.production, b.productionIsPercent, strPercent);
  txtFoodValue->text = WithPercent(b.food, b.foodIsPercent, strPercent);
  txtHPValue->text = WithPercent(b.hp, b.hpIsPercent, strPercent);
  txtHappyValue->text = WithPercent(b.happy, b.happyIsPercent, strPercent);
  txtDefenseValue->text = WithPercent(b.defense, b.defenseIsPercent, strPercent);
  txtCultureValue->text = WithPercent(b.culture, b.cultureIsPercent, strPercent);

  const auto* data = game::GameData::instance;
  if (b.expPoint <= 0) {
    txtUnitBonusValue->text = "0";
  } else {
    // The first target that is set names who gets the experience: a dimension, else a combat type,
    // else a single unit type. With 15 points and the Land dimension, the text is 15, the percent
    // string, then the word for Land.
    std::string t = std::to_string(b.expPoint) + strPercent;
    if (b.expUnitDimension != game::UnitDimensionEnum::None)
      t += " " + Tr(game::ToString(b.expUnitDimension));
    else if (b.expUnitCombat != game::UnitCombatTypeEnum::None)
      t += " " + Tr(game::ToString(b.expUnitCombat));
    else if (b.expUnitType != game::UnitTypeEnum::None && data)
      if (auto unit = data->GetUnitType(b.expUnitType)) t += unit->name;
    txtUnitBonusValue->text = t;
  }
  // One bonus is shown, the first above zero in the order naval, air, land: with air 20 and land
  // 10 the card reads 20 % for Air.
  if (b.bonusProductionUnitNaval > 0)
    txtProdBonusValue->text = std::to_string(b.bonusProductionUnitNaval) + " % " + Tr("Naval");
  else if (b.bonusProductionUnitAir > 0)
    txtProdBonusValue->text = std::to_string(b.bonusProductionUnitAir) + " % " + Tr("Air");
  else if (b.bonusProductionUnitLand > 0)
    txtProdBonusValue->text = std::to_string(b.bonusProductionUnitLand) + " % " + Tr("Land");
  else
    txtProdBonusValue->text = "0";
  txtUniqueValue->text = Tr(b.isUniqueInCivilization ? "YES" : "NO");
  txtWWValue->text = Tr(b.isUniqueInWorld ? "YES" : "NO");
  txtMaintenanceValue->text = std::to_string(b.maintenanceCost);
  // The requirement texts are emptied before each lookup, since the card is reused: a building
  // without a requirement, or one not found in the data, would otherwise show the previous
  // building's.
  txtImpReqValue->text.clear();
  if (b.terrainImprovementRequired != game::TerrainImprovementTypeEnum::None && data)
    if (auto imp = data->GetTerrainImprovement(b.terrainImprovementRequired))
      txtImpReqValue->text = imp->name;
  txtResReqValue->text.clear();
  // Each resource found adds its name and a space; one that is not found, or missing game data,
  // adds nothing.
  for (game::ResourceTypeEnum r : b.resourcesRequired)
    if (auto res = data ? data->GetResourceFromResourceType(r) : nullptr)
      txtResReqValue->text += res->name + " ";
  txtBuildReqValue->text.clear();
  if (b.buildingRequired != BuildingTypeEnum::None && data)
    if (auto req = data->GetBuildingType(b.buildingRequired)) txtBuildReqValue->text = req->name;
  txtSpyProtectionValue->text = std::to_string(b.spyDefense);
  txtSpecial->text = b.special;
}

void UIBuildingBoardInfo::Close() { gameObject().SetActive(false); }

}  // namespace tarnwick::shared::ui
