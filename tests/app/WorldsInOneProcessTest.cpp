// Worlds built one after another in one process: each is the world a fresh process builds from
// the same seed and size, whatever was built before it.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "app/HeadlessGame.h"
#include "app/NewWorld.h"
#include "engine/PlatformRandom.h"
#include "engine/Scene.h"
#include "scene/HeadlessNewWorld.h"
#include "scene/HexWorld.h"
#include "scene/WorldBuilder.h"
#include "scene/WorldPlay.h"

namespace {

namespace app = tarnwick::vardo::app;
using tarnwick::vardo::HexWorld;

app::WorldOptions Options(uint32_t seed, int cells) {
  app::WorldOptions o;
  o.seed = seed;
  o.cells = cells;
  return o;
}

// The summary line `vardo --headless --new-world` prints, of a world built in this process.
std::string BuildHere(const app::WorldOptions& options) {
  if (!app::PrepareNewWorld(options)) return "no game data";
  tarnwick::engine::PlatformRandom::Seed(*options.seed);
  tarnwick::engine::Scene scene;
  auto* world = scene.CreateGameObject("World")->AddComponent<HexWorld>();
  world->builder().worldSeed = *options.seed;
  world->play = &tarnwick::vardo::WorldAlone();
  scene.RunUntil([&] { return world->isInitialized || world->generationFailed; }, 1000000);
  return world->isInitialized ? tarnwick::vardo::SummarizeWorld(*world) : "failed: " + world->generationError;
}

// The same line from a fresh process. The arguments are numbers of the test: a shell line is safe.
std::string BuildFresh(const app::WorldOptions& options) {
  const std::string line = std::string("'") + VARDO_BINARY + "' --headless --new-world --size " +
                           std::to_string(*options.cells) + " --seed " + std::to_string(*options.seed);
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(line.c_str(), "r"), pclose);
  if (!pipe) return "no process";
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// A game of computers on another world, played for some turns.
void PlayAnotherGame(uint32_t seed, int cells, int turns) {
  app::Options options;
  options.mode = app::Mode::HeadlessGame;
  options.world = Options(seed, cells);
  options.game.players = 6;
  options.game.turns = turns;
  app::HeadlessGame game(options);
  std::string error;
  ASSERT_TRUE(game.Start(error)) << error;
  while (game.played() < turns && !game.over()) ASSERT_TRUE(game.PlayTurn());
}

}  // namespace

TEST(app, AWorldIsTheSameWhateverTheProcessBuiltBefore) {
  struct Case {
    uint32_t before, seed;
    int beforeCells, cells;
    int turnsPlayedBefore;  // 0: the world before is only built
  } cases[] = {
      {1, 2, 8, 8, 0},
      {2, 3, 8, 8, 0},
      {7, 2, 12, 8, 0},
      {3, 5, 8, 12, 0},
      {4, 9, 16, 16, 0},
      {5, 2, 8, 8, 15},
      {6, 3, 12, 12, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("seed " + std::to_string(c.seed) + " size " + std::to_string(c.cells) + " after seed " +
                 std::to_string(c.before) + " size " + std::to_string(c.beforeCells) + " played " +
                 std::to_string(c.turnsPlayedBefore));
    const std::string fresh = BuildFresh(Options(c.seed, c.cells));
    ASSERT_NE(fresh.find(" hash "), std::string::npos) << fresh;
    if (c.turnsPlayedBefore > 0)
      PlayAnotherGame(c.before, c.beforeCells, c.turnsPlayedBefore);
    else
      BuildHere(Options(c.before, c.beforeCells));
    EXPECT_EQ(BuildHere(Options(c.seed, c.cells)), fresh);
  }
}
