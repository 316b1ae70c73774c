#pragma once
// Small helpers shared by the terrain mesh builders.

#include <cmath>
#include <limits>
#include <memory>

#include "engine/Saturating.h"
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

}  // namespace tarnwick::shared::hex
