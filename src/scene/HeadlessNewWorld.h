#pragma once
// The one-line summary and the hash of a generated world, as `vardo --headless --new-world` prints them.
#include <cstdint>
#include <string>

namespace tarnwick::vardo {

class HexWorld;
// "size 128x128 islands 37 land Desert=... rivers 12 hash 0123456789abcdef"
std::string SummarizeWorld(const HexWorld& world);
uint64_t HashWorld(const HexWorld& world);

}  // namespace tarnwick::vardo
