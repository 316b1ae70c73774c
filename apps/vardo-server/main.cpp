// The game server as a process of its own.
#include "app/server/ServerProgram.h"

int main(int argc, char** argv) { return tarnwick::vardo::app::RunVardoServer(argc, argv); }
