#pragma once
// The polygon graph of an island: one Center per hex site, the Corners where
// polygons meet and the Edges between neighbours, built from the Voronoi
// diagram of the sites, then run through the terrain pipeline (shape,
// elevation, rivers of the graph, moisture). Every list order below is part
// of what makes an island identical on every device.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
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

// A short list of graph links kept inside its owner: a polygon has about six neighbours and a
// corner three, so a whole island is built without one allocation per list. Longer lists
// move to the heap.
template <class T, std::size_t N>
class LinkList {
 public:
  LinkList() = default;
  LinkList(const LinkList& o) { Assign(o); }
  LinkList(LinkList&& o) noexcept { Take(o); }
  LinkList& operator=(const LinkList& o) {
    if (this != &o) {
      clear();
      Assign(o);
    }
    return *this;
  }
  LinkList& operator=(LinkList&& o) noexcept {
    if (this != &o) {
      Free();
      Take(o);
    }
    return *this;
  }
  ~LinkList() { Free(); }

  void push_back(T v) {
    if (size_ == capacity_) Grow(capacity_ * 2);
    data_[size_++] = v;
  }
  void reserve(std::size_t n) {
    if (n > capacity_) Grow(n);
  }
  void clear() { size_ = 0; }
  // Replaces the entries with make(0) ... make(n - 1).
  template <class Make>
  void Fill(std::size_t n, Make make) {
    size_ = 0;
    reserve(n);
    for (std::size_t i = 0; i < n; ++i) data_[i] = make(i);
    size_ = n;
  }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T& front() { return data_[0]; }
  const T& front() const { return data_[0]; }
  T& back() { return data_[size_ - 1]; }
  const T& back() const { return data_[size_ - 1]; }

 private:
  T inline_[N];  // only the first size_ entries are ever read
  T* data_ = inline_;
  std::size_t size_ = 0;
  std::size_t capacity_ = N;

  void Grow(std::size_t n) {
    T* d = new T[n];
    for (std::size_t i = 0; i < size_; ++i) d[i] = data_[i];
    Free();
    data_ = d;
    capacity_ = n;
  }
  void Free() {
    if (data_ != inline_) delete[] data_;
    data_ = inline_;
    capacity_ = N;
  }
  void Assign(const LinkList& o) {
    reserve(o.size_);
    for (std::size_t i = 0; i < o.size_; ++i) data_[i] = o.data_[i];
    size_ = o.size_;
  }
  void Take(LinkList& o) {
    if (o.data_ == o.inline_) {
      Assign(o);
    } else {
      data_ = o.data_;
      capacity_ = o.capacity_;
      size_ = o.size_;
      o.data_ = o.inline_;
      o.capacity_ = N;
    }
    o.size_ = 0;
  }
};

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
  LinkList<Center*, 8> neighbors;
  LinkList<Edge*, 8> borders;
  LinkList<Corner*, 8> corners;       // in the order the edges brought them, not around the polygon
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
  // The column and row steps of those directions, for hexes in even and in odd rows.
  static constexpr int kNeighborStep[2][6][2] = {{{0, 1}, {1, 0}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}},
                                                 {{1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, 0}, {0, 1}}};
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
  LinkList<Center*, 4> touches;
  LinkList<Edge*, 4> protrudes;
  LinkList<Corner*, 4> adjacent;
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

// Where an island's corners and edges live: in blocks, freed together with the last holder of
// the store, instead of one allocation each.
template <class T>
class GraphBlocks {
 public:
  // A new default element; earlier elements never move.
  T& emplace_back() {
    if (blocks_.empty() || used_ == size_) {
      size_ = blocks_.empty() ? 64 : std::min<std::size_t>(size_ * 2, 4096);
      blocks_.push_back(NewBlock(size_));
      used_ = 0;
    }
    return blocks_.back()[used_++];
  }
  // The first n elements in one block, when nothing is stored yet, left unmade: the caller makes
  // every one of them in place (`new (first + i) T`) before the store is used or freed. A large
  // copy makes them in pieces on several threads instead of twice, here and there.
  T* EmplaceUnmade(std::size_t n) {
    if (!blocks_.empty()) throw std::logic_error("GraphBlocks: unmade elements after made ones");
    if (n == 0) return nullptr;
    blocks_.push_back(UnmadeBlock(n));
    size_ = used_ = n;
    return blocks_.back().get();
  }

 private:
  struct FreeBlock {
    std::size_t n = 0;
    void operator()(T* p) const {
      std::destroy_n(p, n);
      ::operator delete(p, std::align_val_t(alignof(T)));
    }
  };
  using Block = std::unique_ptr<T[], FreeBlock>;
  // Each element as its own constructor leaves it, without zeroing the whole block first.
  static Block NewBlock(std::size_t n) {
    T* p = Room(n);
    try {
      std::uninitialized_default_construct_n(p, n);
    } catch (...) {
      ::operator delete(p, std::align_val_t(alignof(T)));
      throw;
    }
    return Block(p, FreeBlock{n});
  }
  static Block UnmadeBlock(std::size_t n) { return Block(Room(n), FreeBlock{n}); }
  static T* Room(std::size_t n) {
    return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(alignof(T))));
  }

  std::vector<Block> blocks_;
  std::size_t size_ = 0, used_ = 0;
};

struct GraphStore {
  GraphBlocks<Corner> corners;
  GraphBlocks<Edge> edges;
};
// The graph's lists point into its store and free nothing themselves.
struct KeptInStore {
  template <class T>
  void operator()(T*) const noexcept {}
};
template <class T>
using StoredPtr = std::unique_ptr<T, KeptInStore>;

// Whether land may be at a corner position normalised to [-1, 1]².
using IslandPredicate = std::function<bool(glm::vec2)>;

// The radial shape: a few bumps around the centre, a dip, and an outer ring. A point is judged
// by its angle and length, which do not depend on the draws (so a lattice keeps them per corner).
struct RadialShape {
  explicit RadialShape(uint32_t seed);
  static float Angle(glm::vec2 q);
  static double Length(glm::vec2 q);
  bool Inside(float angle, double length) const;
  // The same, given the two waves of the angle that depend on `bumps` only: cos((bumps + 3) angle)
  // and sin((bumps + 2) angle), as Waves makes them.
  bool Inside(float angle, double length, float cosWave, float sinWave) const;
  static void Waves(int bumps, float angle, float& cosWave, float& sinWave);

  int bumps = 1;
  float startAngle = 0, dipAngle = 0, dipWidth = 0;
};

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
  // The graph of an island of `mapSize` on the hex-site lattice of that size: the same polygons,
  // corners, edges and links as built from its sites, copied from one kept per size.
  Graph(HexMapSizeEnum mapSize, float lakeThreshold, uint32_t seed, HexMapShapeEnum islandShape,
        float tile_size, float islandFactor);
  // Builds the lattice graph of a size, to be kept, unless it is there already.
  static void PrepareLattice(HexMapSizeEnum mapSize);
  // Forgets the kept lattice graphs (the next island of each size builds its own again).
  static void ForgetLattices();
  // Makes the store of kept lattices now. A holder of threads that build lattices makes it before
  // itself, so that at exit the store outlives the holder's wait for them.
  static void MakeLatticeStore();
  struct Lattice;  // one kept lattice graph
  // The hex sites of a width x height island in an S x S square: staggered rows, the outer rows
  // and columns pinned to the square's sides.
  static std::vector<Point2f> LatticeSites(int S, int width, int height);

  IslandPredicate inside;
  utils::Random rnd;  // drawn only by the graph rivers
  int _width = 0;     // hexes per side
  float _tile_size = 0;
  float _islandFactor = 0;
  int Width() const { return width_; }
  int Height() const { return height_; }
  std::vector<std::shared_ptr<Center>> centers;
  std::shared_ptr<GraphStore> store = std::make_shared<GraphStore>();  // before the lists that point in
  std::vector<StoredPtr<Corner>> corners;
  std::vector<StoredPtr<Edge>> edges;
  HexMapSizeEnum _mapSize = HexMapSizeEnum::Nothing;

  Corner* MakeCorner(const Point2f* point);
  template <class List, class T>
  static void AddToList(List& list, T* c) {
    if (c && std::find(list.begin(), list.end(), c) == list.end()) list.push_back(c);
  }
  static Edge* lookupEdgeFromCorner(const Corner* q, const Corner* s);
  std::vector<Corner*> LandCorners() const;

 private:
  int width_ = 0, height_ = 0;
  std::optional<RadialShape> radial_;       // a radial island's draws
  std::shared_ptr<const Lattice> lattice_;  // what a copied graph came from
  // Corners filed in square cells of kCornerCell units: the head of each cell's chain and,
  // per corner, the next one of its cell (-1 ends a chain).
  static constexpr int kCornerCell = 8;
  int cornerCells_ = 0;
  std::vector<int32_t> cornerCellHead_;
  std::vector<int32_t> cornerCellNext_;
  std::vector<glm::vec2> cornerPoints_;  // by corner index, for the merge test
  int CornerCell(float v) const;
  bool cornerCellsCopied_ = false;  // a copied graph takes its lattice's cells at the first merge

  struct LatticeTag {};
  // The lattice graph alone, without terrain.
  Graph(LatticeTag, HexMapSizeEnum mapSize);
  static std::shared_ptr<const Lattice> LatticeOf(HexMapSizeEnum mapSize);
  void CopyLinks(const Lattice& from);
  void SetShape(uint32_t seed, HexMapShapeEnum islandShape);
  void RunTerrain(float lakeThreshold);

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
