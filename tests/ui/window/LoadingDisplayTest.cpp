// A small generated world drawn offscreen while it is built: the loading display shows over it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/GUI.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/window/FramePainter.h"
#include "engine/window/Window.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "ui/window/WorldScene.h"

using namespace tarnwick;
namespace win = engine::window;

#if defined(__SANITIZE_ADDRESS__)
// The software GL driver leaks a few bytes when the window closes, and it is unloaded before
// the leak report, so its frames cannot be named in a suppression.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif

namespace {

struct uiwindow : ::testing::Test {
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  void TearDown() override {
    vardo::Global::worldParam.reset();
    vardo::Global::gameState = vardo::Global::GameStateEnum::Nothing;
  }
};

}  // namespace

TEST_F(uiwindow, LoadingDisplayIsDrawnWhileTheWorldIsBuilt) {
  std::string error;
  auto window = win::Window::Open({.width = 640, .height = 360, .offscreen = true, .vsync = false}, &error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  if (!shared::game::GameData::instance) shared::game::GameData::CreateInstance();
  auto param = std::make_unique<shared::hex::HexWorldParam>(false);
  param->worldWidth = param->worldHeight = 8;
  param->numExtraBigIslands = param->numBigIslands = param->numMedIslands = 0;
  param->numSmallIslands = 2;
  vardo::Global::worldParam = std::move(param);
  engine::Screen::SetSize(window->logicalWidth(), window->logicalHeight());
  {
    vardo::window::WorldTemplates templates(vardo::window::WorldExtentOfCells(8), window->logicalWidth());
    engine::Scene scene;
    const auto objects = vardo::window::BuildWorldScene(scene, templates, 3u);
    win::FramePainter painter(*window);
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
  }
}
