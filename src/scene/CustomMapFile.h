#pragma once
// The custom map file drawn in the map editor: its text, its "###" transfer form and its checked reading.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "net/Party.h"
#include "worldgen/CustomTiles.h"

namespace tarnwick::shared::hex {

using net::WorldSizeEnum;

// Files larger than this are no map of ours and are refused unread (a full large map is well
// under a megabyte).
inline constexpr std::uintmax_t kMaxCustomMapBytes = 8u << 20;

// One island line: its tile strings (the count, the triples and the empty entry after the last
// ";") and the hexes they list, in line order.
struct CustomMapIsland {
  std::vector<std::string> tiles;
  std::vector<CustomMapHex> hexes;
};

struct CustomMap {
  WorldSizeEnum size = WorldSizeEnum::Large;
  std::vector<CustomMapIsland> islands;
};

// 128, 96 or 64 hexes a side.
int HexesPerSide(WorldSizeEnum size);

// The file's text: a byte-order mark, then "1.0", the island count, the size name and one line
// per island, each line ended by a line feed.
std::string WriteCustomMapText(WorldSizeEnum size, const std::vector<std::vector<CustomMapHex>>& islands);
// Writes the text through a temporary file renamed over the target. Throws CustomMapError.
void SaveCustomMapFile(const std::filesystem::path& file, WorldSizeEnum size,
                       const std::vector<std::vector<CustomMapHex>>& islands);

// Every line of the text followed by "###" in place of its line break.
std::string ToTransferForm(std::string_view text);
// The receivers' side: each "###" becomes "\r\n".
std::string FromTransferForm(std::string_view transfer);
// The transfer form of a map file. Throws CustomMapError.
std::string GetMapFileContent(const std::filesystem::path& file);

// The whole text, checked before anything is built from it: the count, the size, the first
// `count` island lines (lines beyond the count are not read). Throws CustomMapError.
CustomMap ReadCustomMapText(std::string_view text);
// The file, read whole under the size bound, then as above. Throws CustomMapError.
CustomMap ReadCustomMapFile(const std::filesystem::path& file);

}  // namespace tarnwick::shared::hex
