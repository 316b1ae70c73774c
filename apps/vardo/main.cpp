#include <cstdio>
#include <cstring>

#include "vardo/version.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("Vardo %s\n", tarnwick::vardo::kVersion);
      return 0;
    }
  }
  std::printf("Vardo %s\n", tarnwick::vardo::kVersion);
  std::printf("The game window is not available yet; try --version.\n");
  return 0;
}
