// A whole local turn of a game of 8 computer players on a 128 x 128 world (16 cells a side),
// from turn 100 on: the game is played up to there first, then each iteration is one turn.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "app/CommandLine.h"
#include "app/HeadlessGame.h"
#include "model/Global.h"
#include "rules/Player.h"

namespace {

using tarnwick::vardo::Global;
using tarnwick::vardo::Session;
namespace app = tarnwick::vardo::app;

void WholeTurnAtTurn100(benchmark::State& state) {
  setenv("VARDO_RESOURCES", VARDO_SOURCE_DIR "/data", 0);
  app::Options options;
  options.mode = app::Mode::HeadlessGame;
  options.world.seed = 1;
  options.world.cells = 16;
  options.game.players = 8;
  app::HeadlessGame game(options);
  std::string error;
  if (!game.Start(error)) throw std::runtime_error("the game could not start: " + error);
  while (game.played() < 99 && !game.over())
    if (!game.PlayTurn()) throw std::runtime_error("a turn did not end");
  for (auto _ : state)
    if (!game.PlayTurn()) throw std::runtime_error("a turn did not end");
  size_t units = 0, cities = 0;
  for (const auto& p : Session().players) {
    units += p->units.size();
    cities += p->cities.size();
  }
  state.counters["players"] = static_cast<double>(Session().players.size());
  state.counters["cities"] = static_cast<double>(cities);
  state.counters["units"] = static_cast<double>(units);
}
BENCHMARK(WholeTurnAtTurn100)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
