#include "engine/window/FramePainter.h"

namespace tarnwick::engine::window {

FramePainter::FramePainter(Window& window)
    : window_(window),
      scene_(window.renderer()),
      interface_(
          [this](const std::shared_ptr<Texture2D>& texture) { return scene_.NativeTextureOf(texture); }) {}

FramePainter::~FramePainter() { window_.DrawWhenRead({}); }

void FramePainter::Paint(Scene& scene) {
  // The scene and its interface are always run (the interface takes the clicks); drawing them
  // may wait until the frame is read.
  const bool later = window_.drawsOnlyFramesRead();
  if (!later) scene_.Render(scene, window_.width(), window_.height());
  window_.BeginInterface();
  scene.DrawGUI();
  interface_.Draw(scene);
  interface_.DrawCommands(GUI::commands());
  window_.EndInterface();
  if (later)
    window_.DrawWhenRead([this, &scene] {
      scene_.Render(scene, window_.width(), window_.height());
      window_.DrawInterface();
    });
}

}  // namespace tarnwick::engine::window
