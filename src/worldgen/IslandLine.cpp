#include "worldgen/IslandLine.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <unordered_set>

#include "model/HexWorld.h"
#include "worldgen/HexMap.h"

namespace tarnwick::shared::hex {

namespace {

// Bounds of a sane line: far beyond any world the game makes, small enough that no
// allocation or coordinate derived from them can overflow.
constexpr float kMaxHexSize = 1000.0f;
constexpr float kMaxOffset = 1.0e7f;
constexpr int kMaxHexOffset = 4096;

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return parts;
}

template <class T>
std::optional<T> ParseInteger(std::string_view text) {
  T value{};
  if (text.empty()) return std::nullopt;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ')) s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

}  // namespace

std::string FormatDecimal(float value) {
  if (value == 0.0f) return "0";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(value));
  std::string text(buffer);
  // %g already drops trailing zeros; only a bare "-0" needs care.
  if (text == "-0") text = "0";
  return text;
}

std::optional<float> ParseDecimal(std::string_view text) {
  std::string copy(text);
  for (char& c : copy)
    if (c == ',') c = '.';
  if (copy.empty() || copy.front() == '+') return std::nullopt;
  float value = 0;
  const auto [end, ec] = std::from_chars(copy.data(), copy.data() + copy.size(), value);
  if (ec != std::errc() || end != copy.data() + copy.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

IslandLine IslandLine::FromMap(const HexMap& map) {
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

std::string IslandLine::ToString() const {
  std::string s;
  s += std::to_string(id) + ";";
  s += FormatDecimal(hexSize) + ";";
  s += FormatDecimal(offset.x) + "/" + FormatDecimal(offset.y) + ";";
  s += std::to_string(hexOffset.x) + "/" + std::to_string(hexOffset.y) + ";";
  s += std::to_string(seed) + ";";
  s += std::to_string(islandSeed) + ";";
  s += std::string(hex::ToString(shape)) + ";";
  s += FormatDecimal(islandFactor) + ";";
  s += std::string(hex::ToString(size)) + ";";
  s += randomBiome ? "True" : "False";
  return s;
}

std::optional<IslandLine> IslandLine::Parse(std::string_view text, std::string& error) {
  const auto fail = [&](std::string why) -> std::optional<IslandLine> {
    error = "Island line refused (" + why + "): " + std::string(text.substr(0, 200));
    return std::nullopt;
  };
  const auto fields = Split(Trim(text), ';');
  if (fields.size() != 10) return fail("expected 10 fields, found " + std::to_string(fields.size()));
  IslandLine line;

  const auto id = ParseInteger<int>(fields[0]);
  if (!id || *id < 0) return fail("bad id");
  line.id = *id;

  const auto size = ParseDecimal(fields[1]);
  if (!size || !(*size > 0.0f) || *size > kMaxHexSize) return fail("bad hex size");
  line.hexSize = *size;

  const auto offset = Split(fields[2], '/');
  if (offset.size() != 2) return fail("bad offset");
  const auto ox = ParseDecimal(offset[0]), oz = ParseDecimal(offset[1]);
  if (!ox || !oz || std::fabs(*ox) > kMaxOffset || std::fabs(*oz) > kMaxOffset) return fail("bad offset");
  line.offset = {*ox, *oz};

  const auto hexOffset = Split(fields[3], '/');
  if (hexOffset.size() != 2) return fail("bad hex offset");
  const auto hx = ParseInteger<int>(hexOffset[0]), hy = ParseInteger<int>(hexOffset[1]);
  if (!hx || !hy || *hx < 0 || *hy < 0 || *hx > kMaxHexOffset || *hy > kMaxHexOffset)
    return fail("bad hex offset");
  line.hexOffset = HexPoint(*hx, *hy);

  const auto seed = ParseInteger<uint32_t>(fields[4]);
  const auto islandSeed = ParseInteger<uint32_t>(fields[5]);
  if (!seed || !islandSeed) return fail("bad seed");
  line.seed = *seed;
  line.islandSeed = *islandSeed;

  if (!hex::Parse(fields[6], line.shape)) return fail("bad shape");

  const auto factor = ParseDecimal(fields[7]);
  if (!factor) return fail("bad island factor");
  line.islandFactor = *factor;

  if (!hex::Parse(fields[8], line.size) || line.size == HexMapSizeEnum::Nothing) return fail("bad size");

  if (fields[9] == "True")
    line.randomBiome = true;
  else if (fields[9] == "False")
    line.randomBiome = false;
  else
    return fail("bad biome mode");
  return line;
}

bool IslandLine::FitsWorld(int worldHexWidth, int worldHexHeight, std::string& error) const {
  const int side = Hex::GetWidthFromHexMapSize(size);
  if (hexOffset.x < 0 || hexOffset.y < 0 || hexOffset.x + side > worldHexWidth ||
      hexOffset.y + side > worldHexHeight) {
    error = "Island line refused (island outside the world): " + ToString();
    return false;
  }
  return true;
}

std::unique_ptr<HexMap> IslandLine::MakeMap(HexWorld* world, HexIsland* island) const {
  auto map = std::make_unique<HexMap>(hexSize, offset, hexOffset, world, seed, islandSeed, shape,
                                      islandFactor, size, island, randomBiome);
  map->id = id;
  return map;
}

std::vector<const HexMap*> IslandsInScanOrder(const HexWorld& world) {
  std::vector<const HexMap*> order;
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
  for (const HexMap* map : islands) lines.push_back(IslandLine::FromMap(*map).ToString());
  return lines;
}

std::optional<std::vector<IslandLine>> ReadIslandSection(const std::vector<std::string>& section,
                                                         int worldHexWidth, int worldHexHeight,
                                                         std::string& error) {
  if (worldHexWidth <= 0 || worldHexHeight <= 0 || worldHexWidth > kMaxHexOffset ||
      worldHexHeight > kMaxHexOffset) {
    error = "Island section refused: bad world size";
    return std::nullopt;
  }
  if (section.empty()) {
    error = "Island section refused: no island count";
    return std::nullopt;
  }
  // At most one island per cell of 8 x 8 hexes.
  const int maxIslands = (worldHexWidth / 8) * (worldHexHeight / 8);
  const auto count = ParseInteger<int>(Trim(section.front()));
  if (!count || *count < 0 || *count > maxIslands || static_cast<size_t>(*count) != section.size() - 1) {
    error = "Island section refused: bad island count \"" + std::string(section.front().substr(0, 20)) + "\"";
    return std::nullopt;
  }
  std::vector<IslandLine> lines;
  std::vector<std::vector<bool>> taken(static_cast<size_t>(worldHexWidth),
                                       std::vector<bool>(static_cast<size_t>(worldHexHeight), false));
  for (size_t i = 1; i < section.size(); ++i) {
    auto line = IslandLine::Parse(section[i], error);
    if (!line || !line->FitsWorld(worldHexWidth, worldHexHeight, error)) return std::nullopt;
    const int side = Hex::GetWidthFromHexMapSize(line->size);
    for (int x = line->hexOffset.x; x < line->hexOffset.x + side; ++x)
      for (int y = line->hexOffset.y; y < line->hexOffset.y + side; ++y) {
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
