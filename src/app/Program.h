#pragma once
// `vardo` from its command line to its exit code: the one entry of the game program.
namespace tarnwick::vardo::app {

// A refused command line prints why and the usage, and exits with 2.
int RunVardo(int argc, char** argv);

}  // namespace tarnwick::vardo::app
