#pragma once
// `vardo-server` from its command line to its exit code: serves parties until SIGINT or SIGTERM.
namespace tarnwick::vardo::app {

// A refused command line prints why and the usage, and exits with 2.
int RunVardoServer(int argc, char** argv);

}  // namespace tarnwick::vardo::app
