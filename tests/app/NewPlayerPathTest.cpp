// The path a new player takes, clicked through the window: main menu, settings, set-up, Start,
// and the world appears. Each screen is saved as a picture beside the test.
#include <gtest/gtest.h>
#ifdef VARDO_HAS_WINDOW

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/UI.h"
#include "engine/window/FramePainter.h"
#include "engine/window/Window.h"
#include "menu/MainMenu.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "scene/HexWorld.h"
#include "ui/window/WorldScene.h"

using namespace tarnwick;
namespace win = engine::window;
namespace eui = engine::ui;
using vardo::Global;

namespace {

class Player {
 public:
  Player(win::Window& window, engine::Scene& scene) : window_(window), scene_(scene), painter_(window) {}

  void Frame() {
    window_.PollEvents();
    engine::Screen::SetSize(window_.logicalWidth(), window_.logicalHeight());
    scene_.RunFrame(1.0 / 30);
    painter_.Paint(scene_);
  }

  // Moves the mouse to the point, presses and releases it, a frame apart as a hand would.
  void ClickAt(glm::vec2 at) {
    using Kind = win::PointerEvent::Kind;
    for (Kind kind : {Kind::MouseMove, Kind::MouseDown, Kind::MouseUp}) {
      window_.PostMouseEvent({.kind = kind, .position = at});
      Frame();
    }
    Frame();
  }

  // The middle of the shown widget of that name (its left end with `left`).
  void Click(std::string_view name, bool left = false) {
    eui::Widget* widget = nullptr;
    for (auto* w : scene_.FindObjectsOfType<eui::Widget>())
      if (w->gameObject().name() == name && w->gameObject().activeInHierarchy()) widget = w;
    ASSERT_NE(widget, nullptr) << name;
    const eui::Rect r = widget->screenRect();
    ClickAt({left ? r.x + 4 : r.x + r.width / 2, r.y + r.height / 2});
  }

  void Picture(const std::string& name) {
    Frame();
    const auto file = std::filesystem::current_path() / ("menu-" + name + ".png");
    EXPECT_TRUE(win::WritePng(file, window_.ReadPixels())) << file;
  }

 private:
  win::Window& window_;
  engine::Scene& scene_;
  win::FramePainter painter_;
};

}  // namespace

TEST(app, NewPlayerGoesFromTheMenuToANewWorld) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::string error;
  auto window = win::Window::Open({.width = 1280, .height = 720, .offscreen = true, .vsync = false}, &error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  const auto data = std::filesystem::temp_directory_path() / ("vardo-menuwindow-" + std::to_string(getpid()));
  std::filesystem::create_directories(data);
  Global::InitPaths(data);
  engine::Screen::SetSize(window->logicalWidth(), window->logicalHeight());
  {
    vardo::window::WorldTemplates templates(vardo::window::WorldExtentOfCells(8), window->logicalWidth());
    vardo::window::WorldSceneObjects world;
    engine::Scene::RegisterScene("MainMenu", [](engine::Scene& s) { vardo::menu::BuildMainMenu(s); });
    engine::Scene::RegisterScene(
        "World", [&](engine::Scene& s) { world = vardo::window::BuildWorldScene(s, templates, 11u); });
    engine::Scene scene;
    Player player(*window, scene);
    scene.LoadScene("MainMenu");
    player.Frame();
    ASSERT_NE(Global::mainMenu, nullptr);
    player.Picture("main");

    player.Click("btnSettings");
    ASSERT_TRUE(engine::ui::Find<eui::Image>(*Global::mainMenu->uiObject, "panSettings")->active());
    player.Picture("settings");
    player.Click("btnReturnFromSettings");

    player.Click("btnNewGame");
    ASSERT_TRUE(Global::mainMenu->panWorldConfig->activeSelf());
    // The smallest world, and two computer players, keep the test short.
    player.Click("sliderWorldSize", /*left=*/true);
    player.Click("sliderNumAI", /*left=*/true);
    EXPECT_EQ(Global::worldParam->worldWidth, 8);
    EXPECT_EQ(Global::worldParam->nbAI, 1);
    player.Picture("setup");
    player.Click("btnWorldConfigNext");
    // Few islands keep the test short.
    player.Click("sliderVeryBigIslands", /*left=*/true);
    player.Click("sliderBigIslands", /*left=*/true);
    player.Click("sliderMediumIslands", /*left=*/true);
    EXPECT_EQ(Global::worldParam->numExtraBigIslands, 0);
    EXPECT_EQ(Global::worldParam->numMedIslands, 0);
    Global::worldParam->numSmallIslands = 3;
    player.Picture("islands");
    player.Click("btnWorldConfig2Next");
    player.Picture("terrain");
    player.Click("btnWorldConfig3Next");
    player.Picture("rarity");
    player.Click("btnWorldConfig4Next");
    player.Click("toggleScore");
    EXPECT_EQ(Global::worldParam->victories.size(), 3u);
    player.Picture("victory");

    player.Click("btnWorldConfig5Next");
    ASSERT_TRUE(Global::mainMenu->panCivConfig->activeSelf());
    player.Click("civCard");
    ASSERT_NE(Global::civSelected, nullptr);
    player.Click("sliderWorker", /*left=*/true);
    player.Click("toggleColorOrange");
    EXPECT_EQ(Global::playerColor, glm::vec4(1, 0.5f, 0, 1));
    player.Picture("civilization");
    player.Click("btnStartGame");
    ASSERT_EQ(scene.activeSceneName(), "World");
    ASSERT_NE(world.world, nullptr);
    for (int frame = 0; frame < 3000 && !world.world->isInitialized && !world.world->generationFailed;
         ++frame)
      player.Frame();
    ASSERT_FALSE(world.world->generationFailed) << world.world->generationError;
    ASSERT_TRUE(world.world->isInitialized);
    EXPECT_GE(Global::players.size(), 2u);  // the user and the computer player, with any barbarians
    player.Frame();
    player.Picture("world");
  }
  engine::Scene::UnregisterScene("MainMenu");
  engine::Scene::UnregisterScene("World");
  Global::worldParam.reset();
  Global::mainMenu = nullptr;
  std::filesystem::remove_all(data);
}
#endif
