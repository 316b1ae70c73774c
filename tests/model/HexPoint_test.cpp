/*
 * Checks the coordinate, text and corner types against fixed values. A HexPoint holds x and y
 * beside a cube form derived from them, and distance works on the cube form, so the two must be
 * kept in step. HexCorners hands out vertices by index, and a vertex's links last only until that
 * index is made again.
 */
#include <gtest/gtest.h>

#include "model/HexData.h"
#include "model/HexPoint.h"

using tarnwick::shared::hex::HexCorners;
using tarnwick::shared::hex::HexData;
using tarnwick::shared::hex::HexPoint;
using tarnwick::shared::hex::HexVertex;

TEST(model, HexPointCubeCoordinates) {
  // Cube x is x minus y / 2 rounded down, cube z is y, and cube y brings the sum to zero. For (-2,
  // -3) that gives -2 + 2 = 0, then z = -3 and y = 3. Division truncating toward zero would give
  // -1 for cube x.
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
  // The distance is the largest absolute cube difference. (-1, -1) is cube (0, 1, -1) and (1, 1)
  // is (1, -2, 1): the differences 1, 3 and 2 give 3.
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
  // Two whole numbers and one separator must fill the string exactly; the last entry fails because
  // its first number overflows a 32-bit int.
  for (const char* bad : {"", "3", "3;", ";4", "a;4", "3;4;5", "3 ;4", "99999999999;1"})
    EXPECT_FALSE(HexPoint::FromSimpleString(bad)) << bad;
}

TEST(model, HexVertexEqualityAfterRounding) {
  // Coordinates compare after rounding to two decimals: 3.004 and 2.996 both become 3.00, while
  // 1.02 stays apart from 1.00.
  HexVertex a({1.001f, 2.0f, 3.004f}, nullptr);
  HexVertex b({1.004f, 2.0f, 2.996f}, nullptr);
  HexVertex c({1.02f, 2.0f, 3.0f}, nullptr);
  EXPECT_TRUE(a.IsEqualTo(b));
  EXPECT_FALSE(a.IsEqualTo(c));
  EXPECT_TRUE(a.parents.empty());
  EXPECT_TRUE(a.connectedVertices.empty());
  EXPECT_EQ(a.nextInside, nullptr);
}

// Corners are made one by one after their record: unmade ones read as null, and a corner made again
// keeps its address but starts unlinked.
TEST(model, HexCornersMadeAndRemade) {
  HexData record(0, 0, nullptr, tarnwick::shared::hex::HexTypeEnum::SevenVertices,
                 tarnwick::shared::hex::BiomeEnum::Plain);
  HexData* owner = &record;
  HexCorners corners(7);
  ASSERT_EQ(corners.size(), 7u);
  for (const HexVertex* v : corners) EXPECT_EQ(v, nullptr);

  HexVertex* first = corners.Make(2, {1.004f, 0.0f, 2.0f}, owner);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(corners[2], first);
  EXPECT_EQ(corners[1], nullptr);
  EXPECT_EQ(corners[3], nullptr);
  EXPECT_EQ(first->parents.front(), owner);
  EXPECT_FLOAT_EQ(first->position.x, 1.0f);
  HexVertex* other = corners.Make(3, {0.0f, 0.0f, 0.0f}, owner);
  first->connectedVertices.assign(5, other);
  first->nextInside = first->nextOutside = other;

  HexVertex* again = corners.Make(2, {5.0f, 0.0f, 0.0f}, nullptr);
  EXPECT_EQ(again, first);
  EXPECT_TRUE(again->connectedVertices.empty());
  EXPECT_EQ(again->nextInside, nullptr);
  EXPECT_EQ(again->nextOutside, nullptr);
  EXPECT_TRUE(again->parents.empty());
  EXPECT_FLOAT_EQ(again->position.x, 5.0f);

  struct Case {
    std::size_t count, expectedSize, beyond;
  };
  // Seven is the ceiling: asking for 9 gives 7, so index 8 is refused although it lies below the
  // requested count.
  for (const Case& c : {Case{6, 6, 6}, Case{7, 7, 7}, Case{9, 7, 8}}) {
    HexCorners few(c.count);
    EXPECT_EQ(few.size(), c.expectedSize) << c.count;
    EXPECT_EQ(few.Make(c.beyond, {}, owner), nullptr) << c.count;
    EXPECT_EQ(few[c.beyond], nullptr) << c.count;
  }
}
