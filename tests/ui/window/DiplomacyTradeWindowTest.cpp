// Diplomacy and trade over a started game, pressed as a player would: a treaty and gold are
// proposed to a computer player from the players' list, its own proposition is answered, the
// relations board is opened, and caravans propose routes; pictures go under pictures/.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunningGame.h"
#include "model/Global.h"
#include "model/HexPathFinder.h"
#include "rules/City.h"
#include "rules/Diplomacy.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "ui/UIDiplomacyHelper.h"
#include "ui/UIMessageBoxHelper.h"
#include "ui/UITradeHelper.h"

using namespace tarnwick;
using namespace tarnwick::shared::game;
using shared::hex::HexPoint;
using shared::ui::DiplomacyItemType;
using tarnwick::vardo::testing::Land;
using tarnwick::vardo::testing::Running;
using tarnwick::vardo::testing::Shown;
using vardo::Global;
using vardo::Session;
namespace eui = engine::ui;

namespace {

shared::ui::DiplomacyItemHelper* Offer(const shared::ui::UIDiplomacyHelper& panel, int side,
                                       DiplomacyItemType kind) {
  for (auto* o : panel.offers(side))
    if (o->itemType == kind) return o;
  return nullptr;
}

shared::ui::UITradeItemHelper* TradeOffer(const shared::ui::UITradeHelper& trade, bool left,
                                          const std::string& name) {
  for (auto* o : trade.offers(left))
    if (o->txtName->text == name) return o;
  return nullptr;
}

}  // namespace

TEST_F(ui, DiplomacyAndTradeWithAComputerPlayer) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  Running r(*window);
  ASSERT_TRUE(r.StartAs("Ada")) << r.objects.world->generationError;
  vardo::HexWorld& world = *r.objects.world;
  shared::ui::SceneWorldUi& ui = *r.ui;
  Player* user = Session().userPlayer;
  Player* ai = Session().players[1].get();
  user->gold = 80;
  ai->gold = 60;
  shared::ui::UIDiplomacyHelper& panel = *ui.uiDiplomacyHelper;

  // From the players' list: the computer player's row opens the proposition panel.
  r.Click(*ui.btnPlayers);
  ASSERT_FALSE(ui.uiPlayersHelper->rows().empty());
  r.Click(*ui.uiPlayersHelper->rows()[0]->btnPlayer);
  ASSERT_TRUE(Shown(&panel));
  EXPECT_EQ(Session().gameState, Global::GameStateEnum::Diplomacy);
  EXPECT_EQ(panel.player2, ai);
  r.Shot("diplomacy-offers");

  // An alliance and some gold go into the proposition.
  shared::ui::DiplomacyItemHelper* ally = nullptr;
  for (auto* o : panel.offers(1))
    if (o->itemType == DiplomacyItemType::Treaty &&
        std::get<DiplomacyTypeEnum>(o->obj) == DiplomacyTypeEnum::Ally)
      ally = o;
  ASSERT_TRUE(ally);
  r.Click(*ally->btnAdd);
  shared::ui::DiplomacyItemHelper* gold = Offer(panel, 1, DiplomacyItemType::Gold);
  ASSERT_TRUE(gold);
  r.Click(*gold->txtInputValue);
  gold->txtInputValue->SetText("25");
  r.Click(*gold->btnAdd);
  ASSERT_EQ(panel.proposition(1).size(), 2u);
  r.Shot("diplomacy-proposition");

  // Sent: the computer player answers at once.
  r.Click(*panel.btnSend);
  EXPECT_FALSE(Shown(&panel));
  EXPECT_EQ(Session().gameState, Global::GameStateEnum::World);
  const std::string answer = ui.messageBoxHelper->txtMessage->text;
  EXPECT_TRUE(answer == "Accepted" || answer == "Rejected") << answer;
  EXPECT_EQ(user->gold, answer == "Accepted" ? 55 : 80);
  r.Shot("diplomacy-answer");

  // The computer player's own proposition, read-only, accepted.
  auto prop = std::make_shared<PlayersDiplomacyProposition>();
  prop->player1 = std::make_shared<DiplomacyProposition>();
  prop->player2 = std::make_shared<DiplomacyProposition>();
  prop->player1->player = ai;
  prop->player1->gold = 15;
  prop->player1->openBorders = true;
  prop->player2->player = user;
  prop->player2->gold = 5;
  r.scene->RunUntil([&] { return !ui.messageBoxHelper->_isVisible; }, 600);
  WorldDiplomacy::ShowDiplomacy(*prop);
  ASSERT_TRUE(Shown(&panel));
  EXPECT_TRUE(panel.listsAreLocked);
  r.Shot("diplomacy-received");
  const int before = user->gold;
  r.Click(*panel.btnSend);
  EXPECT_EQ(user->gold, before + 10);
  EXPECT_TRUE(user->GetPlayerDiplomacy(ai)->openBorders);

  // The relations board from the players' list, once the answer has gone.
  r.scene->RunUntil([&] { return !ui.messageBoxHelper->_isVisible; }, 600);
  r.Click(*ui.btnPlayers);
  r.Click(*eui::Find<eui::Button>(ui.uiPlayersHelper->gameObject(), "btnDiplomacyBoard"));
  ASSERT_TRUE(Shown(ui.diplomacyBoard));
  EXPECT_EQ(ui.diplomacyBoard->cells.size(), 16u);
  r.Shot("diplomacy-board");
  r.Click(*eui::Find<eui::Button>(ui.diplomacyBoard->gameObject(), "btnClose"));

  // Trade: a caravan in the user's town, the computer player's city a few hexes off by land,
  // well within a caravan's reach wherever the players started.
  const HexPoint home = user->units.front()->position;
  City* town =
      world.PlaceCity(world.HexToPixel3(home), home, CivilizationAgeEnum::Ancient, 3, "Adaville", user);
  HexPoint away{-1, -1};
  for (shared::hex::HexData* h : world.GetHexDataInRadius(home, 5, 6)) {
    if (away.x >= 0) break;
    if (!vardo::testing::FreeLand(h)) continue;
    const auto path = shared::hex::pathfinding::HexPathFinder::FindLandPath(world.GetHexData(home), h);
    if (path && path->Count() <= 10) away = h->worldPosition;
  }
  ASSERT_GE(away.x, 0) << "no land hex a few steps from the town";
  City* theirs =
      world.PlaceCity(world.HexToPixel3(away), away, CivilizationAgeEnum::Ancient, 3, "Tintagel", ai);
  ASSERT_TRUE(town && theirs);
  for (City* c : {town, theirs}) {
    c->food = 4;
    c->gold = 3;
    c->production = 3;
    c->search = 2;
  }
  town->resourcesAvailable = {ResourceTypeEnum::Wine, ResourceTypeEnum::Horse};
  theirs->resourcesAvailable = {ResourceTypeEnum::Coal, ResourceTypeEnum::Fish, ResourceTypeEnum::Coal};
  Unit* caravan = world.PlaceUnit(UnitTypeEnum::Caravan, home, user, town, false);
  ASSERT_TRUE(caravan);
  world.selection().unitSelected = caravan;
  world.UnitAction_Trade();
  shared::ui::UITradeHelper& trade = *ui.uiTrade;
  ASSERT_TRUE(Shown(&trade)) << "Tintagel is within the caravan's reach";
  EXPECT_EQ(Session().gameState, Global::GameStateEnum::Trade);
  r.Shot("trade-cities");
  // The diplomacy's answer has gone by the time the user reads the goods.
  r.scene->RunUntil([&] { return !ui.messageBoxHelper->_isVisible; }, 600);
  r.Click(*trade.citiesDropDown->gridDropDown->transform()
               .children()[0]
               ->gameObject()
               .GetComponent<eui::Button>());
  EXPECT_FALSE(trade.citiesDropDown->lstDropDown->activeSelf());
  ASSERT_EQ(trade.citiesDropDown->citySelected->city, theirs);
  r.Click(*TradeOffer(trade, true, "Food")->btn2);
  r.Click(*TradeOffer(trade, true, "Wine")->btnAdd);
  r.Click(*TradeOffer(trade, false, "Coal")->btnAdd);
  r.Click(*TradeOffer(trade, false, "Gold")->btn1);
  EXPECT_EQ(trade.exchange(true).size(), 2u);
  EXPECT_EQ(trade.exchange(false).size(), 2u);
  r.Shot("trade-exchange");
  r.Click(*trade.btnSend);
  EXPECT_FALSE(Shown(&trade));
  EXPECT_EQ(Session().gameState, Global::GameStateEnum::World);
  const std::string tradeAnswer = ui.messageBoxHelper->txtMessage->text;
  EXPECT_EQ(world.allCommExchanges.size(), tradeAnswer == "Accepted" ? 1u : 0u) << tradeAnswer;
  r.Shot("trade-answer");

  // A second caravan joins the town to another of the user's cities: no one is asked.
  shared::hex::HexData* near = nullptr;
  for (shared::hex::HexData* h : world.GetHexDataInRadius(home, 3))
    if (Land(h) && !h->city && home.DistanceTo(h->worldPosition) >= 2) near = h;
  ASSERT_TRUE(near);
  City* port = world.PlaceCity(world.HexToPixel3(near->worldPosition), near->worldPosition,
                               CivilizationAgeEnum::Ancient, 2, "Adaport", user);
  ASSERT_TRUE(port);
  const size_t routes = world.allCommExchanges.size();
  world.selection().unitSelected = world.PlaceUnit(UnitTypeEnum::Caravan, home, user, town, false);
  world.UnitAction_Trade();
  ASSERT_TRUE(Shown(&trade));
  const auto cityRows = trade.citiesDropDown->gridDropDown->transform().children();
  for (size_t i = 0; i < cityRows.size(); ++i)
    if (cityRows[i]->gameObject().GetComponent<shared::ui::UITradeCityHelper>()->city == port)
      trade.citiesDropDown->SelectItem(static_cast<int>(i));
  ASSERT_EQ(trade.citiesDropDown->citySelected->city, port);
  r.Click(*TradeOffer(trade, true, "Production")->btn1);
  r.Click(*trade.btnSend);
  EXPECT_EQ(world.allCommExchanges.size(), routes + 1);

  // The board of routes lists them.
  r.scene->RunUntil([&] { return !ui.messageBoxHelper->_isVisible; }, 600);
  r.Click(*ui.btnTradeRoutes);
  ASSERT_TRUE(Shown(ui.uiCommBoardHelper));
  EXPECT_EQ(ui.uiCommBoardHelper->rows().size(), routes + 1);
  r.Shot("trade-routes");
}

// War proposed from the panel starts at once, without an answer of the computer player to show:
// the notice says so, naming the enemy, and stays while the player reads it.
TEST_F(ui, WarProposedFromThePanelIsDeclaredAndSaysSo) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  Running r(*window);
  ASSERT_TRUE(r.StartAs("Ada")) << r.objects.world->generationError;
  shared::ui::SceneWorldUi& ui = *r.ui;
  Player* user = Session().userPlayer;
  Player* ai = Session().players[1].get();
  ASSERT_EQ(user->GetDiplomacy(ai), DiplomacyTypeEnum::None);
  shared::ui::UIDiplomacyHelper& panel = *ui.uiDiplomacyHelper;

  r.Click(*ui.btnPlayers);
  ASSERT_FALSE(ui.uiPlayersHelper->rows().empty());
  r.Click(*ui.uiPlayersHelper->rows()[0]->btnPlayer);
  ASSERT_TRUE(Shown(&panel));
  shared::ui::DiplomacyItemHelper* war = nullptr;
  for (auto* o : panel.offers(1))
    if (o->itemType == DiplomacyItemType::Treaty && std::get<DiplomacyTypeEnum>(o->obj) == DiplomacyTypeEnum::War)
      war = o;
  ASSERT_TRUE(war);
  r.Click(*war->btnAdd);
  r.Click(*panel.btnSend);
  EXPECT_FALSE(Shown(&panel));
  EXPECT_EQ(user->GetDiplomacy(ai), DiplomacyTypeEnum::War);
  EXPECT_EQ(ai->GetDiplomacy(user), DiplomacyTypeEnum::War);
  ASSERT_TRUE(ui.messageBoxHelper->_isVisible) << "war began and nothing said so";
  EXPECT_EQ(ui.messageBoxHelper->txtMessage->text, "War declared on " + ai->name);
  r.Shot("diplomacy-war-declared");
}
