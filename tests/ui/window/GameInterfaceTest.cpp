// The interface over a game that the world scene starts itself, as the program does: the name
// prompt is answered in the real question box, the start of the game fills the lists, and
// banners, notifications and the lists' switches are pressed; pictures go under pictures/.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RunningGame.h"
#include "WindowFixture.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/window/FramePainter.h"
#include "engine/window/Image.h"
#include "engine/window/Window.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "scene/HexWorld.h"
#include "ui/SceneWorldUi.h"
#include "ui/UiBuild.h"
#include "ui/UnitActionPanel.h"
#include "ui/window/WorldScene.h"

using namespace tarnwick;
using namespace tarnwick::shared::game;
namespace win = engine::window;
namespace eui = engine::ui;
using shared::hex::HexPoint;
using vardo::Global;
using vardo::Session;

using tarnwick::vardo::testing::Running;
using tarnwick::vardo::testing::Shown;

TEST_F(ui, AStartedGameFillsThePanelsThatItsSwitchesOpen) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  Running r(*window);
  vardo::HexWorld& world = *r.objects.world;
  shared::ui::SceneWorldUi& ui = *r.ui;

  // The start of the game asks the user's name in the question box.
  r.scene->RunUntil([&] { return Shown(ui.inputBoxHelper->inputField) || world.generationFailed; }, 5000);
  ASSERT_FALSE(world.generationFailed) << world.generationError;
  ASSERT_TRUE(Shown(ui.inputBoxHelper->inputField));
  r.Shot("game-name-prompt");
  r.Click(*ui.inputBoxHelper->inputField);
  ui.inputBoxHelper->inputField->SetText("");
  ui.inputBoxHelper->inputField->Type("Ada");
  r.Click(*ui.inputBoxHelper->btnOk);
  ASSERT_TRUE(Session().userPlayer);
  EXPECT_EQ(Session().userPlayer->name, "Ada");
  Player* user = Session().userPlayer;
  ASSERT_EQ(Session().players.size(), 3u);
  Player* ai = Session().players[1].get();

  // The start filled the lists: the user's units, every player's ranking, the players met.
  EXPECT_EQ(ui.uiTroopsHelper->rows().size(), user->units.size());
  EXPECT_GE(user->units.size(), 2u);
  ASSERT_EQ(ui.uiScoreHelper->rows().size(), 3u);
  EXPECT_EQ(ui.uiScoreHelper->RowOf(ai)->txtLeaderName->text, ai->name) << "met at the start, so named";
  ASSERT_EQ(ui.uiPlayersHelper->rows().size(), 2u);
  EXPECT_EQ(ui.uiPlayersHelper->rows()[0]->player, ai);

  // Cities founded in play get banners; the user's joins the city list.
  const HexPoint home = user->units.front()->position;
  City* town =
      world.PlaceCity(world.HexToPixel3(home), home, CivilizationAgeEnum::Ancient, 1, "Adaville", user);
  ASSERT_TRUE(town);
  const HexPoint away = ai->units.front()->position;
  City* theirs =
      world.PlaceCity(world.HexToPixel3(away), away, CivilizationAgeEnum::Ancient, 1, "Tintagel", ai);
  ASSERT_TRUE(theirs);
  ASSERT_TRUE(shared::ui::BannerOf(town));
  ASSERT_TRUE(shared::ui::BannerOf(theirs));
  ASSERT_EQ(ui.uiCitiesHelper->rows().size(), 1u);
  EXPECT_EQ(ui.uiCitiesHelper->rows()[0]->city, town);
  // A renamed city: its banner follows through the rules' refresh.
  world.CityAction_ChangeCityName(town, "Ada Harbour");
  EXPECT_EQ(shared::ui::BannerOf(town)->txtCityName->text,
            shared::ui::CityUIHelper::ShortName("Ada Harbour"));
  r.LookAt(home);
  r.Shot("game-banners");
  EXPECT_TRUE(shared::ui::BannerOf(town)->GetComponent<eui::WorldAnchor>()->onScreen());

  // A notification from the turn's path; its tap glides the camera to the city.
  world.sceneInterface->Notify(NotificationTypeEnum::CityAttacked, nullptr, theirs, ai, user, "",
                               TechnologyTypeEnum::None);
  ASSERT_EQ(ui.notificationHelper->buttons().size(), 1u);
  r.Shot("game-notification");
  const glm::vec3 target = world.HexToPixel3(away);
  const auto flat = [&] {
    const glm::vec3 p = r.objects.camera->transform().position();
    return glm::distance(glm::vec2(p.x, p.z), glm::vec2(target.x, target.z));
  };
  const float before = flat();
  r.objects.cameraHelper->SetEnabled(true);
  r.Click(*ui.notificationHelper->buttons()[0]->GetComponent<eui::Widget>());
  for (int i = 0; i < 90; ++i) r.Frame();
  EXPECT_TRUE(ui.notificationHelper->buttons().empty());
  EXPECT_LT(flat(), before - 10.0f) << "the camera went toward the attacked city";

  // The switches: each list opens and closes the others.
  r.Click(*ui.btnCities);
  EXPECT_TRUE(Shown(ui.uiCitiesHelper));
  r.Click(*ui.btnPlayers);
  EXPECT_TRUE(Shown(ui.uiPlayersHelper));
  EXPECT_FALSE(Shown(ui.uiCitiesHelper));
  r.Shot("game-players");
  r.Click(*eui::Find<eui::Button>(ui.uiPlayersHelper->gameObject(), "btnScore"));
  EXPECT_TRUE(Shown(ui.uiScoreHelper));
  EXPECT_EQ(ui.uiScoreHelper->RowOf(user)->txtLeaderName->text, "Ada") << "the user's row bears the name given";
  r.Shot("game-rankings");
  r.Click(*eui::Find<eui::Button>(ui.uiScoreHelper->gameObject(), "btnClose"));

  // While a turn ends the switches do nothing.
  world.isEndOfTurn = true;
  r.Click(*ui.btnTroops);
  EXPECT_FALSE(Shown(ui.uiTroopsHelper));
  world.isEndOfTurn = false;

  // The end of the game: the final table over the map, highest first.
  int points = 10;
  for (const auto& p : Session().players) {
    ui.endGameHelper->AddHelper(p.get(), std::to_string(points), points);
    points += 15;
  }
  ui.endGameHelper->SortAndShow(shared::ui::build::Tr("WonByScore"));
  EXPECT_TRUE(Shown(ui.endGameHelper));
  EXPECT_EQ(ui.endGameHelper->rows().front()->player, Session().players.back().get());
  r.Shot("game-end");

  // The scene's message box is the real one.
  world.ShowMessageBox("Ada Harbour grows", 2.0f);
  EXPECT_TRUE(ui.messageBoxHelper->_isVisible);
  EXPECT_EQ(ui.messageBoxHelper->txtMessage->text, "Ada Harbour grows");
}

// Every panel that the world screen's buttons open lies between the bar at the top and the
// row of switches at the foot: no title, close button or row of it hides under them.
TEST_F(ui, PanelsOpenedFromTheWorldScreenLieClearOfItsBars) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  Running r(*window);
  ASSERT_TRUE(r.StartAs("Ada")) << r.objects.world->generationError;
  shared::ui::SceneWorldUi& ui = *r.ui;
  const auto meets = [](const eui::Rect& a, const eui::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
  };
  const auto fromPlayers = [&](const char* button) {
    return [&r, &ui, button] {
      r.Click(*ui.btnPlayers);
      r.Click(*eui::Find<eui::Button>(ui.uiPlayersHelper->gameObject(), button));
    };
  };
  struct Case {
    const char* what;
    std::function<void()> open;
    engine::Component* panel;
  };
  const Case cases[] = {
      {"players", [&] { r.Click(*ui.btnPlayers); }, ui.uiPlayersHelper},
      {"troops", [&] { r.Click(*ui.btnTroops); }, ui.uiTroopsHelper},
      {"cities", [&] { r.Click(*ui.btnCities); }, ui.uiCitiesHelper},
      {"trade routes", [&] { r.Click(*ui.btnTradeRoutes); }, ui.uiCommBoardHelper},
      {"research", [&] { r.Click(*ui.btnTechnology); }, ui.technologyUIHelper},
      {"rankings", fromPlayers("btnScore"), ui.uiScoreHelper},
      {"relations", fromPlayers("btnDiplomacyBoard"), ui.diplomacyBoard},
      {"spy protection", fromPlayers("btnSpyProtection"), ui.spyHelper},
  };
  for (const Case& c : cases) {
    c.open();
    ASSERT_TRUE(Shown(c.panel)) << c.what;
    const eui::Rect panel = c.panel->GetComponent<eui::Widget>()->screenRect();
    EXPECT_FALSE(meets(panel, ui.hud->bar->screenRect())) << c.what << " under the top bar";
    for (const eui::Button* foot : {ui.btnPlayers, ui.btnTradeRoutes, ui.btnMiniMap})
      EXPECT_FALSE(meets(panel, foot->screenRect())) << c.what << " under the switches";
    r.Shot(std::string("panel-") + c.what);
    c.panel->gameObject().SetActive(false);
  }

  // A selected unit's information, with the small map shown: clear of the map and of the orders.
  vardo::HexWorld& world = *r.objects.world;
  r.Click(*ui.btnMiniMap);
  ASSERT_TRUE(ui.miniMapHelper->panelMiniMap->activeInHierarchy());
  world.GoFirstUnit();
  r.Frame();
  const eui::Widget* info = ui.unitPanels.unitInfoHelper->GetComponent<eui::Widget>();
  ASSERT_TRUE(Shown(info));
  ASSERT_TRUE(Shown(shared::ui::UnitActionPanel::Of(world.selection())));
  EXPECT_FALSE(
      meets(info->screenRect(), ui.miniMapHelper->panelMiniMap->GetComponent<eui::Widget>()->screenRect()));
  EXPECT_FALSE(meets(info->screenRect(), shared::ui::UnitActionPanel::Of(world.selection())->screenRect()));
  EXPECT_FALSE(meets(info->screenRect(), ui.hud->btnEndTurn->screenRect()));
  r.Shot("unit-info-and-small-map");
}
