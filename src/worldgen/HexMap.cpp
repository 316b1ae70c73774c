/*
 * Generates the hex polygons of one island and gives each a biome and terrain blend weights.
 * BuildGraph clears the old state, restarts both random streams and takes over the lists of a new
 * graph. Biomes then come from elevation and moisture or from a percentage draw, and Bookkeep
 * enters each polygon in the grid. Only after that can the weights be worked out, since they read
 * the biomes of neighbours through the grid.
 */
#include "worldgen/HexMap.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "model/HexWorld.h"

namespace tarnwick::shared::hex {

using generator::map::Graph;
using generator::map::Point2f;
using generator::map::Rect;
using generator::map::Voronoi;
using Climate = HexWorldParam::WorldClimatEnum;

HexMap::HexMap() = default;

HexMap::HexMap(float tile_size, glm::vec2 offset_, HexPoint hexOffset_, HexWorld* world_, uint32_t seed,
               uint32_t islandSeed, HexMapShapeEnum shape, float islandFactor, HexMapSizeEnum mapSize,
               HexIsland* parent_, bool randomBiome)
    : world(world_),
      parent(parent_),
      offset(offset_),
      hexOffset(hexOffset_),
      _seed(seed),
      _islandSeed(islandSeed),
      _random(std::make_unique<utils::Random>(seed)),
      _randomMountain(std::make_unique<utils::Random>(seed)),
      _shape(shape),
      _islandFactor(islandFactor),
      _mapSize(mapSize),
      _randomBiome(randomBiome) {
  _tile_s = tile_size;
  _tile_s_med = tile_size * 0.5f;
  _tile_w = (tile_size + tile_size) * 0.8660254f;
  _tile_w_med = _tile_w * 0.5f;
  // Rows overlap by a quarter of the hex height, so their pitch is three quarters of it: a tile
  // size of 20 gives height 40, row pitch 30 and width about 34.64.
  _tile_h_75 = (tile_size + tile_size) * 0.75f;
  _tile_height = tile_size + tile_size;
  // Must come before reset, which sizes both grids from width and height.
  width = height = Hex::GetWidthFromHexMapSize(mapSize);
  reset();
}

void HexMap::reset() {
  edges.clear();
  centers.clear();
  corners.clear();
  // The lists that point into the store are emptied before the store is released.
  graphStore.reset();
  lstBorders.clear();
  lstHexes.clear();
  preparedTerrain.reset();
  centersCoord.assign(static_cast<size_t>(width),
                      std::vector<std::shared_ptr<Center>>(static_cast<size_t>(height)));
  ptHexes.assign(static_cast<size_t>(width),
                 std::vector<std::shared_ptr<HexData>>(static_cast<size_t>(height)));
  // The diagram builder keeps no pools between islands.
}

std::vector<Point2f> HexMap::GeneratePointyHexagon(int S, int width, int height) {
  return Graph::LatticeSites(S, width, height);
}

// Restarting both streams from the seed makes a repeated generation draw the same numbers as the
// first.
void HexMap::BuildGraph() {
  reset();
  _random = std::make_unique<utils::Random>(_seed);
  _randomMountain = std::make_unique<utils::Random>(_seed);
  // Every island of a size has the same sites, so the same diagram and links: copied, not rebuilt.
  // A map drawn at another width makes its own.
  const int side = Hex::GetWidthFromHexMapSize(_mapSize);
  // The two cases use different constructors, so the graph is created in place inside the chosen
  // branch.
  std::optional<Graph> built;
  if (width == side && height == side) {
    built.emplace(_mapSize, _lakeThreshold, _islandSeed, _shape, _tile_s, _islandFactor);
  } else {
    const int S = Hex::GetSizeFromHexMapSize(_mapSize);
    const std::vector<Point2f> sites = GeneratePointyHexagon(S);
    Voronoi diagram(sites, Rect{0.0f, 0.0f, static_cast<float>(S), static_cast<float>(S)});
    built.emplace(sites, diagram, S, S, _lakeThreshold, _mapSize, _islandSeed, _shape, _tile_s,
                  _islandFactor);
  }
  Graph& graph = *built;
  centers = std::move(graph.centers);
  // The store has to move along with the lists, or corners and edges would point into memory
  // released with the local graph.
  graphStore = std::move(graph.store);
  corners = std::move(graph.corners);
  edges = std::move(graph.edges);
}

// Weights come last because a corner blends biomes of up to three hexes, which must all be decided
// by then.
void HexMap::Generate() {
  BuildGraph();
  if (_randomBiome)
    AssignRandomBiomes();
  else
    AssignBiomes();
  SetTextureSplatting();
}

void HexMap::GenerateHexData() {
  BuildGraph();
  if (_randomBiome)
    AssignRandomBiomesFromParams();
  else
    AssignBiomesFromParams();
  for (int i = 0; i < height; ++i) {
    for (int j = 0; j < width; ++j) {
      // Polygons are stored row by row while ptHexes is indexed by column first, hence the swapped
      // order below. A position past the end of the list becomes Ocean.
      const size_t k = static_cast<size_t>(i) * static_cast<size_t>(width) + static_cast<size_t>(j);
      BiomeEnum biome = k < centers.size() ? centers[k]->biome : BiomeEnum::Ocean;
      ptHexes[static_cast<size_t>(j)][static_cast<size_t>(i)] =
          std::make_shared<HexData>(j, i, this, HexTypeEnum::SevenVertices, biome);
    }
  }
}

// The grid owns the polygon, so the returned pointer holds only until reset empties the grid.
// Later calls for a cell give the same polygon.
Center* HexMap::GetCenter(int x, int y) {
  if (x < 0 || y < 0 || x >= width || y >= height) return nullptr;
  auto& cell = centersCoord[static_cast<size_t>(x)][static_cast<size_t>(y)];
  if (!cell) {
    cell = std::make_shared<Center>();
    cell->biome = BiomeEnum::Ocean;
    cell->point = {static_cast<float>(x), static_cast<float>(y)};
    cell->x = x;
    cell->y = y;
  }
  return cell.get();
}

// Links are cleared before the graph goes, because the polygons live on in centersCoord. Both
// streams are null afterwards until BuildGraph makes them again.
void HexMap::ClearVariables() {
  _random.reset();
  _randomMountain.reset();
  for (auto& c : centers) {
    c->neighbors.clear();
    c->borders.clear();
    c->corners.clear();
  }
  centers.clear();
  corners.clear();
  edges.clear();
  graphStore.reset();
}

// Expects p to be the polygon at r * width + c in centers: with width 8, row 2 and column 3 give
// index 19. The grid cell shares ownership with that list, and isOdd later selects the neighbour
// steps in Splat.
void HexMap::Bookkeep(Center& p, int r, int c) {
  p.hexIndex = r * width + c;
  p.isOdd = r % 2 == 1;
  p.x = c;
  p.y = r;
  centersCoord[static_cast<size_t>(c)][static_cast<size_t>(r)] = centers[static_cast<size_t>(p.hexIndex)];
}

// Returns a reference, so the fallback is a static object that outlives the call.
const HexWorldParam& HexMap::WorldParams() const {
  if (world && world->worldParam) return *world->worldParam;
  static const HexWorldParam defaults(false);
  return defaults;
}

void HexMap::AssignBiomes() { AssignByClimate(WorldParams().worldClimat()); }

void HexMap::AssignBiomesFromParams() {
  AssignByClimate(localParam ? localParam->worldClimat() : Climate::Normal);
}

// Takes nothing from _random, so after this mode the stream still stands at its start, unlike
// after AssignRandom.
void HexMap::AssignByClimate(Climate climate) {
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c) {
      Center& p = *centers[static_cast<size_t>(r * width + c)];
      p.biome = DecideBiome(p, climate);
      Bookkeep(p, r, c);
    }
}

void HexMap::AssignRandomBiomes() { AssignRandom(WorldParams()); }

void HexMap::AssignRandomBiomesFromParams() {
  static const HexWorldParam defaults(false);
  AssignRandom(localParam ? *localParam : defaults);
}

// The draw picks an entry of a table holding each biome as many times as its
// percentage, in a fixed order; the table is walked by ranges instead of built.
// With no entry at all (every percentage 0) nothing is drawn and land is Plain.
void HexMap::AssignRandom(const HexWorldParam& param) {
  // The order of entries is part of the result: with the same seed, another order gives other
  // biomes.
  const std::pair<BiomeEnum, int> table[] = {
      {BiomeEnum::Desert, param.desertPercent},     {BiomeEnum::Tundra, param.tundraPercent},
      {BiomeEnum::Mountain, param.mountainPercent}, {BiomeEnum::Plain, param.plainPercent},
      {BiomeEnum::Grassland, param.grassPercent},   {BiomeEnum::Forest, param.forestPercent},
      {BiomeEnum::Jungle, param.junglePercent},     {BiomeEnum::Lake, param.lakePercent},
      {BiomeEnum::Marsh, param.marshPercent}};
  int64_t total = 0;
  // Negative percentages count as 0, and the sum need not be 100, since the draw runs over
  // whatever total results.
  for (const auto& e : table) total += std::max(e.second, 0);
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c) {
      Center& p = *centers[static_cast<size_t>(r * width + c)];
      if (p.ocean)
        p.biome = BiomeEnum::Ocean;
      else if (total <= 0)
        p.biome = BiomeEnum::Plain;
      else {
        // Ocean hexes skip this draw, so the numbers used depend on the count of land hexes. With
        // Desert 10 and Tundra 20, a k of 15 passes Desert, becomes 5 and falls in Tundra.
        int64_t k = _random->NextUIntRange(0, static_cast<double>(total - 1));
        p.biome = table[8].first;
        for (const auto& e : table) {
          if (k < std::max(e.second, 0)) {
            p.biome = e.first;
            break;
          }
          k -= std::max(e.second, 0);
        }
      }
      Bookkeep(p, r, c);
    }
}

BiomeEnum HexMap::GetBiome(const Center& p) const { return DecideBiome(p, WorldParams().worldClimat()); }

BiomeEnum HexMap::GetBiomeFromParams(const Center& p) const {
  return DecideBiome(p, localParam ? localParam->worldClimat() : Climate::Normal);
}

// Tests run in order and the first match wins, so ocean comes before other water, and water before
// any land rule. Comparisons are strict: an elevation of exactly 0.8 is not yet high ground. Under
// Normal, elevation 0.5 and moisture 0.7 give Forest; under Barren the same hex is Plain.
BiomeEnum HexMap::DecideBiome(const Center& p, Climate climate) {
  struct Thresholds {
    double marsh, mountainM, tundraHighM, tundraM, wetM, grassM, plainM;
  };
  // Barren, Normal (and every other climate), Wet.
  static constexpr Thresholds kBarren{0.1, 0.5, 0.1, 0.8, 0.9, 0.8, 0.6};
  static constexpr Thresholds kNormal{0.1, 0.5, 0.33, 0.66, 0.64, 0.32, 0.04};
  static constexpr Thresholds kWet{0.2, 0.7, 0.5, 0.3, 0.5, 0.2, 0.02};
  const Thresholds& t = climate == Climate::Barren ? kBarren : climate == Climate::Wet ? kWet : kNormal;
  const double e = p.elevation, m = p.moisture;
  if (p.ocean) return BiomeEnum::Ocean;
  if (p.water) {
    if (e < t.marsh) return BiomeEnum::Marsh;
    if (e > 0.8) return BiomeEnum::Ice;
    return BiomeEnum::Lake;
  }
  if (e > 0.8) {
    // Wet asks for more moisture here than the other climates: at 0.6 Normal gives Mountain, while
    // Wet gives Tundra.
    if (m > t.mountainM) return BiomeEnum::Mountain;
    if (m > t.tundraHighM) return BiomeEnum::Tundra;
    return BiomeEnum::Plain;
  }
  if (e > 0.6) return m > t.tundraM ? BiomeEnum::Tundra : BiomeEnum::Desert;
  if (m > t.wetM) return e > 0.3 ? BiomeEnum::Forest : BiomeEnum::Jungle;
  if (m > t.grassM) return BiomeEnum::Grassland;
  if (m > t.plainM) return BiomeEnum::Plain;
  return BiomeEnum::Desert;
}

namespace {
enum class Group { Plain, Grass, Desert, Tundra, Marsh, Hill, Mountain };
// Several biomes share one set of weights. Ocean and Lake are blended as Hill, and Ice, like any
// value not listed, falls to Plain.
Group GroupOf(BiomeEnum b) {
  switch (b) {
    case BiomeEnum::Ocean:
    case BiomeEnum::Lake:
    case BiomeEnum::Hill:
      return Group::Hill;
    case BiomeEnum::Marsh:
      return Group::Marsh;
    case BiomeEnum::Mountain:
      return Group::Mountain;
    case BiomeEnum::Grassland:
    case BiomeEnum::Forest:
    case BiomeEnum::Jungle:
      return Group::Grass;
    case BiomeEnum::Desert:
      return Group::Desert;
    case BiomeEnum::Tundra:
      return Group::Tundra;
    default:
      return Group::Plain;
  }
}
// The seven values have the same type, so the compiler cannot notice two of them swapped; every
// caller must keep this order.
template <class T>
T Pick(BiomeEnum b, T plain, T grass, T desert, T tundra, T marsh, T hill, T mountain) {
  switch (GroupOf(b)) {
    case Group::Grass:
      return grass;
    case Group::Desert:
      return desert;
    case Group::Tundra:
      return tundra;
    case Group::Marsh:
      return marsh;
    case Group::Hill:
      return hill;
    case Group::Mountain:
      return mountain;
    default:
      return plain;
  }
}
}  // namespace

glm::vec2 HexMap::GetUVFromBiome(BiomeEnum b) const {
  return Pick(b, plainUV, grassUV, desertUV, tundraUV, marshUV, hillUV, mountainUV);
}
glm::vec4 HexMap::GetColorFromBiome(BiomeEnum b) const {
  return Pick(b, plainColor, grassColor, desertColor, tundraColor, marshColor, hillColor, mountainColor);
}
glm::vec2 HexMap::GetHalfUVFromBiome(BiomeEnum b) const {
  return Pick(b, plainHalfUV, grassHalfUV, desertHalfUV, tundraHalfUV, marshHalfUV, hillHalfUV,
              mountainHalfUV);
}
glm::vec4 HexMap::GetHalfColorFromBiome(BiomeEnum b) const {
  return Pick(b, plainHalfColor, grassHalfColor, desertHalfColor, tundraHalfColor, marshHalfColor,
              hillHalfColor, mountainHalfColor);
}
glm::vec2 HexMap::GetThirdUVFromBiome(BiomeEnum b) const {
  return Pick(b, plainThirdUV, grassThirdUV, desertThirdUV, tundraThirdUV, marshThirdUV, hillThirdUV,
              mountainThirdUV);
}
glm::vec4 HexMap::GetThirdColorFromBiome(BiomeEnum b) const {
  return Pick(b, plainThirdColor, grassThirdColor, desertThirdColor, tundraThirdColor, marshThirdColor,
              hillThirdColor, mountainThirdColor);
}

namespace {
// Every biome, and one more slot for a value outside them (weighted as plain land).
constexpr int kBiomeCount = static_cast<int>(BiomeEnum::Tundra) + 2;
// The weights of every biome for one, two and three biomes meeting, looked up once per island.
struct SplatTable {
  glm::vec2 uv[3][kBiomeCount];
  glm::vec4 colour[3][kBiomeCount];
};
}  // namespace

// The first index is the number of biomes meeting, less one. The last biome slot is a value past
// the enum, which GroupOf sends to Plain.
static void FillSplatTable(const HexMap& m, SplatTable& t) {
  for (int b = 0; b < kBiomeCount; ++b) {
    const auto biome = static_cast<BiomeEnum>(b);
    t.uv[0][b] = m.GetUVFromBiome(biome);
    t.colour[0][b] = m.GetColorFromBiome(biome);
    t.uv[1][b] = m.GetHalfUVFromBiome(biome);
    t.colour[1][b] = m.GetHalfColorFromBiome(biome);
    t.uv[2][b] = m.GetThirdUVFromBiome(biome);
    t.colour[2][b] = m.GetThirdColorFromBiome(biome);
  }
}

// Needs x, y and isOdd as set by Bookkeep, and the neighbours' biomes already decided.
static void Splat(HexMap& m, Center& c, const SplatTable& t) {
  Center* around[6];
  for (int d = 0; d < 6; ++d) {
    const int* step = Center::kNeighborStep[c.isOdd ? 1 : 0][d];
    // Off the map this is null, and the corners on that side then blend fewer hexes.
    around[d] = m.GetCenter(c.x + step[0], c.y + step[1]);
  }
  auto index = [](BiomeEnum b) {
    const int i = static_cast<int>(b);
    return i >= 0 && i < kBiomeCount ? i : kBiomeCount - 1;
  };
  for (int k = 0; k < 6; ++k) {
    BiomeEnum distinct[3];
    int count = 0;
    distinct[count++] = c.biome;
    // Corner k is shared with neighbours k - 1 and k; adding 5 instead of taking 1 away keeps the
    // index from going negative at corner 0. With the hex itself that makes at most three biomes,
    // the size of distinct.
    for (Center* n : {around[(k + 5) % 6], around[k]}) {
      if (!n) continue;
      bool seen = false;
      for (int i = 0; i < count; ++i) seen = seen || distinct[i] == n->biome;
      if (!seen) distinct[count++] = n->biome;
    }
    glm::vec2 uv{0.0f};
    glm::vec4 colour{0.0f};
    if (count == 1) {
      uv = t.uv[0][index(c.biome)];
      colour = t.colour[0][index(c.biome)];
    } else {
      // Each distinct biome counts once, however many hexes have it. Grassland beside two Desert
      // hexes gives the colour (0.5, 0.5, 0, 0). Grassland and Forest are distinct but share a
      // group, so their halves add up to full grass.
      for (int i = 0; i < count; ++i) {
        uv += t.uv[count - 1][index(distinct[i])];
        colour += t.colour[count - 1][index(distinct[i])];
      }
    }
    c.uvs[static_cast<size_t>(k)] = uv;
    c.colors[static_cast<size_t>(k)] = colour;
  }
  // Slot 6 follows the six corners and takes the hex's own biome at full weight, without any
  // neighbour.
  c.uvs[6] = t.uv[0][index(c.biome)];
  c.colors[6] = t.colour[0][index(c.biome)];
}

// Fills the whole table for a single polygon, so for a full map SetTextureSplatting is the cheaper
// way.
void HexMap::SplatCenter(Center& c) {
  SplatTable t;
  FillSplatTable(*this, t);
  Splat(*this, c, t);
}

void HexMap::SetTextureSplatting() {
  if (height < 1) return;
  SplatTable t;
  // The table is filled on each call, so changed blend constants take effect the next time weights
  // are made.
  FillSplatTable(*this, t);
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c) {
      const size_t k = static_cast<size_t>(r * width + c);
      if (k < centers.size()) Splat(*this, *centers[k], t);
    }
}

}  // namespace tarnwick::shared::hex
