#pragma once
// The rig of the window tests that drive a scene through its widgets: an offscreen window that
// draws only the frames read back, frames as the program runs them, taps on the topmost control
// and pictures saved under pictures/.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/UI.h"
#include "engine/window/FramePainter.h"
#include "engine/window/Image.h"
#include "engine/window/Window.h"
#include "../../support/Patience.h"

// The window of a window test: offscreen, no audio device, and drawing only the frames the test
// reads back; the screen the interface lays itself out on has its size. The smallest size that
// shows a test's point costs the least rasterising.
inline std::unique_ptr<tarnwick::engine::window::Window> OpenTestWindow(std::string& error, int width = 1280,
                                                                        int height = 720) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // The software renderer starts a thread per core; many window tests run side by side.
  setenv("LP_NUM_THREADS", "2", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  auto window = tarnwick::engine::window::Window::Open(
      {.width = width, .height = height, .offscreen = true, .vsync = false, .drawOnlyFramesRead = true},
      &error);
  if (window) tarnwick::engine::Screen::SetSize(window->logicalWidth(), window->logicalHeight());
  return window;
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

// A scene shown in a test window.
class WindowRig {
 public:
  WindowRig(tarnwick::engine::window::Window& window, tarnwick::engine::Scene& scene)
      : window(window), painter(window), scene_(&scene) {
    std::filesystem::create_directories("pictures");
  }
  // For a rig whose scene is made after it (Show names it).
  explicit WindowRig(tarnwick::engine::window::Window& window) : window(window), painter(window) {
    std::filesystem::create_directories("pictures");
  }
  void Show(tarnwick::engine::Scene& scene) { scene_ = &scene; }

  // A frame as the program makes it: events, the screen's size, the scene's step, its picture.
  void Frame() {
    window.PollEvents();
    Step();
    window.Present();
  }

  // The same frame left unshown: the window's ReadPixels draws it and reads it back.
  void FrameToRead() {
    window.PollEvents();
    Step();
  }

  // The frame after two more, in which lists scroll to what code asked for, saved as
  // pictures/<name>.png; rows from the top.
  tarnwick::engine::window::Image Shot(const std::string& name) {
    Frame();
    Frame();
    Step();
    tarnwick::engine::window::Image frame = window.ReadPixels();
    EXPECT_TRUE(tarnwick::engine::window::WritePng("pictures/" + name + ".png", frame)) << name;
    window.Present();
    return frame;
  }

  // A tap on the widget, given to the topmost control under its middle; the layouts of what was
  // just opened are made by the frame before.
  void Click(const tarnwick::engine::ui::Widget& widget) {
    Frame();
    PressTopmostAt(*scene_, widget);
    Frame();
  }
  // A tap on the shown button of that name.
  void Click(std::string_view button) {
    for (auto* b : scene_->FindObjectsOfType<tarnwick::engine::ui::Button>())
      if (b->gameObject().name() == button && b->gameObject().activeInHierarchy()) return Click(*b);
    ADD_FAILURE() << "no button " << button << " shown";
  }

  // Taps the field, then types into it as the keyboard would.
  void Type(tarnwick::engine::ui::InputField& field, const std::string& text) {
    Click(field);
    field.SetText("");
    field.Type(text);
  }

  // Frames until the condition holds after one, for at most ten seconds; the short pause between
  // frames lets the threads of a network or a service stand-in answer.
  bool Until(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + tarnwick::testing::Patient(std::chrono::seconds(10));
    while (std::chrono::steady_clock::now() < end) {
      Frame();
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  tarnwick::engine::window::Window& window;
  tarnwick::engine::window::FramePainter painter;
  // The scene's time a frame takes; unset, a step of its target frame rate.
  std::optional<double> frameTime;

 private:
  void Step() {
    tarnwick::engine::Screen::SetSize(window.logicalWidth(), window.logicalHeight());
    scene_->RunFrame(frameTime);
    painter.Paint(*scene_);
  }

  tarnwick::engine::Scene* scene_ = nullptr;
};
