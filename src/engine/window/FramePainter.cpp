#include "engine/window/FramePainter.h"

namespace tarnwick::engine::window {

FramePainter::FramePainter(Window& window)
    : window_(window),
      scene_(window.renderer()),
      interface_(
          [this](const std::shared_ptr<Texture2D>& texture) { return scene_.NativeTextureOf(texture); }) {}

void FramePainter::Paint(Scene& scene) {
  scene_.Render(scene, window_.width(), window_.height());
  window_.BeginInterface();
  scene.DrawGUI();
  interface_.Draw(scene);
  interface_.DrawCommands(GUI::commands());
  window_.EndInterface();
}

}  // namespace tarnwick::engine::window
