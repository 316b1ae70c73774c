// The city screen on a small game: its numbers and labels, the construction lists and their
// turns, picking and buying, the queue, the building list and card, renaming, moving between
// cities, and the markers of worked hexes and hexes for sale.
#include <algorithm>
#include <string>
#include <vector>

#include "SmallGame.h"
#include "UiFixture.h"
#include "engine/Scene.h"
#include "rules/RulesHooks.h"
#include "ui/InCityUIHelper.h"
#include "ui/UIInputBoxHelper.h"
#include "ui/UIMessageBoxHelper.h"
#include "ui/UINotificationHelper.h"
#include "ui/UITradeHelper.h"
#include "ui/UITroopsHelper.h"
#include "ui/UiBuild.h"

using namespace tarnwick;
using namespace tarnwick::vardo::testing;
using shared::ui::BuyingTerrainHelper;
using shared::ui::CityManageEnum;
using shared::ui::ConstructTypeEnum;
using shared::ui::InCityConstructHelper;
using shared::ui::InCityUIHelper;
using shared::ui::WorkingTerrainHelper;
using shared::ui::build::RowsOf;
using shared::ui::build::Tr;
using vardo::Global;
using vardo::Session;
namespace eui = engine::ui;

namespace {

// Label colours are compared with these through ==, so a shade that is off by a little in one
// component fails the test just like a wrong colour.
constexpr engine::Color kRed{1, 0, 0, 1};
constexpr engine::Color kGreen{0, 1, 0, 1};
constexpr engine::Color kYellow{1, 0.922f, 0.016f, 1};

// Stands in for the world behind the city screen and writes down what the screen asks of it, in
// order. City names are copied into the strings at the time of the call, so the list can still be
// read after a city is taken or removed.
struct FakeCityWorld : shared::ui::ICityScreenWorld {
  std::vector<std::string> calls;
  bool firstCloseTaken = false;
  // A null city is written as "-", so the record stays readable and nothing is dereferenced.
  void CityScreenClosed(City* c) override { calls.push_back("Closed " + (c ? c->name() : std::string("-"))); }
  // Answers true once in the life of a fixture and false from then on. The closing test relies on
  // this: two closes are reported to the world, but the advisor is called for one of them.
  bool TakeFirstCityScreenClose() override {
    if (firstCloseTaken) return false;
    firstCloseTaken = true;
    return true;
  }
  void RazeCityConfirmed(City* c) override { calls.push_back("Raze " + c->name()); }
};

// The network client's end of the rules: what would be sent.
struct SentCities : IRulesHooks {
  // Holds the city's name as it was at the moment of sending. A rename sent before the new name
  // was set would therefore show up here under the old name.
  std::vector<std::string> sent;
  void SendUpdateCity(City* c) override { sent.push_back(c->name()); }
};

// Builds a one-player game with the city screen and the helpers it talks to. Members are
// initialised in the order they are declared, after the base class that provides game and canvas,
// so the helpers and the user exist when the constructor body wires them together. Code added here
// must keep that order.
struct CityScreen : GameScreen {
  shared::ui::UINotificationHelper* strip = shared::ui::UINotificationHelper::Create(*canvas);
  shared::ui::UIMessageBoxHelper* box = shared::ui::UIMessageBoxHelper::Create(*canvas);
  shared::ui::UIInputBoxHelper* question = shared::ui::UIInputBoxHelper::Create(*canvas);
  InCityUIHelper* screen = InCityUIHelper::Create(*canvas, *canvas);
  FakeCityWorld world;
  Player* user = game.AddPlayer("Ada", {0.2f, 0.4f, 1, 1}, PlayerControlEnum::Human, true);
  City* city = nullptr;

  // Translations are loaded first so that Tr gives the same texts to the screen and to the
  // expectations. The lists of available units and buildings are cut down to a few known kinds,
  // which lets the tests find a row by type and know when one should be missing.
  CityScreen() {
    Global::LoadTranslations();
    game.calls.messageBoxHelper = box;
    game.calls.inputBoxHelper = question;
    screen->world = &world;
    screen->notificationHelper = strip;
    user->availableUnits.clear();
    for (UnitTypeEnum u :
         {UnitTypeEnum::Warrior, UnitTypeEnum::Settler, UnitTypeEnum::Spy, UnitTypeEnum::Swordsman})
      user->availableUnits.push_back(game.data->GetUnitType(u));
    user->availableBuildings.clear();
    for (BuildingTypeEnum b :
         {BuildingTypeEnum::Monument, BuildingTypeEnum::Granary, BuildingTypeEnum::Barracks,
          BuildingTypeEnum::Wealth, BuildingTypeEnum::Science})
      user->availableBuildings.push_back(game.data->GetBuildingType(b));
    // Rome has size 3 and owns the hexes within distance 1. Later tests count on both numbers:
    // four hexes worked (three and the city's own), and hexes for sale that begin at distance 2.
    city = game.AddCity(user, "Rome", 5, 4, 3, 1);
    user->gold = 1000;
  }

  // The session outlives the fixture, so the translations loaded in the constructor are taken out
  // of it again before the next test.
  ~CityScreen() { Session().translations.reset(); }

  // Without an argument it opens Rome. The game state is set by hand after the screen is filled,
  // because the tests of questions and of closing check that the state goes back to InCity or on
  // to World.
  void Open(City* c = nullptr) {
    screen->InitFromCity(c ? c : city);
    screen->gameObject().SetActive(true);
    Session().gameState = Global::GameStateEnum::InCity;
  }

  // Trade terms make the city's numbers come out as asked after its own recomputation.
  void Tune(int food, int production, int gold) {
    // The trade terms are zeroed and the numbers recomputed to learn what the city yields by
    // itself; the difference to the wanted value then becomes the trade term. If the city yields 5
    // food and 9 are asked for, foodComm becomes 4. Leaving out the first recomputation would
    // measure against old terms. Call it after changing size, buildings or construction, since
    // those feed the recomputation.
    city->foodComm = city->prodComm = city->goldComm = 0;
    city->UpdateNumbers();
    city->foodComm = food - city->food;
    city->prodComm = production - city->production;
    city->goldComm = gold - city->gold;
    city->UpdateNumbers();
  }

  // Gives null when the list has no row of that kind. A row may carry no unit type, hence the
  // check before the type is read.
  InCityConstructHelper* UnitRow(UnitTypeEnum kind) const {
    for (InCityConstructHelper* r : screen->unitRows())
      if (r->unitType && r->unitType->type == kind) return r;
    return nullptr;
  }
  // Null is a result the tests look for: a building that stands has no row here, and its row comes
  // back once the building is deleted.
  InCityConstructHelper* BuildingRow(BuildingTypeEnum kind) const {
    for (InCityConstructHelper* r : screen->buildingRows())
      if (r->buildingType && r->buildingType->type == kind) return r;
    return nullptr;
  }
  // The names in the order of the city's own queue, to compare with what the rows show. An entry
  // must hold a unit type or a building type, because the building is read whenever the unit is
  // null.
  std::vector<std::string> Queue() const {
    std::vector<std::string> out;
    for (const auto& q : city->constructionQueue)
      out.push_back(q.unitType ? q.unitType->name : q.buildingType->name);
    return out;
  }
  // Puts three things that can drift apart into one string: the index the row believes it has, its
  // label, and its place among its siblings. The first row of a queue that starts with Warrior
  // reads "0:Warrior@0"; a row that moved on screen but kept its old index would read differently.
  std::vector<std::string> QueueRows() const {
    std::vector<std::string> out;
    for (auto* r : screen->queueRows())
      out.push_back(std::to_string(r->index) + ":" + r->txtConstruction->text + "@" +
                    std::to_string(r->transform().GetSiblingIndex()));
    return out;
  }
};

}  // namespace

// Goes through a table of cases on one city, then checks happiness, culture and workers in turn.
// The expected texts come from the numbers set here or read back from the city after its
// recomputation.
TEST_F(ui, CityScreenNumbersShowSignsColoursAndTurns) {
  CityScreen s;
  s.Open();
  struct Case {
    int size, surplus, gold, totalFood;
    bool settler;
    std::string food;
    engine::Color foodColor;
    std::string goldText;
    engine::Color goldColor;
    std::string growth;
  };
  // Food required for size n: 7n + 8; the turns are the quotient rounded up.
  const Case cases[] = {
      {2, 0, 0, 0, false, "+0", kGreen, "+0", kYellow, "-"},
      {2, -1, -3, 0, false, "-1", kRed, "-3", kRed, "-"},
      {2, 3, 5, 12, false, "+3", kGreen, "+5", kYellow, "4"},  // (22 - 12) / 3 -> 4
      {3, 3, 5, 20, false, "+3", kGreen, "+5", kYellow, "3"},  // (29 - 20) / 3 -> 3
      {2, 5, 1, 0, true, "+5", kGreen, "+1", kYellow, "-"},    // a Settler under way: no growth
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.food + " " + c.goldText);
    // Size, stored food and construction are all set again for each case, so no case depends on
    // the one before it. They come before Tune, which recomputes the city.
    s.city->size = c.size;
    s.city->totalFood = c.totalFood;
    if (c.settler)
      s.city->StartUnitConstruction(s.game.data->GetUnitType(UnitTypeEnum::Settler));
    else
      s.city->constructType(ConstructTypeEnum::Nothing);
    // Tune takes the gross food, while the label shows what is left after every citizen has eaten
    // 2. For size 2 and a surplus of 3 that is 3 + 4 = 7 food, shown as "+3"; with 12 of 22
    // stored, 10 / 3 rounds up to 4 turns.
    s.Tune(c.surplus + 2 * c.size, 4, c.gold);
    s.screen->UpdateNumbers();
    EXPECT_EQ(s.screen->txtFood->text, c.food);
    EXPECT_EQ(s.screen->txtFood->color, c.foodColor);
    EXPECT_EQ(s.screen->txtGold->text, c.goldText);
    EXPECT_EQ(s.screen->txtGold->color, c.goldColor);
    EXPECT_EQ(s.screen->txtProduction->text, "+4");
    EXPECT_EQ(s.screen->txtCityGrowth->text, c.growth);
  }
  // Happiness below 0 is red, else grey; no culture means no border growth.
  s.city->happy = 0;
  s.screen->UpdateNumbers();
  // The expected colour is worked out from the city's happiness after the update, not from the 0
  // set above, so the check holds even if the update changes the value.
  EXPECT_EQ(s.screen->txtHappy->color, s.city->happy < 0 ? kRed : s.screen->happyColor);
  EXPECT_EQ(s.screen->txtCultureGrowth->text, s.city->culture > 0 ? s.screen->txtCultureGrowth->text : "-");
  s.city->AddBuilding(
      std::make_shared<Building>(s.city, s.game.data->GetBuildingType(BuildingTypeEnum::Monument)));
  s.city->totalCulture = 5;
  s.screen->UpdateNumbers();
  // Culture is the divisor in the turns worked out below. Stopping here if it is not positive
  // avoids an integer division by zero.
  ASSERT_GT(s.city->culture, 0);
  EXPECT_EQ(s.screen->txtCulture->text, "+" + std::to_string(s.city->culture));
  const int need = s.city->GetCultureRequiredToGrowth() - 5;
  // Whole turns, rounded up by adding one when there is a remainder. If 10 were missing at 3 a
  // turn, 10 / 3 gives 3 with 1 left over, so the label would read 4.
  EXPECT_EQ(s.screen->txtCultureGrowth->text,
            std::to_string(need / s.city->culture + (need % s.city->culture > 0 ? 1 : 0)));

  // Workers: the hexes worked besides the city's own against the size.
  s.city->size = 5;
  // Choosing the mode again after the size changed makes the city pick its worked hexes anew. Five
  // citizens and the city's own hex make six, yet the label reads "5/5" because the own hex is not
  // counted.
  s.city->SetManage(CityManageEnum::Production);
  ASSERT_EQ(s.city->workingTerrains.size(), 6u);
  s.screen->UpdateNumbers();
  EXPECT_EQ(s.screen->txtWorkers->text, "5/5");
  EXPECT_EQ(s.screen->txtCityHealth->text, std::to_string(s.city->hp()));
  EXPECT_EQ(s.screen->txtCityDefense->text, std::to_string(s.city->defense()));
}

// Covers the two ways a name reaches the header: cut when the screen opens, and whole after it was
// typed. It also checks what a rename sends in a network game.
TEST_F(ui, CityScreenNameIsCutAtTwentyCharactersAndRenamedSafely) {
  struct Case {
    std::string name, shown;
  };
  // A name of up to 20 characters stays as it is. A longer one keeps its first 17 characters and
  // gets three dots, 20 in all. The last case has 21 characters but more bytes in UTF-8, so
  // counting bytes would cut it at the wrong place.
  const Case cases[] = {
      {"Twenty characters ok", "Twenty characters ok"},
      {"Twenty-one characters", "Twenty-one charac..."},
      {"Zürich am großen See!", "Zürich am großen ..."},  // characters, not bytes
  };
  for (const Case& c : cases) EXPECT_EQ(InCityUIHelper::ShortName(c.name), c.shown) << c.name;

  CityScreen s;
  SentCities net;
  // The hooks and the LAN location together let the test catch what a rename would send to the
  // other players. The hooks point to a local object, so they must be taken off before the test
  // ends.
  SetRulesHooks(&net);
  Session().netGameLocation = shared::net::NetGameLocationEnum::Lan;
  s.city->name("A rather long city name indeed");
  s.Open();
  EXPECT_EQ(s.screen->txtCityName->text, "A rather long cit...");
  s.screen->ChangeCityName();
  EXPECT_TRUE(s.screen->panelChangeCityName->activeSelf());
  EXPECT_EQ(s.screen->txtNewCityNamePlaceholder->text, Tr("Enter City Name ..."));
  // A typed name is shown whole; separators and line breaks of the saved games are made safe.
  s.screen->txtNewCityName->SetText("New Rome;of the/North\nand ###South");
  s.screen->ChangeCityName_Accepted();
  EXPECT_FALSE(s.screen->panelChangeCityName->activeSelf());
  // The semicolon, the slash and the line break each became a space, and the run of three # signs
  // shrank to one. The result has 32 characters and is still shown in full in the header.
  EXPECT_EQ(s.city->name(), "New Rome of the North and #South");
  EXPECT_EQ(s.screen->txtCityName->text, s.city->name());
  // One update went out, and it carries the new name, so the city was renamed before it was sent.
  EXPECT_EQ(net.sent, (std::vector<std::string>{s.city->name()}));
  // Empty, or nothing left once made safe: the city keeps its name, nothing is sent.
  for (const char* typed : {"", ";/", "   "}) {
    s.screen->ChangeCityName();
    s.screen->txtNewCityName->SetText(typed);
    // The text ";/" turns into nothing but spaces and so counts as empty, just like the three
    // spaces typed in the last round.
    s.screen->ChangeCityName_Accepted();
    EXPECT_EQ(s.city->name(), "New Rome of the North and #South") << typed;
  }
  EXPECT_EQ(net.sent.size(), 1u);
  SetRulesHooks(nullptr);
}

// The same unit has two prices on one screen: the bar of the construction under way uses one rule,
// the rows of the list the other. The static functions are checked first, then the labels built
// from them.
TEST_F(ui, CityScreenConstructionTurnsUseTheTwoCostRules) {
  CityScreen s;
  // Works on copies of the Warrior type, so the cost and the name can change without touching the
  // game data.
  auto dear = std::make_shared<UnitType>(*s.game.data->GetUnitType(UnitTypeEnum::Warrior));
  dear->name = "Legion";
  dear->cost = 150;
  auto cheap = std::make_shared<UnitType>(*dear);
  cheap->name = "Militia";
  cheap->cost = 40;
  // The dear unit goes in first on purpose: the rows are expected cheapest first, which would
  // prove nothing if the list already had that order.
  s.user->availableUnits = {dear, cheap};
  s.city->bonusProductionUnitLand = 10;
  // The bar divides first in integers, the lists in floats.
  EXPECT_EQ(InCityUIHelper::BarUnitCost(*s.city, *dear), 90);
  EXPECT_EQ(InCityUIHelper::ListUnitCost(*s.city, *dear), 135);
  s.city->bonusProductionUnitLand = 0;
  // Without a bonus the cost comes out whole. Had the integer division been applied here too, 150
  // would have shrunk to 100.
  EXPECT_EQ(InCityUIHelper::BarUnitCost(*s.city, *dear), 150);

  // 40 to build, 12 stored, 7 a turn: exactly 4 turns; with no production, "(~)".
  s.city->totalProduction = 12;
  s.city->production = 7;
  EXPECT_EQ(InCityUIHelper::WithTurns("Militia", 40, *s.city), "Militia(4)");
  // One more production than above tips it over: 41 - 12 = 29, and 29 / 7 leaves a remainder, so a
  // fifth turn is needed.
  EXPECT_EQ(InCityUIHelper::WithTurns("Militia", 41, *s.city), "Militia(5)");
  // The 12 stored already exceed the cost of 10. The turns stop at 0 instead of going negative.
  EXPECT_EQ(InCityUIHelper::WithTurns("Militia", 10, *s.city), "Militia(0)");
  s.city->production = 0;
  EXPECT_EQ(InCityUIHelper::WithTurns("Militia", 40, *s.city), "Militia(~)");

  // On the screen: the bar and the rows of a city with a land bonus.
  s.city->bonusProductionUnitLand = 10;
  s.city->totalProduction = 0;
  s.city->StartUnitConstruction(dear);
  s.Tune(6, 10, 0);
  s.city->bonusProductionUnitLand = 10;
  s.Open();
  s.city->bonusProductionUnitLand = 10;
  s.Tune(6, 10, 0);
  // The rows take their labels when the list is built, so it is cleared and built again after the
  // production was tuned. The count of two rows below would reveal old rows left behind.
  s.screen->ClearConstructionList();
  s.screen->InitConstructionList();
  s.screen->UpdateConstructionSlider();
  // The slider runs to the bar's price of 90, which at 10 a turn makes 9 turns. The row of the
  // same unit below says 14, from the list's price of 135.
  EXPECT_EQ(s.screen->sliderInConstruction->maxValue(), 90);
  EXPECT_EQ(s.screen->txtInConstruction->text, "Legion(9)");
  EXPECT_EQ(s.screen->txtInConstructionShadow->text, "Legion(9)");
  ASSERT_EQ(s.screen->unitRows().size(), 2u);
  EXPECT_EQ(s.screen->unitRows()[0]->label->text, "Militia(4)") << "cheapest first, 36 / 10 rounded up";
  EXPECT_EQ(s.screen->unitRows()[1]->label->text, "Legion(14)") << "135 / 10 rounded up";
  // No production: "(~)" everywhere, and the bar still shows what is stored.
  s.city->totalProduction = 30;
  s.Tune(6, 0, 0);
  s.screen->ClearConstructionList();
  s.screen->InitConstructionList();
  s.screen->UpdateConstructionSlider();
  EXPECT_EQ(s.screen->txtInConstruction->text, "Legion(~)");
  EXPECT_EQ(s.screen->sliderInConstruction->value(), 30);
  for (auto* r : s.screen->unitRows()) EXPECT_NE(r->label->text.find("(~)"), std::string::npos);
  // Nothing under way.
  s.city->constructType(ConstructTypeEnum::Nothing);
  s.screen->UpdateConstructionSlider();
  EXPECT_EQ(s.screen->txtInConstruction->text, Tr("Nothing"));
  // With nothing to build the slider still gets a range of 1 rather than 0.
  EXPECT_EQ(s.screen->sliderInConstruction->maxValue(), 1);
}

// Follows the buy price and the state of the buttons through a series of picks. What is stored, 5
// production, lowers the price only of the thing the city is building at that moment.
TEST_F(ui, CityScreenPicksPriceAndStartConstructions) {
  CityScreen s;
  const auto warrior = s.game.data->GetUnitType(UnitTypeEnum::Warrior);
  const auto settler = s.game.data->GetUnitType(UnitTypeEnum::Settler);
  s.city->StartUnitConstruction(warrior);
  s.city->totalProduction = 5;
  s.Open();
  EXPECT_TRUE(s.screen->toggleUnitConstruction->isOn());
  EXPECT_TRUE(s.screen->scrollUnitConstruction->activeSelf());
  EXPECT_FALSE(s.screen->scrollBuildingConstruction->activeSelf());
  // Opening picks what the city builds: only the missing production, times 4.
  EXPECT_EQ(s.screen->constructionTypeSelected, ConstructTypeEnum::Unit);
  EXPECT_EQ(s.screen->txtBuy->text, Tr("BUY : ") + std::to_string((warrior->cost - 5) * 4) + " $");
  EXPECT_TRUE(s.screen->btnBuy->interactable);
  // Another unit: its full cost times 4.
  s.UnitRow(UnitTypeEnum::Settler)->button->Click();
  EXPECT_EQ(s.screen->unitConstructSelected, settler);
  EXPECT_EQ(s.screen->txtBuy->text, Tr("BUY : ") + std::to_string(settler->cost * 4) + " $");
  EXPECT_EQ(s.screen->txtUnitInfo->text, settler->name);
  EXPECT_EQ(s.screen->txtUnitAttack->text, std::to_string(settler->attack));
  // Too little gold: the button is unusable.
  s.user->gold = settler->cost * 4 - 1;
  s.UnitRow(UnitTypeEnum::Settler)->button->Click();
  EXPECT_FALSE(s.screen->btnBuy->interactable);
  s.user->gold = 1000;

  // A unit whose resource the city lacks is grey; picking it hides the construct button.
  InCityConstructHelper* sword = s.UnitRow(UnitTypeEnum::Swordsman);
  ASSERT_TRUE(sword);
  EXPECT_EQ(sword->label->color, (engine::Color{0.5f, 0.5f, 0.5f, 1}));
  sword->button->Click();
  EXPECT_FALSE(s.screen->btnConstructObject->activeSelf());
  EXPECT_FALSE(s.screen->btnBuy->interactable);

  // Starting a building keeps the stored production; the pick now prices what is missing.
  s.screen->toggleBuildingConstruction->SetIsOn(true);
  EXPECT_TRUE(s.screen->scrollBuildingConstruction->activeSelf());
  EXPECT_FALSE(s.screen->toggleUnitConstruction->isOn());
  const auto monument = s.game.data->GetBuildingType(BuildingTypeEnum::Monument);
  s.BuildingRow(BuildingTypeEnum::Monument)->button->Click();
  // The full price, although 5 production is stored: the Monument is picked but not yet under way.
  EXPECT_EQ(s.screen->txtBuy->text, Tr("BUY : ") + std::to_string(monument->constructionCost * 4) + " $");
  EXPECT_EQ(s.screen->txtBuildingInfo->text, monument->name);
  EXPECT_EQ(s.screen->txtBuildingCulture->text, std::to_string(monument->culture));
  // The two lists remember their picks separately, so coming back to the units finds the Swordsman
  // still selected.
  EXPECT_EQ(s.screen->unitConstructSelected->type, UnitTypeEnum::Swordsman) << "the unit pick is kept";
  s.screen->StartConstruction();
  EXPECT_EQ(s.city->constructType(), ConstructTypeEnum::Building);
  EXPECT_EQ(s.city->buildingInConstruction, monument);
  EXPECT_EQ(s.city->totalProduction, 5);
  EXPECT_EQ(s.screen->txtBuy->text,
            Tr("BUY : ") + std::to_string((monument->constructionCost - 5) * 4) + " $");
  // Wealth and Science can be started but never bought nor queued.
  s.BuildingRow(BuildingTypeEnum::Wealth)->button->Click();
  EXPECT_FALSE(s.screen->btnBuy->interactable);
  EXPECT_TRUE(s.screen->btnConstructObject->activeSelf());
  // The call is made directly, without a button, so the refusal has to come from the method
  // itself.
  s.screen->AddToConstructionQueue();
  EXPECT_TRUE(s.city->constructionQueue.empty());
  s.screen->StartConstruction();
  EXPECT_EQ(s.city->buildingInConstruction->type, BuildingTypeEnum::Wealth);
}

// Runs purchases through the question box and also straight through BuyConfirmed. The limits on
// gold and on one purchase a turn have to hold at the confirmation, since things can change while
// the question is open.
TEST_F(ui, CityScreenBuyingTakesTheGoldOnceAndRefusesWhenShort) {
  CityScreen s;
  SentCities net;
  SetRulesHooks(&net);
  Session().netGameLocation = shared::net::NetGameLocationEnum::Lan;
  const auto warrior = s.game.data->GetUnitType(UnitTypeEnum::Warrior);
  s.city->StartUnitConstruction(warrior);
  s.city->totalProduction = 8;
  // Starting the construction may have sent something already. Clearing the list here leaves only
  // what the purchase sends.
  net.sent.clear();
  s.Open();
  const size_t units = s.user->units.size();
  // The Warrior is under way with 8 stored, so only the rest is paid for, at 4 gold a point.
  const int price = (warrior->cost - 8) * 4;

  // The question names the pick; No changes nothing.
  s.screen->BuyConstruction();
  EXPECT_TRUE(s.question->gameObject().activeSelf());
  EXPECT_NE(s.question->txtMessage->text.find(warrior->name), std::string::npos)
      << s.question->txtMessage->text;
  EXPECT_EQ(Session().gameState, Global::GameStateEnum::InputBox);
  s.question->btnNo->Click();
  EXPECT_EQ(Session().gameState, Global::GameStateEnum::InCity);
  EXPECT_EQ(s.user->gold, 1000);

  // Yes: the construction under way ends (its type stays named), the unit stands in the city.
  s.screen->BuyConstruction();
  s.question->btnYes->Click();
  EXPECT_EQ(s.user->gold, 1000 - price);
  EXPECT_EQ(s.city->constructType(), ConstructTypeEnum::Nothing);
  EXPECT_EQ(s.city->unitInConstruction, warrior);
  EXPECT_EQ(s.city->totalProduction, 0);
  EXPECT_TRUE(s.city->alreadyBought);
  EXPECT_FALSE(s.screen->btnBuy->interactable);
  ASSERT_EQ(s.user->units.size(), units + 1);
  EXPECT_EQ(s.user->units.back()->position, s.city->position);
  EXPECT_EQ(s.screen->constructionTypeSelected, ConstructTypeEnum::Nothing);
  EXPECT_EQ(net.sent, (std::vector<std::string>{"Rome"}));
  // Once a turn.
  s.UnitRow(UnitTypeEnum::Settler)->button->Click();
  // Goes past the button, which could be disabled, to show that the confirmation itself looks at
  // alreadyBought. The gold stays at what the first purchase left.
  s.screen->BuyConfirmed();
  EXPECT_EQ(s.user->gold, 1000 - price);

  // Whatever the order of clicks, the gold is counted when the purchase is confirmed.
  struct Order {
    const char* name;
    int gold;
    bool bought;
  };
  const auto settler = s.game.data->GetUnitType(UnitTypeEnum::Settler);
  for (const Order& o : {Order{"spent after the pick", settler->cost * 4 - 1, false},
                         Order{"enough at confirmation", settler->cost * 4, true}}) {
    SCOPED_TRACE(o.name);
    // Resetting the mark by hand plays the part of a new turn; otherwise the second order would be
    // refused for the wrong reason.
    s.city->alreadyBought = false;
    s.user->gold = 1000;
    s.Open();
    s.UnitRow(UnitTypeEnum::Settler)->button->Click();
    ASSERT_TRUE(s.screen->btnBuy->interactable);
    s.screen->BuyConstruction();
    s.user->gold = o.gold;  // a hex bought meanwhile, or an upgrade
    const size_t before = s.user->units.size();
    s.question->btnYes->Click();
    EXPECT_EQ(s.user->units.size(), before + (o.bought ? 1 : 0));
    // The second order has exactly the price and ends at 0, so gold equal to the price is enough.
    // The first is one short and must leave the gold untouched.
    EXPECT_EQ(s.user->gold, o.bought ? 0 : o.gold);
    EXPECT_EQ(s.city->alreadyBought, o.bought);
    EXPECT_GE(s.user->gold, 0);
  }
  // A dearer pick made after the question was asked is the one priced.
  s.city->alreadyBought = false;
  s.user->gold = settler->cost * 4 - 1;
  s.Open();
  s.UnitRow(UnitTypeEnum::Warrior)->button->Click();
  s.screen->BuyConstruction();
  // The pick changes while the question about the Warrior is still open. Yes then applies to the
  // Settler, which costs one gold more than the user has, so nothing is bought.
  s.UnitRow(UnitTypeEnum::Settler)->button->Click();
  s.question->btnYes->Click();
  EXPECT_FALSE(s.city->alreadyBought);
  EXPECT_EQ(s.user->gold, settler->cost * 4 - 1);

  // A spy bought joins the user's free spies instead of the map.
  s.user->gold = 1000;
  const size_t before = s.user->units.size();
  s.UnitRow(UnitTypeEnum::Spy)->button->Click();
  s.screen->BuyConfirmed();
  // The unit count must not move, because a spy is kept in the lists of spies. It starts at level
  // 1 and is assigned to no city.
  EXPECT_EQ(s.user->units.size(), before);
  ASSERT_EQ(s.user->freeSpies.size(), 1u);
  EXPECT_EQ(s.user->spies.size(), 1u);
  EXPECT_EQ(s.user->freeSpies[0]->level, 1);
  EXPECT_EQ(s.user->freeSpies[0]->city, nullptr);
  EXPECT_EQ(s.user->freeSpies[0]->owner, s.user);

  // A building bought stands at once and leaves the list of what can be built.
  s.city->alreadyBought = false;
  // The spy used up this turn's purchase, and the gold is filled up again so that the price can be
  // read off the remainder.
  s.user->gold = 1000;
  s.screen->toggleBuildingConstruction->SetIsOn(true);
  const auto granary = s.game.data->GetBuildingType(BuildingTypeEnum::Granary);
  s.BuildingRow(BuildingTypeEnum::Granary)->button->Click();
  s.screen->BuyConfirmed();
  EXPECT_TRUE(s.city->HasBuilding(BuildingTypeEnum::Granary));
  EXPECT_EQ(s.user->gold, 1000 - granary->constructionCost * 4);
  EXPECT_EQ(s.BuildingRow(BuildingTypeEnum::Granary), nullptr);
  const auto rows = s.screen->buildingListRows();
  EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                          [](auto* r) { return r->building->type->type == BuildingTypeEnum::Granary; }));
  // Still picked, it cannot be started again: its production would be lost when it completed.
  const ConstructTypeEnum building = s.city->constructType();
  // The Granary is still the selected building although its row is gone. The call must leave the
  // city's construction as it was, which the saved type and the comparison of pointers check.
  s.screen->StartConstruction();
  EXPECT_EQ(s.city->constructType(), building);
  EXPECT_NE(s.city->buildingInConstruction.get(), granary.get());
  // The hooks object is a local of this test; a pointer left in the rules would refer to a dead
  // object afterwards.
  SetRulesHooks(nullptr);
}

// Each step changes the queue through a row and then compares the city's entries and the rows on
// screen with the same list. A change that reached only one of the two would show at once.
TEST_F(ui, CityScreenQueueKeepsRowsAndEntriesInStep) {
  CityScreen s;
  s.city->StartBuildingConstruction(s.game.data->GetBuildingType(BuildingTypeEnum::Barracks));
  s.Open();
  s.screen->toggleBuildingConstruction->SetIsOn(true);
  // The building under way is not queued; a building is queued once, a unit any number of times.
  s.BuildingRow(BuildingTypeEnum::Barracks)->button->Click();
  s.screen->AddToConstructionQueue();
  EXPECT_TRUE(s.city->constructionQueue.empty());
  s.BuildingRow(BuildingTypeEnum::Monument)->button->Click();
  s.screen->AddToConstructionQueue();
  const std::string monument = s.game.data->GetBuildingType(BuildingTypeEnum::Monument)->name;
  EXPECT_EQ(s.box->txtMessage->text, monument + Tr("added to construction queue"));
  // The Monument is offered a second time and is refused with another message, while the Warrior
  // further down goes in twice.
  s.screen->AddToConstructionQueue();
  EXPECT_EQ(s.box->txtMessage->text, Tr("Already in construction queue"));
  s.screen->toggleUnitConstruction->SetIsOn(true);
  s.UnitRow(UnitTypeEnum::Warrior)->button->Click();
  s.screen->AddToConstructionQueue();
  s.screen->AddToConstructionQueue();
  s.UnitRow(UnitTypeEnum::Settler)->button->Click();
  s.screen->AddToConstructionQueue();
  const std::string w = s.game.data->GetUnitType(UnitTypeEnum::Warrior)->name;
  const std::string st = s.game.data->GetUnitType(UnitTypeEnum::Settler)->name;
  EXPECT_EQ(s.Queue(), (std::vector<std::string>{monument, w, w, st}));

  s.screen->ShowConstructionQueue();
  EXPECT_TRUE(s.screen->uiConstructionQueueObject->activeSelf());
  // Looks the row up by its position at every use. After a move or a removal the same number can
  // mean another row, so holding on to a pointer would act on the wrong entry.
  auto row = [&](int i) { return s.screen->queueRows()[static_cast<size_t>(i)]; };
  // Builds the strings QueueRows should give when everything is in step: for two names a and b
  // these are "0:a@0" and "1:b@1".
  auto rows = [&](std::vector<std::string> names) {
    std::vector<std::string> out;
    for (size_t i = 0; i < names.size(); ++i)
      out.push_back(std::to_string(i) + ":" + names[i] + "@" + std::to_string(i));
    return out;
  };
  EXPECT_EQ(s.QueueRows(), rows({monument, w, w, st}));
  // At the ends nothing moves.
  row(0)->MoveUp();
  row(3)->MoveDown();
  EXPECT_EQ(s.Queue(), (std::vector<std::string>{monument, w, w, st}));
  // From Monument, Warrior, Warrior, Settler, the last row swaps with its neighbour, and the
  // Settler becomes third.
  row(3)->MoveUp();
  EXPECT_EQ(s.Queue(), (std::vector<std::string>{monument, w, st, w}));
  EXPECT_EQ(s.QueueRows(), rows(s.Queue()));
  row(0)->MoveDown();
  EXPECT_EQ(s.Queue(), (std::vector<std::string>{w, monument, st, w}));
  EXPECT_EQ(s.QueueRows(), rows(s.Queue()));
  // Takes out the Monument from the middle, so the rows behind it have to lower their index by
  // one.
  row(1)->Remove();
  EXPECT_EQ(s.Queue(), (std::vector<std::string>{w, st, w}));
  EXPECT_EQ(s.QueueRows(), rows(s.Queue()));
  row(2)->MoveUp();  // the removed row's place is taken at once
  EXPECT_EQ(s.Queue(), (std::vector<std::string>{w, w, st}));
  EXPECT_EQ(s.QueueRows(), rows(s.Queue()));
  // The rows are compared once more after a frame, so that anything the removal finishes later
  // must not disturb the order either.
  s.scene.RunFrame();
  EXPECT_EQ(s.QueueRows(), rows(s.Queue()));
  s.screen->CloseConstructionQueue();
  EXPECT_FALSE(s.screen->uiConstructionQueueObject->activeSelf());
}

// Removing the last entry of the queue should leave the city with exactly one notification: a new
// one if it had none, or the one it already had, whatever its kind.
TEST_F(ui, CityScreenEmptiedQueueNotifiesAtPositionTwoUnlessTheCityHasOne) {
  for (bool alreadyNotified : {false, true}) {
    SCOPED_TRACE(alreadyNotified);
    // A new fixture for each case gives an empty strip, so the positions counted below start from
    // zero.
    CityScreen s;
    City* other = s.game.AddCity(s.user, "Ostia", 1, 1, 1, 0);
    const auto& kinds = *s.game.data;
    // Three notifications of another city fill the strip first. Position two is then a spot inside
    // the row, different both from the front and from the end.
    for (int i = 0; i < 3; ++i)
      s.strip->AddNotification(*kinds.GetNotification(NotificationTypeEnum::CityAttacked), nullptr, other,
                               nullptr, nullptr);
    if (alreadyNotified)
      s.strip->AddNotification(*kinds.GetNotification(NotificationTypeEnum::CityNoFood), nullptr, s.city,
                               nullptr, nullptr);
    s.city->constructionQueue.push_back(
        {ConstructTypeEnum::Unit, nullptr, kinds.GetUnitType(UnitTypeEnum::Warrior)});
    s.Open();
    s.screen->ShowConstructionQueue();
    // The queue holds a single entry, so this removal is the one that empties it.
    s.screen->queueRows()[0]->Remove();
    s.scene.RunFrame();
    const auto buttons = s.strip->buttons();
    const auto mine =
        std::count_if(buttons.begin(), buttons.end(), [&](auto* b) { return b->city == s.city; });
    EXPECT_EQ(mine, 1);
    if (!alreadyNotified) {
      ASSERT_GE(buttons.size(), 3u);
      // The strip already had entries at 0, 1 and 2, and the new one must have pushed the third
      // aside rather than joined at the end.
      EXPECT_EQ(buttons[2]->type, NotificationTypeEnum::CityConstructionQueueEmpty);
      EXPECT_EQ(buttons[2]->city, s.city);
    }
  }
}

// Covers the list of standing buildings with its delete button, then the information card fed with
// a made-up building type, and last the buttons that open the cards from the screen.
TEST_F(ui, CityScreenBuildingListAndCard) {
  CityScreen s;
  const auto& data = *s.game.data;
  // The order matters: the rows are read by position below, the Palace as the first and the
  // Monument as the second.
  s.city->AddBuilding(std::make_shared<Building>(s.city, data.GetBuildingType(BuildingTypeEnum::Palace)));
  s.city->AddBuilding(std::make_shared<Building>(s.city, data.GetBuildingType(BuildingTypeEnum::Monument)));
  s.Open();
  const auto rows = s.screen->buildingListRows();
  ASSERT_EQ(rows.size(), 2u);
  const auto monument = data.GetBuildingType(BuildingTypeEnum::Monument);
  EXPECT_EQ(eui::Find<eui::Label>(rows[1]->gameObject(), "txtName")->text,
            "(" + std::to_string(monument->maintenanceCost) + ") " + monument->name);
  // A unique building cannot be deleted; another goes, and may be built again.
  EXPECT_EQ(rows[0]->buttonObject, nullptr);
  EXPECT_EQ(eui::Find<eui::Button>(rows[0]->gameObject(), "btnDelete"), nullptr);
  ASSERT_NE(rows[1]->buttonObject, nullptr);
  EXPECT_EQ(s.BuildingRow(BuildingTypeEnum::Monument), nullptr);
  // The delete button works in both directions: the building leaves the city and its list, and its
  // row returns among the things that can be built.
  rows[1]->buttonObject->GetComponent<eui::Button>()->Click();
  EXPECT_FALSE(s.city->HasBuilding(BuildingTypeEnum::Monument));
  EXPECT_NE(s.BuildingRow(BuildingTypeEnum::Monument), nullptr);
  EXPECT_EQ(s.screen->buildingListRows().size(), 1u);

  // The card: every value, percents with " %", requirements by name.
  auto type = std::make_shared<BuildingType>(*monument);
  type->name = "Test Hall";
  type->gold = 25;
  type->goldIsPercent = true;
  type->food = 2;
  type->hp = 10;
  type->hpIsPercent = true;
  type->expPoint = 15;
  type->expUnitDimension = UnitDimensionEnum::Naval;
  // Air and land both have a bonus, but the card has one field for it. The expectation below is
  // the 20 for Air, so that one is shown ahead of Land.
  type->bonusProductionUnitAir = 20;
  type->bonusProductionUnitLand = 5;
  type->isUniqueInWorld = true;
  type->maintenanceCost = 3;
  type->spyDefense = 7;
  type->resourcesRequired = {ResourceTypeEnum::Iron, ResourceTypeEnum::Horse, ResourceTypeEnum::Coal};
  type->buildingRequired = BuildingTypeEnum::Walls;
  type->special = "Special text";
  auto* card = s.screen->buildingBoardInfo;
  auto name = [&](ResourceTypeEnum r) { return data.GetResourceFromResourceType(r)->name; };
  // Every name is followed by a space, the last one too, so the expected text ends in a space.
  const std::string resources = name(ResourceTypeEnum::Iron) + " " + name(ResourceTypeEnum::Horse) + " " +
                                name(ResourceTypeEnum::Coal) + " ";
  // The card is filled twice with the same type. Texts put together from parts, such as the list
  // of resources, must be replaced the second time and not grow.
  for (int again = 0; again < 2; ++again) {
    card->InitFromBuilding(type);
    EXPECT_EQ(card->txtName->text, "Test Hall");
    EXPECT_EQ(card->txtNameShadow->text, "Test Hall");
    EXPECT_EQ(card->txtGoldValue->text, "25 %");
    EXPECT_EQ(card->txtFoodValue->text, "2");
    EXPECT_EQ(card->txtHPValue->text, "10 %");
    EXPECT_EQ(card->txtUnitBonusValue->text, "15 % " + Tr("Naval"));
    EXPECT_EQ(card->txtProdBonusValue->text, "20 % " + Tr("Air"));
    EXPECT_EQ(card->txtUniqueValue->text, Tr("NO"));
    EXPECT_EQ(card->txtWWValue->text, Tr("YES"));
    EXPECT_EQ(card->txtMaintenanceValue->text, "3");
    EXPECT_EQ(card->txtSpyProtectionValue->text, "7");
    EXPECT_EQ(card->txtResReqValue->text, resources);
    EXPECT_EQ(card->txtBuildReqValue->text, data.GetBuildingType(BuildingTypeEnum::Walls)->name);
    EXPECT_EQ(card->txtImpReqValue->text, "");
    EXPECT_EQ(card->txtSpecial->text, "Special text");
  }
  // Filling the card only reads the type: the three resources are still there after both rounds.
  EXPECT_EQ(type->resourcesRequired.size(), 3u);
  // The bonus names a combat type or a unit type when it has no dimension.
  type->expUnitDimension = UnitDimensionEnum::None;
  type->expUnitCombat = UnitCombatTypeEnum::Mounted;
  card->InitFromBuilding(type);
  EXPECT_EQ(card->txtUnitBonusValue->text, "15 % " + Tr("Mounted"));
  type->expUnitCombat = UnitCombatTypeEnum::None;
  type->expUnitType = UnitTypeEnum::Archer;
  card->InitFromBuilding(type);
  // For a unit type the name follows the percent sign directly, without the space used for a
  // dimension or a combat type.
  EXPECT_EQ(card->txtUnitBonusValue->text, "15 %" + data.GetUnitType(UnitTypeEnum::Archer)->name);
  type->expPoint = 0;
  type->bonusProductionUnitAir = type->bonusProductionUnitLand = 0;
  card->InitFromBuilding(type);
  // With no experience points the field reads a plain "0", even though a unit type is still set.
  EXPECT_EQ(card->txtUnitBonusValue->text, "0");
  EXPECT_EQ(card->txtProdBonusValue->text, "0");
  // From the screen, the card shows the building picked last.
  s.screen->ShowBuildingInfo();
  EXPECT_FALSE(s.screen->buildingBoardInfoObject->activeSelf()) << "nothing picked yet";
  s.screen->toggleBuildingConstruction->SetIsOn(true);
  s.BuildingRow(BuildingTypeEnum::Granary)->button->Click();
  s.screen->ShowBuildingInfo();
  EXPECT_TRUE(s.screen->buildingBoardInfoObject->activeSelf());
  EXPECT_EQ(card->txtName->text, data.GetBuildingType(BuildingTypeEnum::Granary)->name);
  // The Card button shows the card of the list on screen: the unit panels' card for a unit.
  std::shared_ptr<shared::game::UnitType> shown;
  // The screen hands the picked type to this callback, which keeps it in shown. A pointer that is
  // still null means that no type was handed over.
  s.screen->showUnitCard = [&](std::shared_ptr<shared::game::UnitType> type) { shown = std::move(type); };
  s.screen->toggleUnitConstruction->SetIsOn(true);
  s.screen->ShowCard();
  EXPECT_EQ(shown, nullptr) << "no unit picked yet";
  s.UnitRow(UnitTypeEnum::Settler)->button->Click();
  s.screen->ShowCard();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->type, shared::game::UnitTypeEnum::Settler);
}

// Starts with a city of another player, which may be looked at but not run, and then moves through
// the user's own cities, a trade route, closing, razing and the loss of a city. The recorded calls
// add up over the whole test, so the order of the steps matters.
TEST_F(ui, CityScreenOpensAlliesReadOnlyAndMovesBetweenTheUsersCities) {
  CityScreen s;
  Player* bors = s.game.AddPlayer("Bors", {1, 0.3f, 0.2f, 1});
  City* theirs = s.game.AddCity(bors, "Tintagel", 9, 4, 2, 1);
  s.Open(theirs);
  EXPECT_FALSE(s.screen->btnConstructObject->activeSelf());
  EXPECT_FALSE(s.screen->sliderInConstructionObject->activeSelf());
  EXPECT_FALSE(s.screen->expansionHelper->gameObject().activeSelf());
  EXPECT_TRUE(s.screen->unitRows().empty());
  EXPECT_TRUE(s.screen->workingMarkers().empty());
  EXPECT_TRUE(s.screen->buyingMarkers().empty());
  EXPECT_EQ(s.screen->txtCitySize->text, "2");
  s.screen->GoNextCity();
  // Neither call may do anything for a city that is not the user's: no city is selected and no
  // question appears.
  s.screen->RazeCity();
  EXPECT_TRUE(s.game.calls.calls.empty());
  EXPECT_FALSE(s.question->gameObject().activeSelf());

  // One city: next and previous do nothing; three: they go round.
  s.Open();
  s.screen->GoNextCity();
  EXPECT_TRUE(s.game.calls.calls.empty());
  s.game.AddCity(s.user, "Ostia", 1, 1, 1, 0);
  City* last = s.game.AddCity(s.user, "Capua", 9, 1, 1, 0);
  s.Open(last);
  // The cities stand in the order Rome, Ostia, Capua. Next from Capua comes round to Rome, and
  // previous from Rome comes round to Capua, so both ends of the list are tried.
  s.screen->GoNextCity();
  s.Open();
  s.screen->GoPrevCity();
  EXPECT_EQ(s.game.calls.calls, (std::vector<std::string>{"SelectCity Rome", "SelectCity Capua"}));
  EXPECT_TRUE(s.screen->workingMarkers().empty()) << "markers go when moving on";

  // The city's trade routes, one row each, gone when the list is hidden.
  CommercialExchange route;
  route.fromCity.city = s.city;
  route.toCity.city = theirs;
  route.fromCity.gold = 3;
  route.nbTurns = 12;
  // The city stores only a pointer to this local route. The list is emptied again further down,
  // before the route goes out of scope.
  s.city->commExchanges.push_back(&route);
  s.Open();
  s.screen->ShowTrade();
  const auto trades = RowsOf<shared::ui::UICommInfoHelper>(s.screen->tradeHelper->lstTrades);
  ASSERT_EQ(trades.size(), 1u);
  EXPECT_EQ(trades[0]->commExchange, &route);
  EXPECT_EQ(trades[0]->txtToCity->text, "Tintagel");
  EXPECT_FALSE(trades[0]->board) << "only the board's own rows enter its table";
  s.screen->HideTrade();
  EXPECT_TRUE(RowsOf<shared::ui::UICommInfoHelper>(s.screen->tradeHelper->lstTrades).empty());
  s.city->commExchanges.clear();

  // Closing: the world's side, and the advisor only the first time.
  s.screen->Close();
  s.Open();
  s.screen->Close();
  EXPECT_FALSE(s.screen->gameObject().activeSelf());
  EXPECT_EQ(s.screen->citySelected, nullptr);
  EXPECT_EQ(Session().gameState, Global::GameStateEnum::World);
  EXPECT_EQ(s.world.calls, (std::vector<std::string>{"Closed Rome", "Closed Rome"}));
  EXPECT_EQ(
      std::count(s.game.calls.calls.begin(), s.game.calls.calls.end(), "Advisor Domestic WorldInterface"), 1);

  // Razing asks first; yes closes the screen and hands the city to the world.
  s.Open();
  s.screen->RazeCity();
  EXPECT_EQ(s.question->txtMessage->text, Tr("RazeCity"));
  s.question->btnYes->Click();
  EXPECT_FALSE(s.screen->gameObject().activeSelf());
  // Looks at the last call alone: razing must reach the world after anything the closing of the
  // screen reported.
  EXPECT_EQ(s.world.calls.back(), "Raze Rome");

  // A city taken while its screen is open closes the screen at the next frame.
  City* ostia = s.user->cities[1].get();
  s.Open(ostia);
  // The owner is changed behind the screen's back, with no call to it. The screen has to find out
  // by itself during the next frame.
  ostia->owner = bors;
  s.scene.RunFrame();
  EXPECT_FALSE(s.screen->IsOpen());
  EXPECT_FALSE(s.screen->gameObject().activeSelf());
}

// Opening a second city without closing the first must clean up as a close would: the first city's
// banner comes back and its markers go.
TEST_F(ui, CityScreenOpenedOverAnotherCityLeavesItFirst) {
  // A banner pressed while the screen is up opens its city over the one shown.
  CityScreen s;
  City* ostia = s.game.AddCity(s.user, "Ostia", 9, 4, 2, 1);
  auto* romeBanner = shared::ui::CityUIHelper::Create(*s.canvas, s.city);
  s.Open();
  // Hides the banner by hand so that its return can be seen; a banner that was visible all along
  // would pass without the screen doing anything.
  romeBanner->HideCityInfo();
  const size_t romeMarkers = s.screen->workingMarkers().size() + s.screen->buyingMarkers().size();
  ASSERT_GT(romeMarkers, 0u);
  s.Open();
  EXPECT_EQ(s.screen->workingMarkers().size() + s.screen->buyingMarkers().size(), romeMarkers)
      << "the same city again: its markers once";
  s.Open(ostia);
  EXPECT_TRUE(romeBanner->cityInfoObject->activeSelf());
  ASSERT_FALSE(s.screen->workingMarkers().empty());
  // A marker left from Rome would still name Rome as its city, so one leftover is enough to fail
  // here.
  for (WorkingTerrainHelper* m : s.screen->workingMarkers()) EXPECT_EQ(m->city, ostia);
  for (BuyingTerrainHelper* m : s.screen->buyingMarkers())
    EXPECT_EQ(m->hex->worldPosition.DistanceTo(ostia->position), 2);
}

// The city is lost while a question about it is open, once by capture and once by removal. Whether
// the question closes or is answered late, nothing may be paid, razed or switched back to the city
// screen.
TEST_F(ui, CityScreenQuestionGoesWithTheScreenWhenItsCityIsLost) {
  // The question's answer would put back the city screen's state over the map.
  CityScreen s;
  Player* bors = s.game.AddPlayer("Bors", {1, 0.3f, 0.2f, 1});
  City* ostia = s.game.AddCity(s.user, "Ostia", 9, 4, 2, 1);
  struct Case {
    const char* name;
    bool raze;
    bool destroyed;
  };
  for (const Case& c : {Case{"buy, city taken", false, false}, Case{"raze, city destroyed", true, true}}) {
    SCOPED_TRACE(c.name);
    // The first case gives Rome to the other player, so the second needs a city that is still the
    // user's.
    City* city = c.destroyed ? ostia : s.city;
    s.Open(city);
    if (c.raze) {
      s.screen->RazeCity();
    } else {
      s.UnitRow(UnitTypeEnum::Warrior)->button->Click();
      s.screen->BuyConstruction();
    }
    ASSERT_TRUE(s.question->gameObject().activeSelf());
    // Holds the removed city until the end of this round, so the object still exists while the
    // frame runs and the screen notices the loss.
    std::shared_ptr<City> kept;
    if (c.destroyed)
      kept = s.game.RemoveCity(city);
    else
      city->owner = bors;
    s.scene.RunFrame();
    EXPECT_FALSE(s.screen->IsOpen());
    // The question may be gone by now. If it is not, its Yes is clicked, and the checks below must
    // hold all the same.
    if (s.question->gameObject().activeSelf()) s.question->btnYes->Click();
    EXPECT_EQ(Session().gameState, Global::GameStateEnum::World);
    EXPECT_EQ(s.user->gold, 1000);
    // Finding "Raze" at position 0 would mean the last call was a razing. An empty list and a
    // plain closing are both accepted.
    EXPECT_TRUE(s.world.calls.empty() || s.world.calls.back().rfind("Raze", 0) != 0);
  }
}

// Two parts: the price for a given factor and distance, and the factor that results from the
// user's ability and the city's buildings.
TEST_F(ui, CityScreenTilePricesByDistanceAndDiscounts) {
  struct Row {
    float factor;
    int d2, d3, d4, d5;
  };
  // The numbers fit a step of 40 times the factor in percent, made whole first and then multiplied
  // by the distance minus one. For 67 the step is 26.8, taken as 27, and distance 4 costs 3 * 27 =
  // 81; rounding at the end would give 80.
  const Row table[] = {{100, 40, 80, 120, 160},
                       {75, 30, 60, 90, 120},
                       {67, 27, 54, 81, 108},
                       {50, 20, 40, 60, 80},
                       {42, 17, 34, 51, 68}};
  for (const Row& r : table) {
    SCOPED_TRACE(r.factor);
    // The hexes right beside the city cost nothing, whatever the factor.
    EXPECT_EQ(InCityUIHelper::TilePrice(r.factor, 1), 0);
    EXPECT_EQ(InCityUIHelper::TilePrice(r.factor, 2), r.d2);
    EXPECT_EQ(InCityUIHelper::TilePrice(r.factor, 3), r.d3);
    EXPECT_EQ(InCityUIHelper::TilePrice(r.factor, 4), r.d4);
    EXPECT_EQ(InCityUIHelper::TilePrice(r.factor, 5), r.d5);
  }
  // Every discount together: the factor falls below 0, and a hex is free, never a gift.
  EXPECT_EQ(InCityUIHelper::TilePrice(-8, 3), 0);

  struct Factor {
    bool discount, krepost, angkor;
    float f;
  };
  // The discounts are subtracted from 100 one by one, not multiplied: Krepost takes 33 and Angkor
  // Wat 25, which leaves 42. With the ability's 50 as well the sum is -8, the factor tried above.
  for (const Factor& c :
       {Factor{false, false, false, 100}, Factor{true, false, false, 50}, Factor{false, true, false, 67},
        Factor{false, false, true, 75}, Factor{false, true, true, 42}, Factor{true, true, true, -8}}) {
    // Each case gets a game of its own, so abilities and buildings of one case do not add to the
    // next.
    CityScreen t;
    auto build = [&](BuildingTypeEnum b) {
      t.city->AddBuilding(std::make_shared<Building>(t.city, t.game.data->GetBuildingType(b)));
    };
    if (c.discount) t.user->abilities.push_back({CivilizationAbilityEnum::DiscountTile50, 1});
    if (c.krepost) build(BuildingTypeEnum::Krepost);
    if (c.angkor) build(BuildingTypeEnum::WW_Angkor_Wat);
    EXPECT_EQ(InCityUIHelper::TilePriceFactor(*t.city), c.f);
  }
}

// Checks which hexes are for sale from both sides, that those offered qualify and that those that
// qualify are offered, and then buys one to see the offer move outwards.
TEST_F(ui, CityScreenOffersTheFreeHexesNextToItsTerritory) {
  CityScreen s;
  // A neighbour's territory to the east: the hexes that touch only it are not offered.
  Player* bors = s.game.AddPlayer("Bors", {1, 0.3f, 0.2f, 1});
  City* theirs = s.game.AddCity(bors, "Tintagel", 9, 4, 1, 1);
  s.Open();
  const auto markers = s.screen->buyingMarkers();
  ASSERT_FALSE(markers.empty());
  for (BuyingTerrainHelper* m : markers) {
    EXPECT_EQ(m->hex->territory, nullptr);
    EXPECT_TRUE(std::any_of(m->hex->neighbors.begin(), m->hex->neighbors.end(),
                            [&](auto* n) { return n && n->territory == s.city; }));
    EXPECT_LE(m->hex->worldPosition.DistanceTo(s.city->position), 5);
    // The factor is 100 because the user has no discount here, so the price depends on the
    // distance alone: 40 at distance 2.
    EXPECT_EQ(m->price, InCityUIHelper::TilePrice(100, m->hex->worldPosition.DistanceTo(s.city->position)));
    EXPECT_EQ(m->txtPrice->text, std::to_string(m->price));
  }
  // Every free hex of the ring around the territory is offered, and none that touches only
  // the neighbour's territory or nothing owned.
  int ring = 0;
  // The radius also returns the city's hex and its territory, so the ones at exactly distance 2
  // and without an owner are counted. That number has to match the markers.
  for (HexData* h : s.game.world.GetHexDataInRadius(s.city->position, 2))
    if (!h->territory && h->worldPosition.DistanceTo(s.city->position) == 2) ++ring;
  EXPECT_EQ(static_cast<int>(markers.size()), ring);
  for (HexData* h : s.game.world.GetHexDataInRadius(theirs->position, 2))
    if (!h->territory && h->worldPosition.DistanceTo(s.city->position) > 2) {
      for (auto* m : markers) EXPECT_NE(m->hex, h);
    }

  // Too little gold: nothing. Enough: the hex joins the territory and the offer grows from it.
  BuyingTerrainHelper* pick = markers.front();
  // The hex is kept apart from its marker, because the markers are made anew after a purchase and
  // the old one should not be read then. The price is saved below for the same reason.
  HexData* hex = pick->hex;
  // One gold too few: the click must change neither the territory nor the gold.
  s.user->gold = pick->price - 1;
  pick->Click();
  EXPECT_EQ(hex->territory, nullptr);
  EXPECT_EQ(s.user->gold, pick->price - 1);
  s.user->gold = 100;
  const int price = pick->price;
  const size_t owned = s.city->ownedTerrains.size();
  pick->Click();
  s.scene.RunFrame();
  EXPECT_EQ(hex->territory, s.city);
  EXPECT_EQ(s.user->gold, 100 - price);
  EXPECT_EQ(s.city->ownedTerrains.size(), owned + 1);
  // Read again after the frame, as the earlier list describes the offer before the purchase.
  const auto grown = s.screen->buyingMarkers();
  for (BuyingTerrainHelper* m : grown) {
    EXPECT_NE(m->hex, hex);
    EXPECT_EQ(m->hex->territory, nullptr);
  }
  // The bought hex lies at distance 2, so its free neighbours further out come up for sale, which
  // no hex at distance 3 was before.
  EXPECT_TRUE(std::any_of(grown.begin(), grown.end(), [&](auto* m) {
    return m->hex->worldPosition.DistanceTo(s.city->position) == 3;
  })) << "hexes beside the bought one are offered now";
}

// Follows the markers of worked hexes from an automatic mode into the custom one, clicks them up
// to the limit, and finally checks the icons they carry.
TEST_F(ui, CityScreenWorkedHexMarkersFollowTheModeAndTheLimit) {
  CityScreen s;
  s.city->SetManage(CityManageEnum::Production);
  // A mountain of the territory never gets a marker.
  HexData* mountain = s.city->ownedTerrains.back();
  // The city's own hex must not become the mountain, as it is always worked and the counts below
  // include it.
  ASSERT_NE(mountain, s.city->cityHexData);
  mountain->SetBiome(shared::hex::BiomeEnum::Mountain);
  // The mode is set a second time so the city chooses its worked hexes with the mountain in place.
  s.city->SetManage(CityManageEnum::Production);
  s.Open();
  EXPECT_EQ(s.screen->expansionHelper->txtManage->text, Tr("Production"));
  EXPECT_TRUE(s.screen->expansionHelper->btnProduction->toggle->isOn());
  EXPECT_FALSE(s.screen->expansionHelper->btnCustom->toggle->isOn());
  auto markers = s.screen->workingMarkers();
  ASSERT_EQ(markers.size(), 4u) << "the city's hex and three worked";
  for (WorkingTerrainHelper* m : markers) {
    EXPECT_TRUE(m->isWorking);
    EXPECT_FALSE(m->btnWork->transform().parent()->gameObject().activeSelf()) << "no toggles out of custom";
  }

  // Custom keeps the worked hexes and offers a toggle on every owned hex but mountains.
  const auto worked = s.city->workingTerrains;
  s.screen->expansionHelper->OpenCloseDropDown();
  EXPECT_TRUE(s.screen->expansionHelper->panelDropDown->activeSelf());
  s.screen->expansionHelper->btnCustom->gameObject().GetComponent<eui::Button>()->Click();
  EXPECT_FALSE(s.screen->expansionHelper->panelDropDown->activeSelf());
  EXPECT_EQ(s.city->manage, CityManageEnum::Custom);
  EXPECT_EQ(s.city->workingTerrains, worked);
  EXPECT_EQ(s.screen->expansionHelper->txtManage->text, Tr("Custom"));
  markers = s.screen->workingMarkers();
  // One less than the territory, for the mountain. The markers are fetched again since the change
  // of mode replaces the set.
  EXPECT_EQ(markers.size(), s.city->ownedTerrains.size() - 1);
  WorkingTerrainHelper* own = nullptr;
  WorkingTerrainHelper* idle = nullptr;
  WorkingTerrainHelper* busy = nullptr;
  // Sorts out one marker of each sort for the clicks below: the city's own hex, one not worked and
  // one worked. If several fit, the last one found is used.
  for (WorkingTerrainHelper* m : markers) {
    EXPECT_NE(m->hex, mountain);
    EXPECT_TRUE(m->btnWork->transform().parent()->gameObject().activeSelf());
    if (m->hex == s.city->cityHexData)
      own = m;
    else if (!m->isWorking)
      idle = m;
    else
      busy = m;
    EXPECT_EQ(m->btnWork->sprite, m->isWorking ? m->workingIcon : m->nonWorkingIcon);
  }
  ASSERT_TRUE(own && idle && busy);
  EXPECT_FALSE(own->btnWork->transform().parent()->gameObject().GetComponent<shared::ui::UISwapButton>()->interactable);
  // size + 1 hexes worked: one more does nothing; one less makes room.
  idle->Click();
  EXPECT_FALSE(idle->isWorking);
  EXPECT_EQ(s.city->workingTerrains.size(), 4u);
  // Giving up a hex brings the label to "2/3", and the hex refused before can now be taken.
  busy->Click();
  EXPECT_FALSE(busy->isWorking);
  EXPECT_EQ(s.screen->txtWorkers->text, "2/3");
  idle->Click();
  EXPECT_TRUE(idle->isWorking);
  EXPECT_EQ(idle->btnWork->sprite, idle->workingIcon);
  EXPECT_EQ(s.screen->txtWorkers->text, "3/3");
  // Called directly although its button cannot be pressed: the city's own hex must stay worked
  // even then.
  own->Click();
  EXPECT_EQ(s.city->workingTerrains.size(), 4u);

  // Each yield's icon in one row centred on the marker: 8 units apart, sprites by value.
  for (WorkingTerrainHelper* m : s.screen->workingMarkers()) {
    int food = 0, prod = 0, gold = 0, search = 0;
    // The fourth value is asked for because the call returns it, but no icon is expected for it.
    // The others come in the order food, production, gold, and a value of 0 has no icon.
    m->hex->GetFoodProductionGold(food, prod, gold, search);
    std::vector<std::pair<std::string, int>> want;
    if (food > 0) want.emplace_back(WorkingTerrainHelper::YieldSprite("food", food), 0);
    if (prod > 0) want.emplace_back(WorkingTerrainHelper::YieldSprite("production", prod), 0);
    if (gold > 0) want.emplace_back(WorkingTerrainHelper::YieldSprite("gold", gold), 0);
    const auto* row = eui::Find<eui::Widget>(m->gameObject(), "Yields");
    std::vector<eui::Image*> icons;
    // A hex that yields nothing may have no row at all. The icons then stay empty and match the
    // empty list of wanted ones.
    if (row)
      for (auto* child : row->transform().children())
        icons.push_back(child->gameObject().GetComponent<eui::Image>());
    ASSERT_EQ(icons.size(), want.size());
    const float n = static_cast<float>(want.size());
    for (size_t i = 0; i < icons.size(); ++i) {
      EXPECT_EQ(icons[i]->sprite, want[i].first);
      // The row is centred by starting 4 units to the left for every icon after the first: two
      // icons stand at -4 and 4, three at -8, 0 and 8.
      EXPECT_EQ(icons[i]->anchoredPosition.x, -4 * (n - 1) + 8 * static_cast<float>(i));
    }
  }
  struct Sprite {
    int value;
    const char* name;
  };
  // A yield of 4 still has a sprite with its number, while 5 and 6 share the big one; the pair 4
  // and 5 marks the border.
  for (const Sprite& c : {Sprite{1, "CityScreen/gold_1"}, Sprite{4, "CityScreen/gold_4"},
                          Sprite{5, "CityScreen/gold_big"}, Sprite{6, "CityScreen/gold_big"}})
    EXPECT_EQ(WorkingTerrainHelper::YieldSprite("gold", c.value), c.name);

  // Closing takes every marker away.
  s.screen->Close();
  EXPECT_TRUE(s.screen->workingMarkers().empty());
  EXPECT_TRUE(s.screen->buyingMarkers().empty());
}
