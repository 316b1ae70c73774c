#pragma once
// The parameters of one island as saved games and peers carry them instead of its terrain, and their
// one-line form "id;hexSize;x/z;column/row;seed;shapeSeed;shape;factor;size;True|False".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

#include "model/EnumNames.h"
#include "model/HexPoint.h"

namespace tarnwick::shared::hex {

VARDO_ENUM(HexMapSizeEnum, Nothing, Small, Medium, Large, ExtraLarge)
VARDO_ENUM(HexMapShapeEnum, Square, Perlin, Radial, Round)

struct IslandLine {
  // Bounds of a sane line: far beyond any world the game makes, small enough that no allocation or
  // coordinate derived from them can overflow.
  static constexpr float kMaxHexSize = 1000.0f;
  static constexpr float kMaxOffset = 1.0e7f;
  static constexpr int kMaxHexOffset = 4096;

  int id = 0;
  float hexSize = 20;
  glm::vec2 offset{0.0f};  // world (x, z) of the island object
  HexPoint hexOffset;      // world hex of the island's column 0, row 0
  uint32_t seed = 0;
  uint32_t islandSeed = 0;
  HexMapShapeEnum shape = HexMapShapeEnum::Square;
  float islandFactor = 0;
  HexMapSizeEnum size = HexMapSizeEnum::Small;
  bool randomBiome = false;

  // Decimals with up to 7 significant digits.
  std::string ToString() const;
  // Lines come from files and peers: every field is checked before use. On failure the reason is in
  // `error` and nothing is returned.
  static std::optional<IslandLine> Parse(std::string_view line, std::string& error);

  bool operator==(const IslandLine&) const = default;
};

}  // namespace tarnwick::shared::hex
