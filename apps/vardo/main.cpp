// The game: its window, or --headless.
#include "app/Program.h"

int main(int argc, char** argv) { return tarnwick::vardo::app::RunVardo(argc, argv); }
