#include <cstdio>

#include "vardo/version.h"

int main() {
  std::printf("Vardo server %s\n", tarnwick::vardo::kVersion);
  return 0;
}
