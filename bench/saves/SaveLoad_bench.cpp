// Saving and loading a 128 x 128 game at turn 100: eight computer players play a seeded game on
// a generated world up to there first, then it is saved, read and loaded again.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <time.h>

#include "app/CommandLine.h"
#include "app/HeadlessGame.h"
#include "engine/Time.h"
#include "model/Global.h"
#include "model/SaveGameInfo.h"
#include "saves/SaveFiles.h"
#include "saves/SaveState.h"
#include "saves/SavedGameFormat.h"

namespace {

using tarnwick::vardo::Global;
using tarnwick::vardo::Session;
namespace app = tarnwick::vardo::app;
namespace saves = tarnwick::saves;

app::Options GameOptions() {
  app::Options options;
  options.mode = app::Mode::HeadlessGame;
  options.world.seed = 1;
  options.world.cells = 16;
  options.game.players = 8;
  return options;
}

// The game at turn 100, played once for every benchmark of the program.
struct MidGame {
  std::unique_ptr<app::HeadlessGame> game;
  std::filesystem::path file;

  MidGame() {
    setenv("VARDO_RESOURCES", VARDO_SOURCE_DIR "/data", 0);
    const auto folder = std::filesystem::temp_directory_path() / "vardo-bench-saves";
    std::filesystem::create_directories(folder);
    Global::InitPaths(folder);
    file = folder / "turn100.vardo";
    game = std::make_unique<app::HeadlessGame>(GameOptions());
    std::string error;
    if (!game->Start(error)) throw std::runtime_error("the game could not start: " + error);
    while (game->played() < 99 && !game->over())
      if (!game->PlayTurn()) throw std::runtime_error("a turn did not end");
    if (!game->Save(file, error)) throw std::runtime_error("the game could not be saved: " + error);
  }
};

double CpuSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
double ProcessCpuSeconds() { return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }
double ThreadCpuSeconds() { return CpuSeconds(CLOCK_THREAD_CPUTIME_ID); }

MidGame& Game() {
  static MidGame game;
  return game;
}

// The writer of every local save: the game captured, written and renamed into place.
void BM_SaveGame128AtTurn100(benchmark::State& state) {
  MidGame& mid = Game();
  for (auto _ : state)
    benchmark::DoNotOptimize(saves::SaveGame(mid.game->world(), mid.file.string(), "Turn 100",
                                             tarnwick::shared::game::FilePlaceEnum::Local));
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(mid.file));
  state.SetLabel(app::GameLine(Session().turnNumber - 1));
}
BENCHMARK(BM_SaveGame128AtTurn100)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The file read and every record checked: all a load does before the world is rebuilt.
void BM_ReadSavedGame128AtTurn100(benchmark::State& state) {
  MidGame& mid = Game();
  for (auto _ : state) {
    auto saved = saves::ReadSavedGame(saves::ReadSavedGameFile(mid.file));
    saves::ValidateSavedGame(saved);
    benchmark::DoNotOptimize(saved);
  }
}
BENCHMARK(BM_ReadSavedGame128AtTurn100)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The whole load by the world scene, islands rebuilt from their lines (on worker threads, as a
// new world's), frame by frame, from the start of the load to the first frame the game can be
// played in. The loaded game is left outside the timing: that is the next load's predecessor,
// not part of the load. Aimed at under 50 ms (median).
void BM_LoadGame128AtTurn100(benchmark::State& state) {
  MidGame& mid = Game();
  const auto copy = mid.file.parent_path() / "load.vardo";
  std::filesystem::copy_file(mid.file, copy, std::filesystem::copy_options::overwrite_existing);
  mid.game.reset();  // one game at a time owns the players
  app::Options options;
  options.mode = app::Mode::HeadlessLoad;
  options.game.load = copy;
  int64_t frames = 0;
  double cpu = 0, mainCpu = 0;
  for (auto _ : state) {
    const double cpuStart = ProcessCpuSeconds();
    const double mainStart = ThreadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const int64_t firstFrame = tarnwick::engine::Time::frameCount();
    auto loaded = std::make_unique<app::HeadlessGame>(options);
    std::string error;
    if (!loaded->Start(error)) state.SkipWithError(error.c_str());
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    cpu += ProcessCpuSeconds() - cpuStart;
    mainCpu += ThreadCpuSeconds() - mainStart;
    frames += tarnwick::engine::Time::frameCount() - firstFrame;
    loaded.reset();
  }
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
  // Every thread's time, the workers' too: what a machine that others share has to find room for.
  state.counters["all_threads_cpu_ms"] = benchmark::Counter(cpu * 1000.0, benchmark::Counter::kAvgIterations);
  // The main thread's own share, which no number of cores hides: steadier than the wall time on a
  // machine that others share.
  state.counters["main_thread_cpu_ms"] = benchmark::Counter(mainCpu * 1000.0, benchmark::Counter::kAvgIterations);
}
// The quickest repetition beside the median: on a machine that others share, the workers the
// load counts on may wait for a core.
BENCHMARK(BM_LoadGame128AtTurn100)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5)
    ->Repetitions(5)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->ReportAggregatesOnly(true);

}  // namespace
