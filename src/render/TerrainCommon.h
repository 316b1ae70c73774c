#pragma once
// Small helpers shared by the terrain mesh builders.

#include <cmath>
#include <limits>
#include <memory>

#include "render/HexGeometry.h"
#include "worldgen/HexMap.h"

namespace tarnwick::shared::hex {

// The terrain builders' vertex budget per mesh.
inline constexpr int kMaxMeshVertices = 64000;

inline bool IsWater(BiomeEnum biome) { return biome == BiomeEnum::Ocean || biome == BiomeEnum::Lake; }

// The map derives its sizes from its hex size exactly as the metrics do.
inline HexMetrics MetricsOf(const HexMap& map) { return HexMetrics::FromSize(map._tile_s); }

// The island's stream for relief details; a map that was never generated gets it where Generate would start
// it.
inline utils::Random& RandomMountain(HexMap& map) {
  if (!map._randomMountain) map._randomMountain = std::make_unique<utils::Random>(map._seed);
  return *map._randomMountain;
}

// Truncates toward zero; values beyond the int range (and NaN, as 0) saturate instead of being undefined.
inline int SaturatingInt(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0f) return std::numeric_limits<int>::max();
  if (v <= -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

}  // namespace tarnwick::shared::hex
