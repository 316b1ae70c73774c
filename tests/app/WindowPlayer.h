#pragma once
// A player at the offscreen window: the window rig's frames and pictures, and clicks through the
// window's own mouse events.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "../engine/window/support/WindowRig.h"
#include "../ui/window/WindowFixture.h"
#include "engine/Input.h"
#include "engine/Physics.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/UI.h"
#include "engine/window/Image.h"
#include "engine/window/PointerInput.h"
#include "engine/window/Window.h"

namespace app_test {

namespace win = tarnwick::engine::window;
namespace eui = tarnwick::engine::ui;
namespace engine = tarnwick::engine;

class Player {
 public:
  Player(win::Window& window, engine::Scene& scene, std::string prefix = "menu-")
      : window_(window), scene_(scene), rig_(window, scene), prefix_(std::move(prefix)) {
    rig_.frameTime = 1.0 / 30;
    window_.SetEventListener([this](const win::WindowEvent& event, bool overUi) {
      if (event.kind == win::WindowEvent::Kind::Pointer)
        input_.Feed(event.pointer, window_.logicalWidth(), window_.logicalHeight(), overUi);
      if (event.kind == win::WindowEvent::Kind::Key) engine::Input::SetKey(event.key, event.keyDown);
    });
  }
  ~Player() {
    window_.SetEventListener({});
    engine::Input::Reset();
  }

  // A frame that the window's ReadPixels reads.
  void Frame() { rig_.FrameToRead(); }

  // Moves the mouse to the point, presses and releases it, a frame apart as a hand would.
  void ClickAt(glm::vec2 at) {
    using Kind = win::PointerEvent::Kind;
    for (Kind kind : {Kind::MouseMove, Kind::MouseDown, Kind::MouseUp}) {
      window_.PostMouseEvent({.kind = kind, .position = at});
      Frame();
    }
    Frame();
  }

  // The right button pressed and let go over a point (the list of a hex's units).
  void RightClickAt(glm::vec2 at) {
    using Kind = win::PointerEvent::Kind;
    for (Kind kind : {Kind::MouseMove, Kind::MouseDown, Kind::MouseUp}) {
      window_.PostMouseEvent({.kind = kind, .position = at, .button = 1});
      Frame();
    }
    Frame();
  }

  // Where a point of the world is drawn, from the top left.
  static glm::vec2 OnScreen(const glm::vec3& point) {
    const glm::vec3 s = engine::Camera::main()->WorldToScreenPoint(point);
    return {s.x, static_cast<float>(engine::Screen::height()) - s.y};
  }

  // A click on the map where a point of the world is drawn.
  void ClickWorld(const glm::vec3& point) {
    ClickAt(OnScreen(point));
    // Longer than a double click, which would ask for the hex's tooltip instead.
    for (int frame = 0; frame < 15; ++frame) Frame();
  }

  // The middle of the shown widget of that name (its left end with `left`).
  // The first shown with `first`, else the last.
  void Click(std::string_view name, bool left = false, bool first = false) {
    eui::Widget* widget = nullptr;
    for (auto* w : scene_.FindObjectsOfType<eui::Widget>())
      if (w->gameObject().name() == name && w->gameObject().activeInHierarchy() && !(first && widget))
        widget = w;
    ASSERT_NE(widget, nullptr) << name;
    const eui::Rect r = widget->screenRect();
    ClickAt({left ? r.x + 4 : r.x + r.width / 2, r.y + r.height / 2});
  }

  // Types the text through the platform's keyboard events (read by the next frame).
  void Type(std::string_view text) { window_.PostTyping(text); }

  // Saves the frame as pictures/<prefix><name>.png and gives it back, rows from the top.
  win::Image Picture(const std::string& name) { return rig_.Shot(prefix_ + name); }

  // Turns the mouse wheel by that many notches over a point, one notch a frame.
  void Wheel(glm::vec2 at, int notches) {
    window_.PostMouseEvent({.kind = win::PointerEvent::Kind::MouseMove, .position = at});
    Frame();
    for (int i = 0; i < std::abs(notches); ++i) {
      window_.PostMouseEvent({.kind = win::PointerEvent::Kind::Wheel,
                              .position = at,
                              .wheel = {0.0f, notches > 0 ? 1.0f : -1.0f}});
      Frame();
    }
  }

 private:
  win::Window& window_;
  engine::Scene& scene_;
  WindowRig rig_;
  win::PointerInput input_;
  std::string prefix_;
};

}  // namespace app_test
