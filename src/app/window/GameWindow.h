#pragma once
// The game in its window: the named scenes the game has, started on the first one.
#include "app/CommandLine.h"
#include "app/window/FrameLoop.h"

namespace tarnwick::vardo::app {

// "World": a new world from the world options, shown while it is built, then under the map
// camera. Reads the game data and sets the world settings; none when the data cannot be read.
// A world that cannot be built ends the run when `failureEndsRun`; otherwise the game goes back
// to the main menu, which says why.
// With `developer`, the world carries the developers' debug strip.
std::optional<ShellScene> WorldScene(const WorldOptions& world, engine::window::Window& window,
                                     bool failureEndsRun = false, bool developer = false);

// Every scene of the game by name: "MainMenu", "World" and "MapEditor"; with `developer`, also
// the development scenes, and the menu's performance-test toggle.
std::optional<SceneTable> GameScenes(const WorldOptions& world, engine::window::Window& window,
                                     bool worldFailureEndsRun = false, bool developer = false);

// The process exit code.
int RunGameWindow(const Options& options, int width = 1280, int height = 720);

}  // namespace tarnwick::vardo::app
