/*
 * Turns a drawn map into text and back into checked islands. Writing puts the version, island
 * count and size name ahead of the island lines. Reading takes the file whole, splits it into
 * lines, settles the count and size, and then parses the islands against the side length that the
 * size gives. Whatever fails on the way is thrown as a CustomMapError, so callers handle a single
 * kind of error. The "###" form carries the same lines with their breaks replaced.
 */
#include "scene/CustomMapFile.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/Paths.h"
#include "model/Global.h"

namespace tarnwick::shared::hex {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Lines of "\n", "\r\n" or "\r"; a final line break ends the last line without starting another.
std::vector<std::string_view> Lines(std::string_view text) {
  // The mark has to go first, or it would stick to the first line. The returned views point into
  // the caller's text, which must outlive them.
  if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

}  // namespace

int HexesPerSide(WorldSizeEnum size) { return 8 * net::CellsOfWorldSize(size); }

std::string WriteCustomMapText(WorldSizeEnum size, const std::vector<std::vector<CustomMapHex>>& islands) {
  std::ostringstream out;
  out << kBom << vardo::Global::mapVersion << '\n' << islands.size() << '\n' << ToString(size) << '\n';
  for (const auto& island : islands) {
    // The ";" after every field leaves an empty entry at the end when the line is split: two hexes
    // give 1 + 2 * 3 + 1 = 8 entries.
    out << island.size() << ';';
    for (const CustomMapHex& h : island) out << ToString(h.biome) << ';' << h.x << ';' << h.y << ';';
    out << '\n';
  }
  return out.str();
}

void SaveCustomMapFile(const std::filesystem::path& file, WorldSizeEnum size,
                       const std::vector<std::vector<CustomMapHex>>& islands) {
  if (!engine::WriteFileAtomically(file, WriteCustomMapText(size, islands)))
    throw CustomMapError("the map could not be written to " + file.string());
}

std::string ToTransferForm(std::string_view text) {
  std::string out;
  for (std::string_view line : Lines(text)) {
    out += line;
    out += "###";
  }
  return out;
}

std::string FromTransferForm(std::string_view transfer) {
  std::string out;
  for (size_t i = 0; i < transfer.size();) {
    // Matching runs from the left and skips what it matched, so "####" becomes a line break and
    // one "#". Near the end compare sees fewer than three characters and finds no match.
    if (transfer.compare(i, 3, "###") == 0) {
      out += "\r\n";
      i += 3;
    } else {
      out += transfer[i++];
    }
  }
  return out;
}

namespace {

std::string ReadWhole(const std::filesystem::path& file) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) throw CustomMapError("the map " + file.filename().string() + " cannot be opened");
  // Checked before the buffer is allocated, so an oversized file costs no memory.
  if (size > kMaxCustomMapBytes)
    throw CustomMapError("the map " + file.filename().string() + " is too large");
  std::ifstream in(file, std::ios::binary);
  std::string text(static_cast<size_t>(size), '\0');
  // Fails as well when the stream did not open or the file has shrunk since its size was taken.
  if (!in.read(text.data(), static_cast<std::streamsize>(size)))
    throw CustomMapError("the map " + file.filename().string() + " cannot be read");
  return text;
}

}  // namespace

std::string GetMapFileContent(const std::filesystem::path& file) { return ToTransferForm(ReadWhole(file)); }

CustomMap ReadCustomMapText(std::string_view text) {
  const std::vector<std::string_view> lines = Lines(text);
  if (lines.size() < 3) throw CustomMapError("the map's first three lines are missing");
  int count = 0;
  if (!ParseDecimal(lines[1], count) || count < 0)
    throw CustomMapError("\"" + std::string(lines[1]) + "\" is no number of islands");
  CustomMap map;
  if (!Parse(lines[2], map.size)) throw CustomMapError("\"" + std::string(lines[2]) + "\" is no world size");
  // The subtraction cannot wrap, because fewer than three lines were refused above.
  if (static_cast<size_t>(count) > lines.size() - 3)
    throw CustomMapError("the map lists " + std::to_string(count) + " islands but holds " +
                         std::to_string(lines.size() - 3));
  const int side = HexesPerSide(map.size);
  for (int i = 0; i < count; ++i) {
    CustomMapIsland island;
    island.tiles = SplitTiles(lines[3 + static_cast<size_t>(i)]);
    try {
      island.hexes = ParseIslandTiles(island.tiles, side);
    } catch (const CustomMapError& e) {
      throw CustomMapError("island " + std::to_string(i + 1) + ": " + e.what());
    }
    map.islands.push_back(std::move(island));
  }
  return map;
}

CustomMap ReadCustomMapFile(const std::filesystem::path& file) { return ReadCustomMapText(ReadWhole(file)); }

}  // namespace tarnwick::shared::hex
