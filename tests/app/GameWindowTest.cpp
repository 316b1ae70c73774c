// The game window's first scene drawn offscreen: the written picture shows islands in a sea.
#include <gtest/gtest.h>
#ifdef VARDO_HAS_WINDOW
#include <stb/stb_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "app/window/GameWindow.h"
#include "engine/Application.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "engine/window/Window.h"
#include "model/Global.h"

using namespace tarnwick;
namespace win = engine::window;

namespace {

// A GL context can be had here (else the test is skipped).
bool HasGl(std::string& error) {
  // The last argument 0 keeps a value already in the environment, so another driver can be chosen
  // from outside. The variables are set before Open, because the window is created under them.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // The software renderer starts a thread per core; many window tests run side by side.
  setenv("LP_NUM_THREADS", "2", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  return win::Window::Open({.width = 64, .height = 64, .offscreen = true}, &error) != nullptr;
}

// The two tests cannot both hold: water needs blue above green and more than 20 above red, land
// needs green or red well above blue. (40, 90, 140) is water, (110, 140, 70) is land, and a grey
// such as (128, 128, 128) is neither.
struct Rgb {
  int r, g, b;
  bool IsWater() const { return b > r + 20 && b > g; }
  // Grass, plains, sand: more red or green than blue.
  bool IsLand() const { return g > b + 15 || r > b + 30; }
};

}  // namespace

TEST(app, ScreenshotOfANewWorldShowsLandAndSea) {
  std::string error;
  if (!HasGl(error)) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  // The process id keeps tests running side by side from writing the same picture.
  const auto file =
      std::filesystem::temp_directory_path() / ("vardo-" + std::to_string(getpid()) + "-world.png");
  vardo::app::Options options;
  options.screenshot = file;
  // A small world with a fixed seed: one medium and two small islands.
  options.world.cells = 8;
  options.world.extraLarge = 0;
  options.world.large = 0;
  options.world.medium = 1;
  options.world.small = 2;
  options.world.seed = 7;
  const int code = vardo::app::RunGameWindow(options, 640, 360);
  // The session outlives the test, so its parameters are dropped before the assertion, which would
  // leave the function on failure.
  vardo::Session().worldParam.reset();
  ASSERT_EQ(code, 0);

  int w = 0, h = 0, channels = 0;
  // The 3 asks for three bytes a pixel whatever the file holds, which the step of i * 3 below
  // relies on; channels receives the file's own count. A failed load gives null, caught below.
  std::unique_ptr<unsigned char, void (*)(void*)> pixels(stbi_load(file.c_str(), &w, &h, &channels, 3),
                                                         stbi_image_free);
  std::filesystem::remove(file);
  ASSERT_TRUE(pixels);
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 360);
  std::set<int> colours;
  int land = 0, water = 0;
  for (int i = 0; i < w * h; ++i) {
    const unsigned char* p = pixels.get() + i * 3;
    const Rgb c{p[0], p[1], p[2]};
    // Five bits a channel are kept, so near shades count as one colour: (40, 90, 140) becomes 5,
    // 11, 17 and the key 5489.
    colours.insert((c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3));
    land += c.IsLand();
    water += c.IsWater();
  }
  EXPECT_GT(colours.size(), 50u);
  // A twentieth of 640 x 360 is 11520 pixels.
  EXPECT_GT(land, w * h / 20) << "land pixels";
  EXPECT_GT(water, w * h / 20) << "sea pixels";
}

// The game's window on the offscreen (software) renderer starts at the lowest quality level.
TEST(app, GameWindowOnTheSoftwareRendererStartsLow) {
  std::string error;
  if (!HasGl(error)) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  engine::QualitySettings::SetQualityLevel(3);
  auto window = win::Window::Open(
      {.width = 320, .height = 180, .offscreen = true, .vsync = false, .qualityFromRenderer = true}, &error);
  ASSERT_TRUE(window) << error;
  const std::string renderer = window->rendererName();
  EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), win::IsSoftwareRenderer(renderer) ? 0 : 3) << renderer;
  window.reset();
  engine::QualitySettings::SetQualityLevel(3);
}

// The developers' aids come with their switch alone: the development scenes, the menu's
// performance-test toggle, and a development scene opened from the command line.
TEST(app, DeveloperAidsOnlyWithTheirSwitch) {
  std::string error;
  if (!HasGl(error)) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  auto window = win::Window::Open({.width = 640, .height = 360, .offscreen = true}, &error);
  ASSERT_TRUE(window) << error;
  for (const bool developer : {false, true}) {
    SCOPED_TRACE(developer ? "developer" : "player");
    auto table = vardo::app::GameScenes({}, *window, false, developer);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->contains("TestRoads"), developer);
    EXPECT_EQ(table->contains("TestTasks"), developer);
    {
      engine::Scene menu;
      table->at("MainMenu").build(menu);
      engine::ui::Toggle* toggle = nullptr;
      for (auto* t : menu.FindObjectsOfType<engine::ui::Toggle>(true))
        if (t->gameObject().name() == "toggleTestPerformances") toggle = t;
      // One check serves both passes: the toggle must be missing for a player and present for a
      // developer.
      ASSERT_EQ(toggle != nullptr, developer);
      if (toggle) {
        toggle->SetIsOn(true);
        EXPECT_TRUE(vardo::Session().worldParam->testPerformances);
        toggle->SetIsOn(false);
        EXPECT_FALSE(vardo::Session().worldParam->testPerformances);
      }
    }
  }
  window.reset();
  vardo::Session().worldParam.reset();

  const auto file =
      std::filesystem::temp_directory_path() / ("vardo-" + std::to_string(getpid()) + "-roads.png");
  vardo::app::Options options;
  options.developer = true;
  options.testScene = "TestRoads";
  options.screenshot = file;
  EXPECT_EQ(vardo::app::RunGameWindow(options, 640, 360), 0);
  EXPECT_TRUE(std::filesystem::exists(file));
  std::filesystem::remove(file);
  // An unknown scene name must end with code 1, though the developer switch is still on.
  options.testScene = "TestNothing";
  EXPECT_EQ(vardo::app::RunGameWindow(options, 640, 360), 1);
  vardo::Session().worldParam.reset();
}
#endif
