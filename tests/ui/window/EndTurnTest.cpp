// The world window's end-of-turn button: a tap on it, found as the engine finds what a pointer
// hits, ends the user's turn, the computer players play theirs, the turn number advances, and
// the new turn's notifications stand in the strip; an enemy beside a unit on alert wakes it, and
// the notification's tap takes the camera to that unit. The idle units' button stands until
// every unit has an order.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "RunningGame.h"
#include "WindowFixture.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/window/FramePainter.h"
#include "engine/window/Image.h"
#include "engine/window/Window.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "scene/CameraHelper.h"
#include "scene/HexWorld.h"
#include "ui/SceneWorldUi.h"
#include "ui/UnitActionPanel.h"
#include "ui/window/EndTurnButton.h"
#include "ui/window/WorldScene.h"

using namespace tarnwick;
namespace win = engine::window;
namespace eui = engine::ui;
using shared::game::NotificationTypeEnum;
using shared::game::UnitActionEnum;
using vardo::Global;
using vardo::Session;

TEST_F(ui, EndTurnButtonPlaysTheTurnAndItsNotificationsShow) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  vardo::testing::Running r(*window, 11u, [] {
    vardo::testing::PrepareGameData();
    auto param = std::make_unique<shared::hex::HexWorldParam>(false);
    param->worldWidth = param->worldHeight = 8;
    param->nbAI = 2;
    param->withBarbarians = false;
    Session().worldParam = std::move(param);
  });
  shared::ui::SceneWorldUi& ui = *r.ui;
  vardo::HexWorld& world = *r.objects.world;
  engine::Scene& scene = *r.scene;
  const auto& objects = r.objects;
  ASSERT_TRUE(r.StartAs("Ada")) << world.generationError;
  shared::game::Player* user = Session().userPlayer;
  shared::game::Player* ai = Session().players[1].get();

  // A guard on alert with an enemy at war beside it.
  shared::game::Unit* guard = user->units.back().get();
  guard->currentAction(UnitActionEnum::Alert);
  shared::hex::HexData* beside = nullptr;
  for (shared::hex::HexData* h : world.GetHexDataInRadius(guard->position, 1))
    if (h->worldPosition != guard->position && h->units.empty() && !h->city &&
        h->biome != shared::hex::BiomeEnum::Ocean && h->biome != shared::hex::BiomeEnum::Mountain)
      beside = h;
  ASSERT_TRUE(beside);
  ASSERT_TRUE(
      world.PlaceUnit(shared::game::UnitTypeEnum::Warrior, beside->worldPosition, ai, nullptr, false));
  user->SetDiplomacy(ai, shared::game::DiplomacyTypeEnum::War, false);

  // The bar's button and turn (the plain control gives way to them).
  shared::ui::WorldHud& hud = *ui.hud;
  for (int i = 0; i < 3; ++i) r.Frame();
  ASSERT_TRUE(hud.btnEndTurn->IsInteractable());
  PressTopmostAt(scene, *hud.btnEndTurn);
  r.Frame();
  EXPECT_TRUE(world.isEndOfTurn);
  ASSERT_TRUE(scene.RunUntil([] { return Session().turnNumber == 2; }, 200000));
  for (int i = 0; i < 3; ++i) r.Frame();
  EXPECT_EQ(hud.txtTurn->text, "TURN : 2");
  EXPECT_TRUE(hud.btnEndTurn->IsInteractable()) << "the next turn can be ended";
  // The computers played: their settlers founded cities.
  size_t cities = 0;
  for (const auto& p : Session().players)
    if (p.get() != user) cities += p->cities.size();
  EXPECT_GT(cities, 0u);

  // The strip holds the wake-up (or the attack, when the enemy struck first) and the idle units.
  shared::ui::UINotificationButton* about = nullptr;
  bool idle = false;
  for (auto* b : ui.notificationHelper->buttons()) {
    if (b->type == NotificationTypeEnum::UnitNoAction) idle = true;
    if (b->unit == guard ||
        (b->type == NotificationTypeEnum::UnitDestroyed && b->position == guard->position))
      about = b;
  }
  EXPECT_TRUE(vardo::testing::Shown(ui.notificationHelper));
  EXPECT_TRUE(idle);
  ASSERT_TRUE(about);
  EXPECT_TRUE(about->type == NotificationTypeEnum::EnemyUnitsApproaching ||
              about->type == NotificationTypeEnum::UnitAttacked ||
              about->type == NotificationTypeEnum::UnitDestroyed)
      << ToString(about->type);
  r.Shot("turn-notifications");

  // Its tap glides the camera over the guard's hex.
  const glm::vec3 target = world.HexToPixel3(about->position);
  const auto away = [&] {
    const glm::vec3 p = objects.camera->transform().position();
    return glm::distance(glm::vec2(p.x, p.z), glm::vec2(target.x, target.z));
  };
  // From elsewhere on the map first.
  objects.cameraHelper->SetEnabled(false);
  objects.camera->transform().SetPosition(objects.camera->transform().position() + glm::vec3(160, 0, 120));
  objects.cameraHelper->SetEnabled(true);
  const float before = away();
  PressTopmostAt(scene, *about->GetComponent<eui::Widget>());
  for (int i = 0; i < 90; ++i) r.Frame();
  EXPECT_LT(away(), before / 2);
  r.Shot("turn-notification-tapped");
}

TEST_F(ui, IdleUnitsButtonGoesOnceEveryUnitHasAnOrder) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  vardo::testing::Running r(*window);
  ASSERT_TRUE(r.StartAs("Ada")) << r.objects.world->generationError;
  shared::ui::SceneWorldUi& ui = *r.ui;
  vardo::HexWorld& world = *r.objects.world;
  r.Click(*ui.hud->btnEndTurn);
  ASSERT_TRUE(r.scene->RunUntil([] { return Session().turnNumber == 2; }, 200000));
  for (int i = 0; i < 3; ++i) r.Frame();
  const auto idleButton = [&]() -> shared::ui::UINotificationButton* {
    for (auto* b : ui.notificationHelper->buttons())
      if (b->type == NotificationTypeEnum::UnitNoAction) return b;
    return nullptr;
  };
  ASSERT_TRUE(idleButton());
  ASSERT_FALSE(world.lstUnitsNoAction.empty());
  // Each tap selects a waiting unit, which is told to do nothing this turn.
  for (size_t i = 0; i <= Session().userPlayer->units.size() && idleButton(); ++i) {
    r.Click(*idleButton()->GetComponent<eui::Widget>());
    ASSERT_TRUE(world.selection().unitSelected) << "the tap selects a unit that waits";
    auto* nothing = shared::ui::UnitActionPanel::Of(world.selection())->ButtonNamed("Nothing");
    ASSERT_TRUE(nothing);
    r.Click(*nothing);
  }
  EXPECT_TRUE(world.lstUnitsNoAction.empty());
  EXPECT_FALSE(idleButton()) << "no unit waits any more";
  r.Shot("idle-units-ordered");
}
