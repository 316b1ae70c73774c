#pragma once
// The 64-bit FNV-1a mix behind the game's pinned hashes (worlds, games, saved files): stable
// across runs and builds. The offset is the game's own and must stay as it is.
#include <cstdint>
#include <string_view>

namespace tarnwick::engine::fnv {

inline constexpr uint64_t kOffset = 1469598103934665603ull;
inline constexpr uint64_t kPrime = 1099511628211ull;

// The value's eight bytes, lowest first.
inline void Mix(uint64_t& h, uint64_t value) {
  for (int i = 0; i < 8; ++i) {
    h ^= (value >> (8 * i)) & 0xffu;
    h *= kPrime;
  }
}

// The text's bytes, then its length.
inline void Mix(uint64_t& h, std::string_view text) {
  for (unsigned char c : text) {
    h ^= c;
    h *= kPrime;
  }
  Mix(h, static_cast<uint64_t>(text.size()));
}

}  // namespace tarnwick::engine::fnv
