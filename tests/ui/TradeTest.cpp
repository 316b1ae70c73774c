// The trade dialog and the trade-route rows, on a small game: the item limit, the offers and
// their buttons, building the route, sending it in both kinds of game and answering a received one.
#include <string>
#include <vector>

#include "SmallGame.h"
#include "UiFixture.h"
#include "rules/Building.h"
#include "rules/CommercialExchange.h"
#include "ui/UIMessageBoxHelper.h"
#include "ui/UITradeHelper.h"

using namespace tarnwick;
using namespace tarnwick::vardo::testing;
using shared::ui::BaseResourceEnum;
using shared::ui::TradeItemEnum;
using shared::ui::UICommBoardHelper;
using shared::ui::UITradeHelper;
using shared::ui::UITradeItemHelper;
using tarnwick::vardo::Global;
using tarnwick::vardo::Session;
using R = ResourceTypeEnum;
using B = BuildingTypeEnum;

namespace {

// Keeps what would go to the other player as short texts, so a test can check both that a message
// was sent and that none was. The number of turns is written along, which shows that the chosen
// duration reached the proposal.
struct NetRecordingWorld : RecordingWorld {
  std::vector<std::string> sent;
  void SendTradeProposition(CommercialExchange& c) override {
    sent.push_back("C31 " + std::to_string(c.nbTurns));
  }
  void SendResponseForTradeProposition(bool accept, CommercialExchange&) override {
    sent.push_back(accept ? "C32 True" : "C32 False");
  }
};

// A user with two cities against a computer player with one. The caravan stands on the same
// coordinates as Home, which makes Home the city that its trades start from.
struct Screen : GameScreen {
  shared::ui::UIMessageBoxHelper* box = shared::ui::UIMessageBoxHelper::Create(*canvas);
  UITradeHelper* trade = UITradeHelper::Create(*canvas);
  NetRecordingWorld world;
  Player* user = game.AddPlayer("Ada", {0.2f, 0.4f, 1, 1}, PlayerControlEnum::Human, true);
  Player* ai = game.AddPlayer("Bors", {1, 0.3f, 0.2f, 1});
  City* home = game.AddCity(user, "Home", 2, 2, 3);
  City* second = game.AddCity(user, "Second", 2, 6, 2);
  City* away = game.AddCity(ai, "Away", 8, 2, 3);
  Unit* caravan = game.AddUnit(user, UnitTypeEnum::Caravan, 2, 2);

  // The world must be registered before a trade is sent, as the dialog's messages and proposals
  // are looked for there. Each city gets 3 of every good, more than the starting limit of 2, so by
  // default it is the limit that decides the number of buttons.
  Screen() {
    world.messageBoxHelper = box;
    shared::ui::SetWorldUi(&world);
    for (City* c : {home, second, away}) {
      c->food = 3;
      c->gold = 3;
      c->production = 3;
      c->search = 3;
    }
  }
  // Runs before the members and the base are destroyed, so the routes are taken out while the
  // cities and players they point to still exist.
  ~Screen() { WorldTradeReset(); }
  void WorldTradeReset() {
    // The list is copied first, so taking routes out of the world cannot disturb the loop.
    const auto routes = game.world.allCommExchanges;
    for (CommercialExchange* c : routes) WorldTrade::RemoveCommercialExchange(c, true);
  }
  void Build(City* city, B kind) {
    city->AddBuilding(std::make_shared<Building>(city, game.data->GetBuildingType(kind)));
  }
  // Sets the game state to Trade before opening, so a test can tell whether an action left the
  // screen. The durations offered are always 10, 20 and 30 turns.
  void Open(Unit* unit, std::vector<City*> cities) {
    Session().gameState = Global::GameStateEnum::Trade;
    trade->Init(unit, cities, {10, 20, 30});
  }
  // The offers of a side as "name:buttons" (0 buttons for a map resource).
  std::vector<std::string> Offers(bool left) const {
    std::vector<std::string> out;
    for (UITradeItemHelper* o : trade->offers(left))
      out.push_back(o->txtName->text + ":" + std::to_string(o->amountButtons().size()));
    return out;
  }
  // Null means that the good is not on offer on that side, which some tests check for directly.
  UITradeItemHelper* Offer(bool left, const std::string& name) const {
    for (UITradeItemHelper* o : trade->offers(left))
      if (o->txtName->text == name) return o;
    return nullptr;
  }
  // The rows' texts as shown: a good with an amount reads "2 Food", a map resource just "Wine".
  std::vector<std::string> Exchange(bool left) const {
    std::vector<std::string> out;
    for (auto* e : trade->exchange(left)) out.push_back(e->txtName->text);
    return out;
  }
};

}  // namespace

// The limit starts at 2, and 2 are added for a building in the city that suits the unit and 2 for
// the wonder. Every case opens the dialog twice, to show that the bonuses are counted afresh and
// do not pile up.
TEST_F(ui, TradeItemLimitFollowsTheUnitItsCityAndTheWonder) {
  struct Case {
    UnitTypeEnum unit;
    std::vector<B> buildings;
    bool unitedNations;
    int limit;
  };
  // A caravan with a Caravansary and the wonder has 2 + 2 + 2 = 6. A Harbor gives a caravan
  // nothing but raises a cargo ship to 4.
  const Case cases[] = {
      {UnitTypeEnum::Caravan, {}, false, 2},
      {UnitTypeEnum::Caravan, {B::Caravansary}, false, 4},
      {UnitTypeEnum::Caravan, {B::Caravansary}, true, 6},
      {UnitTypeEnum::Caravan, {B::Harbor}, false, 2},
      {UnitTypeEnum::CargoShip, {B::Harbor}, false, 4},
      {UnitTypeEnum::CargoShip, {}, true, 4},
  };
  for (const Case& c : cases) {
    Screen s;
    for (B b : c.buildings) s.Build(s.home, b);
    if (c.unitedNations)
      s.user->uniqueBuildings.push_back(
          std::make_shared<Building>(s.home, s.game.data->GetBuildingType(B::WW_United_Nations)));
    Unit* unit = c.unit == UnitTypeEnum::Caravan ? s.caravan : s.game.AddUnit(s.user, c.unit, 2, 2);
    // Above the highest limit of 6, so the food that can be traded is cut by the limit and not by
    // the stock.
    s.home->food = 9;
    s.Open(unit, {s.away});
    EXPECT_EQ(s.trade->maxItem, c.limit) << ToString(c.unit) << " " << c.buildings.size() << c.unitedNations;
    EXPECT_EQ(s.trade->maxFood, std::min(9, c.limit));
    // Opening again counts from 2: a caravan in a city without a caravansary.
    Unit* plain = s.game.AddUnit(s.user, UnitTypeEnum::Caravan, 2, 6);
    s.Open(plain, {s.away});
    // The wonder belongs to the player and counts from this city too, 2 + 2 = 4, while Home's
    // building does not.
    EXPECT_EQ(s.trade->maxItem, c.unitedNations ? 4 : 2);
  }
}

// Buttons are the smallest of the stock, the item limit and four. The test changes one of these at
// a time, then checks the resource pictures of the city row.
TEST_F(ui, TradeOffersEachGoodOnceWithButtonsUpToItsAmount) {
  Screen s;
  s.home->food = 9;
  s.home->gold = 1;
  s.home->production = 0;
  s.home->search = 2;
  s.home->resourcesAvailable = {R::Wine, R::Horse, R::Wine};
  s.away->resourcesAvailable = {R::Coal};
  s.Open(s.caravan, {s.away, s.second});

  // Food 9 is cut to the limit of 2, gold 1 gives one button, and production 0 is not offered at
  // all. Wine, listed twice, appears once, and map resources follow the goods in the order in
  // which the city first has them.
  EXPECT_EQ(s.Offers(true), (std::vector<std::string>{"Food:2", "Gold:1", "Search:2", "Wine:0", "Horse:0"}));
  EXPECT_EQ(s.Offers(false),
            (std::vector<std::string>{"Food:2", "Gold:2", "Production:2", "Search:2", "Coal:0"}))
      << "the first city is chosen at once";
  EXPECT_EQ(s.trade->citiesDropDown->citySelected->city, s.away);
  EXPECT_EQ(s.trade->turnsDropDown->turnSelected->nbTurns, 10) << "the first duration by default";
  EXPECT_TRUE(s.trade->citiesDropDown->lstDropDown->activeSelf()) << "the user picks the city first";
  // A map resource is added whole with one button, while goods with an amount have the numbered
  // buttons instead.
  EXPECT_EQ(s.Offer(true, "Wine")->btnAdd != nullptr, true);
  EXPECT_FALSE(s.Offer(true, "Food")->btnAdd);

  // One of the user's own cities gives no research.
  s.trade->citiesDropDown->SelectItem(1);
  // Second has 3 research like the other cities, so it is missing here because of the owner and
  // not because of the stock.
  EXPECT_EQ(s.Offers(false), (std::vector<std::string>{"Food:2", "Gold:2", "Production:2"}));

  // With the limit at 6, an amount of 9 still has the four buttons.
  s.user->uniqueBuildings.push_back(
      std::make_shared<Building>(s.home, s.game.data->GetBuildingType(B::WW_United_Nations)));
  s.Build(s.home, B::Caravansary);
  s.home->food = 9;
  s.Open(s.caravan, {s.away});
  EXPECT_EQ(s.Offers(true)[0], "Food:4");
  // The limit of 6 still holds for the total of food; just the number of buttons stops at four.
  EXPECT_EQ(s.trade->maxFood, 6);

  // The city row shows its distinct resources, eight at most.
  s.away->resourcesAvailable = {R::Coal, R::Horse, R::Wine,  R::Fish,  R::Gems,
                                R::Iron, R::Oil,   R::Sheep, R::Marble};
  s.Open(s.caravan, {s.away});
  auto* row = s.trade->citiesDropDown->citySelected;
  for (auto* image : row->imgResource) ASSERT_TRUE(image);
  // Nine different resources for eight pictures: Sheep takes the last place, index 7, and Marble
  // is dropped.
  EXPECT_EQ(row->imgResource[7]->sprite, s.game.data->GetResourceIcon(R::Sheep));
  s.away->resourcesAvailable = {R::Coal, R::Coal};
  s.Open(s.caravan, {s.away});
  // Read again after the dialog is opened anew, so the check does not rest on a row from the
  // previous opening.
  row = s.trade->citiesDropDown->citySelected;
  EXPECT_TRUE(row->imgResource[0]);
  EXPECT_FALSE(row->imgResource[1]) << "the same resource twice shows once";
}

// Follows goods from the offers to the exchange lists and into the route. The left side becomes
// fromCity and the right side toCity, and a removed good returns to its offers.
TEST_F(ui, TradeExchangeRowsBuildTheRoute) {
  Screen s;
  s.home->resourcesAvailable = {R::Wine};
  s.away->resourcesAvailable = {R::Coal, R::Horse};
  s.Open(s.caravan, {s.away});
  // Index 2 is the third duration, which gives the route its 30 turns.
  s.trade->turnsDropDown->SelectItem(2);

  s.Offer(true, "Food")->AddToExchangeList(2);
  // For a map resource the amount does not appear in the row, and the route lists the resource
  // itself.
  s.Offer(true, "Wine")->AddToExchangeList(1);
  s.Offer(false, "Gold")->AddToExchangeList(1);
  s.Offer(false, "Coal")->AddToExchangeList(1);
  EXPECT_EQ(s.Exchange(true), (std::vector<std::string>{"2 Food", "Wine"}));
  EXPECT_EQ(s.Exchange(false), (std::vector<std::string>{"1 Gold", "Coal"}));
  EXPECT_FALSE(s.Offer(true, "Food")) << "a good is in the exchange once per side";

  auto comm = s.trade->GenerateCommercialExchange();
  EXPECT_EQ(comm->nbTurns, 30);
  EXPECT_EQ(comm->withUnit, s.caravan);
  EXPECT_EQ(comm->fromCity.city, s.home);
  EXPECT_EQ(comm->fromCity.food, 2);
  EXPECT_EQ(comm->fromCity.resources, std::vector<R>{R::Wine});
  EXPECT_EQ(comm->toCity.city, s.away);
  EXPECT_EQ(comm->toCity.gold, 1);
  EXPECT_EQ(comm->toCity.resources, std::vector<R>{R::Coal});

  // Taken out again, a good comes back last with the same buttons.
  s.trade->exchange(true)[0]->Remove();
  // Food was first in the list before; it now stands behind the goods that stayed.
  EXPECT_EQ(s.Offers(true).back(), "Food:2");
  EXPECT_EQ(s.Exchange(true), std::vector<std::string>{"Wine"});
  // Choosing another city empties the right side.
  s.trade->citiesDropDown->SelectItem(0);
  EXPECT_TRUE(s.Exchange(false).empty());
}

// Each block has its own Screen, because sending closes the dialog and changes the game state. The
// outcomes run from refusal by the limit, through a route at once and a wait for a player, to a
// computer player's answer.
TEST_F(ui, TradeSendingChecksTheLimitAndWhoAnswers) {
  {
    // More map resources than the limit on a side: the message, and nothing else.
    Screen s;
    // Three resources against a limit of 2 for a caravan without a Caravansary.
    s.away->resourcesAvailable = {R::Coal, R::Horse, R::Wine};
    s.Open(s.caravan, {s.away});
    for (R r : {R::Coal, R::Horse, R::Wine}) s.Offer(false, std::string(ToString(r)))->AddToExchangeList(1);
    // The limit is written into the translated message.
    auto previous = std::move(Session().translations);
    Global::LoadTranslations();
    s.trade->SendProposition();
    Session().translations = std::move(previous);
    EXPECT_EQ(s.box->txtMessage->text, "No more than 2 resources can be traded on each side");
    EXPECT_TRUE(s.trade->IsOpen());
    // The rows are still there, so the user can take one out and send again.
    EXPECT_EQ(s.Exchange(false).size(), 3u);
    EXPECT_TRUE(s.game.world.allCommExchanges.empty());
    EXPECT_EQ(Session().gameState, Global::GameStateEnum::Trade);
  }
  for (auto where : {shared::net::NetGameLocationEnum::Standalone, shared::net::NetGameLocationEnum::Lan}) {
    // Between two of the user's cities the route starts at once, in both kinds of game.
    Screen s;
    Session().netGameLocation = where;
    s.Open(s.caravan, {s.second});
    s.Offer(true, "Gold")->AddToExchangeList(2);
    s.trade->SendProposition();
    // An assertion that stops the test, since the next line reads the first route.
    ASSERT_EQ(s.game.world.allCommExchanges.size(), 1u) << ToString(where);
    CommercialExchange* route = s.game.world.allCommExchanges[0];
    EXPECT_EQ(route->fromCity.gold, 2);
    EXPECT_EQ(route->withUnit, nullptr) << "the unit is used up";
    // Nothing is sent even in the network game, as both cities belong to the user.
    EXPECT_TRUE(s.world.sent.empty());
    EXPECT_FALSE(s.trade->IsOpen());
    EXPECT_EQ(Session().gameState, Global::GameStateEnum::World);
  }
  {
    // To another player in a network game: sent, and the screen waits.
    Screen s;
    Session().netGameLocation = shared::net::NetGameLocationEnum::Lan;
    s.Open(s.caravan, {s.away});
    s.trade->SendProposition();
    // The duration was not touched, so the first one, 10, is sent.
    EXPECT_EQ(s.world.sent, std::vector<std::string>{"C31 10"});
    EXPECT_EQ(s.box->txtMessage->text, "Waiting on player");
    // The route must not start before the other player has answered.
    EXPECT_TRUE(s.game.world.allCommExchanges.empty());
    EXPECT_EQ(Session().gameState, Global::GameStateEnum::World);
  }
  {
    // A computer player asked for more than its city can spare refuses; the unit stays.
    Screen s;
    s.away->production = 2;
    s.Open(s.caravan, {s.away});
    // Asks for all of Away's 2 production and offers nothing in return. The answer is there as
    // soon as SendProposition returns.
    s.Offer(false, "Production")->AddToExchangeList(2);
    s.trade->SendProposition();
    EXPECT_EQ(s.box->txtMessage->text, "Rejected");
    EXPECT_TRUE(s.game.world.allCommExchanges.empty());
    EXPECT_FALSE(s.trade->IsOpen());
    EXPECT_EQ(Session().gameState, Global::GameStateEnum::World);
  }
}

TEST_F(ui, TradeReceivedProposalIsShownReadOnlyAndAnswered) {
  // The proposing computer player is the from side, so its city stands on the left of the dialog
  // and the user's Home on the right, the reverse of a trade the user opens.
  auto proposal = [](Screen& s) {
    auto comm = std::make_shared<CommercialExchange>();
    comm->nbTurns = 20;
    comm->withUnit = s.game.AddUnit(s.ai, UnitTypeEnum::Caravan, 8, 2);
    comm->fromCity.city = s.away;
    comm->fromCity.food = 1;
    comm->fromCity.resources = {R::Coal};
    comm->toCity.city = s.home;
    comm->toCity.gold = 2;
    return comm;
  };
  {
    Screen s;
    Session().netGameLocation = shared::net::NetGameLocationEnum::Lan;
    // A state other than Trade and World, so a change made by answering would be noticed.
    Session().gameState = Global::GameStateEnum::InCity;
    s.trade->InitFromNet(proposal(s));
    EXPECT_EQ(s.trade->txtUnitName->text, "Away");
    EXPECT_EQ(s.Exchange(true), (std::vector<std::string>{"1 Food", "Coal"}));
    EXPECT_EQ(s.Exchange(false), std::vector<std::string>{"2 Gold"});
    EXPECT_TRUE(s.trade->offers(true).empty());
    // Without a remove button the user can accept or refuse the proposal but not alter it.
    for (auto* e : s.trade->exchange(true)) EXPECT_FALSE(e->btnRemove);
    EXPECT_EQ(s.trade->turnsDropDown->turnSelected->nbTurns, 20);
    EXPECT_TRUE(s.Offers(false).empty()) << "choosing the city loads no offers";
    // Closing a received proposal counts as a refusal, so the other player is not left without an
    // answer.
    s.trade->Close();
    EXPECT_EQ(s.world.sent, std::vector<std::string>{"C32 False"});
    EXPECT_EQ(Session().gameState, Global::GameStateEnum::InCity) << "answering leaves the game state";
  }
  {
    Screen s;
    Session().netGameLocation = shared::net::NetGameLocationEnum::Lan;
    auto comm = proposal(s);
    // Kept before the answer, because accepting clears the pointer in the proposal.
    Unit* theirs = comm->withUnit;
    s.trade->InitFromNet(comm);
    // On a received proposal the same call that sends one accepts it, and the route starts on this
    // device as well.
    s.trade->SendProposition();
    EXPECT_EQ(s.world.sent, std::vector<std::string>{"C32 True"});
    ASSERT_EQ(s.game.world.allCommExchanges.size(), 1u);
    EXPECT_EQ(comm->withUnit, nullptr) << "this device uses up no unit";
    EXPECT_EQ(theirs->owner, s.ai);
    EXPECT_FALSE(s.trade->IsOpen());
  }
  {
    // The user's city fell before the answer: the proposal is refused, no route starts.
    Screen s;
    Session().netGameLocation = shared::net::NetGameLocationEnum::Lan;
    auto comm = proposal(s);
    s.trade->InitFromNet(comm);
    // The proposal still names the fallen city, so the result is held until the end of the block,
    // while the answer is given.
    auto fallen = s.game.RemoveCity(s.home);
    s.trade->SendProposition();
    EXPECT_EQ(s.world.sent, std::vector<std::string>{"C32 False"});
    EXPECT_TRUE(s.game.world.allCommExchanges.empty());
  }
}

TEST_F(ui, TradeRouteRowsShowBothSidesAndFollowTheRoute) {
  Screen s;
  UICommBoardHelper* board = UICommBoardHelper::Create(*s.canvas);
  auto comm = std::make_shared<CommercialExchange>();
  comm->nbTurns = 12;
  comm->fromCity.city = s.home;
  comm->fromCity.gold = 2;
  // One more than the four pictures a side has, so Gems must be left out.
  comm->fromCity.resources = {R::Wine, R::Horse, R::Coal, R::Fish, R::Gems};
  comm->toCity.city = s.away;
  comm->toCity.search = 1;
  comm->toCity.resources = {R::Iron};
  WorldTrade::AddCommercialExchange(comm, true);
  board->AddCommercial(comm.get());
  ASSERT_EQ(board->rows().size(), 1u);
  auto* row = board->rows()[0];
  // The board finds a row by the address of its route, so the entry must point to the row just
  // added.
  EXPECT_EQ(board->rowsByRoute.Find(comm.get()), row);
  EXPECT_EQ(row->txtFrom->text, "From :");
  EXPECT_EQ(row->txtFromCity->text, "Home");
  EXPECT_EQ(row->txtToCity->text, "Away");
  EXPECT_EQ(row->txtNbTurns->text, "12");
  EXPECT_EQ(row->txtGold->text, "2");
  EXPECT_EQ(row->txtSearch2->text, "1");
  for (size_t i = 0; i < 4; ++i) ASSERT_TRUE(row->imgResource[i]) << "the first city's first four";
  EXPECT_EQ(row->imgResource[3]->sprite, s.game.data->GetResourceIcon(R::Fish));
  // The second city's pictures start at index 4, however many resources the first one has.
  EXPECT_EQ(row->imgResource[4]->sprite, s.game.data->GetResourceIcon(R::Iron));
  EXPECT_FALSE(row->imgResource[5]);

  s.home->name("Harbour");
  comm->nbTurns = 11;
  // The row copies its texts from the route and the cities; the new name and the 11 turns are
  // checked after this call.
  row->UpdateInfo();
  EXPECT_EQ(row->txtFromCity->text, "Harbour");
  EXPECT_EQ(row->txtNbTurns->text, "11");
  // Destroys the row while its route lives on. The row pointer must not be used after this, and
  // the board has to drop its entry by itself.
  s.scene.DestroyImmediate(&row->gameObject());
  EXPECT_EQ(board->rowsByRoute.size(), 0u) << "the board never names a row that is gone";
}
