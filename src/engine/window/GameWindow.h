#pragma once
// Start-up of the windowed game: opens the window, builds the scene and runs the frame loop.
#include <filesystem>
#include <optional>
#include <string>

namespace tarnwick::engine::window {

struct GameWindowOptions {
  int width = 1280;
  int height = 720;
  // Render one frame offscreen, write it as a PNG and stop.
  std::optional<std::filesystem::path> screenshot;
};

// The process exit code: 0 after a normal close or a written screenshot.
int RunGameWindow(const GameWindowOptions& options);

}  // namespace tarnwick::engine::window
