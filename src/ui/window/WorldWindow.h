#pragma once
// The windowed game on a new world: opens the window, shows the loading display while the world
// is built island by island, then the world under the map camera.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tarnwick::vardo::window {

struct WorldWindowOptions {
  int width = 1280;
  int height = 720;
  // Build the world offscreen, draw one frame of it once loaded, write it as a PNG and stop.
  std::optional<std::filesystem::path> screenshot;
  // Cells a side (8, 12 or 16) and island counts; unset keeps the world settings' own.
  std::optional<int> cells;
  std::optional<int> extraLarge, large, medium, small;
  std::optional<uint32_t> seed;
};

// Reads the options after the program name; false with a message for a bad one.
bool ParseWorldWindowOption(int argc, char** argv, int& i, WorldWindowOptions& options, std::string& error);

// The process exit code: 0 after a normal close or a written screenshot.
int RunWorldWindow(const WorldWindowOptions& options);

}  // namespace tarnwick::vardo::window
