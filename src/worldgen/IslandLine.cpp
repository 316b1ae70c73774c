/*
 * Turns island maps into lines of a saved world and back. WriteIslandSection collects the distinct
 * maps found on the world's hexes and puts their count before their lines. ReadIslandSection takes
 * such a section apart, checking the count first, then parse, bounds and overlap line by line. An
 * accepted line becomes a map again through MakeMap. Refusals come back as false or an empty
 * optional, with the reason in the caller's error string.
 */
#include "worldgen/IslandLine.h"

#include <memory>
#include <unordered_set>

#include "model/HexWorld.h"
#include "model/TextCodec.h"
#include "worldgen/HexMap.h"

namespace tarnwick::shared::hex {

IslandLine IslandLineOf(const HexMap& map) {
  IslandLine line;
  line.id = map.id;
  line.hexSize = map._tile_s;
  line.offset = map.offset;
  line.hexOffset = map.hexOffset;
  line.seed = map._seed;
  line.islandSeed = map._islandSeed;
  line.shape = map._shape;
  line.islandFactor = map._islandFactor;
  line.size = map._mapSize;
  line.randomBiome = map._randomBiome;
  return line;
}

bool FitsWorld(const IslandLine& line, int worldHexWidth, int worldHexHeight, std::string& error) {
  const int side = Hex::GetWidthFromHexMapSize(line.size);
  const HexPoint& at = line.hexOffset;
  // Touching the far edge is allowed: with a side of 16 in a world 64 wide, x = 48 passes because
  // 48 + 16 = 64, while x = 49 is refused.
  if (at.x < 0 || at.y < 0 || at.x + side > worldHexWidth || at.y + side > worldHexHeight) {
    error = "Island line refused (island outside the world): " + line.ToString();
    return false;
  }
  return true;
}

std::unique_ptr<HexMap> MakeMap(const IslandLine& line, HexWorld* world, HexIsland* island) {
  auto map =
      std::make_unique<HexMap>(line.hexSize, line.offset, line.hexOffset, world, line.seed, line.islandSeed,
                               line.shape, line.islandFactor, line.size, island, line.randomBiome);
  // The constructor takes no id, so it is carried over separately; without this the map would not
  // match its line.
  map->id = line.id;
  return map;
}

std::vector<const HexMap*> IslandsInScanOrder(const HexWorld& world) {
  std::vector<const HexMap*> order;
  // The result's order comes from the vector alone, so it does not vary with the pointer values
  // hashed here.
  std::unordered_set<const HexMap*> seen;  // membership only
  for (int y = 0; y < world.worldHexHeight(); ++y)
    for (int x = 0; x < world.worldHexWidth(); ++x) {
      const HexData* hex = world.GetHexData(x, y);
      if (!hex || !hex->map || hex->map->_mapSize == HexMapSizeEnum::Nothing) continue;
      if (seen.insert(hex->map).second) order.push_back(hex->map);
    }
  return order;
}

std::vector<std::string> WriteIslandSection(const HexWorld& world) {
  const auto islands = IslandsInScanOrder(world);
  std::vector<std::string> lines{std::to_string(islands.size())};
  for (const HexMap* map : islands) lines.push_back(IslandLineOf(*map).ToString());
  return lines;
}

std::optional<std::vector<IslandLine>> ReadIslandSection(const std::vector<std::string>& section,
                                                         int worldHexWidth, int worldHexHeight,
                                                         std::string& error) {
  // Must come before the sizes are cast to size_t for the grid below, where a negative one would
  // turn into a huge allocation.
  if (worldHexWidth <= 0 || worldHexHeight <= 0 || worldHexWidth > IslandLine::kMaxHexOffset ||
      worldHexHeight > IslandLine::kMaxHexOffset) {
    error = "Island section refused: bad world size";
    return std::nullopt;
  }
  if (section.empty()) {
    error = "Island section refused: no island count";
    return std::nullopt;
  }
  // At most one island per cell of 8 x 8 hexes.
  const int maxIslands = (worldHexWidth / 8) * (worldHexHeight / 8);
  const auto count = text::TryParseInt(section.front());
  // The sign is tested before the cast to size_t. Integer division drops partial cells: a 20 x 20
  // world allows 2 * 2 = 4 islands. A section holding just "0" is valid and gives an empty list.
  if (!count || *count < 0 || *count > maxIslands || static_cast<size_t>(*count) != section.size() - 1) {
    error = "Island section refused: bad island count \"" + std::string(section.front().substr(0, 20)) + "\"";
    return std::nullopt;
  }
  std::vector<IslandLine> lines;
  // One flag per hex, indexed x first, then y.
  std::vector<std::vector<bool>> taken(static_cast<size_t>(worldHexWidth),
                                       std::vector<bool>(static_cast<size_t>(worldHexHeight), false));
  for (size_t i = 1; i < section.size(); ++i) {
    auto line = IslandLine::Parse(section[i], error);
    // FitsWorld has to pass before the marking loops, which index the grid without a bounds check
    // of their own.
    if (!line || !FitsWorld(*line, worldHexWidth, worldHexHeight, error)) return std::nullopt;
    const int side = Hex::GetWidthFromHexMapSize(line->size);
    for (int x = line->hexOffset.x; x < line->hexOffset.x + side; ++x)
      for (int y = line->hexOffset.y; y < line->hexOffset.y + side; ++y) {
        // An island claims its whole square of side x side hexes, so two squares meeting in a
        // single corner hex are enough to refuse the section.
        if (taken[static_cast<size_t>(x)][static_cast<size_t>(y)]) {
          error = "Island section refused (islands overlap): " + line->ToString();
          return std::nullopt;
        }
        taken[static_cast<size_t>(x)][static_cast<size_t>(y)] = true;
      }
    lines.push_back(*line);
  }
  return lines;
}

}  // namespace tarnwick::shared::hex
