#pragma once
// A new world from the command line's world options: the settings it is built from, and the
// headless run that builds one and prints its summary.
#include "app/CommandLine.h"

namespace tarnwick::vardo::app {

// Reads the game data once and sets the world settings a new world is built from (no saved
// game, network game or custom map). False, with the reason printed, when the data cannot be read.
bool PrepareNewWorld(const WorldOptions& world);

// `vardo --headless --new-world`: the exit code; the summary line goes to the standard output.
int RunHeadlessNewWorld(const WorldOptions& world);

}  // namespace tarnwick::vardo::app
