#pragma once
// The fixture of the window tests of the world scene: an offscreen window, no audio device, and
// the world parameters and game state put back afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "engine/window/Window.h"
#include "model/Global.h"

struct ui : ::testing::Test {
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // The software renderer starts a thread per core; many window tests run side by side.
    setenv("LP_NUM_THREADS", "2", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Every test starts at time 0: what is drawn from the clock (waves, foam) does not depend
    // on the tests that ran before.
    tarnwick::engine::Time::Reset();
  }
  void TearDown() override {
    tarnwick::vardo::Session().worldParam.reset();
    tarnwick::vardo::Session().gameState = tarnwick::vardo::Global::GameStateEnum::Nothing;
  }
};

// The window of a window test: offscreen, and drawing only the frames the test reads back.
inline std::unique_ptr<tarnwick::engine::window::Window> OpenTestWindow(std::string& error, int width = 1280,
                                                                        int height = 720) {
  return tarnwick::engine::window::Window::Open(
      {.width = width, .height = height, .offscreen = true, .vsync = false, .drawOnlyFramesRead = true},
      &error);
}

// A tap in the middle of a widget: the topmost control under that point of the screen takes it
// (the offscreen window never has the mouse focus ImGui's back end waits for).
inline void PressTopmostAt(tarnwick::engine::Scene& scene, const tarnwick::engine::ui::Widget& widget) {
  namespace eui = tarnwick::engine::ui;
  const eui::Rect r = widget.screenRect();
  const glm::vec2 at{r.x + r.width / 2,
                     static_cast<float>(tarnwick::engine::Screen::height()) - (r.y + r.height / 2)};
  std::vector<eui::Canvas*> canvases = scene.FindObjectsOfType<eui::Canvas>();
  std::stable_sort(canvases.begin(), canvases.end(), [](const eui::Canvas* x, const eui::Canvas* y) {
    return x->sortingOrder > y->sortingOrder;
  });
  for (eui::Canvas* canvas : canvases) {
    std::vector<eui::RaycastResult> hits;
    eui::Raycast(canvas->gameObject(), at, hits);
    if (hits.empty()) continue;
    EXPECT_EQ(hits.front().widget, &widget)
        << "another control lies over it: " << hits.front().gameObject->name();
    hits.front().widget->OnPointerClick();
    break;
  }
}
