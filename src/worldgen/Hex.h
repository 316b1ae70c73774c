#pragma once
// Island sizes and shapes, and the two size tables looked up by size.
#include "model/EnumNames.h"

namespace tarnwick::shared::hex {

VARDO_ENUM(HexMapSizeEnum, Nothing, Small, Medium, Large, ExtraLarge)
VARDO_ENUM(HexMapShapeEnum, Square, Perlin, Radial, Round)

struct Hex {
  // Hexes of an island: 64, 256, 1024, 4096; 0 for any other value.
  static int GetNumPointsFromHexMapSize(HexMapSizeEnum size);
  // Side S of the island's graph square: 98, 196, 392, 784; 0 otherwise.
  static int GetSizeFromHexMapSize(HexMapSizeEnum size);
  // Hexes per side: the integer square root of the hex count.
  static int GetWidthFromHexMapSize(HexMapSizeEnum size);
};

}  // namespace tarnwick::shared::hex
