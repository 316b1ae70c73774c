// A small generated world drawn offscreen while it is built: the loading display shows over it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "engine/GUI.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/window/FramePainter.h"
#include "engine/window/Window.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "rules/WorldRules.h"
#include "scene/HexWorld.h"
#include "ui/window/WorldScene.h"

using namespace tarnwick;
namespace win = engine::window;

TEST_F(ui, LoadingDisplayIsDrawnWhileTheWorldIsBuilt) {
  std::string error;
  auto window = OpenTestWindow(error, 640, 360);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  if (!shared::game::GameData::instance) shared::game::GameData::CreateInstance();
  auto param = std::make_unique<shared::hex::HexWorldParam>(false);
  param->worldWidth = param->worldHeight = 8;
  param->numExtraBigIslands = param->numBigIslands = param->numMedIslands = 0;
  param->numSmallIslands = 2;
  vardo::Session().worldParam = std::move(param);
  engine::Screen::SetSize(window->logicalWidth(), window->logicalHeight());
  {
    vardo::window::WorldTemplates templates(vardo::window::WorldExtentOfCells(8), window->logicalWidth());
    engine::Scene scene;
    const auto objects = vardo::window::BuildWorldScene(scene, templates, 3u);
    win::FramePainter painter(*window);
    // Each step of the build fills its frame, as on a slow machine.
    double now = 0;
    engine::Time::SetRealtimeClock([&now] { return now += 1.0; });
    // Half way through the islands the bar is part filled and the map is not shown yet.
    ASSERT_TRUE(scene.RunUntil(
        [&] { return objects.world->_progress && objects.world->_progress->percent > 5; }, 500));
    scene.RunFrame();
    painter.Paint(scene);
    const win::Image frame = window->ReadPixels();
    EXPECT_FALSE(objects.cameraHelper->enabled());
    const auto* loading = scene.FindObjectOfType<shared::anim::ProgressLoading>();
    ASSERT_NE(loading, nullptr);
    const engine::ui::Rect bar = loading->_progressBarRect;
    // Left end of the bar: the full bar's gold; right end: the empty bar's grey.
    const win::Rgba8 left = frame.At(static_cast<int>(bar.x) + 2, static_cast<int>(bar.y + bar.height / 2));
    const win::Rgba8 right =
        frame.At(static_cast<int>(bar.x + bar.width) - 3, static_cast<int>(bar.y + bar.height / 2));
    EXPECT_GT(left.r, 180);
    EXPECT_GT(left.r, left.b + 80);
    EXPECT_LT(right.r, 90);
    EXPECT_NEAR(right.r, right.b, 30);
    scene.RunUntil([&] { return objects.world->isInitialized || objects.world->generationFailed; }, 5000);
    engine::Time::SetRealtimeClock({});
  }
}

// A new game on a small world: the user's units stand at the start, a city founded there shows
// its houses and border, and the other players stay under the fog.
TEST_F(ui, NewGameShowsTheUsersUnitsAndCityUnderTheFog) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  if (!shared::game::GameData::instance) shared::game::GameData::CreateInstance();
  if (vardo::Global::civilizations.empty()) vardo::Global::LoadCitiesName();
  auto param = std::make_unique<shared::hex::HexWorldParam>(false);
  param->worldWidth = param->worldHeight = 8;
  param->numExtraBigIslands = param->numBigIslands = 0;
  param->numMedIslands = 1;
  param->numSmallIslands = 2;
  param->nbAI = 3;
  vardo::Session().worldParam = std::move(param);
  vardo::Session().players.clear();
  engine::Screen::SetSize(window->logicalWidth(), window->logicalHeight());
  vardo::window::WorldTemplates templates(vardo::window::WorldExtentOfCells(8), window->logicalWidth());
  engine::Scene scene;
  const auto objects = vardo::window::BuildWorldScene(scene, templates, 7u);
  vardo::HexWorld* world = objects.world;
  ASSERT_TRUE(scene.RunUntil([&] { return world->isInitialized || world->generationFailed; }, 20000));
  ASSERT_FALSE(world->generationFailed) << world->generationError;
  auto* user = vardo::Session().userPlayer;
  ASSERT_NE(user, nullptr);
  ASSERT_EQ(user->units.size(), 2u);
  // The settler founds a city where it stands; the warrior steps next door.
  const shared::hex::HexPoint start = user->units[0]->position;
  ASSERT_NE(world->PlaceCity(world->HexToPixel3(start), start, shared::game::CivilizationAgeEnum::Ancient, 1,
                             "Capital", user),
            nullptr);
  world->DeleteUnit(user->units[0].get(), false);
  shared::hex::HexPoint beside = start;
  for (const auto& p : world->GetHexPointInRadius(start, 1, false))
    if (const auto* h = world->GetHexData(p); h && h->biome != shared::hex::BiomeEnum::Ocean) beside = p;
  shared::game::WorldRules::MoveUnit(user->units[0].get(), beside);
  objects.cameraHelper->MoveToPosition(world->HexToPixel3(start));
  scene.RunFrame();
  win::FramePainter painter(*window);
  painter.Paint(scene);
  const win::Image frame = window->ReadPixels();
  ASSERT_TRUE(win::WritePng("new-game.png", frame));

  // The others' units and cities lie under the fog.
  for (const auto& p : vardo::Session().players) {
    if (p.get() == user) continue;
    for (const auto& u : p->units)
      EXPECT_EQ(world->GetHexData(u->position)->visibility, shared::hex::HexVisibility::Hidden) << p->name;
  }
  // The city's houses and the warrior's body show where they stand, in their own colours.
  const engine::Camera* camera = objects.camera;
  auto pixelAt = [&](const glm::vec3& worldPoint) {
    const glm::vec3 s = camera->WorldToScreenPoint(worldPoint);
    return frame.At(static_cast<int>(s.x), frame.height - 1 - static_cast<int>(s.y));
  };
  const win::Rgba8 house = pixelAt(world->HexToPixel3(start) + glm::vec3(0, 3, 0));
  EXPECT_GT(house.r, house.b + 40) << "houses are warm walls and red roofs";
  const win::Rgba8 warrior = pixelAt(world->HexToPixel3(beside) + glm::vec3(0, 8, 0));
  EXPECT_GT(warrior.g, warrior.r + 60) << "the user's green";
  EXPECT_GT(warrior.g, warrior.b + 60);
  vardo::Session().players.clear();
  vardo::Session().userPlayer = nullptr;
}
