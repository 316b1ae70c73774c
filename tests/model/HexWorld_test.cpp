#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "model/GameData.h"
#include "model/HexData.h"
#include "model/HexWorld.h"

using namespace tarnwick::shared::hex;
using tarnwick::shared::game::GameData;

namespace {

// A world of width x height ocean hexes linked to their neighbours, as world building leaves it.
struct WorldFixture {
  HexWorld world;
  int mapTag = 0;  // the hexes only need a non-null map to link themselves
  // The instance is set before any hex is built, because SetNeightbors is given no world as an
  // argument. The map offset is (0, 0), so grid and world positions coincide in every fixture.
  WorldFixture(int width, int height) {
    HexWorld::instance = &world;
    world.InitGrid(width, height);
    auto* map = reinterpret_cast<HexMap*>(&mapTag);
    for (int x = 0; x < width; ++x)
      for (int y = 0; y < height; ++y)
        world.SetHexData(std::make_shared<HexData>(x, y, map, HexPoint(0, 0), HexTypeEnum::SevenVertices,
                                                   BiomeEnum::Ocean));
    // Linking needs a second pass: hex (0, 0) has neighbours (1, 0) and (0, 1), which are not
    // stored yet when (0, 0) is created.
    for (int x = 0; x < width; ++x)
      for (int y = 0; y < height; ++y) world.GetHexData(x, y)->SetNeightbors();
  }
  // The world is a member and dies with the fixture, so the static pointer must be cleared or it
  // would dangle into the next test. For the same reason two fixtures must not overlap.
  ~WorldFixture() { HexWorld::instance = nullptr; }
};

// Turns the links into comparable points. A null link becomes (-99, -99), which no hex in these
// worlds has, so an absent neighbour still occupies its slot and the direction order stays
// visible.
std::vector<HexPoint> NeighbourPoints(const HexData& h) {
  std::vector<HexPoint> out;
  for (const HexData* n : h.neighbors) out.push_back(n ? n->worldPosition : HexPoint(-99, -99));
  return out;
}

}  // namespace

TEST(model, HexDataNeighboursEvenOddAndEdges) {
  WorldFixture f(6, 6);
  const HexPoint none(-99, -99);
  struct Case {
    int x, y;
    // The slot index is the direction, 0 to 5. Odd rows sit half a hex to the right, so their
    // diagonal neighbours are in columns x and x + 1, while those of even rows are in x - 1 and x.
    std::vector<HexPoint> expected;
  } cases[] = {
      // odd row: (x+1,y+1) (x+1,y) (x+1,y-1) (x,y-1) (x-1,y) (x,y+1)
      {2, 3, {{3, 4}, {3, 3}, {3, 2}, {2, 2}, {1, 3}, {2, 4}}},
      // even row: (x,y+1) (x+1,y) (x,y-1) (x-1,y-1) (x-1,y) (x-1,y+1)
      {2, 2, {{2, 3}, {3, 2}, {2, 1}, {1, 1}, {1, 2}, {1, 3}}},
      // row 0: nothing below
      {2, 0, {{2, 1}, {3, 0}, none, none, {1, 0}, {1, 1}}},
      // column 0 of an even row: nothing to the left
      {0, 2, {{0, 3}, {1, 2}, {0, 1}, none, none, none}},
      // top right corner, odd row
      {5, 5, {none, none, none, {5, 4}, {4, 5}, none}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NeighbourPoints(*f.world.GetHexData(c.x, c.y)), c.expected) << c.x << ";" << c.y;

  // Without a map nothing is linked.
  HexData loose(1, 1, nullptr, HexTypeEnum::SixVertices, BiomeEnum::Plain);
  // The fixture's world is still current and holds hexes all around (1, 1), so it is the null map
  // alone that keeps the links empty.
  loose.SetNeightbors();
  for (const HexData* n : loose.neighbors) EXPECT_EQ(n, nullptr);
  EXPECT_EQ(loose.vertices.size(), 6u);
  EXPECT_EQ(f.world.GetHexData(0, 0)->vertices.size(), 7u);
  // Row -1 counts as not odd, the result that y % 2 == 1 has in C++, where -1 % 2 is -1. Cube
  // conversion treats the same row as odd.
  EXPECT_FALSE(HexData(0, -1, nullptr, HexTypeEnum::SixVertices, BiomeEnum::Plain).isOdd);
  EXPECT_TRUE(HexData(0, 3, nullptr, HexTypeEnum::SixVertices, BiomeEnum::Plain).isOdd);
}

TEST(model, HexDataWorldPositionFromMapOffset) {
  int tag = 0;
  HexData h(3, 5, reinterpret_cast<HexMap*>(&tag), HexPoint(16, 8), HexTypeEnum::SevenVertices,
            BiomeEnum::Plain);
  EXPECT_EQ(h.position, HexPoint(3, 5));
  // World position is the grid position plus the map's offset: 3 + 16 = 19 and 5 + 8 = 13. The
  // plain position stays local to the map.
  EXPECT_EQ(h.worldPosition, HexPoint(19, 13));
}

TEST(model, HexDataUnitListAddsOnce) {
  HexData h(0, 0, nullptr, HexTypeEnum::SevenVertices, BiomeEnum::Plain);
  int a = 0, b = 0;
  auto* ua = reinterpret_cast<tarnwick::shared::game::Unit*>(&a);
  auto* ub = reinterpret_cast<tarnwick::shared::game::Unit*>(&b);
  h.AddUnit(ua);
  h.AddUnit(ub);
  h.AddUnit(ua);
  // Adding ua again neither duplicates it nor moves it to the end. The second removal below finds
  // nothing and leaves ub untouched.
  EXPECT_EQ(h.units, (std::vector<tarnwick::shared::game::Unit*>{ua, ub}));
  h.RemoveUnit(ua);
  h.RemoveUnit(ua);
  EXPECT_EQ(h.units, (std::vector<tarnwick::shared::game::Unit*>{ub}));
}

TEST(model, HexDataBestDefenderPicksFirstHighestPositive) {
  std::vector<int> scores = {0, 5, 5, 3};
  std::vector<int*> units = {&scores[0], &scores[1], &scores[2], &scores[3]};
  auto score = [](int* s) { return *s; };
  // A later unit wins only with a strictly higher score, so the 5 at index 1 is kept over the
  // equal one at index 2. A score must also exceed 0, which is why 0 and -2 yield no defender.
  EXPECT_EQ(HexData::PickBestDefender(units, score), &scores[1]);
  std::vector<int> none = {0, -2};
  std::vector<int*> weak = {&none[0], &none[1]};
  EXPECT_EQ(HexData::PickBestDefender(weak, score), nullptr);
  EXPECT_EQ(HexData::PickBestDefender(std::vector<int*>{}, score), nullptr);
}

TEST(model, HexWorldMetricsAndPixelPositions) {
  HexWorld world;
  world.InitHexWorld(20.0f);
  // For size 20 the width is sqrt(3) * 20 = 34.64 and the row pitch is 1.5 * 20 = 30. The slope
  // _tile_m is _tile_h / _tile_r = 10 / 17.32, the slant of a hex's upper edges.
  EXPECT_FLOAT_EQ(world._tile_w, 34.641014f);
  EXPECT_FLOAT_EQ(world._tile_r, 17.320507f);
  EXPECT_FLOAT_EQ(world._tile_w_med, 17.320507f);
  EXPECT_FLOAT_EQ(world._tile_m, 0.5773503f);
  EXPECT_FLOAT_EQ(world._tile_h_75, 30.0f);
  EXPECT_FLOAT_EQ(world._tile_h, 10.0f);
  glm::vec3 p0 = world.HexToPixel3(0, 0);
  EXPECT_FLOAT_EQ(p0.x, 17.320507f);
  EXPECT_FLOAT_EQ(p0.y, 0.0f);
  EXPECT_FLOAT_EQ(p0.z, 20.0f);
  // Odd rows shift right by half a width, 17.32 + 17.32 = 34.64, and one row down adds 30 to z.
  // The second argument is passed through as the height y.
  glm::vec3 p1 = world.HexToPixel3(HexPoint(0, 1), 2.5f);
  EXPECT_FLOAT_EQ(p1.x, 34.641014f);
  EXPECT_FLOAT_EQ(p1.y, 2.5f);
  EXPECT_FLOAT_EQ(p1.z, 50.0f);
}

TEST(model, HexWorldPixelToHexInvertsEveryCentre) {
  HexWorld world;
  world.InitHexWorld(20.0f);
  world.InitGrid(128, 128);
  // Counting misses gives one failure for a broken conversion instead of up to 16384. No hexes are
  // stored, since PixelToHex works on coordinates alone.
  int wrong = 0;
  for (int x = 0; x < 128; ++x)
    for (int y = 0; y < 128; ++y) {
      glm::vec2 c = world.HexToPixel(x, y);
      if (world.PixelToHex(c.x, c.y) != HexPoint(x, y)) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
  // Just inside the upper right corner of an even row's box: the row above, same column.
  float boxW = 2.0f * world._tile_r, boxH = world._tile_h + world._tile_s;
  // The box of hex (3, 4) also covers corners that belong to row 3. At 0.95 of the width the
  // slanted edge is 0.9 * 10 = 9 below the box top, so a point only 0.05 * _tile_s down lies
  // outside the hex. Row 3 is odd and shifted right, hence column 3 here and column 2 for the left
  // corner.
  EXPECT_EQ(world.PixelToHex(3 * boxW + 0.95f * world._tile_w, 4 * boxH + 0.05f * world._tile_s),
            HexPoint(3, 3));
  // And the upper left corner: one column and one row back.
  EXPECT_EQ(world.PixelToHex(3 * boxW + 0.02f * world._tile_w, 4 * boxH + 0.05f * world._tile_s),
            HexPoint(2, 3));
  EXPECT_EQ(world.PixelToHexData(-1.0f, 5.0f), nullptr);
}

TEST(model, HexWorldLookUpOutsideTheGrid) {
  WorldFixture f(4, 3);
  // Valid indexes run from 0 to size - 1, so in this 4 by 3 world (3, 2) is the last hex. Storing
  // outside the grid reports false.
  EXPECT_EQ(f.world.GetHexData(-1, 0), nullptr);
  EXPECT_EQ(f.world.GetHexData(4, 0), nullptr);
  EXPECT_EQ(f.world.GetHexData(0, 3), nullptr);
  EXPECT_NE(f.world.GetHexData(HexPoint(3, 2)), nullptr);
  EXPECT_FALSE(f.world.SetHexData(
      std::make_shared<HexData>(9, 9, nullptr, HexTypeEnum::SevenVertices, BiomeEnum::Ocean)));
}

TEST(model, HexWorldDisksAndRingBands) {
  WorldFixture f(20, 20);
  const HexPoint c(10, 10);
  // The centre comes first, then its neighbours in direction order. A full disk holds 1 + 3r(r +
  // 1) hexes, 7 for radius 1 and 37 for radius 3. The centre (10, 10) is far enough from the
  // borders that no disk here is cut.
  auto disk1 = f.world.GetHexDataInRadius(c, 1);
  ASSERT_EQ(disk1.size(), 7u);
  EXPECT_EQ(disk1[0]->worldPosition, c);
  for (int d = 0; d < 6; ++d)
    EXPECT_EQ(disk1[static_cast<size_t>(d) + 1], f.world.GetHexData(c)->neighbors[static_cast<size_t>(d)]);
  EXPECT_EQ(f.world.GetHexDataInRadius(c, 0).size(), 1u);
  EXPECT_EQ(f.world.GetHexDataInRadius(c, 3).size(), 37u);
  EXPECT_EQ(f.world.GetHexDataInRadius(HexPoint(0, 0), 1).size(), 3u);  // a corner of the world
  // A centre outside the grid gives nothing, even though (0, 0) is only one step away.
  EXPECT_TRUE(f.world.GetHexDataInRadius(HexPoint(-1, 0), 2).empty());

  // Disk order is by distance.
  auto disk = f.world.GetHexDataInRadius(c, 4);
  for (size_t i = 1; i < disk.size(); ++i)
    EXPECT_LE(disk[i - 1]->worldPosition.DistanceTo(c), disk[i]->worldPosition.DistanceTo(c));

  // Both limits are included, so rings 1 to 3 give 6 + 12 + 18 = 36 hexes without the centre. The
  // set shows that no hex is collected twice.
  auto band = f.world.GetHexDataInRadius(c, 1, 3);
  EXPECT_EQ(band.size(), 36u);
  std::set<const HexData*> unique(band.begin(), band.end());
  EXPECT_EQ(unique.size(), band.size());
  EXPECT_FALSE(unique.count(f.world.GetHexData(c)));
  auto far = f.world.GetHexDataInRadius(c, 3, 8);
  for (const HexData* h : far) EXPECT_GE(h->worldPosition.DistanceTo(c), 3);

  auto points = f.world.GetHexPointInRadius(c, 1, true);
  ASSERT_EQ(points.size(), 7u);
  EXPECT_EQ(points[0], c);
  EXPECT_EQ(f.world.GetHexPointInRadius(c, 1, false).size(), 6u);
  EXPECT_EQ(HexWorld::GetHexPointsFromHexData(nullptr), nullptr);
  EXPECT_EQ(HexWorld::GetHexPointsFromHexData(&disk1)->at(1), disk1[1]->worldPosition);
}

TEST(model, HexWorldBearings) {
  WorldFixture f(6, 6);
  HexData* h = f.world.GetHexData(2, 2);
  for (int d = 0; d < 6; ++d) {
    HexData* n = h->neighbors[static_cast<size_t>(d)];
    // Each direction spans 60 degrees and its bearing is the middle: slot 0 gives 30, slot 5 gives
    // 330.
    EXPECT_FLOAT_EQ(HexWorld::GetAngleBetweenHex(h, n), 60.0f * d + 30.0f);
    // The bearing between the centres agrees with the direction.
    float a = HexWorld::GetAngleBetweenPoint(f.world.HexToPixel3(h->worldPosition),
                                             f.world.HexToPixel3(n->worldPosition));
    EXPECT_NEAR(a, 60.0f * d + 30.0f, 1e-3f) << d;
  }
  // Hexes that are not adjacent match no slot and get 60 * 6 + 30 = 390, a value outside the
  // circle that callers can tell from a real bearing.
  EXPECT_FLOAT_EQ(HexWorld::GetAngleBetweenHex(h, f.world.GetHexData(5, 5)), 390.0f);
  // Bearings start at +z and grow towards +x, staying positive, so -x is 270 and not -90.
  EXPECT_FLOAT_EQ(HexWorld::GetAngleBetweenPoint({0, 0, 0}, {1, 0, 0}), 90.0f);
  EXPECT_FLOAT_EQ(HexWorld::GetAngleBetweenPoint({0, 0, 0}, {-1, 0, 0}), 270.0f);
  EXPECT_FLOAT_EQ(HexWorld::GetAngleBetweenPoint({0, 0, 0}, {0, 0, -1}), 180.0f);
  // Height is ignored, so two points that differ only in y have no bearing and the result is NaN,
  // which compares unequal to everything.
  EXPECT_TRUE(std::isnan(HexWorld::GetAngleBetweenPoint({1, 0, 1}, {1, 5, 1})));
}

TEST(model, HexWorldPathCutsAtTheCoast) {
  auto make = [](BiomeEnum b) {
    return std::make_shared<HexData>(0, 0, nullptr, HexTypeEnum::SevenVertices, b);
  };
  auto o1 = make(BiomeEnum::Ocean), o2 = make(BiomeEnum::Ocean), lake = make(BiomeEnum::Lake),
       land = make(BiomeEnum::Plain);
  // A water path is cut in place before its first hex that is not ocean. The lake ends it, and the
  // ocean hex behind the lake goes too.
  std::vector<HexData*> sea = {o1.get(), o2.get(), lake.get(), o1.get()};
  HexWorld::UpdateWaterPathToNearestCoast(sea);
  EXPECT_EQ(sea, (std::vector<HexData*>{o1.get(), o2.get()}));
  std::vector<HexData*> allSea = {o1.get(), o2.get()};
  HexWorld::UpdateWaterPathToNearestCoast(allSea);
  EXPECT_EQ(allSea.size(), 2u);
  std::vector<HexData*> walk = {o1.get(), land.get()};
  HexWorld::UpdateLandPathToNearestCoast(walk);
  EXPECT_TRUE(walk.empty());
  // A land path is cut at the first ocean hex instead, so here the lake stays. Starting on ocean,
  // as above, leaves an empty path.
  std::vector<HexData*> walk2 = {land.get(), lake.get(), o1.get(), land.get()};
  HexWorld::UpdateLandPathToNearestCoast(walk2);
  EXPECT_EQ(walk2, (std::vector<HexData*>{land.get(), lake.get()}));
}

TEST(model, HexWorldMoveCostsByBiome) {
  struct Case {
    BiomeEnum biome;
    int land, path;
  } cases[] = {{BiomeEnum::Ocean, 100, 1000},
               {BiomeEnum::Marsh, 2, 20},
               {BiomeEnum::Ice, 1000, 10000},
               {BiomeEnum::Lake, 100, 1000},
               {BiomeEnum::Mountain, 1000, 10000},
               {BiomeEnum::Hill, 1000, 10000},
               {BiomeEnum::Plain, 1, 10},
               {BiomeEnum::Grassland, 1, 10},
               {BiomeEnum::Forest, 2, 20},
               {BiomeEnum::Jungle, 2, 20},
               {BiomeEnum::Desert, 1, 10},
               {BiomeEnum::Tundra, 1, 10},
               {static_cast<BiomeEnum>(42), 1000, 10000}};
  // The pathfinding cost is ten times the land cost for every biome, so the two must change
  // together. An unknown biome costs as much as mountain. Ship and air costs ignore the biome.
  for (const auto& c : cases) {
    EXPECT_EQ(HexWorld::GetLandCostFromBiome(c.biome), c.land) << static_cast<int>(c.biome);
    EXPECT_EQ(HexWorld::GetLandCostFromBiomeForPathfinding(c.biome), c.path);
    EXPECT_EQ(HexWorld::GetMaritimeCostFromBiome(c.biome), 1);
    EXPECT_EQ(HexWorld::GetAirCostFromBiome(c.biome), 1);
  }
}
