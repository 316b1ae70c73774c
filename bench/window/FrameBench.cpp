// One 1280 x 720 frame of the placeholder world with its interface, on whatever GL the machine
// has (Mesa's software rasteriser on a machine without a GPU), offscreen.
#include <benchmark/benchmark.h>

#include <memory>

#include "PlaceholderScene.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/window/FramePainter.h"
#include "engine/window/Window.h"

namespace eng = tarnwick::engine;
namespace win = tarnwick::engine::window;

static void BM_Frame1280x720(benchmark::State& state) {
  std::string error;
  auto window = win::Window::Open({.width = 1280, .height = 720, .offscreen = true, .vsync = false}, &error);
  if (!window) {
    state.SkipWithError(("no GL context: " + error).c_str());
    return;
  }
  state.SetLabel(window->rendererName());
  eng::Screen::SetSize(window->logicalWidth(), window->logicalHeight());
  eng::Scene scene;
  win::testing::BuildPlaceholderScene(scene);
  win::FramePainter painter(*window);
  for (auto _ : state) {
    window->PollEvents();
    scene.RunFrame();
    painter.Paint(scene);
    window->Finish();
    window->Present();
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Frame1280x720)->Unit(benchmark::kMillisecond)->UseRealTime();
