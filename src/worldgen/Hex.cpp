/*
 * Turns an island size into its hex count, graph side and hexes per side; a size outside the four
 * listed gives 0 from all three lookups.
 */
#include "worldgen/Hex.h"

namespace tarnwick::shared::hex {

int Hex::GetNumPointsFromHexMapSize(HexMapSizeEnum size) {
  switch (size) {
    case HexMapSizeEnum::Small:
      return 64;
    case HexMapSizeEnum::Medium:
      return 256;
    case HexMapSizeEnum::Large:
      return 1024;
    case HexMapSizeEnum::ExtraLarge:
      return 4096;
    default:
      return 0;
  }
}

int Hex::GetSizeFromHexMapSize(HexMapSizeEnum size) {
  switch (size) {
    case HexMapSizeEnum::Small:
      return 98;
    case HexMapSizeEnum::Medium:
      return 196;
    case HexMapSizeEnum::Large:
      return 392;
    case HexMapSizeEnum::ExtraLarge:
      return 784;
    default:
      return 0;
  }
}

int Hex::GetWidthFromHexMapSize(HexMapSizeEnum size) {
  int n = GetNumPointsFromHexMapSize(size);
  // Counting up in whole numbers avoids rounding a floating-point root: 256 gives 16, and a count
  // of 0 leaves w at 0.
  int w = 0;
  while ((w + 1) * (w + 1) <= n) ++w;
  return w;
}

}  // namespace tarnwick::shared::hex
