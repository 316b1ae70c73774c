#pragma once
// Draws the engine's interface tree with Dear ImGui: each widget at its own screen rectangle,
// children over their parents, canvases in sorting order. A control the user works sets the
// widget's state the way code would, so its listeners fire as they do headless.
// Call between Window::BeginInterface and Window::EndInterface.
//
// Immediate-mode textures are always alpha-blended: ImGui has no opaque draw, and the pictures
// drawn that way (the loading display) are opaque where they mean to be.
#include <functional>

#include "engine/GUI.h"
#include "engine/Scene.h"
#include "engine/UI.h"

namespace tarnwick::engine::window {

class InterfaceDrawer {
 public:
  // Turns an interface image's texture into a GL texture name (0 for none).
  using TextureResolver = std::function<uint32_t(const std::shared_ptr<Texture2D>&)>;
  explicit InterfaceDrawer(TextureResolver textures) : textures_(std::move(textures)) {}

  void Draw(Scene& scene);
  // The immediate-mode pass's commands (GUI::commands()), over everything else, each cut by its group.
  void DrawCommands(const std::vector<GuiCommand>& commands);

 private:
  void DrawWidget(ui::Widget& widget);
  void DrawChildren(GameObject& object);
  TextureResolver textures_;
};

}  // namespace tarnwick::engine::window
