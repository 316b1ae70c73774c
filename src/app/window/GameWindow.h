#pragma once
// The game in its window: the named scenes the game has, started on the first one.
#include "app/CommandLine.h"
#include "app/window/FrameLoop.h"

namespace tarnwick::vardo::app {

// "World": a new world from the world options, shown while it is built, then under the map
// camera. Reads the game data and sets the world settings; none when the data cannot be read.
std::optional<ShellScene> WorldScene(const WorldOptions& world, engine::window::Window& window);

// Every scene of the game by name: "MainMenu" and "World".
std::optional<SceneTable> GameScenes(const WorldOptions& world, engine::window::Window& window);

// The process exit code.
int RunGameWindow(const Options& options, int width = 1280, int height = 720);

}  // namespace tarnwick::vardo::app
