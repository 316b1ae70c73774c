#pragma once
// The windowed program's one frame loop: opens the window, loads named scenes, feeds the input,
// pauses when minimised, and draws each frame (or one frame as a screenshot).
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/Scene.h"
#include "engine/window/Window.h"

namespace tarnwick::vardo::app {

// A scene the loop can load by name, and what the loop asks of it.
struct ShellScene {
  // Fills the scene when it is loaded.
  std::function<void(engine::Scene&)> build;
  // Whether a screenshot can be taken (a world still being built is not); empty: at once.
  std::function<bool()> ready;
  // Once not empty, the program stops with this message and exit code 1.
  std::function<std::string()> failure;
  // What shows where nothing is drawn.
  glm::vec4 clearColour{0.05f, 0.07f, 0.10f, 1.0f};
};
using SceneTable = std::map<std::string, ShellScene, std::less<>>;

struct WindowRun {
  int width = 1280;
  int height = 720;
  // Draws one frame offscreen once the first scene is ready, writes it as a PNG and stops.
  std::optional<std::filesystem::path> screenshot;
  std::string firstScene;
  // Makes the scenes once the window is open, before the first one is loaded (their shared
  // parts, such as object templates, must be made before the scene that copies them). None
  // stops the program with exit code 1; the callback has said why.
  std::function<std::optional<SceneTable>(engine::window::Window& window)> scenes;
};

// The process exit code: 0 after a normal close or a written screenshot.
int RunWindow(const WindowRun& run);

}  // namespace tarnwick::vardo::app
