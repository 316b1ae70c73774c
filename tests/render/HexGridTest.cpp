#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>

#include "render/HexGrid.h"

using namespace tarnwick::shared::hex;

namespace {

// "x,y:k" names of the corners of an outline, for readable expectations.
std::vector<std::string> Names(const std::vector<HexVertex*>& outline) {
  std::vector<std::string> out;
  for (const HexVertex* v : outline) {
    const HexData* cell = v->parents.front();
    int k = 0;
    while (cell->vertices[static_cast<size_t>(k)] != v) ++k;
    out.push_back(std::to_string(cell->position.x) + "," + std::to_string(cell->position.y) + ":" +
                  std::to_string(k));
  }
  return out;
}

// Twice the signed area in the x-z plane; negative when the outline runs clockwise seen from above.
double SignedArea(const std::vector<HexVertex*>& outline) {
  double a = 0;
  for (size_t i = 0; i < outline.size(); ++i) {
    const glm::vec3 p = outline[i]->position, q = outline[(i + 1) % outline.size()]->position;
    a += static_cast<double>(p.x) * q.z - static_cast<double>(q.x) * p.z;
  }
  return a;
}

}  // namespace

TEST(render, HexGridMeasuresAndCorners) {
  const HexGrid grid(4, 3, 15, true, 20);
  EXPECT_FLOAT_EQ(grid.offset(), 3.0f);
  EXPECT_FLOAT_EQ(grid.tile_s(), 20.0f);
  EXPECT_FLOAT_EQ(grid.tile_s_med(), 10.0f);
  EXPECT_FLOAT_EQ(grid.tile_w(), 34.641014f);
  EXPECT_FLOAT_EQ(grid.tile_w_med(), 17.320507f);
  EXPECT_FLOAT_EQ(HexGrid(2, 2, 2.5f, false, 20).offset(), 2.5f);

  // Cell (1, 1) is on an odd row: centre (17.32 + 34.64 + 17.32, 50), each corner inset by 3 along one axis.
  const HexData& c = *grid.GetHexData(HexPoint(1, 1));
  const glm::vec3 expected[6] = {{69.28f, 0, 67}, {83.6f, 0, 60},  {83.6f, 0, 40},
                                 {69.28f, 0, 33}, {54.96f, 0, 40}, {54.96f, 0, 60}};
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    const HexVertex& v = *c.vertices[static_cast<size_t>(k)];
    EXPECT_FLOAT_EQ(v.position.x, expected[k].x);
    EXPECT_FLOAT_EQ(v.position.y, 0.0f);
    EXPECT_FLOAT_EQ(v.position.z, expected[k].z);
    EXPECT_EQ(v.nextInside, c.vertices[static_cast<size_t>((k + 1) % 6)]);
    ASSERT_EQ(v.parents.size(), 1u);
    EXPECT_EQ(v.parents[0], &c);
  }
  EXPECT_TRUE(c.isOdd);
  EXPECT_EQ(c.worldPosition, HexPoint(1, 1));
}

TEST(render, HexGridLinksEveryNeighbourBothWays) {
  const HexGrid grid(5, 4, 15, true, 20);
  for (int x = 0; x < 5; ++x)
    for (int y = 0; y < 4; ++y) {
      const HexData& c = *grid.GetHexData(HexPoint(x, y));
      for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(testing::Message() << x << "," << y << " k" << k);
        const HexPoint o = HexData::NeighborOffset(k, y % 2 == 1);
        const HexData* n = grid.GetHexData(HexPoint(x + o.x, y + o.y));
        EXPECT_EQ(c.neighbors[static_cast<size_t>(k)], n);
        const HexVertex* across = c.vertices[static_cast<size_t>(k)]->nextOutside;
        if (!n) {
          EXPECT_EQ(across, nullptr);
          continue;
        }
        EXPECT_EQ(across, n->vertices[static_cast<size_t>((k + 4) % 6)]);
        EXPECT_EQ(n->neighbors[static_cast<size_t>((k + 3) % 6)], &c);
      }
    }
}

TEST(render, HexGridOutlineCornerOrder) {
  const HexGrid grid(6, 6, 15, true, 20);
  const struct {
    const char* name;
    std::vector<HexPoint> pts;
    std::vector<std::string> outline;
  } cases[] = {
      {"single hex", {{2, 2}}, {"2,2:0", "2,2:1", "2,2:2", "2,2:3", "2,2:4", "2,2:5"}},
      {"two side by side",
       {{2, 2}, {3, 2}},
       {"3,2:0", "3,2:1", "3,2:2", "3,2:3", "3,2:4", "2,2:2", "2,2:3", "2,2:4", "2,2:5", "2,2:0", "2,2:1",
        "3,2:5"}},
      // (1,1) and (0,1) sit below (1,2) on an even row; the lattice point the three share is dropped.
      {"triangle",
       {{0, 1}, {1, 1}, {1, 2}},
       {"1,2:0", "1,2:1", "1,2:2", "1,1:0", "1,1:1", "1,1:2", "1,1:3", "1,1:4", "0,1:2", "0,1:3", "0,1:4",
        "0,1:5", "0,1:0", "1,2:4", "1,2:5"}},
      // A chain has no inner lattice point: every corner stays.
      {"chain",
       {{1, 1}, {2, 1}, {1, 2}},
       {"1,2:0", "1,2:1", "1,2:2", "1,1:0", "1,1:1", "2,1:5", "2,1:0", "2,1:1", "2,1:2", "2,1:3", "2,1:4",
        "1,1:2", "1,1:3", "1,1:4", "1,1:5", "1,2:3", "1,2:4", "1,2:5"}},
      // Only the group holding the topmost hex is outlined.
      {"two groups", {{0, 0}, {4, 3}}, {"4,3:0", "4,3:1", "4,3:2", "4,3:3", "4,3:4", "4,3:5"}},
      // On the grid's corner: the edge-facing corners have no partner and are walked along the cell.
      {"grid corner",
       {{5, 5}, {4, 5}},
       {"5,5:0", "5,5:1", "5,5:2", "5,5:3", "5,5:4", "4,5:2", "4,5:3", "4,5:4", "4,5:5", "4,5:0", "4,5:1",
        "5,5:5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto outline = grid.GetTerritory(c.pts);
    EXPECT_EQ(Names(outline), c.outline);
    EXPECT_LT(SignedArea(outline), 0.0);
  }
}

TEST(render, HexGridOutlineIgnoresOrderDuplicatesAndHoles) {
  const HexGrid grid(8, 8, 15, true, 20);
  // A ring of six around (3, 3), an odd row: only the outer boundary, four corners of each cell.
  std::vector<HexPoint> ring;
  for (int k = 0; k < 6; ++k) {
    const HexPoint o = HexData::NeighborOffset(k, true);
    ring.emplace_back(3 + o.x, 3 + o.y);
  }
  const auto outer = grid.GetTerritory(ring);
  EXPECT_EQ(outer.size(), 24u);
  const HexData* centre = grid.GetHexData(HexPoint(3, 3));
  for (const HexVertex* v : outer) EXPECT_NE(v->parents.front(), centre);

  std::vector<HexPoint> filled = ring;
  filled.emplace_back(3, 3);
  EXPECT_EQ(grid.GetTerritory(filled), outer);

  std::vector<HexPoint> shuffled(ring.rbegin(), ring.rend());
  shuffled.push_back(ring[2]);
  shuffled.push_back(ring[0]);
  EXPECT_EQ(grid.GetTerritory(shuffled), outer);

  // A top row of several hexes starts at its rightmost hex.
  EXPECT_EQ(Names(grid.GetTerritory({{1, 4}, {2, 4}, {3, 4}, {2, 3}})).front(), "3,4:0");
}

TEST(render, HexGridOutlineForSplineAndErrors) {
  const HexGrid grid(4, 4, 15, true, 20);
  const std::vector<HexPoint> pts{{1, 1}, {2, 1}, {1, 2}};
  const auto corners = grid.GetTerritory(pts);
  const auto spline = grid.GetTerritoryForSpline(pts);
  ASSERT_EQ(spline.size(), corners.size());
  for (size_t i = 0; i < spline.size(); ++i) {
    EXPECT_EQ(spline[i].x, corners[i]->position.x);
    EXPECT_EQ(spline[i].y, corners[i]->position.z);
    EXPECT_EQ(spline[i].z, 0.0f);
  }

  EXPECT_THROW(grid.GetTerritory({}), std::out_of_range);
  EXPECT_THROW(grid.GetTerritoryForSpline({}), std::out_of_range);
  for (const HexPoint off : {HexPoint(-1, 0), HexPoint(0, -1), HexPoint(4, 0), HexPoint(0, 4)}) {
    EXPECT_THROW(grid.GetTerritory({{1, 1}, off}), std::out_of_range);
    EXPECT_EQ(grid.GetHexData(off), nullptr);
  }
  EXPECT_THROW(HexGrid(4, 4, 0, true, 20), std::invalid_argument);
  EXPECT_THROW(HexGrid(-1, 4, 15, true, 20), std::invalid_argument);
}

TEST(render, HexGridPointsInRadius) {
  const HexGrid grid(6, 6, 15, true, 20);
  EXPECT_TRUE(grid.GetHexPointInRadius({2, 2}, 0, false).empty());
  EXPECT_EQ(grid.GetHexPointInRadius({2, 2}, 0, true), std::vector<HexPoint>{HexPoint(2, 2)});
  EXPECT_TRUE(grid.GetHexPointInRadius({6, 2}, 2, true).empty());

  // Radius 1: the centre, then the neighbours in direction order (even row 2).
  const std::vector<HexPoint> one{{2, 2}, {2, 3}, {3, 2}, {2, 1}, {1, 1}, {1, 2}, {1, 3}};
  EXPECT_EQ(grid.GetHexPointInRadius({2, 2}, 1, true), one);
  // At the grid's corner only three neighbours exist.
  EXPECT_EQ(grid.GetHexPointInRadius({0, 0}, 1, true), (std::vector<HexPoint>{{0, 0}, {0, 1}, {1, 0}}));

  // Radius 2 inside the grid: 1 + 6 + 12 distinct hexes, each at its ring's distance.
  const auto two = grid.GetHexPointInRadius({2, 2}, 2, true);
  ASSERT_EQ(two.size(), 19u);
  for (size_t i = 0; i < two.size(); ++i)
    EXPECT_EQ(two[i].DistanceTo(HexPoint(2, 2)), i == 0 ? 0 : (i < 7 ? 1 : 2));
}
