#pragma once
// Island lines of generated maps, and the island section of a saved world.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/IslandLine.h"
#include "model/SceneHandles.h"
#include "worldgen/Hex.h"

namespace tarnwick::shared::hex {

class HexMap;
class HexWorld;

// The values of the map's last generation.
IslandLine IslandLineOf(const HexMap& map);
// The island lies inside a world of the given size in hexes.
bool FitsWorld(const IslandLine& line, int worldHexWidth, int worldHexHeight, std::string& error);
// A map built from the line, ready for Generate.
std::unique_ptr<HexMap> MakeMap(const IslandLine& line, HexWorld* world, HexIsland* island);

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
