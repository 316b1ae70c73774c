#pragma once
// The lobby's rig drawn in an offscreen window: frames, taps on the topmost widget and pictures
// saved under pictures/.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "../ui/window/WindowFixture.h"
#include "LobbyRig.h"
#include "engine/window/FramePainter.h"
#include "engine/window/Image.h"
#include "engine/window/Window.h"

namespace lobby_test {

namespace win = tarnwick::engine::window;
namespace eui = tarnwick::engine::ui;

// The rig's scene drawn in a window.
struct Drawn {
  explicit Drawn(LobbyRig& rig, win::Window& w) : rig(rig), window(w), painter(w) {
    std::filesystem::create_directories("pictures");
  }
  void Frame() {
    window.PollEvents();
    rig.scene.RunFrame();
    painter.Paint(rig.scene);
    window.Present();
  }
  void Shot(const std::string& name) {
    Frame();
    Frame();
    rig.scene.RunFrame();
    painter.Paint(rig.scene);
    EXPECT_TRUE(win::WritePng("pictures/" + name + ".png", window.ReadPixels()));
    window.Present();
  }
  void Click(const eui::Widget& widget) {
    Frame();
    PressTopmostAt(rig.scene, widget);
    Frame();
  }
  void Click(const std::string& name) {
    for (auto* button : rig.scene.FindObjectsOfType<eui::Button>())
      if (button->gameObject().name() == name && button->gameObject().activeInHierarchy())
        return Click(*button);
    ADD_FAILURE() << "no button " << name << " shown";
  }
  bool Until(const std::function<bool()>& condition) {
    return rig.Until([&] {
      Frame();
      return condition();
    });
  }
  LobbyRig& rig;
  win::Window& window;
  win::FramePainter painter;
};

inline std::unique_ptr<win::Window> OpenWindow(std::string& error) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("LP_NUM_THREADS", "2", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  auto window = OpenTestWindow(error);
  if (window) tarnwick::engine::Screen::SetSize(window->logicalWidth(), window->logicalHeight());
  return window;
}

}  // namespace lobby_test
