// The world window's end-of-turn button: a tap on it, found as the engine finds what a pointer
// hits, ends the user's turn, the computer players play theirs and the turn number advances.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/UI.h"
#include "engine/window/FramePainter.h"
#include "engine/window/Image.h"
#include "engine/window/Window.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "rules/Player.h"
#include "ui/window/EndTurnButton.h"
#include "ui/window/WorldScene.h"

using namespace tarnwick;
namespace win = engine::window;

TEST_F(uiwindow, EndTurnButtonPlaysTheTurn) {
  std::string error;
  auto window = win::Window::Open({.width = 1280, .height = 720, .offscreen = true, .vsync = false}, &error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  if (!shared::game::GameData::instance) shared::game::GameData::CreateInstance();
  if (!vardo::Global::translations) vardo::Global::LoadTranslations();
  if (vardo::Global::civilizations.empty()) vardo::Global::LoadCitiesName();
  auto param = std::make_unique<shared::hex::HexWorldParam>(false);
  param->worldWidth = param->worldHeight = 8;
  param->nbAI = 2;
  vardo::Global::worldParam = std::move(param);
  vardo::Global::players.clear();
  vardo::Global::turnNumber = 1;
  engine::Screen::SetSize(window->logicalWidth(), window->logicalHeight());
  vardo::window::WorldTemplates templates(vardo::window::WorldExtentOfCells(8), window->logicalWidth());
  engine::Scene scene;
  const auto objects = vardo::window::BuildWorldScene(scene, templates, 5u);
  vardo::HexWorld* world = objects.world;
  ASSERT_TRUE(scene.RunUntil([&] { return world->isInitialized || world->generationFailed; }, 20000));
  ASSERT_FALSE(world->generationFailed) << world->generationError;

  win::FramePainter painter(*window);
  auto frame = [&] {
    window->PollEvents();
    scene.RunFrame();
    painter.Paint(scene);
    window->Present();
  };
  for (int i = 0; i < 3; ++i) frame();
  auto* controls = scene.FindObjectOfType<vardo::window::EndTurnControls>();
  ASSERT_NE(controls, nullptr);
  ASSERT_TRUE(controls->button->IsInteractable());
  // A tap in the middle of the button (the offscreen window never has ImGui's mouse focus): the
  // topmost control under that point takes it.
  const engine::ui::Rect r = controls->button->screenRect();
  const glm::vec2 at{r.x + r.width / 2, static_cast<float>(engine::Screen::height()) - (r.y + r.height / 2)};
  std::vector<engine::ui::RaycastResult> hits;
  engine::ui::Raycast(controls->gameObject(), at, hits);
  ASSERT_FALSE(hits.empty());
  ASSERT_EQ(hits.front().widget, controls->button);
  hits.front().widget->OnPointerClick();
  frame();
  EXPECT_TRUE(world->isEndOfTurn) << "the click started the turn";
  ASSERT_TRUE(scene.RunUntil([] { return vardo::Global::turnNumber == 2; }, 200000));
  EXPECT_FALSE(world->isEndOfTurn);
  // The computers played: their settlers founded cities.
  size_t cities = 0;
  for (const auto& p : vardo::Global::players)
    if (p.get() != vardo::Global::userPlayer) cities += p->cities.size();
  EXPECT_GT(cities, 0u);

  frame();
  scene.RunFrame();
  painter.Paint(scene);
  EXPECT_EQ(controls->turnLabel->text, "TURN : 2");
  ASSERT_TRUE(win::WritePng("end-turn.png", window->ReadPixels()));
  vardo::Global::players.clear();
  vardo::Global::userPlayer = nullptr;
}
