#pragma once
// One island of the world: a square of width x height hexes generated from a
// few parameters (size, shape, two seeds, biome mode) and placed at an offset
// in the world grid. The world also has one map of size Nothing that holds
// the ocean hexes outside every island.
//
// After Generate: `centers` row-major (index row * width + column), each with
// its biome, x, y, isOdd, hexIndex, ocean, coast and blend weights;
// `centersCoord[column][row]` filled; `ptHexes` an empty width x height grid;
// `_random` and `_randomMountain` right after the biome draws. The terrain
// builder makes the hex records.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "model/HexData.h"
#include "model/HexPoint.h"
#include "model/HexWorldParam.h"
#include "model/SceneHandles.h"
#include "worldgen/Graph.h"
#include "worldgen/Hex.h"
#include "worldgen/Random.h"

namespace tarnwick::shared::hex {

class HexWorld;

using generator::map::Center;
using generator::map::Corner;
using generator::map::Edge;

// The base of what is made of a map ahead of its terrain, for the layers above.
struct PreparedTerrain {
  virtual ~PreparedTerrain() = default;
};

class HexMap {
 public:
  // Blend constants only; the custom-map loaders fill the rest.
  HexMap();
  HexMap(float tile_size, glm::vec2 offset, HexPoint hexOffset, HexWorld* world, uint32_t seed,
         uint32_t islandSeed, HexMapShapeEnum shape, float islandFactor, HexMapSizeEnum mapSize,
         HexIsland* parent, bool randomBiome);
  HexMap(const HexMap&) = delete;
  HexMap& operator=(const HexMap&) = delete;

  int width = 0, height = 0;
  std::vector<std::shared_ptr<HexData>> lstHexes;              // creation order
  std::vector<std::vector<std::shared_ptr<HexData>>> ptHexes;  // [column][row]
  HexWorld* world = nullptr;
  std::vector<std::vector<HexData*>> lstBorders;  // coast loops of water hexes
  // [column][row]; keeps its polygons alive after ClearVariables.
  std::vector<std::vector<std::shared_ptr<Center>>> centersCoord;
  std::vector<std::shared_ptr<Center>> centers;
  std::shared_ptr<generator::map::GraphStore> graphStore;  // holds what corners and edges point to
  std::vector<generator::map::StoredPtr<Corner>> corners;
  std::vector<generator::map::StoredPtr<Edge>> edges;
  HexIsland* parent = nullptr;
  float _tile_s = 0, _tile_s_med = 0, _tile_w = 0, _tile_w_med = 0, _tile_h_75 = 0, _tile_height = 0;
  glm::vec2 offset{0.0f};                          // world (x, z) of the island object
  HexPoint hexOffset;                              // world column and row of hex (0, 0)
  uint32_t _seed = 0;                              // Voronoi step, _random and _randomMountain
  uint32_t _islandSeed = 0;                        // shape and the graph's rivers
  std::unique_ptr<utils::Random> _random;          // game state: random biomes, resources, retry seeds
  std::unique_ptr<utils::Random> _randomMountain;  // relief details
  HexMapShapeEnum _shape = HexMapShapeEnum::Square;
  float _islandFactor = 0;  // carried; no effect on generation
  HexMapSizeEnum _mapSize = HexMapSizeEnum::Nothing;

  // Terrain blend weights per biome group: colour (grass, desert, tundra,
  // marsh), point (hill, mountain).
  glm::vec4 plainColor{0, 0, 0, 0};
  glm::vec2 plainUV{0, 0};
  glm::vec4 grassColor{1, 0, 0, 0};
  glm::vec2 grassUV{0, 0};
  glm::vec4 desertColor{0, 1, 0, 0};
  glm::vec2 desertUV{0, 0};
  glm::vec4 tundraColor{0, 0, 1, 0};
  glm::vec2 tundraUV{0, 0};
  glm::vec4 marshColor{0, 0, 0, 1};
  glm::vec2 marshUV{0, 0};
  glm::vec4 hillColor{0, 0, 0, 0};
  glm::vec2 hillUV{1, 0};
  glm::vec4 mountainColor{0, 0, 0, 0};
  glm::vec2 mountainUV{0, 1};
  glm::vec4 plainHalfColor{0, 0, 0, 0};
  glm::vec2 plainHalfUV{0, 0};
  glm::vec4 grassHalfColor{0.5f, 0, 0, 0};
  glm::vec2 grassHalfUV{0, 0};
  glm::vec4 desertHalfColor{0, 0.5f, 0, 0};
  glm::vec2 desertHalfUV{0, 0};
  glm::vec4 tundraHalfColor{0, 0, 0.5f, 0};
  glm::vec2 tundraHalfUV{0, 0};
  glm::vec4 marshHalfColor{0, 0, 0, 0.5f};
  glm::vec2 marshHalfUV{0, 0};
  glm::vec4 hillHalfColor{0, 0, 0, 0};
  glm::vec2 hillHalfUV{0.5f, 0};
  glm::vec4 mountainHalfColor{0, 0, 0, 0};
  glm::vec2 mountainHalfUV{0, 0.5f};
  glm::vec4 plainThirdColor{0, 0, 0, 0};
  glm::vec2 plainThirdUV{0, 0};
  glm::vec4 grassThirdColor{0.333f, 0, 0, 0};
  glm::vec2 grassThirdUV{0, 0};
  glm::vec4 desertThirdColor{0, 0.333f, 0, 0};
  glm::vec2 desertThirdUV{0, 0};
  glm::vec4 tundraThirdColor{0, 0, 0.333f, 0};
  glm::vec2 tundraThirdUV{0, 0};
  glm::vec4 marshThirdColor{0, 0, 0, 0.333f};
  glm::vec2 marshThirdUV{0, 0};
  glm::vec4 hillThirdColor{0, 0, 0, 0};
  glm::vec2 hillThirdUV{0.333f, 0};
  glm::vec4 mountainThirdColor{0, 0, 0, 0};
  glm::vec2 mountainThirdUV{0, 0.333f};

  bool _randomBiome = false;  // biomes by percentage draw
  int id = 0;
  std::unique_ptr<HexWorldParam> localParam;  // the map editor's preview only
  std::vector<HexData*> hexMountains;         // creation order; the sources of rivers
  // What the terrain builder's layer made of the graph just generated, ahead of the terrain (hex
  // records, beaches); dropped when the map generates again.
  std::unique_ptr<PreparedTerrain> preparedTerrain;

  static constexpr float _lakeThreshold = 0.3f;

  void reset();
  void Generate();
  // The map editor's preview: biomes from localParam and hex records, no meshes.
  void GenerateHexData();
  // Nothing outside the map; an empty cell inside gets an Ocean polygon, kept.
  Center* GetCenter(int x, int y);
  // Drops both streams and the graph lists. Polygons stay reachable through
  // centersCoord, with their links to the dropped graph cleared.
  void ClearVariables();
  static std::vector<generator::map::Point2f> GeneratePointyHexagon(int S, int width, int height);
  std::vector<generator::map::Point2f> GeneratePointyHexagon(int S) const {
    return GeneratePointyHexagon(S, width, height);
  }

  void AssignBiomes();
  void AssignRandomBiomes();
  void AssignBiomesFromParams();
  void AssignRandomBiomesFromParams();
  BiomeEnum GetBiome(const Center& p) const;
  BiomeEnum GetBiomeFromParams(const Center& p) const;
  // The decision by elevation and moisture under a climate.
  static BiomeEnum DecideBiome(const Center& p, HexWorldParam::WorldClimatEnum climate);

  // Blend weights of every polygon from the biomes meeting at its corners.
  void SetTextureSplatting();
  // The weights of one polygon; shared with islands built from tiles.
  void SplatCenter(Center& c);

  glm::vec2 GetUVFromBiome(BiomeEnum b) const;
  glm::vec4 GetColorFromBiome(BiomeEnum b) const;
  glm::vec2 GetHalfUVFromBiome(BiomeEnum b) const;
  glm::vec4 GetHalfColorFromBiome(BiomeEnum b) const;
  glm::vec2 GetThirdUVFromBiome(BiomeEnum b) const;
  glm::vec4 GetThirdColorFromBiome(BiomeEnum b) const;

 private:
  void BuildGraph();
  void Bookkeep(Center& p, int r, int c);
  void AssignRandom(const HexWorldParam& param);
  void AssignByClimate(HexWorldParam::WorldClimatEnum climate);
  const HexWorldParam& WorldParams() const;
};

}  // namespace tarnwick::shared::hex
