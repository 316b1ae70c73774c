// A battle in the window: the user taps a catapult beside an enemy, orders a bombardment, taps the
// enemy's hex, reads the combat preview and confirms; the rock flies, the battle resolves, and
// the enemy's numbers show what it cost. Pictures go under pictures/.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "RunningGame.h"
#include "WindowFixture.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/window/FramePainter.h"
#include "engine/window/Image.h"
#include "engine/window/Window.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "scene/Battle.h"
#include "scene/HexWorld.h"
#include "ui/SceneWorldUi.h"
#include "ui/UnitActionPanel.h"
#include "ui/window/WorldScene.h"

using namespace tarnwick;
using namespace tarnwick::shared::game;
namespace win = engine::window;
namespace eui = engine::ui;
using shared::hex::HexPoint;
using vardo::Global;
using vardo::Session;
using vardo::testing::FreeLand;
using State = Global::GameStateEnum;

namespace {

bool Shown(const engine::Component* c) { return c && c->gameObject().activeInHierarchy(); }

}  // namespace

TEST_F(ui, AnAttackIsPreviewedConfirmedAndPlayedBack) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  vardo::testing::PrepareSmallWorld(1, false);
  Session().players.clear();
  engine::Screen::SetSize(window->logicalWidth(), window->logicalHeight());
  vardo::window::WorldTemplates templates(vardo::window::WorldExtentOfCells(8), window->logicalWidth());
  auto scene = std::make_unique<engine::Scene>();
  const auto objects = vardo::window::BuildWorldScene(*scene, templates, 5u);
  shared::ui::SceneWorldUi* ui = shared::ui::SceneWorldUi::Install(*objects.world);
  vardo::HexWorld& world = *objects.world;
  win::FramePainter painter(*window);
  std::filesystem::create_directories("pictures");
  auto frame = [&](double dt = 1.0 / 30) {
    window->PollEvents();
    scene->RunFrame(dt);
    painter.Paint(*scene);
    window->Present();
  };
  auto shot = [&](const std::string& name) {
    scene->RunFrame();
    painter.Paint(*scene);
    EXPECT_TRUE(win::WritePng("pictures/" + name + ".png", window->ReadPixels()));
    window->Present();
  };
  auto press = [&](const eui::Widget& w) {
    frame();
    PressTopmostAt(*scene, w);
    frame();
  };
  auto tapHex = [&](HexPoint pt) {
    const glm::vec3 s = objects.camera->WorldToScreenPoint(world.HexToPixel3(pt));
    engine::Input::BeginTouch(0, {s.x, s.y});
    frame();
    engine::Input::EndTouch(0);
    frame();
    frame(0.5);  // longer than a double tap
  };

  scene->RunUntil([&] { return Shown(ui->inputBoxHelper->inputField) || world.generationFailed; }, 5000);
  ASSERT_FALSE(world.generationFailed) << world.generationError;
  ui->inputBoxHelper->inputField->SetText("Ada");
  press(*ui->inputBoxHelper->btnOk);
  Player* user = Session().userPlayer;
  ASSERT_TRUE(user);
  ASSERT_EQ(Session().players.size(), 2u);
  Player* ai = Session().players[1].get();
  Session().gameState = State::World;

  // An catapult of the user with a free land hex beside it for the enemy.
  const auto [home, beside] = vardo::testing::FreeLandPair(world, [](shared::hex::HexData* h) {
    for (shared::hex::HexData* n : h->neighbors)
      if (FreeLand(n) && n->worldPosition.y == h->worldPosition.y) return n;
    return static_cast<shared::hex::HexData*>(nullptr);
  });
  ASSERT_TRUE(home) << "no two free land hexes side by side";
  const HexPoint from = home->worldPosition, to = beside->worldPosition;
  Unit* catapult = world.PlaceUnit(UnitTypeEnum::Catapult, from, user, nullptr, false);
  Unit* enemy = world.PlaceUnit(UnitTypeEnum::Warrior, to, ai, nullptr, false);
  ASSERT_TRUE(catapult && enemy);
  catapult->currentMovePoints = static_cast<float>(catapult->movePoints);
  // The enemy outlives the rock whatever the strike draws (at most half again the estimate), so
  // a tap shows what the battle cost it.
  const int estimate = catapult->EstimateAttackToUnit(enemy, UnitActionEnum::Bombarde).damageToDefender;
  ASSERT_GT(estimate, 0);
  enemy->hitPoints(2 * estimate);
  enemy->currentHitPoints(2 * estimate);
  objects.cameraHelper->MoveToPosition((world.HexToPixel3(from) + world.HexToPixel3(to)) * 0.5f);
  for (int i = 0; i < 3; ++i) frame();

  for (int i = 0; i < 3 && world.selection().unitSelected != catapult; ++i) tapHex(from);
  ASSERT_EQ(world.selection().unitSelected, catapult);
  ASSERT_TRUE(Shown(ui->unitPanels.unitInfoHelper));
  eui::Button* bombard = shared::ui::UnitActionPanel::Of(world.selection())->ButtonNamed("Bombarde");
  ASSERT_TRUE(bombard && Shown(bombard));
  press(*bombard);
  tapHex(to);
  shared::ui::UICombatHelper* preview = ui->unitPanels.uiCombatHelper;
  ASSERT_TRUE(Shown(preview)) << "tapping the enemy opens the preview";
  EXPECT_EQ(preview->defender, enemy);
  shot("battle-preview");

  const int before = enemy->currentHitPoints();
  press(*preview->btnFight);
  EXPECT_EQ(Session().gameState, State::Battle);
  EXPECT_EQ(ai->GetDiplomacy(user), DiplomacyTypeEnum::War);
  // The rock flies: a picture in the middle of its flight, and one of its explosion.
  vardo::Battle& battle = vardo::Battle::Of(world);
  bool flying = false;
  int exploding = 0;
  for (int i = 0; i < 300 && Session().gameState == State::Battle; ++i) {
    frame();
    if (!flying && battle.WeaponsInFlight() && i >= 12) {
      flying = true;
      shot("battle-rock");
    }
    // A few frames into the explosion, when the fireball has grown.
    if (exploding >= 0 && scene->Find("ExplosionRock") && ++exploding == 5) {
      exploding = -1;
      shot("battle-explosion");
    }
  }
  EXPECT_EQ(exploding, -1) << "the rock's explosion was seen";
  EXPECT_TRUE(flying) << "the rock was in the air";
  ASSERT_EQ(Session().gameState, State::World);
  EXPECT_LT(enemy->currentHitPoints(), before);
  EXPECT_EQ(catapult->currentMovePoints, 0.0f);

  // The result: the enemy's numbers, shown by a tap on it.
  tapHex(to);
  ASSERT_TRUE(Shown(ui->unitPanels.unitInfoHelper));
  EXPECT_EQ(ui->unitPanels.unitInfoHelper->txtHp->text,
            std::to_string(enemy->currentHitPoints()) + " / " + std::to_string(enemy->hitPoints()));
  shot("battle-result");

  // The other unit panels over the same map: the card of the catapult's type, its upgrade and
  // the stack on its hex; each closes by its own button.
  ui->unitPanels.ShowUnitCard(catapult->type);
  ASSERT_TRUE(Shown(ui->unitPanels.unitBoardInfo));
  shot("unit-card");
  press(*eui::Find<eui::Button>(ui->unitPanels.unitBoardInfo->gameObject(), "btnClose"));
  EXPECT_FALSE(Shown(ui->unitPanels.unitBoardInfo));
  ASSERT_TRUE(world.events);
  world.events->UpgradeRequested(catapult);
  ASSERT_TRUE(Shown(ui->unitPanels.upgradeHelper));
  shot("unit-upgrade");
  press(*eui::Find<eui::Button>(ui->unitPanels.upgradeHelper->gameObject(), "btnClose"));
  EXPECT_FALSE(Shown(ui->unitPanels.upgradeHelper));
  Session().gameState = State::World;
  world.events->StackedUnitsRequested(*world.GetHexData(from));
  ASSERT_TRUE(Shown(ui->unitPanels.uiStackedUnits));
  ASSERT_FALSE(ui->unitPanels.uiStackedUnits->rows().empty());
  shot("unit-stack");
  press(*ui->unitPanels.uiStackedUnits->rows().front()->btnSelect);
  EXPECT_FALSE(Shown(ui->unitPanels.uiStackedUnits));
  EXPECT_EQ(world.selection().unitSelected, world.GetHexData(from)->units.front());

  ui = nullptr;
  scene.reset();
  Session().players.clear();
  Session().userPlayer = nullptr;
}
