// The world scene's news reaching the panels: through the scene's hooks the user's units,
// cities and the players met get rows and banners, which leave with their owner or the game.
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "SmallGame.h"
#include "UiFixture.h"
#include "engine/Scene.h"
#include "rules/CommercialExchange.h"
#include "rules/Diplomacy.h"
#include "rules/WorldRules.h"
#include "scene/HexWorld.h"
#include "ui/SceneWorldUi.h"

using namespace tarnwick;
using namespace tarnwick::vardo::testing;
using tarnwick::vardo::Global;
using tarnwick::vardo::Session;

namespace {

struct Wired {
  SmallGame game;
  engine::Scene scene;
  vardo::HexWorld* world = scene.CreateGameObject("World")->AddComponent<vardo::HexWorld>();
  std::unique_ptr<shared::ui::SceneWorldUi> ui;
  Player* user = game.AddPlayer("Ada", {0.2f, 0.4f, 1, 1}, PlayerControlEnum::Human, true);
  Player* bors = game.AddPlayer("Bors", {0.9f, 0.2f, 0.2f, 1});

  Wired() {
    world->InstallHooks();
    ui = std::make_unique<shared::ui::SceneWorldUi>(scene, *world);
  }
  ~Wired() {
    ui.reset();
    shared::game::SetRulesHooks(nullptr);
  }
};

}  // namespace

TEST_F(ui, SceneNewsKeepsTheUsersRowsWithTheirOwner) {
  Wired w;
  Unit* unit = w.game.AddUnit(w.bors, UnitTypeEnum::Warrior, 2, 2);
  City* city = w.game.AddCity(w.bors, "Tintagel", 5, 3, 2);
  w.ui->CityPlaced(city);
  ASSERT_TRUE(shared::ui::BannerOf(city)) << "every city has its banner";
  EXPECT_TRUE(w.ui->uiCitiesHelper->rows().empty()) << "only the user's cities are listed";

  // Captured by the user, then taken back: the rows come and go, the banner stays.
  struct Step {
    Player* owner;
    Player* previous;
    size_t rows;
  };
  for (const Step& s : {Step{w.user, w.bors, 1}, Step{w.bors, w.user, 0}, Step{w.user, w.bors, 1}}) {
    unit->owner = s.owner;
    city->owner = s.owner;
    shared::game::RulesHooks().UnitOwnerChanged(unit, s.previous);
    shared::game::RulesHooks().CityOwnerChanged(city, s.previous);
    EXPECT_EQ(w.ui->uiTroopsHelper->rows().size(), s.rows) << s.owner->name;
    EXPECT_EQ(w.ui->uiCitiesHelper->rows().size(), s.rows) << s.owner->name;
    EXPECT_EQ(shared::ui::TroopRowOf(unit) != nullptr, s.rows == 1);
    EXPECT_EQ(shared::ui::CityRowOf(city) != nullptr, s.rows == 1);
    EXPECT_TRUE(shared::ui::BannerOf(city));
  }

  // Gone from the game: its rows and its banner go at once, before the record does.
  shared::game::RulesHooks().UnitRemoved(unit);
  shared::game::RulesHooks().CityRemoved(city);
  EXPECT_TRUE(w.ui->uiTroopsHelper->rows().empty());
  EXPECT_TRUE(w.ui->uiCitiesHelper->rows().empty());
  EXPECT_FALSE(shared::ui::BannerOf(city));
  // Nor is an entry left for a record whose address a new one may take.
  EXPECT_EQ(w.ui->uiTroopsHelper->rowsByUnit.size(), 0u);
  EXPECT_EQ(w.ui->uiCitiesHelper->rowsByCity.size(), 0u);
  EXPECT_EQ(w.ui->cityBanners->byCity.size(), 0u);
}

TEST_F(ui, ScenePlayersGetRankingsAndRowsWhenMet) {
  Wired w;
  w.ui->PlayerAdded(w.user);
  w.ui->PlayerAdded(w.bors);
  ASSERT_TRUE(w.ui->uiScoreHelper->RowOf(w.bors));
  EXPECT_NE(w.ui->uiScoreHelper->RowOf(w.bors)->txtLeaderName->text, "Bors") << "unknown until met";
  EXPECT_EQ(w.ui->uiScoreHelper->RowOf(w.user)->txtLeaderName->text, "Ada");

  // Met twice (both sides of the treaty report it): one row, and the ranking names him.
  shared::game::RulesHooks().PlayerMet(w.user, w.bors);
  shared::game::RulesHooks().PlayerMet(w.user, w.bors);
  ASSERT_EQ(w.ui->uiPlayersHelper->rows().size(), 1u);
  EXPECT_EQ(w.ui->uiPlayersHelper->rows()[0]->player, w.bors);
  EXPECT_EQ(w.ui->uiScoreHelper->RowOf(w.bors)->txtLeaderName->text, "Bors");
  EXPECT_EQ(w.ui->uiScoreHelper->rows().size(), 2u);
  // Two computer players meeting are none of the user's business.
  Player* cai = w.game.AddPlayer("Cai", {0.9f, 0.9f, 0.2f, 1});
  shared::game::RulesHooks().PlayerMet(w.bors, cai);
  EXPECT_EQ(w.ui->uiPlayersHelper->rows().size(), 1u);
}

TEST_F(ui, SceneDiplomacyAndTradeReachTheirPanels) {
  Wired w;
  shared::ui::SceneWorldUi& ui = *w.ui;

  // The world's calls open the proposition panel; the computer turn sees it open.
  w.world->events->DiplomacyRequested(w.user, w.bors);
  EXPECT_TRUE(ui.uiDiplomacyHelper->IsOpen());
  EXPECT_TRUE(ui.DiplomacyWindowOpen());
  EXPECT_EQ(Session().gameState, Global::GameStateEnum::Diplomacy);
  shared::game::WorldDiplomacy::HideDiplomacy();
  EXPECT_FALSE(ui.DiplomacyWindowOpen());

  // A computer player's proposition is shown read-only; in a game of computers only it is refused.
  PlayersDiplomacyProposition prop;
  prop.player1 = std::make_shared<DiplomacyProposition>();
  prop.player2 = std::make_shared<DiplomacyProposition>();
  prop.player1->player = w.bors;
  prop.player2->player = w.user;
  prop.player1->treaty = DiplomacyTypeEnum::Friend;
  shared::game::WorldDiplomacy::ShowDiplomacy(prop);
  EXPECT_TRUE(ui.uiDiplomacyHelper->listsAreLocked);
  EXPECT_TRUE(ui.DiplomacyWindowOpen());
  ui.uiDiplomacyHelper->RefuseProposition();
  Session().worldParam->onlyAI = true;
  if (shared::hex::HexWorld::instance->worldParam) shared::hex::HexWorld::instance->worldParam->onlyAI = true;
  shared::game::WorldDiplomacy::ShowDiplomacy(prop);
  EXPECT_FALSE(ui.DiplomacyWindowOpen());
  EXPECT_EQ(w.bors->GetPlayerDiplomacy(w.user)->nbSame, 2) << "refused twice";

  // A route of the user's gets a row on the board that follows it to its end.
  City* home = w.game.AddCity(w.user, "Home", 2, 2, 3);
  City* port = w.game.AddCity(w.user, "Port", 7, 5, 2);
  auto route = std::make_shared<CommercialExchange>();
  route->fromCity.city = home;
  route->toCity.city = port;
  route->nbTurns = 2;
  shared::game::RulesHooks().AddCommercialExchange(route, false);
  ASSERT_EQ(ui.uiCommBoardHelper->rows().size(), 1u);
  shared::ui::UICommInfoHelper* row = ui.uiCommBoardHelper->rows()[0];
  home->name("Harbour");
  EXPECT_EQ(row->txtFromCity->text, "Harbour");
  shared::game::WorldTrade::CheckCommercialExchanges();
  EXPECT_EQ(row->txtNbTurns->text, "1");
  shared::game::WorldTrade::CheckCommercialExchanges();
  EXPECT_TRUE(ui.uiCommBoardHelper->rows().empty()) << "the route ended";
  EXPECT_TRUE(shared::hex::HexWorld::instance->allCommExchanges.empty());
}

TEST_F(ui, SceneCityScreenClosesAtOnceWhenItsCityLeavesPlay) {
  // The end of turn runs between the frame's updates and its clicks: a city lost there must not
  // stay on the screen for a click to reach.
  Wired w;
  for (bool destroyed : {true, false}) {
    SCOPED_TRACE(destroyed ? "destroyed" : "taken");
    City* city = w.game.AddCity(w.user, destroyed ? "Ostia" : "Capua", destroyed ? 2 : 7, 3, 2);
    w.ui->CityPlaced(city);
    w.world->SelectCity(city);
    ASSERT_TRUE(w.ui->inCityUIHelper->IsOpen());
    if (destroyed)
      shared::game::WorldRules::DestroyCity(city, false);
    else
      shared::game::WorldRules::SetCityOwner(city, w.bors, false);
    EXPECT_FALSE(w.ui->inCityUIHelper->IsOpen());
    EXPECT_FALSE(w.ui->inCityUIHelper->gameObject().activeSelf());
    EXPECT_EQ(Session().gameState, Global::GameStateEnum::World);
    EXPECT_EQ(w.world->selection().citySelected, nullptr);
  }
}

TEST_F(ui, SceneCityScreenStaysShutWhileTheTurnEnds) {
  // The computer players play while the user's turn ends: no way into a city opens its screen.
  Wired w;
  City* city = w.game.AddCity(w.user, "Ostia", 2, 3, 2);
  w.ui->CityPlaced(city);
  w.scene.RunFrame();  // the banner binds its button when it starts
  ASSERT_TRUE(shared::ui::BannerOf(city));
  ASSERT_EQ(w.ui->uiCitiesHelper->rows().size(), 1u);
  const std::pair<const char*, std::function<void()>> ways[] = {
      // The banner and the list stand hidden here: their buttons' actions run as a tap would.
      {"banner", [&] { shared::ui::BannerOf(city)->btnCity->onClick.Invoke(); }},
      {"city list", [&] { w.ui->uiCitiesHelper->rows()[0]->btnSelectCity->onClick.Invoke(); }},
      {"interface", [&] { w.ui->SelectCity(city); }},
  };
  for (const auto& [way, open] : ways) {
    SCOPED_TRACE(way);
    Session().gameState = Global::GameStateEnum::World;
    w.world->isEndOfTurn = true;
    w.ui->miniMapHelper->panelMiniMap->SetActive(true);
    open();
    EXPECT_FALSE(w.ui->inCityUIHelper->IsOpen());
    EXPECT_TRUE(w.ui->miniMapHelper->panelMiniMap->activeSelf()) << "the map stays";
    EXPECT_EQ(Session().gameState, Global::GameStateEnum::World);
    EXPECT_EQ(w.world->selection().citySelected, nullptr);
    // Once the turn is over the same way in opens the screen.
    w.world->isEndOfTurn = false;
    open();
    EXPECT_TRUE(w.ui->inCityUIHelper->IsOpen());
    EXPECT_EQ(Session().gameState, Global::GameStateEnum::InCity);
    w.world->GoOutFromCity();
  }
}

// A tutorial opens with the advisors' first hints once the user has given his name, each
// followed by the hints of its chain; without the tutorial nothing is queued.
TEST_F(ui, TutorialOpensWithTheAdvisorsFirstHints) {
  for (const bool tutorial : {true, false}) {
    SCOPED_TRACE(tutorial ? "tutorial" : "no tutorial");
    Wired w;
    Session().turnNumber = 1;
    w.world->worldParam = std::make_unique<shared::hex::HexWorldParam>(false);
    w.world->worldParam->bTutorial = tutorial;
    ASSERT_TRUE(w.world->events);
    w.world->events->NameRequested("Please, enter your name :", "Player1");
    w.ui->inputBoxHelper->Ok();
    EXPECT_EQ(w.user->name, "Player1");
    std::vector<std::string> queued;
    for (const auto& e : w.world->advisorEvents) queued.push_back(e->name);
    if (tutorial) {
      EXPECT_EQ(queued, (std::vector<std::string>{"GameStarted", "GameStartedCities", "GameStartedEconomy"}));
      EXPECT_TRUE(w.world->advisorEvents.front()->alreadyDisplayed) << "the first one shows at once";
      EXPECT_TRUE(w.ui->AdvisorTooltipOpen());
    } else
      EXPECT_TRUE(queued.empty());
  }
}
