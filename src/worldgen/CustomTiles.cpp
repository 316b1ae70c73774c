/*
 * Splits an island line at its semicolons and turns the pieces into checked hexes, stopping with a
 * CustomMapError at the first bad one.
 */
#include "worldgen/CustomTiles.h"

#include <charconv>
#include <system_error>

namespace tarnwick::shared::hex {

// A leading minus is read, but a plus or a blank fails. "12a" returns false yet leaves 12 in out.
bool ParseDecimal(std::string_view s, int& out) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

// Empty pieces are kept: "a;;b" gives three strings and an empty line gives one.
std::vector<std::string> SplitTiles(std::string_view line) {
  std::vector<std::string> tiles;
  size_t start = 0;
  for (;;) {
    const size_t at = line.find(';', start);
    tiles.emplace_back(
        line.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return tiles;
}

std::vector<CustomMapHex> ParseIslandTiles(const std::vector<std::string>& tiles, int side) {
  std::vector<CustomMapHex> hexes;
  // A lone last entry, such as the empty one after a closing ";", is ignored, while two left over
  // throw below.
  for (size_t i = 1; i + 1 < tiles.size(); i += 3) {
    if (i + 2 >= tiles.size()) throw CustomMapError("a hex is cut short after \"" + tiles[i] + "\"");
    CustomMapHex h;
    if (!Parse(tiles[i], h.biome)) throw CustomMapError("\"" + tiles[i] + "\" is no terrain");
    if (!ParseDecimal(tiles[i + 1], h.x) || !ParseDecimal(tiles[i + 2], h.y))
      throw CustomMapError("\"" + tiles[i + 1] + ";" + tiles[i + 2] + "\" is no column and row");
    if (h.x < 0 || h.y < 0 || h.x >= side || h.y >= side)
      throw CustomMapError("the hex " + tiles[i + 1] + ", " + tiles[i + 2] + " lies outside a world of " +
                           std::to_string(side) + " hexes a side");
    hexes.push_back(h);
  }
  return hexes;
}

}  // namespace tarnwick::shared::hex
