/*
 * Builds the polygon, corner and edge graph of an island and then runs the terrain passes over it.
 * The graph is either put together from a Voronoi diagram, with near-equal corners merged by a
 * grid lookup, or copied from a lattice that is made once per map size and shared under a lock. A
 * lattice holds only what the size decides, as flat index lists, so islands of one size differ by
 * seed, shape and settings alone. The passes write their results into the shared Corner, Edge and
 * Center objects, and later ones read what earlier ones left there, so their order in RunTerrain
 * is fixed.
 */
#include "worldgen/Graph.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <new>

#include "engine/Saturating.h"
#include "worldgen/DetMath.h"
#include "worldgen/IslandPool.h"
#include "worldgen/Noise2D.h"
#include "worldgen/RankSort.h"

namespace tarnwick::shared::hex::generator::map {

// The column step depends on the row's parity, hence the two tables. A direction outside 0 to 5
// gives (0, 0), which looks like any other hex position, so callers have to check n if they need
// to tell the two apart.
HexPoint Center::GetNeighbor(int n) const {
  if (n < 0 || n > 5) return HexPoint(0, 0);
  const int* step = kNeighborStep[isOdd ? 1 : 0][n];
  return HexPoint(x + step[0], y + step[1]);
}

std::vector<HexPoint> Center::GetNeighborsHex() const {
  std::vector<HexPoint> result;
  result.reserve(6);
  for (int n = 0; n < 6; ++n) result.push_back(GetNeighbor(n));
  return result;
}

IslandPredicate IslandShape::makeSquare() {
  static const IslandPredicate always = [](glm::vec2) { return true; };
  return always;
}

// The two draws must stay in this order, since swapping them would give another island for the
// same seed. They only shift the window onto the noise: a draw of 0.5 with a = 100 gives a shift
// of 500 / 100 * 4 = 20.
IslandPredicate IslandShape::makePerlin2(uint32_t seed, HexMapSizeEnum mapSize, float tile_size) {
  utils::Random r(seed);
  const float ox = r.NextFloat() * 1000.0f;
  const float oy = r.NextFloat() * 1000.0f;
  const float a = tile_size * static_cast<float>(Hex::GetWidthFromHexMapSize(mapSize));
  const float sx = ox / a * 4.0f, sy = oy / a * 4.0f;
  return [sx, sy](glm::vec2 q) { return utils::PerlinNoise2D(q.x + sx, q.y + sy) < 0.35f; };
}

// The order of the draws is part of the result: a draw added or moved here changes the radial
// island of each seed. SetShape relies on two shapes built from one seed being equal.
RadialShape::RadialShape(uint32_t seed) {
  constexpr float kPi = 3.1415927f;
  utils::Random r(seed);
  bumps = r.NextIntRange(1, 6);
  startAngle = r.NextFloat() * 2.0f * kPi;
  dipAngle = r.NextFloat() * 2.0f * kPi;
  dipWidth = r.NextFloat() * 0.5f + 0.2f;
}

float RadialShape::Angle(glm::vec2 q) { return utils::detmath::Atan2f(q.y, q.x); }

// The mean of the square norm and the Euclidean norm, which makes contours something between a
// square and a circle. For q = (0.6, 0.8) it is (0.8 + 1.0) / 2 = 0.9.
double RadialShape::Length(glm::vec2 q) {
  const float len = std::sqrt(q.x * q.x + q.y * q.y);
  return 0.5 * static_cast<double>(std::max(std::fabs(q.x), std::fabs(q.y)) + len);
}

namespace {
// The waves are asked for only where the radii are needed.
template <class CosWave, class SinWave>
bool InsideRadial(const RadialShape& shape, float angle, double length, CosWave cosWave, SinWave sinWave) {
  using namespace utils::detmath;
  constexpr float kTwoPi = 6.2831855f;
  constexpr double kFactor = static_cast<double>(IslandShape::ISLAND_FACTOR);
  const float d = angle - shape.dipAngle;
  const float w = shape.dipWidth;
  // Angles come from atan2 in [-pi, pi] while dipAngle runs from 0 to 2 pi, so the difference is
  // also tested one turn either way. With angle -3.0 and dipAngle 3.2, d is -6.2, and adding a
  // turn gives about 0.08, which is inside the dip. There the land ends at 0.2.
  if (std::fabs(d) < w || std::fabs(d + kTwoPi) < w || std::fabs(d - kTwoPi) < w) {
    const double r = 0.2;
    return length < r || (length > r * kFactor && length < r);
  }
  // Both radii are at most 0.9: beyond, neither sine is needed.
  if (length > 0.95) return false;
  const float fb = static_cast<float>(shape.bumps);
  // The sine moves r1 between 0.1 and 0.9, and r2 below between 0.5 and 0.9. Land is what lies
  // below r1, and again what lies beyond r1 * kFactor but short of r2.
  const double r1 = 0.5 + 0.4 * static_cast<double>(Sinf(shape.startAngle + fb * angle + cosWave()));
  if (length < r1) return true;
  // Written as a negated comparison so that a NaN length or radius ends here as outside.
  if (!(length > r1 * kFactor)) return false;
  const double r2 = 0.7 - 0.2 * static_cast<double>(Sinf(shape.startAngle + fb * angle - sinWave()));
  return length < r2;
}
}  // namespace

bool RadialShape::Inside(float angle, double length) const {
  using namespace utils::detmath;
  return InsideRadial(
      *this, angle, length, [&] { return Cosf(static_cast<float>(bumps + 3) * angle); },
      [&] { return Sinf(static_cast<float>(bumps + 2) * angle); });
}

// Takes waves made beforehand by Waves, which must have been given this shape's bumps and the same
// angle. The expressions there and in the overload above have to stay identical, or cached and
// uncached islands would differ.
bool RadialShape::Inside(float angle, double length, float cosWave, float sinWave) const {
  return InsideRadial(
      *this, angle, length, [cosWave] { return cosWave; }, [sinWave] { return sinWave; });
}

void RadialShape::Waves(int bumps, float angle, float& cosWave, float& sinWave) {
  using namespace utils::detmath;
  cosWave = Cosf(static_cast<float>(bumps + 3) * angle);
  sinWave = Sinf(static_cast<float>(bumps + 2) * angle);
}

IslandPredicate IslandShape::makeRadial(uint32_t seed) {
  return [shape = RadialShape(seed)](glm::vec2 q) {
    return shape.Inside(RadialShape::Angle(q), RadialShape::Length(q));
  };
}

IslandPredicate IslandShape::makeRound(HexMapSizeEnum mapSize, float tile_size) {
  const double a = static_cast<double>(tile_size * static_cast<float>(Hex::GetWidthFromHexMapSize(mapSize)));
  return [a](glm::vec2 q) {
    const double dx = q.x / a - 0.5, dy = q.y / a - 0.5;
    return dx * dx + dy * dy >= 0.25;
  };
}

Graph::Graph(const std::vector<Point2f>& sites, const Voronoi& diagram, int width, int height,
             float lakeThreshold, HexMapSizeEnum mapSize, uint32_t seed, HexMapShapeEnum islandShape,
             float tile_size, float islandFactor)
    : rnd(seed),
      _width(Hex::GetWidthFromHexMapSize(mapSize)),
      _tile_size(tile_size),
      _islandFactor(islandFactor),
      _mapSize(mapSize),
      width_(width),
      height_(height) {
  SetShape(seed, islandShape);
  // The grid must be sized before BuildGraph, because MakeCorner indexes cornerCellHead_ at once.
  // It is square and takes its side from the width; CornerCell puts larger coordinates in the last
  // row or column.
  cornerCells_ = std::max(width, 0) / kCornerCell + 2;
  cornerCellHead_.assign(static_cast<size_t>(cornerCells_) * static_cast<size_t>(cornerCells_), -1);
  BuildGraph(sites, diagram);
  RunTerrain(lakeThreshold);
}

// Makes the bare graph that LatticeOf flattens. No shape is set and no terrain pass runs, so
// nothing in it depends on a seed.
Graph::Graph(LatticeTag, HexMapSizeEnum mapSize)
    : rnd(0u), _width(Hex::GetWidthFromHexMapSize(mapSize)), _mapSize(mapSize) {
  const int S = Hex::GetSizeFromHexMapSize(mapSize);
  width_ = height_ = S;
  cornerCells_ = std::max(S, 0) / kCornerCell + 2;
  cornerCellHead_.assign(static_cast<size_t>(cornerCells_) * static_cast<size_t>(cornerCells_), -1);
  const std::vector<Point2f> sites = LatticeSites(S, _width, _width);
  const float fs = static_cast<float>(S);
  Voronoi diagram(sites, Rect{0.0f, 0.0f, fs, fs});
  BuildGraph(sites, diagram);
}

// Sites come out row by row, so the polygon at row r and column c gets index r * width + c in
// BuildGraph.
std::vector<Point2f> Graph::LatticeSites(int S, int width, int height) {
  std::vector<Point2f> sites;
  sites.reserve(static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)));
  const float fs = static_cast<float>(S), fw = static_cast<float>(width);
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      float x, y;
      // The outer columns are pinned to the map's edges. Inner ones are shifted by 0, 0.5, 1 and
      // 1.5 columns over four rows, then the cycle restarts. For r = 3, c = 2, width 10 and S =
      // 100, x = (1.5 + 0.25 + 2) / 10 * 100 = 37.5.
      if (c == 0)
        x = 0.0f;
      else if (c == width - 1)
        x = fs;
      else
        x = (std::fmod(static_cast<float>(r) * 0.5f, 2.0f) + 0.25f + static_cast<float>(c)) / fw * fs;
      if (r == 0)
        y = 0.0f;
      else if (r == width - 1)
        y = fs;  // width, which equals height
      else
        y = (static_cast<float>(r) + 0.5f) / fw * fs;
      sites.push_back({x, y});
    }
  }
  return sites;
}

// A lattice graph as flat lists of indices (-1 for none), which copy without chasing pointers.
struct Graph::Lattice {
  int width = 0, height = 0, cornerCells = 0;
  std::vector<int32_t> cornerCellHead, cornerCellNext;
  std::vector<glm::vec2> cornerPoints;
  std::vector<glm::vec2> centerPoints;
  // Per polygon: neighbours, borders and corners; per corner: touches, protrudes and adjacent.
  // Lists are runs of `links`, each element's starting at `centerLinks[3i + list]`.
  std::vector<uint32_t> centerLinks, cornerLinks;
  // Holds the runs of polygons first and those of corners after them; the start lists hold
  // absolute positions in it. If a polygon's starts are 0, 6 and 12 and the next one begins at 18,
  // its borders are links 6 to 11.
  std::vector<int32_t> links;
  std::vector<uint8_t> cornerBorder;
  // Each corner's angle and length for the radial shape.
  std::vector<float> cornerAngle;
  std::vector<double> cornerLength;
  struct EdgeEnds {
    int32_t d0, d1, v0, v1;
    glm::vec2 midpoint;
  };
  std::vector<EdgeEnds> edges;

  // Per count of bumps, each corner's two radial waves, made for the first island that needs them.
  static constexpr int kWaveSets = 8;
  // Mutable because a lattice is shared as const while its waves are filled in on demand. Each
  // flag guards the vector of the same index, which is not changed again once made.
  mutable std::once_flag wavesMade[kWaveSets];
  mutable std::vector<float> waves[kWaveSets];
  // Cosine and sine wave of corner i at 2i and 2i + 1; null for a count outside the sets.
  const float* WavesOf(int bumps) const {
    if (bumps < 0 || bumps >= kWaveSets) return nullptr;
    // Workers asking for the same count wait until the first has filled the set. If the filling
    // throws, the flag stays unset and the next caller tries again.
    std::call_once(wavesMade[bumps], [&] {
      std::vector<float>& w = waves[bumps];
      w.resize(2 * cornerAngle.size());
      for (size_t i = 0; i < cornerAngle.size(); ++i)
        RadialShape::Waves(bumps, cornerAngle[i], w[2 * i], w[2 * i + 1]);
    });
    return waves[bumps].data();
  }
};

namespace {
// Relies on ExtraLarge having the highest value of the sizes. A size above it would be treated by
// LatticeOf as Nothing.
constexpr int kLatticeSlots = static_cast<int>(HexMapSizeEnum::ExtraLarge) + 1;
// One lock per size: workers building islands of one size wait for the first of them to make
// its lattice, while islands of the other sizes go on.
std::mutex& LatticeMutex(int k) {
  static std::mutex m[kLatticeSlots];
  return m[k];
}

template <class T>
int32_t IndexOf(const T* p) {
  return p ? p->index : -1;
}
}  // namespace

static std::shared_ptr<const Graph::Lattice>* LatticeSlots() {
  static std::shared_ptr<const Graph::Lattice> slots[kLatticeSlots];
  return slots;
}

// The caller shares ownership, so a lattice stays alive for the graphs using it even after
// ForgetLattices has emptied its slot.
std::shared_ptr<const Graph::Lattice> Graph::LatticeOf(HexMapSizeEnum mapSize) {
  int k = static_cast<int>(mapSize);
  // A value outside the sizes has no hexes, as Nothing.
  if (k < 0 || k >= kLatticeSlots) {
    k = static_cast<int>(HexMapSizeEnum::Nothing);
    mapSize = HexMapSizeEnum::Nothing;
  }
  // Held through the whole build, so a second worker finds the slot filled instead of building the
  // same lattice again.
  std::lock_guard lock(LatticeMutex(k));
  auto& slot = LatticeSlots()[k];
  if (slot) return slot;
  // A temporary graph full of pointers; only its indices and coordinates are taken over before it
  // goes away.
  const Graph g(LatticeTag{}, mapSize);
  auto l = std::make_shared<Lattice>();
  l->width = g.width_;
  l->height = g.height_;
  l->cornerCells = g.cornerCells_;
  l->cornerCellHead = g.cornerCellHead_;
  l->cornerCellNext = g.cornerCellNext_;
  l->cornerPoints = g.cornerPoints_;
  // Three lists per element, each starting where the one before ended.
  auto runs = [&](std::vector<uint32_t>& starts, const auto&... lists) {
    ((starts.push_back(static_cast<uint32_t>(l->links.size())),
      [&] {
        for (const auto* p : lists) l->links.push_back(IndexOf(p));
      }()),
     ...);
  };
  // The order neighbours, borders, corners is the one CopyLinks reads back through at[0] to at[3],
  // so both places must change together.
  for (const auto& c : g.centers) {
    l->centerPoints.push_back(c->point);
    runs(l->centerLinks, c->neighbors, c->borders, c->corners);
  }
  // One closing entry, so that the last polygon's third list has an end. Two polygons give 7
  // entries, and the second reads entries 3 to 6.
  l->centerLinks.push_back(static_cast<uint32_t>(l->links.size()));
  for (const auto& c : g.corners) {
    l->cornerBorder.push_back(c->border ? 1 : 0);
    // Angle and length depend on the corner's position and the map size only, which is why they
    // can be kept here for islands of any seed.
    const glm::vec2 q = g.Normalised(c->point);
    l->cornerAngle.push_back(RadialShape::Angle(q));
    l->cornerLength.push_back(RadialShape::Length(q));
    runs(l->cornerLinks, c->touches, c->protrudes, c->adjacent);
  }
  l->cornerLinks.push_back(static_cast<uint32_t>(l->links.size()));
  for (const auto& e : g.edges)
    l->edges.push_back({IndexOf(e->d0), IndexOf(e->d1), IndexOf(e->v0), IndexOf(e->v1), e->midpoint});
  // The slot is filled last, so a build that throws leaves it empty and the next call starts
  // afresh.
  slot = std::move(l);
  return slot;
}

// Builds the lattice ahead of its first use. The returned pointer can be dropped, as the slot
// keeps the lattice.
void Graph::PrepareLattice(HexMapSizeEnum mapSize) { LatticeOf(mapSize); }

// Brings the function-local arrays of locks and slots into being without building a lattice.
// Statics are destroyed in reverse order of construction, so those constructed after this call go
// before the store does.
void Graph::MakeLatticeStore() {
  for (int k = 0; k < kLatticeSlots; ++k) LatticeMutex(k);
  LatticeSlots();
}

// Takes one lock at a time, so it waits for a lattice being built. A later LatticeOf simply builds
// the size again.
void Graph::ForgetLattices() {
  for (int k = 0; k < kLatticeSlots; ++k) {
    std::lock_guard lock(LatticeMutex(k));
    LatticeSlots()[k].reset();
  }
}

Graph::Graph(HexMapSizeEnum mapSize, float lakeThreshold, uint32_t seed, HexMapShapeEnum islandShape,
             float tile_size, float islandFactor)
    : rnd(seed),
      _width(Hex::GetWidthFromHexMapSize(mapSize)),
      _tile_size(tile_size),
      _islandFactor(islandFactor),
      _mapSize(mapSize) {
  SetShape(seed, islandShape);
  // Kept after the copy, because AssignCornerElevations reads the radial tables from it and
  // MakeCorner may still need its corner cells.
  lattice_ = LatticeOf(mapSize);
  CopyLinks(*lattice_);
  RunTerrain(lakeThreshold);
}

// Every link of the copy points at the copy's own element of the same index. A large island's
// copy is made in pieces of elements, on whichever island workers are free: each piece makes
// and links its own elements only.
void Graph::CopyLinks(const Lattice& from) {
  width_ = from.width;
  height_ = from.height;
  cornerCells_ = from.cornerCells;
  const size_t nc = from.centerPoints.size(), nk = from.cornerBorder.size(), ne = from.edges.size();
  // The polygons share one allocation, each made by the piece that links it; each pointer keeps
  // all of them alive. Corners and edges fill one block each of the store, so an index is an
  // offset from the first.
  Center* c = nc ? static_cast<Center*>(::operator new(nc * sizeof(Center), std::align_val_t(alignof(Center))))
                 : nullptr;
  std::shared_ptr<Center[]> block(c, [nc](Center* p) {
    // A shared_ptr calls its deleter even when it was given a null pointer, which is the case for
    // a map without polygons.
    if (!p) return;
    std::destroy_n(p, nc);
    ::operator delete(p, std::align_val_t(alignof(Center)));
  });
  Corner* k = store->corners.EmplaceUnmade(nk);
  Edge* e = store->edges.EmplaceUnmade(ne);
  const int32_t* links = from.links.data();
  // Turns a run of indices into pointers: with first 4 and last 7 the list gets three entries, and
  // a link of 12 becomes base + 12. A negative link becomes null.
  auto fill = [links](auto& list, uint32_t first, uint32_t last, auto* base) {
    list.Fill(last - first,
              [at = links + first, base](size_t j) { return at[j] < 0 ? nullptr : base + at[j]; });
  };
  // Sized before the pieces run, so that each piece can write its own slots while the vectors
  // neither grow nor move.
  corners.resize(nk);
  edges.resize(ne);
  constexpr size_t kPiece = 1024;
  // Rounded up, so a partly filled last piece counts: 2500 polygons give 3 pieces, of 1024, 1024
  // and 452. Piece numbers run through polygons first, then corners, then edges.
  const size_t centerPieces = (nc + kPiece - 1) / kPiece, cornerPieces = (nk + kPiece - 1) / kPiece;
  const size_t edgePieces = (ne + kPiece - 1) / kPiece;
  const std::function<void(int)> copy = [&](int piece) {
    size_t p = static_cast<size_t>(piece);
    // A piece makes all its elements before it links any: a link list that fails to grow must
    // leave no element unmade behind it, as the blocks destroy every one.
    if (p < centerPieces) {
      const size_t first = p * kPiece, last = std::min(nc, (p + 1) * kPiece);
      for (size_t i = first; i < last; ++i) new (c + i) Center;
      for (size_t i = first; i < last; ++i) {
        Center& dst = c[i];
        const uint32_t* at = &from.centerLinks[3 * i];
        dst.index = static_cast<int>(i);
        dst.point = from.centerPoints[i];
        fill(dst.neighbors, at[0], at[1], c);
        // Edges and corners may not have been made yet by their own pieces. Only their addresses
        // are worked out here, never their contents, so the pieces can run in any order.
        fill(dst.borders, at[1], at[2], e);
        fill(dst.corners, at[2], at[3], k);
      }
      return;
    }
    p -= centerPieces;
    if (p < cornerPieces) {
      const size_t first = p * kPiece, last = std::min(nk, (p + 1) * kPiece);
      for (size_t i = first; i < last; ++i) new (k + i) Corner;
      for (size_t i = first; i < last; ++i) {
        Corner& dst = k[i];
        const uint32_t* at = &from.cornerLinks[3 * i];
        dst.index = static_cast<int>(i);
        dst.point = from.cornerPoints[i];
        dst.border = from.cornerBorder[i] != 0;
        fill(dst.touches, at[0], at[1], c);
        fill(dst.protrudes, at[1], at[2], e);
        fill(dst.adjacent, at[2], at[3], k);
        corners[i].reset(&dst);
      }
      return;
    }
    p -= cornerPieces;
    for (size_t i = p * kPiece; i < std::min(ne, (p + 1) * kPiece); ++i) {
      // An edge has no lists to fill, so it can be made and linked in one step.
      Edge& dst = *new (e + i) Edge;
      const Lattice::EdgeEnds& src = from.edges[i];
      dst.index = static_cast<int>(i);
      dst.d0 = src.d0 < 0 ? nullptr : c + src.d0;
      dst.d1 = src.d1 < 0 ? nullptr : c + src.d1;
      dst.v0 = src.v0 < 0 ? nullptr : k + src.v0;
      dst.v1 = src.v1 < 0 ? nullptr : k + src.v1;
      dst.midpoint = src.midpoint;
      edges[i].reset(&dst);
    }
  };
  // The copy function refers to locals of this method, so it must not be called after the method
  // returns.
  const int pieces = static_cast<int>(centerPieces + cornerPieces + edgePieces);
  // A small island's copy is quicker made here than handed out.
  if (nc >= 2 * kPiece)
    IslandPool::Share(pieces, copy);
  else
    for (int piece = 0; piece < pieces; ++piece) copy(piece);
  centers.reserve(nc);
  // Each pointer shares the block's one reference count while pointing at its own polygon. This
  // waits until the pieces are done, since emplace_back changes the vector itself.
  for (size_t i = 0; i < nc; ++i) centers.emplace_back(block, c + i);
}

// Shapes draw from generators of their own, so rnd is not advanced here, whichever shape is
// chosen.
void Graph::SetShape(uint32_t seed, HexMapShapeEnum islandShape) {
  switch (islandShape) {
    case HexMapShapeEnum::Perlin:
      inside = IslandShape::makePerlin2(seed, _mapSize, _tile_size);
      break;
    case HexMapShapeEnum::Radial:
      inside = IslandShape::makeRadial(seed);
      // The same shape as the predicate holds, kept in the open so that AssignCornerElevations can
      // give it cached angles, lengths and waves.
      radial_.emplace(seed);
      break;
    case HexMapShapeEnum::Round:
      inside = IslandShape::makeRound(_mapSize, _tile_size);
      break;
    default:
      inside = IslandShape::makeSquare();
      break;
  }
}

// Elevations come first as that pass also sets the water flags which the ocean pass counts.
// Ranking needs the ocean and coast flags, downslopes need the final corner heights, rivers follow
// the downslopes, and moisture starts from the rivers.
void Graph::RunTerrain(float lakeThreshold) {
  AssignCornerElevations();
  AssignOceanCoastAndLand(lakeThreshold);
  RedistributeElevations();
  AssignPolygonElevations();
  CalculateDownslopes();
  CalculateWatersheds();
  CreateRivers();
  AssignCornerMoisture();
  RedistributeMoisture();
  AssignPolygonMoisture();
}

void Graph::BuildGraph(const std::vector<Point2f>& sites, const Voronoi& diagram) {
  // Polygons are made in site order, because the diagram's edges name them by site index.
  centers.reserve(sites.size());
  for (const Point2f& s : sites) {
    auto c = std::make_shared<Center>();
    c->index = static_cast<int>(centers.size());
    c->point = {s.x, s.y};
    centers.push_back(std::move(c));
  }
  corners.reserve(sites.size() * 2 + 16);
  cornerCellNext_.reserve(sites.size() * 2 + 16);
  cornerPoints_.reserve(sites.size() * 2 + 16);
  edges.reserve(diagram.edges.size());
  for (const VoronoiEdge& ve : diagram.edges) {
    Edge* edge = &store->edges.emplace_back();
    edge->index = static_cast<int>(edges.size());
    // An edge without ends gets null corners but still makes its two polygons neighbours. Ends
    // closer together than the merge distance come back as one and the same corner.
    edge->v0 = MakeCorner(ve.hasEnds ? &ve.leftEnd : nullptr);
    edge->v1 = MakeCorner(ve.hasEnds ? &ve.rightEnd : nullptr);
    edge->d0 = centers[static_cast<size_t>(ve.leftSite)].get();
    edge->d1 = centers[static_cast<size_t>(ve.rightSite)].get();
    if (ve.hasEnds)
      edge->midpoint = {ve.leftEnd.x * 0.5f + ve.rightEnd.x * 0.5f,
                        ve.leftEnd.y * 0.5f + ve.rightEnd.y * 0.5f};
    edges.emplace_back(edge);

    Center *d0 = edge->d0, *d1 = edge->d1;
    Corner *v0 = edge->v0, *v1 = edge->v1;
    // Each diagram edge is visited once, so a plain push_back cannot list it twice for a polygon.
    d0->borders.push_back(edge);
    d1->borders.push_back(edge);
    if (v0) v0->protrudes.push_back(edge);
    if (v1) v1->protrudes.push_back(edge);
    AddToList(d0->neighbors, d1);
    AddToList(d1->neighbors, d0);
    if (v0 && v1) {
      AddToList(v0->adjacent, v1);
      AddToList(v1->adjacent, v0);
    }
    AddToList(d0->corners, v0);
    AddToList(d0->corners, v1);
    AddToList(d1->corners, v0);
    AddToList(d1->corners, v1);
    for (Corner* v : {v0, v1}) {
      if (!v) continue;
      AddToList(v->touches, d0);
      AddToList(v->touches, d1);
    }
  }
}

int Graph::CornerCell(float v) const {
  // clamp(trunc(v) / kCornerCell, 0, last): NaN and anything at or below 0 fall in the first cell.
  if (!(v > 0.0f)) return 0;
  // Tested before the cast, because converting a float that does not fit an int is undefined;
  // infinity ends here as well.
  if (v >= static_cast<float>(cornerCells_ * kCornerCell)) return cornerCells_ - 1;
  return static_cast<int>(v) / kCornerCell;
}

// Merges with a corner closer than 0.001. When several are (never in islands), the one with
// the lowest integer part of x wins, then the first filed: the order a scan of corners
// filed by the integer part of x would meet them in.
Corner* Graph::MakeCorner(const Point2f* point) {
  if (!point) return nullptr;
  // The copy made by CopyLinks leaves the lookup tables out, since the terrain passes do not use
  // them. They are fetched on the first call that has to find or add a corner.
  if (lattice_ && !cornerCellsCopied_) {
    cornerCellHead_ = lattice_->cornerCellHead;
    cornerCellNext_ = lattice_->cornerCellNext;
    cornerPoints_ = lattice_->cornerPoints;
    cornerCellsCopied_ = true;
  }
  const float x = point->x, y = point->y;
  const int maxKey = std::max(width_, 0) + 1;
  auto bucketOf = [&](float v) { return std::clamp<int64_t>(engine::SaturatingTrunc(v), -1, maxKey); };
  // Wider than the merge distance of 0.001, so rounding cannot hide a corner just across a cell
  // border. Near such a border two cells are searched, and near a crossing of borders four.
  constexpr float kReach = 0.002f;
  const int cx0 = CornerCell(x - kReach), cx1 = CornerCell(x + kReach);
  const int cy0 = CornerCell(y - kReach), cy1 = CornerCell(y + kReach);
  Corner* found = nullptr;
  int64_t foundBucket = 0;
  for (int cy = cy0; cy <= cy1; ++cy)
    for (int cx = cx0; cx <= cx1; ++cx)
      for (int32_t i = cornerCellHead_[static_cast<size_t>(cy * cornerCells_ + cx)]; i >= 0;
           i = cornerCellNext_[static_cast<size_t>(i)]) {
        const glm::vec2 q = cornerPoints_[static_cast<size_t>(i)];
        const float dx = x - q.x, dy = y - q.y;
        const float d = dx * dx + dy * dy;
        // Compares squared distances, 0.000001 being 0.001 squared. The negated form also skips
        // NaN.
        if (!(static_cast<double>(d) < 0.000001)) continue;
        Corner* c = corners[static_cast<size_t>(i)].get();
        const int64_t b = bucketOf(q.x);
        // The nearest corner does not necessarily win. For a new point at x = 5.0 with corners at
        // 4.9994 and 5.0005 on the same y, the buckets are 4 and 5, so the first is taken although
        // the second is closer.
        if (!found || b < foundBucket || (b == foundBucket && c->index < found->index)) {
          found = c;
          foundBucket = b;
        }
      }
  if (found) return found;
  Corner* c = &store->corners.emplace_back();
  c->index = static_cast<int>(corners.size());
  c->point = {x, y};
  // Exact comparison: a corner at 0.0001 is not on the border. The ocean starts from border
  // corners, so the diagram's clipped ends must land exactly on the map's edges.
  c->border = x == 0.0f || y == 0.0f || x == static_cast<float>(width_) || y == static_cast<float>(height_);
  corners.emplace_back(c);
  // The new corner goes to the front of its cell's chain: its next entry is the old head, then the
  // head becomes its index. The next and point lists must grow in step with corners, as one index
  // serves all three.
  int32_t& head = cornerCellHead_[static_cast<size_t>(CornerCell(y) * cornerCells_ + CornerCell(x))];
  cornerCellNext_.push_back(head);
  cornerPoints_.push_back(c->point);
  head = c->index;
  return c;
}

Edge* Graph::lookupEdgeFromCorner(const Corner* q, const Corner* s) {
  for (Edge* e : q->protrudes)
    if (e->v0 == s || e->v1 == s) return e;
  return nullptr;
}

// Corners of lakes are included, since only ocean and coast are left out.
std::vector<Corner*> Graph::LandCorners() const {
  std::vector<Corner*> result;
  for (const auto& c : corners)
    if (!c->ocean && !c->coast) result.push_back(c.get());
  return result;
}

// Maps 0 to -1, the middle to 0 and the far edge to 1; on a map of size 80, 60 becomes 0.5.
glm::vec2 Graph::Normalised(glm::vec2 p) const {
  const float s = static_cast<float>(Hex::GetSizeFromHexMapSize(_mapSize));
  auto norm = [s](float v) { return static_cast<float>(2.0 * (static_cast<double>(v / s) - 0.5)); };
  return {norm(p.x), norm(p.y)};
}

void Graph::AssignCornerElevations() {
  std::vector<Corner*> queue;  // first in, first out: a read position instead of pops
  queue.reserve(corners.size());
  if (radial_ && lattice_) {
    // Lattice and copy number their corners alike, so i serves both. WavesOf gives null for a
    // count of bumps outside its sets, and the waves are then worked out per corner.
    const float* waves = lattice_->WavesOf(radial_->bumps);
    for (size_t i = 0; i < corners.size(); ++i) {
      const float angle = lattice_->cornerAngle[i];
      const double length = lattice_->cornerLength[i];
      corners[i]->water = !(waves ? radial_->Inside(angle, length, waves[2 * i], waves[2 * i + 1])
                                  : radial_->Inside(angle, length));
    }
  } else {
    for (auto& c : corners) c->water = !inside(Normalised(c->point));
  }
  for (auto& c : corners) {
    if (c->border) {
      c->elevation = 0.0f;
      queue.push_back(c.get());
    } else {
      // Infinity lets the first path to arrive set the height. A corner no path reaches keeps it
      // until the ranking.
      c->elevation = std::numeric_limits<float>::infinity();
    }
  }
  // Heights spread inwards from the border, at 0.01 a step plus 1 between two land corners. Along
  // border, water, land, land they are 0, 0.01, 0.02 and 1.03. A corner is queued again whenever a
  // lower path is found, so the queue can outgrow its reserve; reading by position survives that.
  for (size_t head = 0; head < queue.size(); ++head) {
    Corner* c = queue[head];
    for (Corner* a : c->adjacent) {
      float e = c->elevation + 0.01f;
      if (!c->water && !a->water) e = e + 1.0f;
      if (e < a->elevation) {
        a->elevation = e;
        queue.push_back(a);
      }
    }
  }
}

void Graph::AssignOceanCoastAndLand(float lakeThreshold) {
  std::vector<Center*> queue;
  queue.reserve(centers.size());
  for (auto& p : centers) {
    int n = 0;
    for (Corner* c : p->corners) {
      if (c->border) {
        p->border = true;
        p->ocean = true;
        c->water = true;
        queue.push_back(p.get());
      }
      if (c->water) ++n;
    }
    // With a threshold of 0.3 a polygon of six corners is water from two water corners on, as 1.8
    // <= 2. One without corners counts as water too. Border corners were marked as water before
    // being counted.
    p->water = p->ocean || static_cast<float>(p->corners.size()) * lakeThreshold <= static_cast<float>(n);
  }
  // Ocean spreads through water polygons only, so water closed in by land remains a lake. A
  // polygon queued once per border corner finds nothing more to change the second time.
  for (size_t head = 0; head < queue.size(); ++head) {
    Center* p = queue[head];
    for (Center* r : p->neighbors) {
      if (r->water && !r->ocean) {
        r->ocean = true;
        queue.push_back(r);
      }
    }
  }
  for (auto& p : centers) {
    bool anyOcean = false, anyLand = false;
    for (Center* r : p->neighbors) {
      anyOcean = anyOcean || r->ocean;
      anyLand = anyLand || !r->water;
    }
    // Only the neighbours are looked at, so an ocean polygon can be coast as well.
    p->coast = anyOcean && anyLand;
  }
  for (auto& c : corners) {
    int numOcean = 0, numLand = 0;
    for (Center* p : c->touches) {
      if (p->ocean) ++numOcean;
      if (!p->water) ++numLand;
    }
    const int count = static_cast<int>(c->touches.size());
    c->ocean = numOcean == count;
    c->coast = numOcean > 0 && numLand > 0;
    // Replaces the flag the shape set. A corner touching one lake and two land polygons is water;
    // one touching an ocean and two land polygons is coast and not water, unless it is on the
    // border.
    c->water = c->border || (numLand != count && !c->coast);
  }
}

// The rank position of a single entry is taken as the top of the range.
static float RankValue(int i, int n) {
  // Also avoids dividing zero by zero.
  if (n <= 1) return 1.0f;
  return static_cast<float>(i) / static_cast<float>(n - 1);
}

void Graph::RedistributeElevations() {
  std::vector<Corner*> land = LandCorners();
  RankSort(land, [](const Corner* c) { return c->elevation; });
  const int n = static_cast<int>(land.size());
  for (int i = 0; i < n; ++i) {
    const float y = RankValue(i, n);
    // Turns ranks into heights with much low land and few peaks: rank 0 gives 0, rank 0.5 about
    // 0.31, and rank 1 gives 1.049, which the next line cuts to 1.
    const float x = 1.0488088f - std::sqrt(1.1f * (1.0f - y));
    land[static_cast<size_t>(i)]->elevation = std::min(x, 1.0f);
  }
  for (auto& c : corners)
    if (c->ocean || c->coast) c->elevation = 0.0f;
}

void Graph::AssignPolygonElevations() {
  for (auto& p : centers) {
    float sum = 0.0f;
    for (Corner* c : p->corners) sum += c->elevation;
    p->elevation = p->corners.empty() ? 0.0f : sum / static_cast<float>(p->corners.size());
  }
}

// A corner with no neighbour as low as itself points at itself, which ends a river there. The
// comparison accepts equal heights, so of several lowest neighbours the last one listed is taken.
void Graph::CalculateDownslopes() {
  for (auto& c : corners) {
    Corner* r = c.get();
    for (Corner* a : c->adjacent)
      if (a->elevation <= r->elevation) r = a;
    c->downslope = r;
  }
}

void Graph::CalculateWatersheds() {
  for (auto& c : corners) {
    c->watershed = c.get();
    if (!c->ocean && !c->coast) c->watershed = c->downslope;
  }
  // Up to 100 passes in corner order. Only corners whose watershed is not yet a coast take
  // part, and a pass that moves no watershed leaves every later pass nothing to move either.
  std::vector<Corner*> open;
  for (auto& c : corners)
    if (!c->ocean && !c->coast) open.push_back(c.get());
  for (int pass = 0; pass < 100; ++pass) {
    bool moved = false;
    size_t kept = 0;
    for (Corner* c : open) {
      // A corner that has reached the coast is dropped for good, as it is not copied back into
      // open.
      if (c->watershed->coast) continue;
      // Reads the watershed as it stands now, possibly already moved in this pass. The result
      // therefore depends on the order of the corners, which the compaction below keeps.
      Corner* r = c->downslope->watershed;
      if (!r->ocean && r != c->watershed) {
        c->watershed = r;
        moved = true;
      }
      open[kept++] = c;
    }
    open.resize(kept);
    if (!moved) break;
  }
  for (auto& c : corners) c->watershed->watershed_size += 1;
}

void Graph::CreateRivers() {
  if (width_ + height_ < 4) return;
  const int tries = (width_ + height_) / 4;
  const int count = static_cast<int>(corners.size());
  for (int i = 0; i < tries; ++i) {
    // Drawn before any test, so each try uses one draw whether or not a river comes of it.
    const int32_t pick = rnd.NextIntRange(0, count - 1);
    if (pick < 0 || pick >= count) continue;  // no corners at all
    Corner* c = corners[static_cast<size_t>(pick)].get();
    // On the curve of RedistributeElevations, heights from 0.3 to 0.9 are ranks from about 0.49 to
    // 0.98.
    if (c->ocean || static_cast<double>(c->elevation) < 0.3 || static_cast<double>(c->elevation) > 0.9)
      continue;
    // Equal heights could make downslopes point at each other; a walk never
    // needs more steps than there are corners.
    for (int steps = 0; !c->coast && steps < count; ++steps) {
      Corner* down = c->downslope;
      if (down == c) break;
      if (Edge* e = lookupEdgeFromCorner(c, down)) e->river += 1;
      // A corner the river passes through is raised twice, once on arrival and once on leaving,
      // while both ends are raised once: a walk over three corners adds 1, 2 and 1.
      c->river += 1;
      down->river += 1;
      c = down;
    }
  }
}

void Graph::AssignCornerMoisture() {
  std::vector<Corner*> queue;
  queue.reserve(corners.size());
  for (auto& c : corners) {
    if ((c->water || c->river > 0) && !c->ocean) {
      // A river value of 2 gives 0.4, and from 15 on it is held at 3. A lake corner without a
      // river starts at 1.
      c->moisture = c->river > 0 ? std::min(3.0f, 0.2f * static_cast<float>(c->river)) : 1.0f;
      queue.push_back(c.get());
    } else {
      c->moisture = 0.0f;
    }
  }
  for (size_t head = 0; head < queue.size(); ++head) {
    Corner* c = queue[head];
    for (Corner* a : c->adjacent) {
      const float m = c->moisture * 0.9f;
      // Only a strictly larger value is passed on, and each step keeps 0.9 of it, so the spreading
      // dies out.
      if (a->moisture < m) {
        a->moisture = m;
        queue.push_back(a);
      }
    }
  }
  // Set after the spreading, so that this value for the sea does not itself wet the land.
  for (auto& c : corners)
    if (c->ocean || c->coast) c->moisture = 1.0f;
}

// Only the order of the spread values survives: the driest land corner gets 0, the wettest 1, with
// even steps between. Ocean and coast keep the 1 they were given.
void Graph::RedistributeMoisture() {
  std::vector<Corner*> land = LandCorners();
  RankSort(land, [](const Corner* c) { return c->moisture; });
  const int n = static_cast<int>(land.size());
  for (int i = 0; i < n; ++i) land[static_cast<size_t>(i)]->moisture = RankValue(i, n);
}

void Graph::AssignPolygonMoisture() {
  for (auto& p : centers) {
    float sum = 0.0f;
    for (Corner* c : p->corners) {
      if (c->moisture > 1.0f) c->moisture = 1.0f;
      sum += c->moisture;
    }
    p->moisture = p->corners.empty() ? 0.0f : sum / static_cast<float>(p->corners.size());
  }
}

}  // namespace tarnwick::shared::hex::generator::map
