/*
 * Checks the index arithmetic of the hexagonal vertex lattice that reliefs are built on, and the
 * steps that weld two neighbouring lattices. A vertex is addressed by row and place in the row,
 * which Index turns into a position in one flat, row-by-row list. The tests walk that list at
 * several levels, compare corners with hexagon geometry, and check that weld steps stay in range
 * and copy between matching places.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "render/ReliefLattice.h"
#include "render/WeldBands.h"

using tarnwick::shared::hex::ReliefLattice;
using tarnwick::shared::hex::WeldBand;
using tarnwick::shared::hex::WeldStep;

TEST(render, ReliefVertexCountsPerLevel) {
  const struct {
    int level;
    // With n = 2^level the count is 3n(n + 1) + 1: level 2 has n = 4 and rows of 5, 6, 7, 8, 9, 8,
    // 7, 6 and 5, together 61. Level -2 counts by its magnitude.
    int vertices;
  } cases[] = {{0, 7}, {1, 19}, {2, 61}, {3, 217}, {4, 817}, {-2, 61}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    EXPECT_EQ(ReliefLattice::VertexCount(c.level), c.vertices);
    const ReliefLattice lat(c.level);
    int sum = 0;
    for (int r = 0; r < lat.rows(); ++r) {
      EXPECT_EQ(lat.RowStart(r), sum);
      sum += lat.RowLength(r);
    }
    EXPECT_EQ(sum, c.vertices);
    EXPECT_EQ(lat.Index(lat.n(), lat.n()), lat.CenterIndex());
  }
  // Levels beyond any useful resolution are held at the deepest one instead of overflowing.
  EXPECT_EQ(ReliefLattice::VertexCount(1000), ReliefLattice::VertexCount(ReliefLattice::kMaxLevel));
  // INT_MIN has no positive counterpart in an int, so taking its magnitude needs care of its own.
  EXPECT_EQ(ReliefLattice::VertexCount(INT_MIN), ReliefLattice::VertexCount(ReliefLattice::kMaxLevel));
}

TEST(render, ReliefTrianglesCoverTheLatticeOnce) {
  for (int level = 0; level <= 3; ++level) {
    SCOPED_TRACE(level);
    const ReliefLattice lat(level);
    // Triangles are kept as sets of indices, so the same three vertices listed in another order or
    // winding still count as a duplicate.
    std::set<std::set<int>> seen;
    int count = 0;
    for (int r = 0; r < lat.rows(); ++r) {
      // Last(r) is the last valid place in the row, not its length, hence the inclusive bound.
      for (int j = 0; j <= lat.Last(r); ++j) {
        lat.TrianglesAfter(r, j, [&](int a, int b, int c) {
          ++count;
          for (int i : {a, b, c}) {
            EXPECT_GE(i, 0);
            EXPECT_LT(i, lat.vertexCount());
          }
          EXPECT_TRUE(seen.insert({a, b, c}).second) << "duplicate triangle";
        });
      }
    }
    EXPECT_EQ(count, lat.triangleCount());
  }
}

TEST(render, ReliefCornersLieOnTheHexCorners) {
  const float s = 20.0f;
  const float w = (s + s) * 0.8660254f;
  const float wm = w * 0.5f;
  // Box coordinates of the six corners: top, upper right, lower right, bottom, lower left, upper left.
  const float expected[6][2] = {{wm, 2 * s}, {w, 1.5f * s}, {w, 0.5f * s},
                                {wm, 0},     {0, 0.5f * s}, {0, 1.5f * s}};
  for (int level = 0; level <= 4; ++level) {
    const ReliefLattice lat(level);
    for (int k = 0; k < 6; ++k) {
      SCOPED_TRACE(testing::Message() << "level " << level << " corner " << k);
      const auto c = lat.Corner(k);
      const auto p = lat.BoxPosition(c[0], c[1], s, wm);
      EXPECT_NEAR(p.x, expected[k][0], 1e-4f);
      EXPECT_NEAR(p.y, expected[k][1], 1e-4f);
      EXPECT_EQ(lat.CornerAt(c[0], c[1]), k);
    }
  }
}

TEST(render, WeldBandsStayInsideAndCopyTheFacingSide) {
  const float s = 20.0f;
  const float w = (s + s) * 0.8660254f;
  // Offset of the neighbour's hex centre in each direction.
  const float dir[6][2] = {{w / 2, 1.5f * s},   {w, 0},  {w / 2, -1.5f * s},
                           {-w / 2, -1.5f * s}, {-w, 0}, {-w / 2, 1.5f * s}};
  // Starts at 2 because mountains are welded only above level 1.
  for (int level = 2; level <= 4; ++level) {
    const ReliefLattice lat(level);
    for (int side = 0; side < 6; ++side) {
      SCOPED_TRACE(testing::Message() << "level " << level << " side " << side);
      const auto steps = WeldBand(lat, side);
      EXPECT_FALSE(steps.empty());
      for (const WeldStep& s : steps) {
        ASSERT_LT(s.r, lat.rows());
        ASSERT_LE(s.j, lat.Last(s.r));
        if (s.kind == WeldStep::Kind::Copy) {
          // A copied vertex lies on this side and takes the neighbour's vertex on the facing side.
          EXPECT_EQ(lat.SideAt(s.r, s.j), side);
          // Sides are numbered around the hex, so the facing one is three further: side 3 takes
          // from side 0.
          EXPECT_EQ(lat.SideAt(s.fromR, s.fromJ), (side + 3) % 6);
          // With copies limited to sides 2 to 4, one hex of each pair copies and the other is the
          // source; otherwise the two could overwrite each other.
          EXPECT_GE(side, 2);
          // The size is written out because the step s hides the float s here. For side 3, the
          // middle (8.66, 5) is the neighbour's (25.98, 35) moved by (-17.32, -30).
          const auto here = lat.BoxPosition(s.r, s.j, 20.0f, w / 2);
          const auto there = lat.BoxPosition(s.fromR, s.fromJ, 20.0f, w / 2);
          EXPECT_NEAR(here.x, there.x + dir[side][0], 1e-3f);
          EXPECT_NEAR(here.y, there.y + dir[side][1], 1e-3f);
          EXPECT_LE(side, 4);
        } else {
          EXPECT_GE(s.e, 0);
          EXPECT_LE(s.e, level - 1);
        }
      }
    }
  }
}
