#pragma once
// The polygon graph of an island: one Center per hex site, the Corners where
// polygons meet and the Edges between neighbours, built from the Voronoi
// diagram of the sites, then run through the terrain pipeline (shape,
// elevation, rivers of the graph, moisture). Every list order below is part
// of what makes an island identical on every device.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "model/BiomeEnum.h"
#include "model/HexPoint.h"
#include "worldgen/Hex.h"
#include "worldgen/Random.h"
#include "worldgen/Voronoi.h"

namespace tarnwick::shared::hex::generator::map {

class Corner;
class Edge;

// One polygon of the graph: one hex of the island. Also carries the per-hex
// working data of the terrain builders.
class Center {
 public:
  int index = 0;          // position in the graph's centers (and in the site list)
  glm::vec2 point{0.0f};  // the site
  bool water = false;     // sea or lake
  bool ocean = false;     // sea connected to the square's edge
  bool coast = false;     // land next to sea, or sea next to land
  bool border = false;    // a corner lies on the square's edge
  BiomeEnum biome = BiomeEnum::Ocean;
  float elevation = 0;  // mean of the corners'
  float moisture = 0;   // mean of the corners'
  std::vector<Center*> neighbors;
  std::vector<Edge*> borders;
  std::vector<Corner*> corners;       // in the order the edges brought them, not around the polygon
  std::array<bool, 6> isCoast{};      // side k of a water hex borders land
  int vertexIndex = 0;                // first vertex of the hex in the island mesh
  std::array<glm::vec2, 7> uvs{};     // blend weights (hill, mountain) of corners 0-5 and the centre
  std::array<glm::vec4, 7> colors{};  // blend weights (grass, desert, tundra, marsh)
  bool isOdd = false;
  bool isWeld = false;
  int hexIndex = 0;                    // row * hexes per row + column
  std::array<bool, 6> coastIsDrawn{};  // beach strip along side k drawn
  int x = 0, y = 0;                    // column and row in the island

  // Island position of the neighbour in direction n (0 upper right ... 5 upper
  // left); (0, 0) for any other n. Positions outside the island are returned as they are.
  HexPoint GetNeighbor(int n) const;
  // Directions 0 to 5 in order.
  std::vector<HexPoint> GetNeighborsHex() const;
};

// A polygon corner: a Voronoi vertex.
class Corner {
 public:
  int index = 0;
  glm::vec2 point{0.0f};
  bool ocean = false;  // every polygon touching it is sea
  bool water = false;
  bool coast = false;   // touches both sea and land
  bool border = false;  // on an edge of the square
  float elevation = 0;  // 0 at the sea, up to 1 inland
  float moisture = 0;
  std::vector<Center*> touches;
  std::vector<Edge*> protrudes;
  std::vector<Corner*> adjacent;
  int river = 0;
  Corner* downslope = nullptr;
  Corner* watershed = nullptr;
  int watershed_size = 0;
};

// The border between two neighbouring polygons.
class Edge {
 public:
  int index = 0;
  Center* d0 = nullptr;
  Center* d1 = nullptr;
  Corner* v0 = nullptr;  // both null when the border lies wholly outside the square
  Corner* v1 = nullptr;
  glm::vec2 midpoint{0.0f};
  int river = 0;
};

// Whether land may be at a corner position normalised to [-1, 1]².
using IslandPredicate = std::function<bool(glm::vec2)>;

struct IslandShape {
  static constexpr float ISLAND_FACTOR = 1.07f;
  static IslandPredicate makeSquare();
  static IslandPredicate makePerlin2(uint32_t seed, HexMapSizeEnum mapSize, float tile_size);
  static IslandPredicate makeRadial(uint32_t seed);
  static IslandPredicate makeRound(HexMapSizeEnum mapSize, float tile_size);
};

class Graph {
 public:
  Graph(const std::vector<Point2f>& sites, const Voronoi& diagram, int width, int height, float lakeThreshold,
        HexMapSizeEnum mapSize, uint32_t seed, HexMapShapeEnum islandShape, float tile_size,
        float islandFactor);

  IslandPredicate inside;
  utils::Random rnd;  // drawn only by the graph rivers
  int _width = 0;     // hexes per side
  float _tile_size = 0;
  float _islandFactor = 0;
  int Width() const { return width_; }
  int Height() const { return height_; }
  std::vector<std::shared_ptr<Center>> centers;
  std::vector<std::unique_ptr<Corner>> corners;
  std::vector<std::unique_ptr<Edge>> edges;
  HexMapSizeEnum _mapSize = HexMapSizeEnum::Nothing;

  Corner* MakeCorner(const Point2f* point);
  static void AddToCenterList(std::vector<Center*>& list, Center* c);
  static void AddToCornerList(std::vector<Corner*>& list, Corner* c);
  static Edge* lookupEdgeFromCorner(const Corner* q, const Corner* s);
  std::vector<Corner*> LandCorners() const;

 private:
  int width_ = 0, height_ = 0;
  // Corners filed by the integer part of x, in filing order.
  std::vector<std::vector<Corner*>> cornerBuckets_;

  void BuildGraph(const std::vector<Point2f>& sites, const Voronoi& diagram);
  glm::vec2 Normalised(glm::vec2 p) const;
  void AssignCornerElevations();
  void AssignOceanCoastAndLand(float lakeThreshold);
  void RedistributeElevations();
  void AssignPolygonElevations();
  void CalculateDownslopes();
  void CalculateWatersheds();
  void CreateRivers();
  void AssignCornerMoisture();
  void RedistributeMoisture();
  void AssignPolygonMoisture();
};

}  // namespace tarnwick::shared::hex::generator::map
