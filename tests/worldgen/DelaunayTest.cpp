#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

#include "worldgen/Delaunay.h"
#include "worldgen/Predicates.h"
#include "worldgen/Random.h"
#include "worldgen/Voronoi.h"

using namespace tarnwick::shared::hex::generator::map;
using tarnwick::shared::utils::Random;

namespace {

using Tri = std::array<int32_t, 3>;

// Triangles as sorted triples of canonical point indices.
std::set<Tri> TriangleSet(const Delaunay& d, const std::vector<int32_t>* relabel = nullptr) {
  std::set<Tri> out;
  for (size_t t = 0; t < d.triangles.size(); t += 3) {
    Tri tri{d.triangles[t], d.triangles[t + 1], d.triangles[t + 2]};
    if (relabel)
      for (auto& v : tri) v = (*relabel)[v];
    std::sort(tri.begin(), tri.end());
    out.insert(tri);
  }
  return out;
}

// Checks orientation, twin links and the empty-circle property exactly.
void ExpectDelaunay(const std::vector<Point2f>& p, const Delaunay& d) {
  ASSERT_EQ(d.triangles.size() % 3, 0u);
  for (size_t t = 0; t < d.triangles.size(); t += 3) {
    const Point2f &a = p[d.triangles[t]], &b = p[d.triangles[t + 1]], &c = p[d.triangles[t + 2]];
    ASSERT_GT(geom::Orient(a.x, a.y, b.x, b.y, c.x, c.y), 0) << "triangle " << t / 3;
    for (size_t i = 0; i < p.size(); ++i) {
      if (d.canonical[i] != static_cast<int32_t>(i)) continue;
      ASSERT_LE(geom::InCircle(a.x, a.y, b.x, b.y, c.x, c.y, p[i].x, p[i].y), 0) << "point " << i;
    }
  }
  for (size_t e = 0; e < d.halfedges.size(); ++e) {
    int32_t o = d.halfedges[e];
    if (o == -1) continue;
    ASSERT_EQ(d.halfedges[o], static_cast<int32_t>(e));
    auto next = [](size_t h) { return h % 3 == 2 ? h - 2 : h + 1; };
    EXPECT_EQ(d.triangles[e], d.triangles[next(o)]);
  }
}

std::vector<Point2f> RandomPoints(uint32_t seed, int n, float scale) {
  Random r(seed);
  std::vector<Point2f> p;
  for (int i = 0; i < n; ++i) p.push_back({r.NextFloat() * scale, r.NextFloat() * scale});
  return p;
}

}  // namespace

TEST(worldgen, PredicatesDecideExactly) {
  EXPECT_GT(geom::Orient(0, 0, 1, 0, 0, 1), 0);
  EXPECT_LT(geom::Orient(0, 0, 0, 1, 1, 0), 0);
  EXPECT_EQ(geom::Orient(0, 0, 1, 1, 3, 3), 0);
  // Collinear far from the origin, where a plain double determinant rounds.
  EXPECT_EQ(geom::Orient(0.1f, 0.1f, 1e6f + 0.5f, 1e6f + 0.5f, 2e6f, 2e6f), 0);
  EXPECT_GT(geom::InCircle(0, 0, 1, 0, 0, 1, 0.25f, 0.25f), 0);
  EXPECT_LT(geom::InCircle(0, 0, 1, 0, 0, 1, 2, 2), 0);
  EXPECT_EQ(geom::InCircle(0, 0, 1, 0, 0, 1, 1, 1), 0);
  EXPECT_EQ(geom::InCircle(100, 100, 101, 100, 100, 101, 101, 101), 0);
}

TEST(worldgen, DelaunayRandomPointsAreDelaunay) {
  for (uint32_t seed : {1u, 2u, 77u}) {
    auto p = RandomPoints(seed, 300, 100.0f);
    Delaunay d(p);
    ExpectDelaunay(p, d);
    // Euler: 2n - 2 - h triangles for points in general position.
    EXPECT_EQ(d.triangles.size() / 3, 2 * p.size() - 2 - d.hull.size());
  }
}

TEST(worldgen, DelaunayCocircularIsCanonical) {
  // A square lattice: every cell is four cocircular points, so the diagonals
  // are chosen by the tie-break alone and must not depend on the input order.
  std::vector<Point2f> grid;
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) grid.push_back({static_cast<float>(x), static_cast<float>(y)});
  Delaunay base(grid);
  ExpectDelaunay(grid, base);
  EXPECT_EQ(base.triangles.size() / 3, 2u * 8u * 8u);
  auto reference = TriangleSet(base);

  Random r(5);
  for (int round = 0; round < 4; ++round) {
    std::vector<int32_t> perm(grid.size());
    for (size_t i = 0; i < perm.size(); ++i) perm[i] = static_cast<int32_t>(i);
    for (size_t i = perm.size() - 1; i > 0; --i)
      std::swap(perm[i], perm[r.NextUIntRange(0, static_cast<double>(i))]);
    std::vector<Point2f> shuffled(grid.size());
    for (size_t i = 0; i < perm.size(); ++i) shuffled[i] = grid[perm[i]];
    Delaunay d(shuffled);
    ExpectDelaunay(shuffled, d);
    EXPECT_EQ(TriangleSet(d, &perm), reference) << "round " << round;
  }
}

TEST(worldgen, DelaunayInsertionInsideHullAgrees) {
  // Points inserted after the sweep, into a triangle or onto an inner or
  // hull edge (the lattice's cocircular cells put many on edges), give the same triangulation.
  std::vector<Point2f> grid;
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 7; ++x) grid.push_back({static_cast<float>(x), static_cast<float>(y)});
  auto reference = TriangleSet(Delaunay(grid));
  std::vector<int32_t> inner;
  for (int y = 1; y < 6; ++y)
    for (int x = 1; x < 6; ++x)
      if ((x + y) % 2 == 0) inner.push_back(y * 7 + x);
  // Two on the hull's sides, between their neighbours.
  inner.push_back(3);
  inner.push_back(3 * 7);
  Delaunay late(grid, inner);
  ExpectDelaunay(grid, late);
  EXPECT_EQ(TriangleSet(late), reference);

  auto random = RandomPoints(9, 200, 50.0f);
  random.push_back({-1, -1});
  random.push_back({60, -1});
  random.push_back({60, 60});
  random.push_back({-1, 60});
  std::vector<int32_t> first;
  for (int32_t i = 0; i < 120; ++i) first.push_back(i);
  Delaunay lateRandom(random, first);
  ExpectDelaunay(random, lateRandom);
  EXPECT_EQ(TriangleSet(lateRandom), TriangleSet(Delaunay(random)));
}

TEST(worldgen, DelaunayDegenerateInputs) {
  struct Case {
    const char* name;
    std::vector<Point2f> points;
    size_t triangles;
    size_t hull;
  };
  const Case cases[] = {
      {"empty", {}, 0, 0},
      {"one", {{1, 1}}, 0, 1},
      {"coincident", {{2, 2}, {2, 2}, {2, 2}, {2, 2}}, 0, 1},
      {"collinear", {{3, 0}, {0, 0}, {1, 0}, {2, 0}, {1, 0}}, 0, 4},
      {"vertical", {{0, 3}, {0, 1}, {0, 2}}, 0, 3},
      {"square with duplicate", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {1, 0}}, 2, 4},
      {"collinear plus one", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {1.5f, 1}}, 3, 5},
  };
  for (const Case& c : cases) {
    Delaunay d(c.points);
    EXPECT_EQ(d.triangles.size() / 3, c.triangles) << c.name;
    EXPECT_EQ(d.hull.size(), c.hull) << c.name;
    EXPECT_EQ(d.collinear, c.triangles == 0) << c.name;
    ExpectDelaunay(c.points, d);
  }
  Delaunay dup({{5, 5}, {1, 1}, {5, 5}});
  EXPECT_EQ(dup.canonical, (std::vector<int32_t>{0, 1, 0}));
}

TEST(worldgen, VoronoiEdgesOfFourSites) {
  // Sites of a 2x2 square: four sides plus one zero-length diagonal at the
  // centre, which the tie-break gives to site 0 (first in sweep order).
  std::vector<Point2f> sites{{1, 1}, {3, 1}, {1, 3}, {3, 3}};
  Voronoi v(sites, Rect{0, 0, 4, 4});
  ASSERT_EQ(v.edges.size(), 5u);
  // Sweep order by the later site, then the earlier one.
  const std::pair<int, int> order[] = {{0, 1}, {0, 2}, {0, 3}, {1, 3}, {2, 3}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(v.edges[i].leftSite, order[i].first) << i;
    EXPECT_EQ(v.edges[i].rightSite, order[i].second) << i;
    EXPECT_TRUE(v.edges[i].hasEnds);
  }
  // 0-1: vertical bisector x = 2 from the bottom side to the centre; looking
  // from site 0 to site 1, the left end lies on the right-hand side (below).
  EXPECT_EQ(v.edges[0].leftEnd, (Point2f{2, 0}));
  EXPECT_EQ(v.edges[0].rightEnd, (Point2f{2, 2}));
  EXPECT_EQ(v.edges[2].leftEnd, v.edges[2].rightEnd);
}
