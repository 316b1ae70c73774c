// One 1280 x 720 frame of a generated 128 x 128 world under the map camera, offscreen, on
// whatever GL the machine has (Mesa's software rasteriser without a GPU). The world is built
// once, outside the measured loop.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/window/FramePainter.h"
#include "engine/window/Window.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "scene/HexWorld.h"
#include "ui/window/WorldScene.h"

namespace eng = tarnwick::engine;
namespace win = tarnwick::engine::window;
namespace vw = tarnwick::vardo::window;
using tarnwick::vardo::Global;
using tarnwick::vardo::Session;

// Times the scene update, painting and presenting together as one frame. It opens the window,
// hands the world parameters to the global Session, and runs the scene until generation ends. One
// untimed frame then precedes the measured loop. A missing window or failed generation skips the
// benchmark with an error.
static void BM_WorldFrame128x128At1280x720(benchmark::State& state) {
  // The final 0 keeps a value the caller has already set.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (!std::getenv("VARDO_RESOURCES")) setenv("VARDO_RESOURCES", VARDO_SOURCE_DIR "/data", 0);
  std::string error;
  auto window = win::Window::Open({.width = 1280, .height = 720, .offscreen = true, .vsync = false}, &error);
  if (!window) {
    state.SkipWithError(("no GL context: " + error).c_str());
    return;
  }
  state.SetLabel(window->rendererName());
  eng::Screen::SetSize(window->logicalWidth(), window->logicalHeight());
  if (!tarnwick::shared::game::GameData::instance) tarnwick::shared::game::GameData::CreateInstance();
  auto param = std::make_unique<tarnwick::shared::hex::HexWorldParam>(false);
  // 16 cells of 8 hexes make the 128 hexes a side; the extent given to the templates below must
  // use the same 16.
  param->worldWidth = param->worldHeight = 16;
  Session().worldParam = std::move(param);
  {
    // This inner scope destroys the painter, scene and templates, in that order, before the
    // parameters are reset and the window closes.
    vw::WorldTemplates templates(vw::WorldExtentOfCells(16), window->logicalWidth());
    eng::Scene scene;
    const vw::WorldSceneObjects objects = vw::BuildWorldScene(scene, templates, 1u);
    if (!scene.RunUntil([&] { return objects.world->isInitialized || objects.world->generationFailed; },
                        100000) ||
        objects.world->generationFailed) {
      state.SkipWithError("the world could not be generated");
      return;
    }
    win::FramePainter painter(*window);
    painter.sceneRenderer().clearColor = {0.06f, 0.16f, 0.26f, 1.0f};
    // Uploads every mesh once, as the first frame after loading does.
    scene.RunFrame();
    painter.Paint(scene);
    // Waits for the upload, so that its cost does not run into the first measured frame.
    window->Finish();
    for (auto _ : state) {
      window->PollEvents();
      scene.RunFrame();
      painter.Paint(scene);
      window->Finish();
      window->Present();
    }
    // The rate divides by wall time because of UseRealTime: 50 frames in 2 seconds give 25.
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["meshes"] = static_cast<double>(painter.sceneRenderer().cachedMeshes());
  }
  Session().worldParam.reset();
}
BENCHMARK(BM_WorldFrame128x128At1280x720)->Unit(benchmark::kMillisecond)->UseRealTime();
