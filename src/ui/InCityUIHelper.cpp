/*
 * Runs the city screen from opening to leaving: InitFromCity fills it for one city, UpdateNumbers
 * brings the labels in line with the city's figures, and Close, GoOut or a step to a neighbouring
 * city end the visit. They share citySelected, which LeaveCity does not reset, so the ways out can
 * still use it after the lists are emptied. Update checks that the city still exists and has kept
 * its owner, and leaves the screen otherwise. Questions to the player go through Ask, whose
 * answers count only while their question is the current one.
 */
#include "ui/InCityUIHelper.h"

#include <algorithm>

#include "model/GameData.h"
#include "model/Global.h"
#include "model/SafeName.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/RulesHooks.h"
#include "rules/RulesMath.h"
#include "ui/UIInputBoxHelper.h"
#include "ui/UINotificationHelper.h"
#include "ui/UITradeHelper.h"
#include "ui/UITroopsHelper.h"
#include "ui/UiBuild.h"
#include "ui/WorldUi.h"

namespace tarnwick::shared::ui {

using namespace build;
using game::City;
using game::Player;
using vardo::Global;
using vardo::Session;

namespace {

constexpr engine::Color kRed{1, 0, 0, 1};
constexpr engine::Color kGreen{0, 1, 0, 1};
constexpr engine::Color kYellow{1, 0.922f, 0.016f, 1};

// Zero counts as positive and reads "+0".
std::string Signed(int v) { return v >= 0 ? "+" + std::to_string(v) : std::to_string(v); }

ICityScreenWorld g_noWorld;

}  // namespace

// Gives the default object when no world is installed, so callers use the result without a null
// test.
ICityScreenWorld& InCityUIHelper::World() { return world ? *world : g_noWorld; }

// In debug mode every city counts as the player's own, whoever owns it. A null city never does.
bool InCityUIHelper::OwnOrDebug(const City* city) const {
  return city && (city->owner == Session().userPlayer || Global::isDebug);
}

// Does nothing for a null city or outside a network game, so callers need not check either.
void InCityUIHelper::SendCity(City* city) {
  if (city && game::IsNetworkGame()) game::RulesHooks().SendUpdateCity(city);
}

// A name of 20 characters stays whole; one of 21 becomes 17 characters and three dots, 20 again.
std::string InCityUIHelper::ShortName(const std::string& name) {
  return CharacterCount(name) > 20 ? FirstCharacters(name, 17) + "..." : name;
}

// With 10 missing and 4 per turn the quotient is 2 with a remainder, so 3 turns; 8 missing gives
// exactly 2. No income also gives 0, which is why UpdateNumbers writes "-" in that case before
// calling this.
int InCityUIHelper::TurnsFor(int missing, int perTurn) {
  if (perTurn <= 0 || missing <= 0) return 0;
  return missing / perTurn + (missing % perTurn > 0 ? 1 : 0);
}

void InCityUIHelper::ClearRows(engine::GameObject* container) {
  if (container) ClearChildren(*container);
}

// ---- Opening ----

void InCityUIHelper::InitFromCity(City* city) {
  if (!city) return;
  // Opened over a city already shown (its banner pressed meanwhile): that city is left first,
  // as moving to the next city does.
  if (City* shown = citySelected; shown && IsLiveCity(shown)) {
    if (CityUIHelper* banner = BannerOf(shown)) banner->ShowCityInfo();
    if (UICityInfoHelper* row = CityRowOf(shown)) row->UpdateInfo();
  }
  // Has to come before the new city is filled in: the markers are only ever appended, and those of
  // the earlier city would remain under the new ones.
  LeaveCity();
  citySelected = city;
  // Remembered so that Update can notice the city changing hands while the screen is open.
  openedFor_ = city->owner;

  SetCityName(city->name());
  SetCitySize(city->size);
  if (city->owner) SetColor({city->owner->color.r, city->owner->color.g, city->owner->color.b, 1});

  // The picks of the previous visit are dropped, or the card and buy buttons could act on a
  // construction chosen for another city.
  constructionTypeSelected = ConstructTypeEnum::Nothing;
  btnBuy->interactable = !city->alreadyBought;
  strBuyTranslated = Tr("BUY : ");
  txtBuy->text = strBuyTranslated;
  unitConstructSelected = nullptr;
  buildingConstructSelected = nullptr;

  const bool own = OwnOrDebug(city);
  // An ally's city is shown read-only: no lists, no markers, no controls.
  if (auto* side = eui::Find<eui::Widget>(gameObject(), "panelConstruction")) side->SetActive(own);
  btnConstructObject->SetActive(own);
  sliderInConstructionObject->SetActive(own);
  for (const char* name : {"lblManage", "lblBuildings"})
    if (auto* l = eui::Find<eui::Label>(gameObject(), name)) l->SetActive(own);
  for (const char* name : {"btnRename", "btnRaze", "btnPrev", "btnNext"})
    if (auto* b = eui::Find<eui::Button>(gameObject(), name)) b->SetActive(own);
  if (own) {
    InitConstructionList();
    InitBuildingList();
    UpdateNumbers();
    LoadWorkingTerrains();
    PlaceBuyingTerrains();
    InitExpansion();
    // The city's current construction becomes the first pick, and the list it belongs to is
    // brought up below. With nothing under construction, neither list is switched to here.
    UpdateConstructInfo(city->constructType(), city->buildingInConstruction, city->unitInConstruction);
    if (city->constructType() == ConstructTypeEnum::Unit) {
      toggleUnitConstruction->SetIsOn(true);
      // Called outright, so the list is shown even if the toggle was already on.
      ShowUnitConstruction(true);
    } else if (city->constructType() == ConstructTypeEnum::Building) {
      toggleBuildingConstruction->SetIsOn(true);
      ShowBuildingConstruction(true);
    }
  } else {
    // The figures are still filled in for a city that is shown read-only.
    UpdateNumbers();
    DisableExpansion();
  }
}

// ---- Numbers ----

void InCityUIHelper::UpdateNumbers() {
  City* city = citySelected;
  if (!city) return;
  // The city recalculates itself first; everything below only reads the result.
  city->UpdateNumbers();
  // Each inhabitant eats 2 food: size 4 with 11 food leaves a surplus of 3.
  const int surplus = city->food - 2 * city->size;
  txtFood->color = surplus < 0 ? kRed : kGreen;
  txtFood->text = Signed(surplus);
  txtProduction->text = "+" + std::to_string(city->production);
  if (city->production < 0) txtProduction->text = std::to_string(city->production);
  txtGold->color = city->gold < 0 ? kRed : kYellow;
  txtGold->text = Signed(city->gold);
  txtSearch->text = Signed(city->search);
  txtHappy->color = city->happy < 0 ? kRed : happyColor;
  txtHappy->text = Signed(city->happy);

  // A city building a settler shows no growth time, whatever its surplus.
  const bool settler = city->constructType() == ConstructTypeEnum::Unit && city->unitInConstruction &&
                       city->unitInConstruction->type == game::UnitTypeEnum::Settler;
  if (surplus <= 0 || settler) {
    txtCityGrowth->text = "-";
  } else {
    // At size 3 the store must reach 7 * 3 + 8 = 29. With 9 already stored, 20 are missing, and a
    // surplus of 3 makes that 7 turns.
    const int need = 7 * city->size + 8 - city->totalFood;
    txtCityGrowth->text = std::to_string(TurnsFor(need, surplus));
  }
  txtCulture->text = Signed(city->culture);
  if (city->culture <= 0)
    txtCultureGrowth->text = "-";
  else
    txtCultureGrowth->text =
        std::to_string(TurnsFor(city->GetCultureRequiredToGrowth() - city->totalCulture, city->culture));
  txtCityHealth->text = std::to_string(city->hp());
  txtCityDefense->text = std::to_string(city->defense());
  // The city's own hex is in the worked list but needs no inhabitant, so it is taken off: four
  // entries at size 3 read "3/3".
  txtWorkers->text =
      std::to_string(static_cast<int>(city->workingTerrains.size()) - 1) + "/" + std::to_string(city->size);
  UpdateConstructionSlider();
}

void InCityUIHelper::UpdateConstructionSlider() {
  City* city = citySelected;
  if (!city) return;
  int cost = 0;
  std::string name;
  if (city->constructType() == ConstructTypeEnum::Building && city->buildingInConstruction) {
    cost = city->buildingInConstruction->constructionCost;
    name = city->buildingInConstruction->name;
  } else if (city->constructType() == ConstructTypeEnum::Unit && city->unitInConstruction) {
    // The bar has its own rounding rule for a unit's reduced cost, which differs from the one the
    // lists use.
    cost = BarUnitCost(*city, *city->unitInConstruction);
    name = city->unitInConstruction->name;
  }
  sliderInConstruction->SetMinValue(0);
  // An empty name stands for no construction, including a type that is set without its unit or
  // building. The range of 0 to 1 with value 0 then leaves the bar empty.
  if (name.empty()) {
    sliderInConstruction->SetMaxValue(1);
    sliderInConstruction->SetValueWithoutNotify(0);
    txtInConstructionShadow->text = Tr("Nothing");
    txtProgress->text.clear();
  } else {
    sliderInConstruction->SetMaxValue(static_cast<float>(cost));
    sliderInConstruction->SetValueWithoutNotify(static_cast<float>(city->totalProduction));
    txtInConstructionShadow->text = WithTurns(name, cost, *city);
    txtProgress->text = std::to_string(city->totalProduction) + " / " + std::to_string(cost);
  }
  // Read after either branch has set the range and value: 30 of 120 fills a quarter of the bar.
  imgInConstruction->fillAmount = sliderInConstruction->normalizedValue();
  txtInConstruction->text = txtInConstructionShadow->text;
}

// ---- Closing and moving on ----

void InCityUIHelper::LeaveCity() {
  // Empties the lists and markers and closes the panels, but leaves citySelected, the game state
  // and the screen's own visibility to the caller.
  ClearConstructionList();
  ClearBuildingList();
  tradeHelper->Clear();
  ClearWorkingTerrains();
  CloseConstructionQueue();
  buildingBoardInfo->Close();
  panelChangeCityName->SetActive(false);
  tradeHelper->gameObject().SetActive(false);
  expansionHelper->CloseDropDown();
}

void InCityUIHelper::GoOut() {
  City* city = citySelected;
  // The question goes before the state is set below, because the box was given InCity as its state
  // and would otherwise bring that back over the map.
  DismissQuestion();
  LeaveCity();
  gameObject().SetActive(false);
  citySelected = nullptr;
  Session().gameState = Global::GameStateEnum::World;
  // The pointer may be null or belong to a city that is gone, so it is checked for life before the
  // banner is looked up.
  if (CityUIHelper* banner = IsLiveCity(city) ? BannerOf(city) : nullptr) banner->ShowCityInfo();
  World().CityScreenClosed(city);
}

void InCityUIHelper::Update() {
  if (!citySelected) return;
  if (!IsLiveCity(citySelected)) {
    // Cleared before GoOut, so that neither the banner lookup nor the world receives a pointer to
    // a city that no longer exists. The owner is read only in the other branch, for the same
    // reason.
    citySelected = nullptr;
    GoOut();
  } else if (citySelected->owner != openedFor_) {
    GoOut();
  }
}

// The player's own way out. Beyond what GoOut does, it refreshes the city's row in the list and
// may bring up the domestic advisor. The city is kept in a local because citySelected is reset
// before the world is told.
void InCityUIHelper::Close() {
  City* city = citySelected;
  LeaveCity();
  if (UICityInfoHelper* row = CityRowOf(city)) row->UpdateInfo();
  gameObject().SetActive(false);
  Session().gameState = Global::GameStateEnum::World;
  if (CityUIHelper* banner = BannerOf(city)) banner->ShowCityInfo();
  citySelected = nullptr;
  World().CityScreenClosed(city);
  if (World().TakeFirstCityScreenClose())
    WorldUi().ShowAdvisorEvent(game::AdvisorTypeEnum::Domestic, "WorldInterface", false);
}

namespace {
// The city before or after this one in the owner's list, or null unless the city belongs to the
// user and there are at least two.
City* Neighbour(City* city, int step) {
  Player* owner = city ? city->owner : nullptr;
  if (!owner || owner != Session().userPlayer || owner->cities.size() < 2) return nullptr;
  const auto& cities = owner->cities;
  const auto it =
      std::find_if(cities.begin(), cities.end(), [city](const auto& c) { return c.get() == city; });
  if (it == cities.end()) return nullptr;
  const int n = static_cast<int>(cities.size());
  const int i = static_cast<int>(it - cities.begin());
  // Adding n keeps the index from going negative. Of three cities, a step back from 0 gives (0 - 1
  // + 3) % 3 = 2, and a step on from 2 gives 0.
  return cities[static_cast<size_t>((i + step + n) % n)].get();
}
}  // namespace

void InCityUIHelper::GoNextCity() {
  City* other = Neighbour(citySelected, 1);
  // Returning here, before anything is cleared, leaves the present city's screen intact when there
  // is nowhere to go.
  if (!other) return;
  if (CityUIHelper* banner = BannerOf(citySelected)) banner->ShowCityInfo();
  LeaveCity();
  // citySelected is still the city being left, since LeaveCity does not reset it; SelectCity comes
  // after its banner and row are refreshed.
  if (UICityInfoHelper* row = CityRowOf(citySelected)) row->UpdateInfo();
  WorldUi().SelectCity(other);
}

void InCityUIHelper::GoPrevCity() {
  City* other = Neighbour(citySelected, -1);
  if (!other) return;
  if (CityUIHelper* banner = BannerOf(citySelected)) banner->ShowCityInfo();
  LeaveCity();
  if (UICityInfoHelper* row = CityRowOf(citySelected)) row->UpdateInfo();
  WorldUi().SelectCity(other);
}

// ---- Heading, renaming, razing ----

void InCityUIHelper::SetCityName(const std::string& name) { txtCityName->text = ShortName(name); }
void InCityUIHelper::SetCitySize(int size) { txtCitySize->text = std::to_string(size); }
void InCityUIHelper::SetColor(const engine::Color& color) { imgColor->color = color; }

void InCityUIHelper::ChangeCityName() {
  txtNewCityName->SetTextWithoutNotify("");
  txtNewCityNamePlaceholder->text = Tr("Enter City Name ...");
  panelChangeCityName->SetActive(true);
}

void InCityUIHelper::ChangeCityName_Accepted() {
  // The panel closes whatever was typed. An empty name, or one of nothing but spaces after
  // cleaning, changes and sends nothing.
  panelChangeCityName->SetActive(false);
  City* city = citySelected;
  const std::string& typed = txtNewCityName->text();
  if (!city || typed.empty()) return;
  // Saved games and network records keep names between separators: a name that would break
  // them is made safe, and one left blank by that keeps the city's name.
  const std::string name = text::SanitizeName(typed);
  if (name.find_first_not_of(' ') == std::string::npos) return;
  city->name(name);
  txtCityName->text = name;
  SendCity(city);
}

void InCityUIHelper::ChangeCityName_Cancelled() { panelChangeCityName->SetActive(false); }

// Puts a yes/no question on the shared box. Without a box neither callback runs.
void InCityUIHelper::Ask(const std::string& text, std::function<void()> yes, std::function<void()> no) {
  UIInputBoxHelper* box = WorldUi().inputBoxHelper;
  if (!box) return;
  // A fresh token marks this question. Its address is what counts, not the number in it: asking
  // again replaces question_, and answers still holding the old token are ignored.
  auto asked = std::make_shared<int>(0);
  question_ = asked;
  const engine::ObjectRef<InCityUIHelper> self(this);
  auto answer = [self, asked](std::function<void()> f) {
    return [self, asked, f = std::move(f)] {
      InCityUIHelper* screen = self.get();
      if (!screen || screen->question_ != asked) return;
      // The token is dropped before the callback, so the answer counts once. It also means that a
      // callback which calls GoOut finds no question left to dismiss.
      screen->question_.reset();
      f();
    };
  };
  box->Show(text, false, UIInputBoxHelper::InputBoxTypeEnum::YesNo, "", Global::GameStateEnum::InCity, "", {},
            {}, answer(std::move(yes)), answer(std::move(no)));
  Session().gameState = Global::GameStateEnum::InputBox;
}

// The screen goes while its question is up (its city lost): the question goes with it, or its
// answer would put the city screen's state back over the map.
void InCityUIHelper::DismissQuestion() {
  // question_ holds one reference to the token and the answers hold the others, so a count above 1
  // shows that they still exist.
  UIInputBoxHelper* box = WorldUi().inputBoxHelper;
  // The box still holds this question's answers only if no other question replaced them.
  const bool up = question_ && question_.use_count() > 1 && box && box->gameObject().activeSelf();
  // Dropped before No is called, so an answer the box then runs fails the token test and calls
  // neither callback.
  question_.reset();
  if (up) box->No();
}

void InCityUIHelper::RazeCity() {
  City* city = citySelected;
  // Debug mode does not help here: the city must really belong to the user.
  if (!city || city->owner != Session().userPlayer) return;
  Ask(
      Tr("RazeCity"),
      [this, city] {
        // The screen may have moved to another city since the question was put, and that one must
        // not be left on this answer.
        if (citySelected != city) return;
        // The screen lets go of the city before the world is told to raze it, so nothing on the
        // screen still points to it.
        GoOut();
        World().RazeCityConfirmed(city);
      },
      [] {});
}

// ---- Trade routes and cards ----

void InCityUIHelper::ShowTrade() {
  tradeHelper->Init(citySelected);
  tradeHelper->gameObject().SetActive(true);
}

void InCityUIHelper::HideTrade() {
  tradeHelper->Clear();
  tradeHelper->gameObject().SetActive(false);
}

void InCityUIHelper::ShowBuildingInfo() {
  if (!buildingConstructSelected) return;
  buildingBoardInfo->InitFromBuilding(buildingConstructSelected);
  buildingBoardInfoObject->SetActive(true);
}

void InCityUIHelper::ShowUnitInfo() {
  if (!unitConstructSelected || !showUnitCard) return;
  showUnitCard(unitConstructSelected);
}

// The unit toggle decides which card appears. With it off, the building card is shown, and either
// one needs a pick to show anything.
void InCityUIHelper::ShowCard() {
  if (toggleUnitConstruction && toggleUnitConstruction->isOn())
    ShowUnitInfo();
  else
    ShowBuildingInfo();
}

void InCityUITradeHelper::Init(City* fromCity) {
  // Old rows go first, so calling this again does not double them, and a null city leaves the list
  // empty.
  Clear();
  city = fromCity;
  if (!city || !lstTrades || !tradeTemplate) return;
  for (game::CommercialExchange* exchange : city->commExchanges) {
    if (!exchange) continue;
    engine::GameObject* row = gameObject().scene().Instantiate(*tradeTemplate, &lstTrades->transform());
    row->SetActive(true);
    auto* helper = row->GetComponent<UICommInfoHelper>();
    // Bind runs on the fresh copy of the template before Init fills it from the exchange.
    helper->Bind();
    helper->Init(exchange);
  }
}

void InCityUITradeHelper::Clear() {
  if (lstTrades) ClearChildren(*lstTrades);
}

}  // namespace tarnwick::shared::ui
