// The user selects a unit, sees its path, moves it and founds a city, all by taps on the screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "WindowFixture.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/window/FramePainter.h"
#include "engine/window/Window.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "scene/HexWorld.h"
#include "scene/UnitController.h"
#include "turn/ComputerTurn.h"
#include "ui/UnitActionPanel.h"
#include "ui/window/WorldScene.h"

using namespace tarnwick;
namespace win = engine::window;
using shared::game::Unit;
using shared::game::UnitTypeEnum;
using shared::hex::HexPoint;
using State = vardo::Global::GameStateEnum;

namespace {

// A tap at the screen point where a hex's centre is drawn.
void TapHex(engine::Scene& scene, const engine::Camera& camera, vardo::HexWorld& world, HexPoint pt) {
  const glm::vec3 s = camera.WorldToScreenPoint(world.HexToPixel3(pt));
  engine::Input::BeginTouch(0, {s.x, s.y});
  scene.RunFrame();
  engine::Input::EndTouch(0);
  scene.RunFrame();
  // Longer than a double tap, which would ask for the hex's tooltip instead.
  scene.RunFrame(0.5);
}

}  // namespace

TEST_F(ui, SelectMoveAndFoundACityByTaps) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  if (!shared::game::GameData::instance) shared::game::GameData::CreateInstance();
  if (vardo::Global::civilizations.empty()) vardo::Global::LoadCitiesName();
  shared::game::ComputerPlayerRules::Install();
  auto param = std::make_unique<shared::hex::HexWorldParam>(false);
  param->worldWidth = param->worldHeight = 8;
  param->numExtraBigIslands = param->numBigIslands = 0;
  param->numMedIslands = 1;
  param->numSmallIslands = 1;
  param->nbAI = 1;
  vardo::Session().worldParam = std::move(param);
  vardo::Session().players.clear();
  engine::Screen::SetSize(window->logicalWidth(), window->logicalHeight());
  vardo::window::WorldTemplates templates(vardo::window::WorldExtentOfCells(8), window->logicalWidth());
  engine::Scene scene;
  const auto objects = vardo::window::BuildWorldScene(scene, templates, 7u);
  vardo::HexWorld* world = objects.world;
  shared::ui::UnitActionPanel::Install(*world);
  ASSERT_TRUE(scene.RunUntil([&] { return world->isInitialized || world->generationFailed; }, 20000));
  ASSERT_FALSE(world->generationFailed) << world->generationError;
  auto* user = vardo::Session().userPlayer;
  ASSERT_NE(user, nullptr);
  scene.RunFrames(5);
  vardo::Session().gameState = State::World;
  Unit* settler = nullptr;
  for (const auto& u : user->units)
    if (u->type->type == UnitTypeEnum::Settler) settler = u.get();
  ASSERT_NE(settler, nullptr);
  settler->currentMovePoints = 2;
  const HexPoint start = settler->position;
  // A land hex two steps away, where a city may stand.
  HexPoint goal = start;
  for (const auto& p : world->GetHexPointInRadius(start, 2, false)) {
    const auto* h = world->GetHexData(p);
    if (h && h->biome != shared::hex::BiomeEnum::Ocean && h->biome != shared::hex::BiomeEnum::Lake &&
        h->biome != shared::hex::BiomeEnum::Mountain && h->biome != shared::hex::BiomeEnum::Hill &&
        h->units.empty() && p.DistanceTo(start) == 1)
      goal = p;
  }
  ASSERT_NE(goal, start);
  objects.cameraHelper->MoveToPosition(world->HexToPixel3(start));
  scene.RunFrames(3);
  const engine::Camera& camera = *objects.camera;

  // Tap the settler's hex until the settler is selected (its stack may hold the warrior first).
  for (int i = 0; i < 3 && world->selection().unitSelected != settler; ++i)
    TapHex(scene, camera, *world, start);
  ASSERT_EQ(world->selection().unitSelected, settler);
  ASSERT_EQ(vardo::Session().gameState, State::UnitSelected);
  world->ApplyUnitAction("Move");
  TapHex(scene, camera, *world, goal);
  ASSERT_FALSE(world->selection()._unitPath.empty()) << "the path is shown";
  win::FramePainter painter(*window);
  painter.Paint(scene);
  ASSERT_TRUE(win::WritePng("unit-path.png", window->ReadPixels()));
  // The second tap on the same hex confirms: the settler walks there.
  TapHex(scene, camera, *world, goal);
  ASSERT_TRUE(scene.RunUntil([&] { return !world->unitIsMoving; }, 600));
  ASSERT_EQ(settler->position, goal);
  // Selected again with its points left, it founds a city through the panel's button.
  if (world->selection().unitSelected != settler) TapHex(scene, camera, *world, goal);
  settler->currentMovePoints = 1;
  world->ShowUnitActionPanel();
  auto* cityButton = shared::ui::UnitActionPanel::Of(world->selection())->ButtonNamed("City");
  ASSERT_NE(cityButton, nullptr);
  scene.RunFrame();
  painter.Paint(scene);
  ASSERT_TRUE(win::WritePng("unit-panel.png", window->ReadPixels()));
  ASSERT_TRUE(cityButton->gameObject().activeInHierarchy());
  // Pressed where it is drawn: nothing else of the interface may lie over it.
  PressTopmostAt(scene, *cityButton);
  ASSERT_EQ(user->cities.size(), 1u);
  EXPECT_EQ(user->cities[0]->position, goal);
  world->GoOutFromCity();
  objects.cameraHelper->MoveToPosition(world->HexToPixel3(goal));
  scene.RunFrames(3);
  painter.Paint(scene);
  ASSERT_TRUE(win::WritePng("city-founded.png", window->ReadPixels()));
  vardo::Session().players.clear();
  vardo::Session().userPlayer = nullptr;
  vardo::Session().worldParam.reset();
  vardo::Session().gameState = State::Nothing;
}
