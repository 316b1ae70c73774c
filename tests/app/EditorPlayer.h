#pragma once
// The map editor at the window: its controller, its action cycles run out, and a hand painting.
#include <vector>

#include "WindowPlayer.h"
#include "editor/HexMapEditor.h"

namespace app_test {

inline tarnwick::shared::hex::HexMapEditor* Editor(engine::Scene& scene) {
  auto editors = scene.FindObjectsOfType<tarnwick::shared::hex::HexMapEditor>();
  return editors.empty() ? nullptr : editors.front();
}

// Frames until the editor's action cycle is over.
inline void Idle(Player& player, tarnwick::shared::hex::HexMapEditor& editor) {
  for (int frame = 0; frame < 400 && editor.isAction; ++frame) player.Frame();
  EXPECT_FALSE(editor.isAction);
}

// A press, a drag through the points and a release, as a hand paints.
inline void Drag(Player& player, win::Window& window, const std::vector<glm::vec2>& points) {
  using Kind = win::PointerEvent::Kind;
  window.PostMouseEvent({.kind = Kind::MouseMove, .position = points.front()});
  player.Frame();
  window.PostMouseEvent({.kind = Kind::MouseDown, .position = points.front()});
  player.Frame();
  for (const glm::vec2& p : points) {
    window.PostMouseEvent({.kind = Kind::MouseMove, .position = p});
    player.Frame();
  }
  window.PostMouseEvent({.kind = Kind::MouseUp, .position = points.back()});
  player.Frame();
}

// Where the centre of drawn hex (x, y) is on the window, from the top-left corner.
inline glm::vec2 OnScreen(int x, int y) {
  const glm::vec3 s =
      engine::Camera::main()->WorldToScreenPoint(tarnwick::shared::hex::HexMapEditor::HexCentre(x, y));
  return {s.x, static_cast<float>(engine::Screen::height()) - s.y};
}

}  // namespace app_test
