#pragma once
// The size tables of islands, looked up by size (the sizes and shapes are in model/IslandLine.h).
#include "model/IslandLine.h"

namespace tarnwick::shared::hex {

struct Hex {
  // Hexes of an island: 64, 256, 1024, 4096; 0 for any other value.
  static int GetNumPointsFromHexMapSize(HexMapSizeEnum size);
  // Side S of the island's graph square: 98, 196, 392, 784; 0 otherwise.
  static int GetSizeFromHexMapSize(HexMapSizeEnum size);
  // Hexes per side: the integer square root of the hex count.
  static int GetWidthFromHexMapSize(HexMapSizeEnum size);
};

}  // namespace tarnwick::shared::hex
