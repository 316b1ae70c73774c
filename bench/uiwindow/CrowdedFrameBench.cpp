// The world frame of a crowded game (8 players on a Medium world) at turn 1 and at turn 200, with
// the game's whole interface (banners, troop rows, panels), offscreen at 1280 x 720. The game is
// played headless up to each turn and saved, then loaded into the window's world scene as a
// player would load it. The measured time is the scene's frame work on the CPU (updates, tasks,
// world-space widgets); the drawing of the frame is reported beside it ("paint_ms").
//
// WorldFrameAtQuality: the whole frame (scene work and drawing, finished) of turn 1 of a Small
// world with its interface, at each graphics quality level; min and median per frame. On Mesa's
// software rasteriser (no GPU) it tells what each level costs; LP_NUM_THREADS is the caller's.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "app/CommandLine.h"
#include "app/HeadlessGame.h"
#include "engine/Application.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/window/FramePainter.h"
#include "engine/window/Image.h"
#include "engine/window/Window.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "rules/Player.h"
#include "saves/WorldLoader.h"
#include "scene/HexWorld.h"
#include "ui/SceneWorldUi.h"
#include "ui/window/WorldScene.h"

namespace eng = tarnwick::engine;
namespace win = tarnwick::engine::window;
namespace vw = tarnwick::vardo::window;
namespace app = tarnwick::vardo::app;
using tarnwick::vardo::Global;
using tarnwick::vardo::Session;

namespace {

constexpr int kCells = 12;
constexpr int kPlayers = 8;
constexpr int kSmallCells = 8;
constexpr int kSmallPlayers = 4;

// Saved games of one headless game per world at the turns asked, played once for all benchmarks.
const std::filesystem::path& SavedAtTurn(int turn, int cells = kCells, int players = kPlayers) {
  static std::map<std::tuple<int, int, int>, std::filesystem::path> saved;
  const auto key = std::make_tuple(turn, cells, players);
  if (auto it = saved.find(key); it != saved.end()) return it->second;
  // The run's own folder, gone when the program ends.
  static const struct Folder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("vardo-crowded-" + std::to_string(getpid()));
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } run;
  const std::filesystem::path& folder = run.path;
  std::filesystem::create_directories(folder);
  app::Options options;
  options.mode = app::Mode::HeadlessGame;
  options.world.seed = 3;
  options.world.cells = cells;
  options.game.players = players;
  app::HeadlessGame game(options);
  std::string error;
  if (!game.Start(error)) throw std::runtime_error("the game could not start: " + error);
  while (Session().turnNumber < turn && !game.over())
    if (!game.PlayTurn()) throw std::runtime_error("a turn did not end");
  const auto file = folder / ("turn" + std::to_string(turn) + "-" + std::to_string(cells) + "-" +
                              std::to_string(players) + ".vardo");
  if (!game.Save(file, error)) throw std::runtime_error("the game could not be saved: " + error);
  return saved[key] = file;
}

// Loads the saved game into the window's world scene and runs `measure` once its meshes are
// uploaded and its panels have settled.
template <typename Measure>
void InLoadedGame(benchmark::State& state, const std::filesystem::path& file, int cells, Measure measure) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (!std::getenv("VARDO_RESOURCES")) setenv("VARDO_RESOURCES", VARDO_SOURCE_DIR "/data", 0);
  std::string error;
  auto window = win::Window::Open({.width = 1280, .height = 720, .offscreen = true, .vsync = false}, &error);
  if (!window) {
    state.SkipWithError(("no GL context: " + error).c_str());
    return;
  }
  eng::Screen::SetSize(window->logicalWidth(), window->logicalHeight());
  if (!tarnwick::shared::game::GameData::instance) tarnwick::shared::game::GameData::CreateInstance();
  if (!Session().translations) Global::LoadTranslations();
  if (Global::civilizations.empty()) Global::LoadCitiesName();
  tarnwick::saves::RegisterWorldLoaders();
  Session().worldParam = std::make_unique<tarnwick::shared::hex::HexWorldParam>(false);
  Session().savedGameToLoad = file.string();
  {
    vw::WorldTemplates templates(vw::WorldExtentOfCells(cells), window->logicalWidth());
    eng::Scene scene;
    const vw::WorldSceneObjects objects = vw::BuildWorldScene(scene, templates, 1u);
    tarnwick::shared::ui::SceneWorldUi::Install(*objects.world);
    tarnwick::vardo::HexWorld& world = *objects.world;
    if (!scene.RunUntil([&] { return world.isInitialized || world.generationFailed; }, 100000) ||
        world.generationFailed) {
      state.SkipWithError(("the game could not be loaded: " + world.generationError).c_str());
      return;
    }
    // The player watches: no turn ends by itself while the frames are measured.
    world.worldParam->onlyAI = false;
    win::FramePainter painter(*window);
    painter.sceneRenderer().clearColor = {0.06f, 0.16f, 0.26f, 1.0f};
    // Uploads every mesh and lets the panels settle, as the first frames after loading do.
    for (int i = 0; i < 10; ++i) {
      scene.RunFrame();
      painter.Paint(scene);
      window->Finish();
    }
    measure(scene, *window, painter);
    size_t units = 0, cities = 0;
    for (const auto& p : Session().players) {
      units += p->units.size();
      cities += p->cities.size();
    }
    state.counters["turn"] = Session().turnNumber;
    state.counters["objects"] = static_cast<double>(scene.Objects().size());
    state.counters["units"] = static_cast<double>(units);
    state.counters["cities"] = static_cast<double>(cities);
  }
  Session().players.clear();
  Session().userPlayer = nullptr;
  Session().savedGameToLoad.clear();
  Session().worldParam.reset();
}

using Clock = std::chrono::steady_clock;

void WorldFrameOfCrowdedGame(benchmark::State& state) {
  const int turn = static_cast<int>(state.range(0));
  InLoadedGame(state, SavedAtTurn(turn), kCells, [&](eng::Scene& scene, win::Window& window,
                                                     win::FramePainter& painter) {
    double painted = 0;
    for (auto _ : state) {
      window.PollEvents();
      const auto start = Clock::now();
      scene.RunFrame();
      const auto worked = Clock::now();
      painter.Paint(scene);
      window.Finish();
      window.Present();
      state.SetIterationTime(std::chrono::duration<double>(worked - start).count());
      painted += std::chrono::duration<double>(Clock::now() - worked).count();
    }
    state.counters["paint_ms"] = 1000.0 * painted / static_cast<double>(state.iterations());
  });
}

void WorldFrameAtQuality(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  const int before = eng::QualitySettings::GetQualityLevel();
  eng::QualitySettings::SetQualityLevel(level);
  InLoadedGame(state, SavedAtTurn(1, kSmallCells, kSmallPlayers), kSmallCells,
               [&](eng::Scene& scene, win::Window& window, win::FramePainter& painter) {
                 // The level's buffers are made by its first frames.
                 for (int i = 0; i < 3; ++i) {
                   scene.RunFrame();
                   painter.Paint(scene);
                   window.Finish();
                 }
                 std::vector<double> frames;
                 double sceneWork = 0;
                 for (auto _ : state) {
                   const auto start = Clock::now();
                   window.PollEvents();
                   scene.RunFrame();
                   sceneWork += std::chrono::duration<double>(Clock::now() - start).count();
                   painter.Paint(scene);
                   window.Finish();
                   window.Present();
                   const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
                   state.SetIterationTime(seconds);
                   frames.push_back(seconds * 1000.0);
                 }
                 if (const char* png = std::getenv("VARDO_BENCH_PICTURE"))
                   win::WritePng(std::string(png) + std::to_string(level) + ".png", window.ReadPixels());
                 std::sort(frames.begin(), frames.end());
                 state.counters["min_ms"] = frames.front();
                 state.counters["median_ms"] = frames[frames.size() / 2];
                 state.counters["scene_ms"] = 1000.0 * sceneWork / static_cast<double>(frames.size());
               });
  state.SetLabel(eng::QualitySettings::levelName());
  eng::QualitySettings::SetQualityLevel(before);
}

}  // namespace

BENCHMARK(WorldFrameOfCrowdedGame)
    ->Arg(1)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(200);

BENCHMARK(WorldFrameAtQuality)
    ->ArgName("level")
    ->DenseRange(0, 5)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(40);
