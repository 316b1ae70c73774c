// Wall time from the menu's Start, and from loading that game, to the first frame the player can
// play, in the offscreen window with the program's own frame loop (measured frame times, every
// frame drawn): a Medium world with 7 computer players. The loading display must keep moving.
#include <gtest/gtest.h>
#ifdef VARDO_HAS_WINDOW

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/window/GameWindow.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/window/FramePainter.h"
#include "engine/window/Image.h"
#include "engine/window/Window.h"
#include "menu/MainMenu.h"
#include "model/Global.h"
#include "rules/Player.h"
#include "saves/SaveFiles.h"
#include "saves/WorldLoader.h"
#include "scene/HexWorld.h"
#include "scene/LoadingDisplay.h"
#include "ui/UIInputBoxHelper.h"

using namespace tarnwick;
namespace win = engine::window;
using vardo::Global;
using vardo::Session;

namespace {

using Clock = std::chrono::steady_clock;

// What one wait cost. The seconds run from the moment the caller took before its Start or Load
// call, so they include that call, while the frame figures cover the loop's passes.
struct Timing {
  double seconds = 0;
  int frames = 0;
  double longestFrame = 0;
  int percentsShown = 0;  // different percentages the loading display showed
};

// Takes a copy, so sorting leaves the caller's run order alone. The vector must not be empty.
// Three runs of 2.4, 1.8 and 2.1 give index 1 of the sorted list, 2.1; an even count would give
// the upper of the two middle values.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The program's loop: measured frame times (a long stall counts as one ordinary frame of scene
// time), every frame drawn and shown, until `playable` holds after a frame.
template <typename Playable>
Timing RunUntilPlayable(engine::Scene& scene, win::Window& window, win::FramePainter& painter,
                        Playable playable, Clock::time_point start) {
  Timing t;
  std::set<int> percents;
  auto previous = Clock::now();
  // The cap ends a wait that never becomes playable. It returns normally, so the caller must check
  // the world itself afterwards.
  while (t.frames < 20000) {
    window.PollEvents();
    const auto now = Clock::now();
    double delta = std::chrono::duration<double>(now - previous).count();
    // A 2 s stall moves the scene by 0.033 s, while a 0.2 s frame passes through as measured.
    if (delta > 0.25) delta = 1.0 / 30;
    // Uses the raw difference, not the shortened delta, so a stall still shows in the report. Each
    // pass measures the time since the pass before.
    t.longestFrame = std::max(t.longestFrame, std::chrono::duration<double>(now - previous).count());
    previous = now;
    scene.RunFrame(delta);
    painter.Paint(scene);
    window.Present();
    ++t.frames;
    // The world may not exist yet in the first frames, and its progress goes away once loading is
    // over, so both are checked. Percentages are cut to whole numbers: 41.2 and 41.9 count once.
    if (auto* world = vardo::HexWorld::instance; world && world->_progress)
      percents.insert(static_cast<int>(world->_progress->percent));
    if (playable()) break;
  }
  t.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  t.percentsShown = static_cast<int>(percents.size());
  return t;
}

// Accepts null, and a hidden parent counts as hidden too.
bool Shown(const engine::Component* c) { return c && c->gameObject().activeInHierarchy(); }

}  // namespace

TEST(app, StartAndLoadOfAMediumWorldReachPlayInSeconds) {
  // The final 0 keeps a value already set in the environment. These come before the window opens,
  // because SDL picks its video driver when it starts.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("LP_NUM_THREADS", "2", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::string error;
  auto window = win::Window::Open({.width = 1280, .height = 720, .offscreen = true, .vsync = false}, &error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  // The process id keeps test processes running at the same time out of each other's folder.
  const auto data = std::filesystem::temp_directory_path() / ("vardo-pacing-" + std::to_string(getpid()));
  std::filesystem::create_directories(data);
  Global::InitPaths(data);
  engine::Screen::SetSize(window->logicalWidth(), window->logicalHeight());
  constexpr int kRuns = 3;
  std::vector<double> starts, loads;
  {
    saves::RegisterWorldLoaders();
    vardo::app::WorldOptions options;
    auto table = vardo::app::GameScenes(options, *window);
    ASSERT_TRUE(table.has_value());
    for (const auto& [name, shell] : *table) engine::Scene::RegisterScene(name, shell.build);
    // Declared inside the block so that the scene and painter are gone before the clean-up below,
    // while the window outlives both.
    engine::Scene scene;
    win::FramePainter painter(*window);
    const std::string saved = (data / "pacing.vardo").string();
    for (int run = 0; run < kRuns; ++run) {
      scene.LoadScene("MainMenu");
      scene.RunFrame(1.0 / 30);
      ASSERT_NE(tarnwick::shared::ui::UIMainMenu::current, nullptr);
      // A Medium world with 7 computer players, as the set-up's sliders choose them.
      tarnwick::shared::ui::UIMainMenu::current->SetWorldSize(1);
      Session().worldParam->nbAI = 7;
      // Guards the measurement: if size 1 stopped meaning a width of 12, the times would describe
      // another world.
      ASSERT_EQ(Session().worldParam->worldWidth, 12);

      // Start, as the civilization page's button calls it.
      auto start = Clock::now();
      tarnwick::shared::ui::UIMainMenu::current->StartGame();
      Timing t = RunUntilPlayable(
          scene, *window, painter,
          [&scene] {
            auto* world = vardo::HexWorld::instance;
            auto* box = scene.FindObjectOfType<shared::ui::UIInputBoxHelper>();
            // A new game is playable when its text box is up, so an initialized world alone does
            // not stop the clock.
            return world && world->isInitialized && box && Shown(box->inputField);
          },
          start);
      auto* world = vardo::HexWorld::instance;
      ASSERT_TRUE(world && world->isInitialized) << (world ? world->generationError : "no world");
      EXPECT_GE(t.percentsShown, 3) << "the loading display moves";
      std::printf("start %d: %.2f s, %d frames, longest frame %.3f s, %d percentages\n", run, t.seconds,
                  t.frames, t.longestFrame, t.percentsShown);
      starts.push_back(t.seconds);
      // Written after the time is taken, so the picture does not add to it.
      if (run == 0) win::WritePng("pacing-started.png", window->ReadPixels());
      auto* box = scene.FindObjectOfType<shared::ui::UIInputBoxHelper>();
      // Answers the box outside the timed part; the user player must exist before the game is
      // saved.
      box->inputField->SetText("Ada");
      box->btnOk->onClick.Invoke();
      scene.RunFrame(1.0 / 30);
      ASSERT_TRUE(Session().userPlayer);
      saves::SaveGame(*world, saved, "Pacing", shared::game::FilePlaceEnum::Local);
      world->QuitGame();
      scene.RunFrame(1.0 / 30);
      ASSERT_NE(tarnwick::shared::ui::UIMainMenu::current, nullptr);

      // Load of that game, as the saved games' list calls it.
      Session().savedGameToLoad = saved;
      start = Clock::now();
      tarnwick::shared::ui::UIMainMenu::current->LoadWorld();
      t = RunUntilPlayable(
          scene, *window, painter,
          [] {
            auto* w = vardo::HexWorld::instance;
            // A loaded game is not held to the text box: it counts as playable once the state is
            // World and the loading progress is gone.
            return w && w->isInitialized && Session().gameState == Global::GameStateEnum::World &&
                   !w->_progress;
          },
          start);
      // Read again because the earlier pointer belongs to the world that was quit.
      world = vardo::HexWorld::instance;
      ASSERT_TRUE(world && world->isInitialized) << (world ? world->generationError : "no world");
      EXPECT_EQ(Session().players.size(), 9u) << "the user, 7 computers and the barbarians";
      std::printf("load %d: %.2f s, %d frames, longest frame %.3f s, %d percentages\n", run, t.seconds,
                  t.frames, t.longestFrame, t.percentsShown);
      loads.push_back(t.seconds);
      if (run == 0) win::WritePng("pacing-loaded.png", window->ReadPixels());
      world->QuitGame();
      scene.RunFrame(1.0 / 30);
    }
    std::printf("median from Start to play %.2f s, from Load to play %.2f s (%d runs)\n", Median(starts),
                Median(loads), kRuns);
  }
  // Scene names, session and menu pointer are shared by the whole process, so they are reset for
  // tests that run after this one.
  for (const auto& name : {"MainMenu", "World", "MapEditor"}) engine::Scene::UnregisterScene(name);
  Session().worldParam.reset();
  tarnwick::shared::ui::UIMainMenu::current = nullptr;
  engine::Input::Reset();
  std::filesystem::remove_all(data);
}
#endif
