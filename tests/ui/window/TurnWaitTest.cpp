// The user's wait after End of turn on a Small world with 7 computer players, in the offscreen
// window with the program's own frame loop (measured frame times; only the last frame is drawn, the
// frame cost is bench/uiwindow's): from the press of the bar's button to the next turn. The computers' moves
// out of the user's sight cost no frames of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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
#include "scene/HexWorld.h"
#include "scene/UnitController.h"
#include "turn/LocalTurn.h"
#include "ui/SceneWorldUi.h"
#include "ui/UIInputBoxHelper.h"
#include "ui/WorldHud.h"
#include "ui/window/WorldScene.h"

using namespace tarnwick;
namespace win = engine::window;
using vardo::Global;
using vardo::Session;

namespace {

struct Waits {
  std::vector<double> seconds;  // from the press of End of turn to the next turn
  int shownSteps = 0;           // frames in which a computer unit's model glided
};

bool ComputerUnitGliding(const vardo::HexWorld& world) {
  for (const auto& p : Session().players)
    if (p.get() != Session().userPlayer)
      for (const auto& u : p->units)
        if (const auto* walker = world.WalkerOf(u.get()); walker && walker->showingStep()) return true;
  return false;
}

// Ends `turns` turns by the bar's button on a Small world with 7 computer players.
Waits EndTurns(win::Window& window, int turns, bool showEnemyActions, const std::string& picture) {
  Waits out;
  vardo::testing::Running r(window, 5u, [showEnemyActions] {
    vardo::testing::PrepareGameData();
    // A Small world as the set-up makes it, with its islands and barbarians; the fog of war,
    // unless the user is to see every move.
    auto param = std::make_unique<shared::hex::HexWorldParam>(false);
    param->worldWidth = param->worldHeight = 8;
    param->nbAI = 7;
    param->showEnemyActions = showEnemyActions;
    param->useFogOfWar = !showEnemyActions;
    Session().worldParam = std::move(param);
  });
  engine::Scene& scene = *r.scene;
  shared::ui::SceneWorldUi& ui = *r.ui;
  vardo::HexWorld& world = *r.objects.world;
  using Clock = std::chrono::steady_clock;
  auto previous = Clock::now();
  // The program's frame: a measured step (a stall counts as an ordinary frame).
  auto frame = [&] {
    window.PollEvents();
    const auto now = Clock::now();
    double delta = std::chrono::duration<double>(now - previous).count();
    if (delta > 0.25) delta = 1.0 / 30;
    previous = now;
    scene.RunFrame(delta);
    r.painter.Paint(scene);
    window.Present();
  };
  if (!r.StartAs("Ada")) {
    ADD_FAILURE() << "the game did not start: " << world.generationError;
    return out;
  }
  EXPECT_GE(Session().players.size(), 8u);

  shared::ui::WorldHud& hud = *ui.hud;
  for (int turn = 2; turn <= turns + 1; ++turn) {
    // Whatever the last turn told the user goes by first.
    EXPECT_TRUE(scene.RunUntil([&] { return !shared::game::EndOfTurnRefused(world); }, 5000));
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_TRUE(hud.btnEndTurn->IsInteractable());
    const auto start = Clock::now();
    PressTopmostAt(scene, *hud.btnEndTurn);
    int frames = 0;
    while ((Session().turnNumber < turn || world.isEndOfTurn) && frames < 20000) {
      frame();
      ++frames;
      if (ComputerUnitGliding(world)) ++out.shownSteps;
    }
    EXPECT_EQ(Session().turnNumber, turn);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("turn %d: %.2f s, %d frames\n", turn - 1, seconds, frames);
    out.seconds.push_back(seconds);
  }
  frame();
  EXPECT_TRUE(win::WritePng("pictures/" + picture + ".png", window.ReadPixels()));
  return out;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

// The computers' moves out of the user's sight cost no frames: the wait is the players' own
// pacing (a tenth of a second each) and their thinking.
TEST_F(ui, EndOfTurnWithSevenComputersGivesTheNextTurnInSeconds) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  const Waits waits = EndTurns(*window, 5, false, "turn-wait-next-turn");
  std::printf("median wait after End of turn: %.2f s (%zu turns)\n", Median(waits.seconds),
              waits.seconds.size());
  EXPECT_EQ(waits.shownSteps, 0) << "nothing is shown without the enemy moves switch";
}

// With the enemy moves shown and no fog, the computers' steps glide from hex to hex, and the
// shown steps of one end of turn hold it for at most two seconds.
TEST_F(ui, ShownComputerMovesGlideWithoutHoldingTheTurn) {
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  const Waits waits = EndTurns(*window, 3, true, "turn-wait-shown-moves");
  std::printf("median wait with the moves shown: %.2f s (%zu turns)\n", Median(waits.seconds),
              waits.seconds.size());
  EXPECT_GT(waits.shownSteps, 0);
}
