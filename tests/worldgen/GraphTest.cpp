/*
 * Checks the polygon map from its corner and edge links up to biomes and texture weights. Some
 * tests hand a few sites to Voronoi and then to Graph, which turns them into linked centers,
 * corners and edges; others run a whole HexMap through Generate, or fill in single cells by hand.
 * The links are plain pointers to elements the graph owns, so two graphs are compared by element
 * index and not by address. Expected values are worked out independently where possible: by
 * brute-force distances, by a second random generator or by building the same graph another way.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

#include "model/HexWorld.h"
#include "worldgen/Graph.h"
#include "worldgen/HexMap.h"
#include "worldgen/RankSort.h"

using namespace tarnwick::shared::hex;
using namespace tarnwick::shared::hex::generator::map;

namespace {

// Generate has already run when this returns, so callers see finished polygons. The map gets the
// world as a plain pointer, so a test that passes one declares it before the map and thereby
// destroys it after.
std::unique_ptr<HexMap> Generated(HexMapSizeEnum size, HexMapShapeEnum shape, uint32_t seed,
                                  uint32_t islandSeed, HexWorld* world = nullptr, bool randomBiome = false) {
  auto m = std::make_unique<HexMap>(20.0f, glm::vec2{0, 0}, HexPoint(0, 0), world, seed, islandSeed, shape,
                                    1.07f, size, nullptr, randomBiome);
  m->Generate();
  return m;
}

// Widening to double before the subtraction keeps the float coordinates' difference from being
// rounded, which matters against a tolerance of 2e-3.
double Dist(glm::vec2 a, glm::vec2 b) { return std::hypot(double(a.x) - b.x, double(a.y) - b.y); }

// Turns a link into a number that can be compared between two graphs, whose pointers always
// differ; -1 stands for no link.
template <class T>
int IndexOrNone(const T* p) {
  return p ? p->index : -1;
}

}  // namespace

TEST(worldgen, GraphCornersAreVoronoiVertices) {
  // Every corner is as far from each polygon it touches as from the nearest
  // site, and links are mutual.
  auto m = Generated(HexMapSizeEnum::Medium, HexMapShapeEnum::Radial, 3, 4);
  for (const auto& k : m->corners) {
    // Without this a corner that touches nothing would pass, since the loop over its polygons
    // would have nothing to check.
    ASSERT_FALSE(k->touches.empty());
    double nearest = 1e9;
    // The minimum runs over every polygon and not just the linked ones, so a corner linked to the
    // wrong polygons shows up as a distance larger than the nearest.
    for (const auto& c : m->centers) nearest = std::min(nearest, Dist(k->point, c->point));
    for (Center* c : k->touches) {
      EXPECT_NEAR(Dist(k->point, c->point), nearest, 2e-3) << "corner " << k->index;
      EXPECT_NE(std::find(c->corners.begin(), c->corners.end(), k.get()), c->corners.end());
    }
    for (Corner* a : k->adjacent)
      EXPECT_NE(std::find(a->adjacent.begin(), a->adjacent.end(), k.get()), a->adjacent.end());
  }
  for (const auto& e : m->edges) {
    EXPECT_NE(std::find(e->d0->neighbors.begin(), e->d0->neighbors.end(), e->d1), e->d0->neighbors.end());
    // An edge has both end corners or neither, so testing v0 alone is enough to know whether v1
    // can be used.
    EXPECT_EQ(e->v0 == nullptr, e->v1 == nullptr);
  }
  // Inner hexes are hexagon-like polygons of 5 to 7 corners, without repeats.
  for (const auto& c : m->centers) {
    // Polygons on the border are left out because the map's square cuts them off, which changes
    // their corner count.
    if (c->border) continue;
    EXPECT_GE(c->corners.size(), 4u) << c->index;
    EXPECT_LE(c->corners.size(), 8u) << c->index;
  }
}

TEST(worldgen, MakeCornerMergesWithinTolerance) {
  std::vector<Point2f> sites{{1, 1}, {3, 1}};
  Voronoi v(sites, Rect{0, 0, 4, 4});
  Graph g(sites, v, 4, 4, 0.3f, HexMapSizeEnum::Nothing, 1, HexMapShapeEnum::Square, 20.0f, 1.07f);
  // The graph already holds corners from its one Voronoi edge, so the test counts from here and
  // not from zero.
  const size_t before = g.corners.size();
  Point2f a{2.5f, 2.5f};
  Corner* first = g.MakeCorner(&a);
  EXPECT_EQ(g.corners.size(), before + 1);
  // 0.0009² is below 0.000001; 0.001² (computed in floats) is not.
  Point2f near{2.5f + 0.0009f, 2.5f};
  EXPECT_EQ(g.MakeCorner(&near), first);
  // 0.0011² is 0.00000121, just over the limit, so this point gets a corner of its own.
  Point2f far{2.5f, 2.5f + 0.0011f};
  EXPECT_NE(g.MakeCorner(&far), first);
  // Across a bucket boundary the neighbour bucket is searched too.
  Point2f b{1.0f, 0.5f}, b2{0.9999999f, 0.5f};
  Corner* cb = g.MakeCorner(&b);
  EXPECT_EQ(g.MakeCorner(&b2), cb);
  EXPECT_EQ(g.MakeCorner(nullptr), nullptr);
  Point2f edge{4.0f, 1.0f};
  // The x of 4 equals the graph's width, and lying on the square's side is what marks a corner as
  // border.
  EXPECT_TRUE(g.MakeCorner(&edge)->border);
}

TEST(worldgen, GraphListsSkipEmptyAndRepeated) {
  Center a, b;
  std::vector<Center*> list;
  Graph::AddToList(list, &a);
  // The cast gives the null a Center pointer type, which a bare nullptr does not carry.
  Graph::AddToList(list, static_cast<Center*>(nullptr));
  Graph::AddToList(list, &a);
  Graph::AddToList(list, &b);
  EXPECT_EQ(list, (std::vector<Center*>{&a, &b}));
}

TEST(worldgen, GraphLinkListsOutgrowTheirOwner) {
  // More links than fit inside the polygon: the list moves to the heap and copies and moves
  // keep every entry in order.
  std::vector<Center> others(12);
  Center c;
  std::vector<Center*> expected;
  for (Center& o : others) {
    Graph::AddToList(c.neighbors, &o);
    // The second add of the same polygon must change nothing, both while the entries fit inside
    // the owner and after they have moved to the heap.
    Graph::AddToList(c.neighbors, &o);
    expected.push_back(&o);
  }
  auto asVector = [](const auto& l) { return std::vector<Center*>(l.begin(), l.end()); };
  EXPECT_EQ(asVector(c.neighbors), expected);
  Center copy = c;
  EXPECT_EQ(asVector(copy.neighbors), expected);
  Center moved = std::move(copy);
  EXPECT_EQ(asVector(moved.neighbors), expected);
  Center small;
  small.neighbors.push_back(&others[0]);
  // Assigning a one-entry list over one with twelve must drop the old entries, not just overwrite
  // the first.
  moved.neighbors = small.neighbors;
  EXPECT_EQ(asVector(moved.neighbors), std::vector<Center*>{&others[0]});
  // Here the larger list arrives by move into a polygon that already holds an entry; c is not read
  // again afterwards.
  small = std::move(c);
  EXPECT_EQ(asVector(small.neighbors), expected);
}

TEST(worldgen, CenterNeighbourPositions) {
  Center odd, even;
  odd.isOdd = true;
  odd.x = even.x = 3;
  odd.y = 5;
  even.y = 4;
  // Neighbours run clockwise from the upper right, with y upwards. Odd rows sit half a cell
  // further right, so the two cells above (3, 5) are x 3 and 4, while the two above (3, 4) in an
  // even row are x 2 and 3.
  const HexPoint oddExpected[] = {{4, 6}, {4, 5}, {4, 4}, {3, 4}, {2, 5}, {3, 6}};
  const HexPoint evenExpected[] = {{3, 5}, {4, 4}, {3, 3}, {2, 3}, {2, 4}, {2, 5}};
  auto oddAll = odd.GetNeighborsHex(), evenAll = even.GetNeighborsHex();
  for (int n = 0; n < 6; ++n) {
    EXPECT_EQ(oddAll[static_cast<size_t>(n)], oddExpected[n]) << n;
    EXPECT_EQ(evenAll[static_cast<size_t>(n)], evenExpected[n]) << n;
  }
  // A direction outside 0 to 5 gives (0, 0), which is also a real cell, so a caller cannot tell
  // the two apart by the result.
  EXPECT_EQ(odd.GetNeighbor(6), HexPoint(0, 0));
  EXPECT_EQ(even.GetNeighbor(-1), HexPoint(0, 0));
}

TEST(worldgen, RankSortOrdersAndKeepsEveryEntry) {
  // Lengths around the small-range, partition and heap-sort paths, with many ties.
  for (int n : {0, 1, 2, 3, 4, 16, 17, 33, 100, 1000}) {
    std::vector<std::pair<float, int>> items;
    uint32_t s = 12345u + static_cast<uint32_t>(n);
    for (int i = 0; i < n; ++i) {
      // The unsigned arithmetic wraps by definition, so the keys are the same on every run.
      // Reducing them to 0 to 6 forces ties: among 1000 entries some key occurs at least 143
      // times.
      s = s * 1103515245u + 12345u;
      items.push_back({static_cast<float>((s >> 16) % 7), i});
    }
    auto sorted = items;
    RankSort(sorted, [](const std::pair<float, int>& p) { return p.first; });
    for (size_t i = 1; i < sorted.size(); ++i) ASSERT_LE(sorted[i - 1].first, sorted[i].first) << n;
    // Each entry carries its first position, so counting every position exactly once shows that
    // nothing was lost or doubled, which the order check alone would miss.
    std::vector<int> seen(static_cast<size_t>(n), 0);
    for (auto& p : sorted) ++seen[static_cast<size_t>(p.second)];
    for (int c : seen) ASSERT_EQ(c, 1);
  }
  // Up to 16 entries the sort is an insertion sort, which keeps equal entries in order.
  std::vector<std::pair<float, int>> small{{2, 0}, {1, 1}, {2, 2}, {1, 3}, {0, 4}};
  RankSort(small, [](const std::pair<float, int>& p) { return p.first; });
  EXPECT_EQ(small, (std::vector<std::pair<float, int>>{{0, 4}, {1, 1}, {1, 3}, {2, 0}, {2, 2}}));
  // Seventeen equal keys go through one partition (worked by hand): every
  // scan stops at once, so the pairs swap from the outside in.
  std::vector<std::pair<float, int>> ties;
  for (int i = 0; i < 17; ++i) ties.push_back({1.0f, i});
  RankSort(ties, [](const std::pair<float, int>& p) { return p.first; });
  std::vector<int> order;
  for (auto& p : ties) order.push_back(p.second);
  // Slots 1 to 6 have traded places with 14 to 9, and 7 with 15, while 0, 8 and 16 stay put. Equal
  // keys therefore lose their order beyond 16 entries, and replacing the sort with a stable one
  // would change this result.
  EXPECT_EQ(order, (std::vector<int>{0, 14, 13, 12, 11, 10, 9, 15, 8, 6, 5, 4, 3, 2, 1, 7, 16}));
}

TEST(worldgen, BiomeThresholds) {
  using Climate = HexWorldParam::WorldClimatEnum;
  struct Case {
    bool ocean, water;
    float e, m;
    Climate climate;
    BiomeEnum expected;
  };
  // Several rows differ from a neighbour in one input only, to show what that input decides: at
  // elevation 0.9 and moisture 0.4 a Normal climate gives Tundra and a Wet one Plain. The first
  // row shows that ocean wins over a high elevation and moisture.
  const Case cases[] = {
      {true, true, 0.9f, 0.9f, Climate::Normal, BiomeEnum::Ocean},
      {false, true, 0.05f, 0, Climate::Normal, BiomeEnum::Marsh},
      {false, true, 0.15f, 0, Climate::Wet, BiomeEnum::Marsh},
      {false, true, 0.15f, 0, Climate::Barren, BiomeEnum::Lake},
      {false, true, 0.8f, 0, Climate::Normal, BiomeEnum::Ice},  // 0.80000001 is above 0.8
      {false, false, 0.8f, 0.6f, Climate::Normal, BiomeEnum::Mountain},
      {false, false, 0.9f, 0.4f, Climate::Normal, BiomeEnum::Tundra},
      {false, false, 0.9f, 0.4f, Climate::Wet, BiomeEnum::Plain},
      {false, false, 0.9f, 0.2f, Climate::Barren, BiomeEnum::Tundra},
      {false, false, 0.7f, 0.7f, Climate::Normal, BiomeEnum::Tundra},
      {false, false, 0.7f, 0.7f, Climate::Barren, BiomeEnum::Desert},
      {false, false, 0.3f, 0.7f, Climate::Normal, BiomeEnum::Forest},  // 0.30000001 is above 0.3
      {false, false, 0.29f, 0.7f, Climate::Normal, BiomeEnum::Jungle},
      {false, false, 0.5f, 0.5f, Climate::Normal, BiomeEnum::Grassland},
      {false, false, 0.5f, 0.5f, Climate::Barren, BiomeEnum::Desert},
      {false, false, 0.5f, 0.1f, Climate::Normal, BiomeEnum::Plain},
      {false, false, 0.5f, 0.03f, Climate::Normal, BiomeEnum::Desert},
      {false, false, 0.5f, 0.03f, Climate::Wet, BiomeEnum::Plain},
      {false, false, 0.5f, 0.5f, Climate::Random, BiomeEnum::Grassland},
      {false, false, 0.5f, 0.1f, Climate::Custom, BiomeEnum::Plain},
  };
  for (const Case& c : cases) {
    Center p;
    p.ocean = c.ocean;
    p.water = c.water;
    p.elevation = c.e;
    p.moisture = c.m;
    EXPECT_EQ(HexMap::DecideBiome(p, c.climate), c.expected)
        << c.e << " " << c.m << " " << ToString(c.climate) << " got "
        << ToString(HexMap::DecideBiome(p, c.climate));
  }
}

TEST(worldgen, RandomBiomesFollowPercentages) {
  HexWorld world;
  world.worldParam = std::make_unique<HexWorldParam>(false);
  auto& p = *world.worldParam;
  // With all the others at 0, Desert at 100 is the only possible draw, so the outcome does not
  // depend on the random numbers.
  p.tundraPercent = p.mountainPercent = p.plainPercent = p.grassPercent = p.forestPercent = p.junglePercent =
      p.lakePercent = p.marshPercent = 0;
  p.desertPercent = 100;
  auto m = Generated(HexMapSizeEnum::Medium, HexMapShapeEnum::Radial, 8, 9, &world, true);
  int land = 0;
  for (const auto& c : m->centers) {
    EXPECT_EQ(c->biome, c->ocean ? BiomeEnum::Ocean : BiomeEnum::Desert);
    land += c->ocean ? 0 : 1;
  }
  // The loop above would also pass on a map that is all sea, so some land is required before the
  // draws are counted.
  ASSERT_GT(land, 0);
  // One draw per non-sea polygon, after the reseed.
  tarnwick::shared::utils::Random expected(8);
  // Starting from the map's seed 8, not the island seed 9, one step per land polygon must lead to
  // the same generator state. A draw added or dropped in the biome step breaks this equality.
  for (int i = 0; i < land; ++i) expected.NextInt();
  EXPECT_EQ(m->_random->seed, expected.seed);

  // With every percentage 0 there is nothing to draw: land becomes Plain.
  p.desertPercent = 0;
  auto z = Generated(HexMapSizeEnum::Small, HexMapShapeEnum::Square, 8, 9, &world, true);
  for (const auto& c : z->centers) EXPECT_EQ(c->biome, c->ocean ? BiomeEnum::Ocean : BiomeEnum::Plain);
  // The state is still the seed itself, so not a single number was drawn after the reseed.
  EXPECT_EQ(z->_random->seed, 8u);
}

TEST(worldgen, GetCenterAndClearVariables) {
  auto m = Generated(HexMapSizeEnum::Small, HexMapShapeEnum::Radial, 1, 2);
  EXPECT_EQ(m->GetCenter(-1, 0), nullptr);
  // The map is 8 cells wide, so columns run from 0 to 7 and 8 is the first one outside.
  EXPECT_EQ(m->GetCenter(8, 0), nullptr);
  EXPECT_EQ(m->GetCenter(3, 5), m->centers[5 * 8 + 3].get());
  // Cells are numbered row by row: 5 * 8 + 3 = 43.
  EXPECT_EQ(m->centers[5 * 8 + 3]->hexIndex, 43);
  EXPECT_TRUE(m->centers[5 * 8 + 3]->isOdd);
  m->ClearVariables();
  EXPECT_TRUE(m->centers.empty());
  EXPECT_EQ(m->_random, nullptr);
  // The cell can still be looked up after the graph's polygons are gone, but it no longer has
  // corner links, so code running after the clear must not rely on them.
  Center* kept = m->GetCenter(3, 5);
  ASSERT_NE(kept, nullptr);
  EXPECT_TRUE(kept->corners.empty());

  HexMap empty;
  empty.width = empty.height = 2;
  // The size is set before reset here and in the splatting test, so that the cells are laid out
  // for it.
  empty.reset();
  Center* made = empty.GetCenter(1, 0);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->biome, BiomeEnum::Ocean);
  EXPECT_EQ(made->x, 1);
  // The cell made by the first lookup is kept: a second lookup returns the same object, so changes
  // made through the pointer last.
  EXPECT_EQ(empty.GetCenter(1, 0), made);
}

TEST(worldgen, TextureSplattingWeights) {
  HexMap m;
  m.width = m.height = 3;
  m.reset();
  auto set = [&](int x, int y, BiomeEnum b) {
    Center* c = m.GetCenter(x, y);
    c->biome = b;
    // The row's parity must be set by hand, since no Generate has run and it decides which cells
    // count as neighbours.
    c->isOdd = y % 2 == 1;
  };
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) set(x, y, BiomeEnum::Desert);
  // Centre hex (1, 1) is on an odd row: neighbours 0 (2,2) and 5 (1,2) share its top corner.
  set(2, 2, BiomeEnum::Tundra);
  Center& c = *m.GetCenter(1, 1);
  m.SplatCenter(c);
  // A biome counts once however many of the three cells have it: two Desert cells and one Tundra
  // give a half each, not two thirds and one third.
  EXPECT_EQ(c.colors[0], glm::vec4(0, 0.5f, 0.5f, 0));  // Desert, Tundra, Desert
  EXPECT_EQ(c.colors[3], glm::vec4(0, 1, 0, 0));
  EXPECT_EQ(c.colors[6], glm::vec4(0, 1, 0, 0));
  set(1, 2, BiomeEnum::Grassland);
  set(2, 2, BiomeEnum::Ocean);
  m.SplatCenter(c);
  // Three different biomes get a third each, spread over colors and uvs. Tundra's earlier 0.5 is
  // back to 0, so a repeated call replaces the weights and does not add to them.
  EXPECT_EQ(c.colors[0], glm::vec4(0.333f, 0.333f, 0, 0));
  EXPECT_EQ(c.uvs[0], glm::vec2(0.333f, 0));
  // A corner cell sees missing neighbours as absent, not as a biome.
  Center& corner = *m.GetCenter(0, 0);
  m.SplatCenter(corner);
  EXPECT_EQ(corner.colors[3], glm::vec4(0, 1, 0, 0));
}

TEST(worldgen, GraphDegenerateSites) {
  // A ring of sea sites on the square's edge around three inland sites: the
  // one corner shared by the three inland polygons is the only land corner,
  // whose rank position (0 of 0) is taken as the top of the range.
  std::vector<Point2f> sites;
  for (int i = 0; i <= 10; ++i) {
    const float f = static_cast<float>(i);
    sites.push_back({f, 0});
    sites.push_back({f, 10});
    // The square's four corners were already added by the two pushes above, so the sides run from
    // 1 to 9 only. The ring has 22 + 18 = 40 sites, none repeated.
    if (i > 0 && i < 10) {
      sites.push_back({0, f});
      sites.push_back({10, f});
    }
  }
  sites.push_back({5, 4});
  sites.push_back({4.2f, 5.5f});
  sites.push_back({5.8f, 5.5f});
  Voronoi v(sites, Rect{0, 0, 10, 10});
  Graph g(sites, v, 10, 10, 0.3f, HexMapSizeEnum::Small, 7, HexMapShapeEnum::Square, 20.0f, 1.07f);
  auto land = g.LandCorners();
  ASSERT_EQ(land.size(), 1u);
  EXPECT_EQ(land[0]->elevation, 1.0f);
  EXPECT_EQ(land[0]->moisture, 1.0f);
  for (const auto& c : g.centers) {
    // A rank of 0 divided by 0 would be NaN and could spread to the polygons around the corner, so
    // every polygon is checked.
    EXPECT_TRUE(std::isfinite(c->elevation));
    EXPECT_TRUE(std::isfinite(c->moisture));
  }

  // Coincident and collinear sites: the repeats get empty polygons, nothing faults.
  std::vector<Point2f> line{{1, 5}, {3, 5}, {3, 5}, {5, 5}, {1, 5}};
  Voronoi lv(line, Rect{0, 0, 6, 10});
  Graph lg(line, lv, 6, 10, 0.3f, HexMapSizeEnum::Small, 7, HexMapShapeEnum::Radial, 20.0f, 1.07f);
  // Only three sites are distinct, at x 1, 3 and 5, which leaves two bisectors. Sites 2 and 4
  // repeat 1 and 0, and the links go to the first of each pair.
  EXPECT_EQ(lv.edges.size(), 2u);
  EXPECT_TRUE(lg.centers[2]->neighbors.empty());
  EXPECT_TRUE(lg.centers[4]->corners.empty());
  EXPECT_EQ(lg.centers[1]->neighbors.size(), 2u);
  EXPECT_EQ(lg.centers[2]->elevation, 0.0f);
}

TEST(worldgen, GraphEdgeOutsideSquareStillLinksNeighbours) {
  // The three cells meet at (5, -14.75), and the edge between the first two sites runs downwards
  // from there. It lies wholly below the rectangle, which starts at y 9, so it is the one edge
  // left without ends.
  std::vector<Point2f> sites{{0, 10}, {10, 10}, {5, 10.5f}};
  Voronoi v(sites, Rect{0, 9, 10, 10});
  Graph g(sites, v, 10, 10, 0.3f, HexMapSizeEnum::Small, 1, HexMapShapeEnum::Square, 20.0f, 1.07f);
  int missing = 0;
  for (const auto& e : g.edges) {
    EXPECT_NE(std::find(e->d0->neighbors.begin(), e->d0->neighbors.end(), e->d1), e->d0->neighbors.end());
    if (e->v0) continue;
    ++missing;
    EXPECT_EQ(e->midpoint, glm::vec2(0.0f));
    EXPECT_EQ(e->river, 0);
    // The edge is still listed in both polygons' borders, so code that walks borders must test v0
    // before using an end corner.
    for (Center* c : {e->d0, e->d1})
      EXPECT_NE(std::find(c->borders.begin(), c->borders.end(), e.get()), c->borders.end());
  }
  EXPECT_EQ(missing, 1);
  for (const auto& k : g.corners) EXPECT_FALSE(k->touches.empty());
}

TEST(worldgen, LatticeCopyIsTheGraphOfTheSites) {
  // An island's graph is copied from the one kept for its size: every element, link order and
  // terrain value is the graph built from the island's own sites, whether the kept graph is new
  // (first island of the size) or reused, and for a size outside the table (no hexes).
  auto indexes = [](const auto& list) {
    std::vector<int> out;
    for (const auto* p : list) out.push_back(p ? p->index : -1);
    return out;
  };
  struct Case {
    HexMapSizeEnum size;
    HexMapShapeEnum shape;
    uint32_t seed;
  } cases[] = {{HexMapSizeEnum::Small, HexMapShapeEnum::Radial, 5},
               {HexMapSizeEnum::Medium, HexMapShapeEnum::Perlin, 6},
               {HexMapSizeEnum::Large, HexMapShapeEnum::Radial, 7},
               {HexMapSizeEnum::Nothing, HexMapShapeEnum::Square, 8},
               {static_cast<HexMapSizeEnum>(9), HexMapShapeEnum::Square, 9}};
  for (const Case& c : cases)
    for (bool fresh : {true, false}) {
      // The second pass skips this and so reuses the graph that the first pass has just caused to
      // be kept for the size.
      if (fresh) Graph::ForgetLattices();
      const int S = Hex::GetSizeFromHexMapSize(c.size), w = Hex::GetWidthFromHexMapSize(c.size);
      const auto sites = HexMap::GeneratePointyHexagon(S, w, w);
      Voronoi v(sites, Rect{0, 0, static_cast<float>(S), static_cast<float>(S)});
      // Size, seed, shape and the other settings match those of the copy below, so any difference
      // comes from the way the graph was made.
      Graph built(sites, v, S, S, 0.3f, c.size, c.seed, c.shape, 20.0f, 1.07f);
      Graph copied(c.size, 0.3f, c.seed, c.shape, 20.0f, 1.07f);
      const std::string at = std::string(ToString(c.size)) + (fresh ? " new" : " kept");
      // The loops below use one index for both graphs, so unequal sizes must end the test before
      // them.
      ASSERT_EQ(copied.centers.size(), built.centers.size()) << at;
      ASSERT_EQ(copied.corners.size(), built.corners.size()) << at;
      ASSERT_EQ(copied.edges.size(), built.edges.size()) << at;
      for (size_t i = 0; i < built.centers.size(); ++i) {
        const Center &a = *built.centers[i], &b = *copied.centers[i];
        EXPECT_EQ(b.index, a.index);
        EXPECT_EQ(b.point, a.point);
        EXPECT_EQ(indexes(b.neighbors), indexes(a.neighbors)) << at << " center " << i;
        EXPECT_EQ(indexes(b.borders), indexes(a.borders)) << at << " center " << i;
        EXPECT_EQ(indexes(b.corners), indexes(a.corners)) << at << " center " << i;
        // The floats are compared exactly on purpose: a copy must give the same values as a fresh
        // build, not merely close ones.
        EXPECT_EQ(std::tie(b.water, b.ocean, b.coast, b.border, b.elevation, b.moisture),
                  std::tie(a.water, a.ocean, a.coast, a.border, a.elevation, a.moisture))
            << at << " center " << i;
        // Equal indices would not reveal a link that still points into the kept graph; comparing
        // addresses shows that the copy links only to its own polygons.
        for (const Center* n : b.neighbors) EXPECT_EQ(n, copied.centers[static_cast<size_t>(n->index)].get());
      }
      for (size_t i = 0; i < built.corners.size(); ++i) {
        const Corner &a = *built.corners[i], &b = *copied.corners[i];
        EXPECT_EQ(b.point, a.point);
        EXPECT_EQ(indexes(b.touches), indexes(a.touches)) << at << " corner " << i;
        EXPECT_EQ(indexes(b.protrudes), indexes(a.protrudes)) << at << " corner " << i;
        EXPECT_EQ(indexes(b.adjacent), indexes(a.adjacent)) << at << " corner " << i;
        EXPECT_EQ(std::tie(b.border, b.water, b.ocean, b.coast, b.elevation, b.moisture, b.river),
                  std::tie(a.border, a.water, a.ocean, a.coast, a.elevation, a.moisture, a.river))
            << at << " corner " << i;
        EXPECT_EQ(IndexOrNone(b.downslope), IndexOrNone(a.downslope));
        EXPECT_EQ(IndexOrNone(b.watershed), IndexOrNone(a.watershed));
        for (const Corner* n : b.adjacent) EXPECT_EQ(n, copied.corners[static_cast<size_t>(n->index)].get());
      }
      for (size_t i = 0; i < built.edges.size(); ++i) {
        const Edge &a = *built.edges[i], &b = *copied.edges[i];
        EXPECT_EQ(
            std::vector<int>({IndexOrNone(b.d0), IndexOrNone(b.d1), IndexOrNone(b.v0), IndexOrNone(b.v1)}),
            std::vector<int>({IndexOrNone(a.d0), IndexOrNone(a.d1), IndexOrNone(a.v0), IndexOrNone(a.v1)}))
            << at << " edge " << i;
        EXPECT_EQ(b.midpoint, a.midpoint);
        EXPECT_EQ(b.river, a.river);
      }
      // Merging still works on a copy: a corner's own point finds it.
      if (!copied.corners.empty()) {
        const Point2f p{copied.corners[0]->point.x, copied.corners[0]->point.y};
        // This needs the copy's point lookup to be filled as well as its corner list; otherwise
        // MakeCorner would add a second corner at the same place.
        EXPECT_EQ(copied.MakeCorner(&p), copied.corners[0].get());
      }
    }
}
