#pragma once
// The whole picture of one frame: the scene's 3-D view, then its interface over it (the
// immediate-mode OnGUI pass and the widget tree).
#include "engine/Scene.h"
#include "engine/window/InterfaceDrawer.h"
#include "engine/window/SceneRenderer.h"
#include "engine/window/Window.h"

namespace tarnwick::engine::window {

class FramePainter {
 public:
  explicit FramePainter(Window& window);
  ~FramePainter();
  FramePainter(const FramePainter&) = delete;
  FramePainter& operator=(const FramePainter&) = delete;

  SceneRenderer& sceneRenderer() { return scene_; }
  // Draws into the back buffer (when it is read, for a window that draws only the frames read);
  // Window::Present shows it, Window::ReadPixels reads it.
  void Paint(Scene& scene);

 private:
  Window& window_;
  SceneRenderer scene_;
  InterfaceDrawer interface_;
};

}  // namespace tarnwick::engine::window
