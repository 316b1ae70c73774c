// A small generated world drawn offscreen: the written picture shows islands in a sea.
#include <gtest/gtest.h>

#include <stb/stb_image.h>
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
#include "ui/window/WorldWindow.h"

using namespace tarnwick;
namespace win = engine::window;

#if defined(__SANITIZE_ADDRESS__)
// The software GL driver leaks a few bytes when the window closes, and it is unloaded before
// the leak report, so its frames cannot be named in a suppression.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif

namespace {

// Sets up SDL for a machine without display or sound, and clears the global world parameters and
// game state after each test so that none of it reaches the next one.
struct uiwindow : ::testing::Test {
  void SetUp() override {
    // The last argument 0 keeps a value that is already in the environment, so a caller can still
    // choose another driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  void TearDown() override {
    vardo::Global::worldParam.reset();
    vardo::Global::gameState = vardo::Global::GameStateEnum::Nothing;
  }
  // A GL context can be had here (else the test is skipped).
  static bool HasGl(std::string& error) {
    return win::Window::Open({.width = 64, .height = 64, .offscreen = true}, &error) != nullptr;
  }
  // The process id keeps test processes that run at the same time from sharing a file: process
  // 4321 asking for world.png gets vardo-4321-world.png.
  static std::filesystem::path TempFile(const std::string& name) {
    return std::filesystem::temp_directory_path() / ("vardo-" + std::to_string(getpid()) + "-" + name);
  }
};

// A pixel's colour, sorted by which channel leads. The two classes cannot overlap, since water
// needs blue above both others: (40, 90, 150) is water, (120, 140, 60) is land, and an even grey
// is neither.
struct Rgb {
  int r, g, b;
  bool IsWater() const { return b > r + 20 && b > g; }
  // Grass, plains, sand: more red or green than blue.
  bool IsLand() const { return g > b + 15 || r > b + 30; }
};

}  // namespace

TEST_F(uiwindow, ScreenshotOfANewWorldShowsLandAndSea) {
  std::string error;
  if (!HasGl(error)) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  const auto file = TempFile("world.png");
  vardo::window::WorldWindowOptions options;
  options.width = 640;
  options.height = 360;
  options.screenshot = file;
  options.cells = 8;
  options.extraLarge = 0;
  options.large = 0;
  options.medium = 1;
  options.small = 2;
  options.seed = 7;
  ASSERT_EQ(vardo::window::RunWorldWindow(options), 0);

  int w = 0, h = 0, channels = 0;
  // The final 3 makes stb_image deliver three bytes a pixel whatever the file holds, which the i *
  // 3 step below relies on; channels receives the file's own count.
  std::unique_ptr<unsigned char, void (*)(void*)> pixels(stbi_load(file.c_str(), &w, &h, &channels, 3),
                                                         stbi_image_free);
  // The pixels are already in memory, so the file goes before the assertions, and a failing one
  // leaves nothing behind.
  std::filesystem::remove(file);
  ASSERT_TRUE(pixels);
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 360);
  std::set<int> colours;
  int land = 0, water = 0;
  for (int i = 0; i < w * h; ++i) {
    const unsigned char* p = pixels.get() + i * 3;
    const Rgb c{p[0], p[1], p[2]};
    // Keeps the top five bits of each channel, so nearly equal shades count as one colour: (200,
    // 100, 50) becomes 25, 12, 6 and packs to 25990.
    colours.insert((c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3));
    land += c.IsLand();
    water += c.IsWater();
  }
  EXPECT_GT(colours.size(), 50u);
  // A twentieth of the 640 by 360 picture is 11520 pixels; land and sea must each exceed that.
  EXPECT_GT(land, w * h / 20) << "land pixels";
  EXPECT_GT(water, w * h / 20) << "sea pixels";
}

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
    // At the end of this block the painter, the scene and the templates are destroyed in that
    // order, while the window is still open.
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
    // The bar's coordinates serve directly as pixel positions in the frame. A bar at (100, 300)
    // sized 200 by 20 is sampled at (102, 310) and (297, 310), just inside its two ends.
    const engine::ui::Rect bar = loading->_progressBarRect;
    // Left end of the bar: the full bar's gold; right end: the empty bar's grey.
    const win::Rgba8 left = frame.At(static_cast<int>(bar.x) + 2, static_cast<int>(bar.y + bar.height / 2));
    const win::Rgba8 right =
        frame.At(static_cast<int>(bar.x + bar.width) - 3, static_cast<int>(bar.y + bar.height / 2));
    EXPECT_GT(left.r, 180);
    // Gold is told by red standing far above blue, the empty grey below by red and blue lying
    // close together.
    EXPECT_GT(left.r, left.b + 80);
    EXPECT_LT(right.r, 90);
    EXPECT_NEAR(right.r, right.b, 30);
    // Generation runs to its end, or to its failure, before the scene is destroyed.
    scene.RunUntil([&] { return objects.world->isInitialized || objects.world->generationFailed; }, 5000);
  }
}

// Feeds each argument list through the parser as a command line would and compares the outcome,
// the message and, for the accepted list, the values read.
TEST_F(uiwindow, WorldWindowOptionsAreReadOrRefused) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    // A fragment that the message must contain, so the rest of its wording may change freely.
    std::string errorPart;
  };
  const std::vector<Case> cases = {
      {{"--size", "12", "--seed", "4294967295", "--small", "3", "--screenshot", "a.png"}, true, ""},
      {{"--size", "9"}, false, "8, 12 or 16"},
      {{"--size", "16x"}, false, "8, 12 or 16"},
      {{"--seed", "-1"}, false, "seed"},
      {{"--medium", "10001"}, false, "island count"},
      {{"--large"}, false, "needs a value"},
      {{"--fullscreen"}, false, "unknown option"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    // Index 0 stands for the program's name, which is why parsing starts at 1.
    std::vector<std::string> storage = {"vardo"};
    storage.insert(storage.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of storage, so storage must not grow or change once
    // they are taken.
    for (std::string& s : storage) argv.push_back(s.data());
    vardo::window::WorldWindowOptions options;
    std::string error;
    bool ok = true;
    // The parser also consumes an option's value, so after "--size 12" the loop goes on at
    // "--seed". The first refusal stops it, which leaves that option's message in error.
    for (int i = 1; ok && i < static_cast<int>(argv.size()); ++i)
      ok = vardo::window::ParseWorldWindowOption(static_cast<int>(argv.size()), argv.data(), i, options,
                                                 error);
    EXPECT_EQ(ok, c.ok) << error;
    EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    // These values belong to the single accepted list; another accepted case would need its own
    // expectations.
    if (c.ok) {
      EXPECT_EQ(options.cells, 12);
      EXPECT_EQ(options.seed, 4294967295u);
      EXPECT_EQ(options.small, 3);
      // The accepted list has no --medium, so the option must still test as false.
      EXPECT_FALSE(options.medium);
      EXPECT_EQ(options.screenshot, std::filesystem::path("a.png"));
    }
  }
}
