#pragma once
// The one-line record of an island's parameters that saved games and peers carry instead of its
// terrain: "id;hexSize;x/z;column/row;seed;shapeSeed;shape;factor;size;True|False".
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "model/HexPoint.h"
#include "model/SceneHandles.h"
#include "worldgen/Hex.h"

namespace tarnwick::shared::hex {

class HexMap;
class HexWorld;

struct IslandLine {
  int id = 0;
  float hexSize = 20;
  glm::vec2 offset{0.0f};
  HexPoint hexOffset;
  uint32_t seed = 0;
  uint32_t islandSeed = 0;
  HexMapShapeEnum shape = HexMapShapeEnum::Square;
  float islandFactor = 0;
  HexMapSizeEnum size = HexMapSizeEnum::Small;
  bool randomBiome = false;

  // The values of the map's last generation.
  static IslandLine FromMap(const HexMap& map);
  std::string ToString() const;
  // Lines come from files and peers: every field is checked before use. On failure the
  // reason is in `error` and nothing is returned.
  static std::optional<IslandLine> Parse(std::string_view line, std::string& error);
  // The island lies inside a world of the given size in hexes.
  bool FitsWorld(int worldHexWidth, int worldHexHeight, std::string& error) const;
  // A map built from the line, ready for Generate.
  std::unique_ptr<HexMap> MakeMap(HexWorld* world, HexIsland* island) const;

  bool operator==(const IslandLine&) const = default;
};

// Up to 7 significant digits, a point as separator, no trailing zeros.
std::string FormatDecimal(float value);
// Accepts a point or a comma as separator; no grouping, nothing after the number.
std::optional<float> ParseDecimal(std::string_view text);

// The islands of a world in the order their first hex is met scanning rows upwards, columns
// ascending; the ocean map is left out.
std::vector<const HexMap*> IslandsInScanOrder(const HexWorld& world);
// The island section of a generated world: the count, then one line per island.
std::vector<std::string> WriteIslandSection(const HexWorld& world);
// Reads a section for a world of the given size: the count must match the lines, every line
// must parse and lie inside the world, and no two islands may share a hex. All or nothing.
std::optional<std::vector<IslandLine>> ReadIslandSection(const std::vector<std::string>& section,
                                                         int worldHexWidth, int worldHexHeight,
                                                         std::string& error);

}  // namespace tarnwick::shared::hex
