#pragma once
// `vardo --headless --new-world`: generates one world without a window and prints one line.
#include <cstdint>
#include <string>

namespace tarnwick::vardo {

// The options after "--headless --new-world": --size 8|12|16 (cells a side), --extra-large N,
// --large N, --medium N, --small N (island counts), --seed S, --random-biome.
int RunHeadlessNewWorld(int argc, char** argv);

class HexWorld;
// "size 128x128 islands 37 land Desert=... rivers 12 hash 0123456789abcdef"
std::string SummarizeWorld(const HexWorld& world);
uint64_t HashWorld(const HexWorld& world);

}  // namespace tarnwick::vardo
