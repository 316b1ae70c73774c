/*
 * Reduces a world to one hash and one text line, so that two worlds can be compared without
 * looking at their maps. HashWorld mixes the size, then the hexes row by row, then the island
 * parameters; SummarizeWorld counts land by biome and ends its line with that hash.
 */
#include "scene/HeadlessNewWorld.h"

#include <cstdio>
#include <string_view>

#include "engine/Hash.h"
#include "scene/HexWorld.h"
#include "scene/WorldBuilder.h"
#include "worldgen/IslandLine.h"

namespace tarnwick::vardo {

using namespace shared::hex;

namespace {

using engine::fnv::Mix;

bool IsLand(BiomeEnum b) { return b != BiomeEnum::Ocean && b != BiomeEnum::Lake; }

}  // namespace

// The hash depends on order: changing what is mixed, or when, changes the hash of every world.
uint64_t HashWorld(const HexWorld& world) {
  uint64_t h = engine::fnv::kOffset;
  Mix(h, static_cast<uint64_t>(world.worldHexWidth()));
  Mix(h, static_cast<uint64_t>(world.worldHexHeight()));
  for (int y = 0; y < world.worldHexHeight(); ++y)
    for (int x = 0; x < world.worldHexWidth(); ++x) {
      const HexData* hex = world.GetHexData(x, y);
      if (!hex) {
        // A missing hex mixes in a marker, so a gap still counts towards the hash.
        Mix(h, 0xffffffffu);
        continue;
      }
      Mix(h, static_cast<uint64_t>(hex->biome.value()));
      Mix(h, static_cast<uint64_t>(hex->resourceType));
      Mix(h, hex->hasRiver ? 1u : 0u);
    }
  // The islands' parameters without their ids, which count up through the process.
  for (const HexMap* map : IslandsInScanOrder(world)) {
    IslandLine line = IslandLineOf(*map);
    line.id = 0;
    Mix(h, line.ToString());
  }
  return h;
}

std::string SummarizeWorld(const HexWorld& world) {
  // Sixteen slots; the mask below keeps the index inside them.
  int counts[16] = {};
  for (int y = 0; y < world.worldHexHeight(); ++y)
    for (int x = 0; x < world.worldHexWidth(); ++x)
      if (const HexData* hex = world.GetHexData(x, y); hex && IsLand(hex->biome))
        ++counts[static_cast<int>(hex->biome.value()) & 15];
  std::string land;
  for (int b = 0; b < 16; ++b) {
    const auto biome = static_cast<BiomeEnum>(b);
    const std::string_view name = ToString(biome);
    // Values without a name and water are skipped, but a land biome with no hexes is still listed
    // with 0.
    if (name.empty() || !IsLand(biome)) continue;
    if (!land.empty()) land += ",";
    land += std::string(name) + "=" + std::to_string(counts[b]);
  }
  // Sixteen hex digits and the terminating zero.
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(HashWorld(world)));
  return "size " + std::to_string(world.worldHexWidth()) + "x" + std::to_string(world.worldHexHeight()) +
         " islands " + std::to_string(world.builder().islands().size()) + " land " + land + " rivers " +
         std::to_string(world.builder().riverCount()) + " hash " + hash;
}

}  // namespace tarnwick::vardo
