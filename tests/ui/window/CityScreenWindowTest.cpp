// The city screen in a started game: the user's city opens from its banner on the map, its
// production changes, the construction is bought, a hex is bought from its marker over the map,
// and the card, the queue and the custom mode are shown; a picture of each screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "RunningGame.h"
#include "WindowFixture.h"
#include "rules/City.h"
#include "rules/CommercialExchange.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "engine/window/PointerInput.h"
#include "ui/InCityUIHelper.h"
#include "ui/UIDropDownHelper.h"
#include "ui/UiBuild.h"

using namespace tarnwick;
using namespace tarnwick::shared::game;
using shared::ui::InCityConstructHelper;
using shared::ui::InCityUIHelper;
using shared::ui::WorkingTerrainHelper;
using vardo::Global;
using vardo::Session;
using vardo::testing::Running;
using vardo::testing::Shown;
namespace eui = engine::ui;
namespace win = engine::window;

TEST_F(ui, ACityOpensFromItsBannerAndItsProductionAndHexesAreBought) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  Running r(*window);
  vardo::HexWorld& world = *r.objects.world;
  shared::ui::SceneWorldUi& ui = *r.ui;
  ASSERT_TRUE(r.StartAs("Ada")) << world.generationError;
  Player* user = Session().userPlayer;
  ASSERT_TRUE(user);

  const HexPoint home = user->units.front()->position;
  City* town =
      world.PlaceCity(world.HexToPixel3(home), home, CivilizationAgeEnum::Ancient, 3, "Adaville", user);
  ASSERT_TRUE(town && shared::ui::BannerOf(town));
  user->gold = 600;
  r.LookAt(home);
  r.Frame();

  // The banner's tap opens the screen over the map.
  r.Click(*shared::ui::BannerOf(town)->btnCity);
  InCityUIHelper& screen = *ui.inCityUIHelper;
  ASSERT_TRUE(Shown(&screen));
  EXPECT_EQ(screen.citySelected, town);
  EXPECT_EQ(Session().gameState, Global::GameStateEnum::InCity);
  EXPECT_FALSE(shared::ui::BannerOf(town)->cityInfoObject->activeSelf());
  r.LookAt(home);
  EXPECT_EQ(screen.txtCityName->text, "Adaville");
  EXPECT_FALSE(screen.workingMarkers().empty());
  EXPECT_FALSE(screen.buyingMarkers().empty());
  r.Shot("city-screen");
  // The bottom switches keep out of the screen's way.
  for (const eui::Button* b : {ui.btnPlayers, ui.btnTechnology, ui.btnMiniMap}) EXPECT_FALSE(Shown(b));

  // Production: the unit tab, a row, the construct button.
  r.Click(*screen.toggleUnitConstruction);
  auto rows = screen.unitRows();
  auto warrior = std::find_if(rows.begin(), rows.end(),
                              [](auto* row) { return row->unitType->type == UnitTypeEnum::Warrior; });
  ASSERT_NE(warrior, rows.end());
  r.Click(*(*warrior)->button);
  r.Click(*screen.btnConstructObject->GetComponent<eui::Button>());
  EXPECT_EQ(town->constructType(), ConstructTypeEnum::Unit);
  ASSERT_TRUE(town->unitInConstruction);
  EXPECT_EQ(town->unitInConstruction->type, UnitTypeEnum::Warrior);
  EXPECT_EQ(shared::ui::CityRowOf(town)->txtConstruction->text, town->unitInConstruction->name);
  r.Shot("city-production");

  // The card of the unit picked, over the screen.
  r.Click(*eui::Find<eui::Button>(screen.gameObject(), "btnCard"));
  ASSERT_TRUE(Shown(ui.unitPanels.unitBoardInfo));
  EXPECT_EQ(ui.unitPanels.unitBoardInfo->txtName->text, town->unitInConstruction->name);
  r.Shot("city-unit-card");
  ui.unitPanels.unitBoardInfo->Close();

  // Buying it: the question, then the unit in the city and the gold spent.
  const int price = town->GetPriceToBuyUnit(town->unitInConstruction.get());
  const size_t units = user->units.size();
  ASSERT_TRUE(screen.btnBuy->IsInteractable());
  r.Click(*screen.btnBuy);
  ASSERT_TRUE(Shown(ui.inputBoxHelper));
  r.Shot("city-buy-question");
  r.Click(*ui.inputBoxHelper->btnYes);
  EXPECT_EQ(user->gold, 600 - price);
  EXPECT_EQ(user->units.size(), units + 1);
  EXPECT_EQ(town->constructType(), ConstructTypeEnum::Nothing);
  EXPECT_FALSE(screen.btnBuy->IsInteractable());
  EXPECT_EQ(Session().gameState, Global::GameStateEnum::InCity);

  // A hex from its marker over the map.
  shared::ui::BuyingTerrainHelper* offer = nullptr;
  for (auto* m : screen.buyingMarkers())
    if (m->GetComponent<eui::WorldAnchor>()->onScreen() && m->price <= user->gold) {
      const eui::Rect rect = m->GetComponent<eui::Widget>()->screenRect();
      if (rect.x > 330 && rect.x + rect.width < 950 && rect.y > 80 && rect.y + rect.height < 700) {
        offer = m;
        break;
      }
    }
  ASSERT_TRUE(offer) << "a marker for sale stands over the map";
  shared::hex::HexData* hex = offer->hex;
  const int gold = user->gold, cost = offer->price;
  r.Click(*eui::Find<eui::Button>(offer->gameObject(), "btnBuyTerrain"));
  EXPECT_EQ(hex->territory, town);
  EXPECT_EQ(user->gold, gold - cost);
  r.Shot("city-hex-bought");

  // The building card and the queue.
  r.Click(*screen.toggleBuildingConstruction);
  ASSERT_FALSE(screen.buildingRows().empty());
  r.Click(*screen.buildingRows().front()->button);
  r.Click(*eui::Find<eui::Button>(screen.gameObject(), "btnCard"));
  ASSERT_TRUE(Shown(screen.buildingBoardInfo));
  EXPECT_EQ(screen.buildingBoardInfo->txtName->text, screen.buildingRows().front()->buildingType->name);
  r.Shot("city-building-card");
  r.Click(*eui::Find<eui::Button>(screen.buildingBoardInfo->gameObject(), "btnClose"));
  r.Click(*eui::Find<eui::Button>(screen.gameObject(), "btnAddToQueue"));
  r.Click(*eui::Find<eui::Button>(screen.gameObject(), "btnQueue"));
  ASSERT_EQ(screen.queueRows().size(), 1u);
  ui.messageBoxHelper->Hide();
  r.Shot("city-queue");
  r.Click(*eui::Find<eui::Button>(*screen.uiConstructionQueueObject, "btnClose"));

  // The custom mode: a toggle on every hex of the territory.
  r.Click(*screen.expansionHelper->GetComponent<eui::Button>());
  ASSERT_TRUE(screen.expansionHelper->panelDropDown->activeInHierarchy());
  r.Shot("city-management");
  r.Click(*screen.expansionHelper->btnCustom->GetComponent<eui::Button>());
  EXPECT_EQ(town->manage, shared::ui::CityManageEnum::Custom);
  r.Shot("city-custom");
  // A real click on a hex's toggle swaps its picture with the hex's state; the city's own hex
  // takes none.
  bool toggled = false;
  for (WorkingTerrainHelper* marker : screen.workingMarkers()) {
    const bool own = marker->hex->worldPosition == town->position;
    auto* toggle = marker->btnWork->transform().parent()->gameObject().GetComponent<shared::ui::UISwapButton>();
    ASSERT_NE(toggle, nullptr);
    const bool was = marker->isWorking;
    if (!own && was) {
      const eui::Rect at = toggle->screenRect();
      const glm::vec2 middle{at.x + at.width / 2, at.y + at.height / 2};
      using Kind = engine::window::PointerEvent::Kind;
      for (Kind kind : {Kind::MouseMove, Kind::MouseDown, Kind::MouseUp}) {
        r.window.PostMouseEvent({.kind = kind, .position = middle});
        r.Frame();
      }
      EXPECT_FALSE(marker->isWorking);
      EXPECT_EQ(marker->btnWork->sprite, marker->nonWorkingIcon);
      EXPECT_FALSE(toggle->IsOn());
      EXPECT_EQ(std::count(town->workingTerrains.begin(), town->workingTerrains.end(), marker->hex), 0);
      r.Shot("city-custom-toggled");
      toggled = true;
      break;
    }
  }
  EXPECT_TRUE(toggled) << "no worked hex besides the city's own";

  // Renaming: a name that would break the saved games is made safe.
  r.Click(*eui::Find<eui::Button>(screen.gameObject(), "btnRename"));
  ASSERT_TRUE(screen.panelChangeCityName->activeInHierarchy());
  r.Click(*screen.txtNewCityName);
  screen.txtNewCityName->SetText("Ada;Harbour");
  r.Shot("city-rename");
  r.Click(*eui::Find<eui::Button>(*screen.panelChangeCityName, "btnAccept"));
  EXPECT_EQ(town->name(), "Ada Harbour");
  EXPECT_EQ(screen.txtCityName->text, "Ada Harbour");

  // The city's trade routes.
  Player* ai = Session().players[1].get();
  const HexPoint away = ai->units.front()->position;
  City* theirs =
      world.PlaceCity(world.HexToPixel3(away), away, CivilizationAgeEnum::Ancient, 2, "Tintagel", ai);
  ASSERT_TRUE(theirs);
  auto route = std::make_shared<CommercialExchange>();
  route->fromCity.city = town;
  route->toCity.city = theirs;
  route->fromCity.food = 2;
  route->toCity.gold = 3;
  route->nbTurns = 20;
  WorldTrade::AddCommercialExchange(route, true);
  r.Click(*eui::Find<eui::Button>(screen.gameObject(), "btnTrade"));
  ASSERT_TRUE(screen.tradeHelper->gameObject().activeInHierarchy());
  r.Shot("city-trade-routes");
  r.Click(*eui::Find<eui::Button>(screen.tradeHelper->gameObject(), "btnClose"));

  r.Click(*eui::Find<eui::Button>(screen.gameObject(), "btnClose"));
  EXPECT_FALSE(Shown(&screen));
  EXPECT_EQ(Session().gameState, Global::GameStateEnum::World);
  EXPECT_TRUE(screen.workingMarkers().empty());
  EXPECT_TRUE(shared::ui::BannerOf(town)->cityInfoObject->activeSelf());
  for (const eui::Button* b : {ui.btnPlayers, ui.btnTechnology, ui.btnMiniMap}) EXPECT_TRUE(Shown(b));

  // The same screen built in German, as a game started in German has it: its texts fit.
  Session().worldParam->language = "de";
  InCityUIHelper* german = InCityUIHelper::Create(*ui.panelCanvas, *ui.bannerCanvas);
  german->InitFromCity(town);
  german->gameObject().SetActive(true);
  r.Click(*german->toggleUnitConstruction);
  r.Click(*german->unitRows().front()->button);
  EXPECT_EQ(eui::Find<eui::Label>(german->gameObject(), "txtFoodKey")->text, "Nahrung");
  r.Shot("city-screen-de");
  german->ClearWorkingTerrains();
  r.scene->DestroyImmediate(&german->gameObject());
  Session().worldParam->language = "en";

  // An ally's city opens read-only: its numbers, no construction, no markers.
  user->GetPlayerDiplomacy(ai)->diplomacy = DiplomacyTypeEnum::Ally;
  ai->GetPlayerDiplomacy(user)->diplomacy = DiplomacyTypeEnum::Ally;
  r.LookAt(away);
  r.Frame();
  r.Click(*shared::ui::BannerOf(theirs)->btnCity);
  ASSERT_TRUE(Shown(&screen));
  EXPECT_EQ(screen.citySelected, theirs);
  EXPECT_FALSE(eui::Find<eui::Widget>(screen.gameObject(), "panelConstruction")->active());
  EXPECT_TRUE(screen.workingMarkers().empty());
  r.LookAt(away);
  r.Shot("city-ally");
  r.Click(*eui::Find<eui::Button>(screen.gameObject(), "btnClose"));
  EXPECT_FALSE(Shown(&screen));
}
