#pragma once
// The hexes of one island line of a custom map: its tile strings and their checked reading.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/BiomeEnum.h"

namespace tarnwick::shared::hex {

// A map that cannot be read; the message says what is wrong and where.
class CustomMapError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CustomMapHex {
  BiomeEnum biome = BiomeEnum::Ocean;
  int x = 0;
  int y = 0;
  bool operator==(const CustomMapHex&) const = default;
};

// A whole decimal integer, sign allowed; false on anything else.
bool ParseDecimal(std::string_view s, int& out);

// An island line split at every ";".
std::vector<std::string> SplitTiles(std::string_view line);
// The hexes of an island's tile strings: triples after the leading count, read while the biome
// entry is not the last entry. Every biome must be a member name and every column and row lie in
// a world of `side` hexes a side. Throws CustomMapError.
std::vector<CustomMapHex> ParseIslandTiles(const std::vector<std::string>& tiles, int side);

}  // namespace tarnwick::shared::hex
