/*
 * Checks how hex coordinates are converted, measured, written as text and compared. A HexPoint
 * carries x and y plus cube coordinates derived from them. Distance reads the cube while equality
 * reads x and y, so code that writes x or y directly must call RecalculateVector3 before measuring
 * again.
 */
#include <gtest/gtest.h>

#include "model/HexPoint.h"

using tarnwick::shared::hex::HexPoint;
using tarnwick::shared::hex::HexVertex;

TEST(model, HexPointCubeCoordinates) {
  // The expected values follow cx = x - floor(y / 2), cz = y and cy = -cx - cz. Row -1 needs the
  // floor: 0 - (-1) = 1, where truncation would give 0.
  struct Case {
    int x, y, cx, cy, cz;
  } cases[] = {{0, 0, 0, 0, 0}, {3, 1, 3, -4, 1}, {0, -1, 1, 0, -1}, {-2, -3, 0, 3, -3}, {5, 4, 3, -7, 4}};
  for (const auto& c : cases) {
    HexPoint p(c.x, c.y);
    EXPECT_EQ(p.cube.x, c.cx) << c.x << ";" << c.y;
    EXPECT_EQ(p.cube.y, c.cy) << c.x << ";" << c.y;
    EXPECT_EQ(p.cube.z, c.cz) << c.x << ";" << c.y;
    EXPECT_EQ(p.cube.x + p.cube.y + p.cube.z, 0);
  }
}

TEST(model, HexPointDistance) {
  // Distance is the largest absolute cube difference. (-1, -1) is cube (0, 1, -1) and (1, 1) is
  // (1, -2, 1), so the differences 1, 3 and 2 give 3.
  struct Case {
    HexPoint a, b;
    int d;
  } cases[] = {
      {{0, 0}, {0, 1}, 1}, {{0, 0}, {1, 1}, 2}, {{0, 1}, {1, 2}, 1}, {{0, 1}, {1, 0}, 1},
      {{2, 2}, {2, 2}, 0}, {{0, 0}, {5, 0}, 5}, {{3, 3}, {0, 0}, 5}, {{-1, -1}, {1, 1}, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a.DistanceTo(c.b), c.d) << c.a.ToSimpleString() << " " << c.b.ToSimpleString();
    EXPECT_EQ(c.b.DistanceTo(c.a), c.d);
  }
}

TEST(model, HexPointStaleCubeUntilRecalculated) {
  HexPoint p(0, 0);
  p.x = 4;
  EXPECT_EQ(p, HexPoint(4, 0));                // equality reads x and y
  EXPECT_EQ(p.DistanceTo(HexPoint(0, 0)), 0);  // distance still reads the old cube
  p.RecalculateVector3();
  EXPECT_EQ(p.DistanceTo(HexPoint(0, 0)), 4);
}

TEST(model, HexPointSimpleStringBothWays) {
  EXPECT_EQ(HexPoint(-3, 4).ToSimpleString(), "-3;4");
  EXPECT_EQ(HexPoint(12, 7).ToSimpleString(), "12;7");
  EXPECT_EQ(HexPoint(12, 7).ToString(), "X: 12 / Y: 7");
  auto p = HexPoint::FromSimpleString("-3;4");
  ASSERT_TRUE(p);
  EXPECT_EQ(*p, HexPoint(-3, 4));
  EXPECT_EQ(p->cube.x, HexPoint(-3, 4).cube.x);
  // Missing numbers, letters, extra parts, inner spaces and values too large for an int are all
  // refused, not partly parsed.
  for (const char* bad : {"", "3", "3;", ";4", "a;4", "3;4;5", "3 ;4", "99999999999;1"})
    EXPECT_FALSE(HexPoint::FromSimpleString(bad)) << bad;
}

TEST(model, HexVertexEqualityAfterRounding) {
  // Here a and b both round to (1.00, 2.00, 3.00), while c keeps 1.02.
  HexVertex a({1.001f, 2.0f, 3.004f}, nullptr);
  HexVertex b({1.004f, 2.0f, 2.996f}, nullptr);
  HexVertex c({1.02f, 2.0f, 3.0f}, nullptr);
  EXPECT_TRUE(a.IsEqualTo(b));
  EXPECT_FALSE(a.IsEqualTo(c));
  EXPECT_TRUE(a.parents.empty());
  EXPECT_TRUE(a.connectedVertices.empty());
  EXPECT_EQ(a.nextInside, nullptr);
}
