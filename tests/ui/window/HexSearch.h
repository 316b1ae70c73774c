#pragma once
// Finding room on a generated map for the units a window test places: the worlds differ with
// their seed, so a test looks for its hexes instead of naming them.
#include <utility>

#include "model/HexData.h"
#include "scene/HexWorld.h"

namespace tarnwick::vardo::testing {

// A hex a land unit can stand on.
inline bool Land(const shared::hex::HexData* h) {
  using shared::hex::BiomeEnum;
  return h && h->biome != BiomeEnum::Ocean && h->biome != BiomeEnum::Lake && h->biome != BiomeEnum::Mountain;
}

// Land with no unit and no city on it yet.
inline bool FreeLand(const shared::hex::HexData* h) { return Land(h) && h->units.empty() && !h->city; }

// The hex `steps` to the right; null past the world's edge.
inline shared::hex::HexData* Right(shared::hex::HexData* h, int steps = 1) {
  for (int i = 0; i < steps && h; ++i) h = h->neighbors[1];
  return h;
}

// The first hex of the world, column by column, for which `fits` holds; null when none does.
template <typename Fits>
shared::hex::HexData* FirstHex(HexWorld& world, Fits fits) {
  for (const auto& column : world._hexes)
    for (const auto& h : column)
      if (fits(h.get())) return h.get();
  return nullptr;
}

// The first free land hex whose partner (the hex `partner` names for it, or null) is free land
// too: the pair, or two nulls when the world has none.
template <typename Partner>
std::pair<shared::hex::HexData*, shared::hex::HexData*> FreeLandPair(HexWorld& world, Partner partner) {
  shared::hex::HexData* second = nullptr;
  shared::hex::HexData* first = FirstHex(world, [&](shared::hex::HexData* h) {
    second = FreeLand(h) ? partner(h) : nullptr;
    return FreeLand(second);
  });
  return {first, first ? second : nullptr};
}

}  // namespace tarnwick::vardo::testing
