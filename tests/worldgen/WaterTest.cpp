#include <gtest/gtest.h>

#include "model/HexWorld.h"
#include "worldgen/HexMap.h"
#include "worldgen/Water.h"

using namespace tarnwick::shared::hex;

TEST(worldgen, FoamPixelsPerWorldSize) {
  struct Case {
    int x, world, px;
  } cases[] = {{0, 64, 0}, {63, 64, 1008}, {95, 96, 1012}, {1, 96, 10}, {50, 96, 533}, {127, 128, 1016}};
  for (const Case& c : cases) EXPECT_EQ(FoamPixel(c.x, c.world), c.px) << c.x << " of " << c.world;
  // The last column of a 96-hex world still draws inside the mask.
  EXPECT_EQ(FoamPoint(HexPoint(95, 0), 96, 96), glm::vec2(1016, 4));
}

TEST(worldgen, FoamFollowsCoastLoops) {
  HexMap map;
  std::vector<std::unique_ptr<HexData>> hexes;
  // A loop of one hex joins the hex to itself; it still draws around its point.
  hexes.push_back(std::make_unique<HexData>(95, 10, nullptr, HexTypeEnum::SevenVertices, BiomeEnum::Ocean));
  map.lstBorders.push_back({hexes.back().get()});
  const auto mask = GenerateMapFoam({&map}, 96, 96);
  ASSERT_EQ(mask->width(), 1024);
  ASSERT_EQ(mask->height(), 1024);
  const int py = FoamPixel(10, 96) + 4;
  EXPECT_EQ(mask->GetPixel32(1016, py).a, 255);
  EXPECT_EQ(mask->GetPixel32(0, 0).a, 0);
  EXPECT_EQ(mask->GetPixel32(500, 500).a, 0);
  int set = 0;
  for (const auto& p : mask->pixels32()) set += p.a > 0;
  EXPECT_GT(set, 1);
  EXPECT_LT(set, 400);
}

TEST(worldgen, CameraBounds) {
  HexWorld world;
  world.InitGrid(128, 128);
  CameraBounds bounds{-5, 0, -7, 0};
  SetMinMaxCamera(world, bounds);
  EXPECT_FLOAT_EQ(bounds.maxX, world._tile_w * 128);
  EXPECT_FLOAT_EQ(bounds.maxZ, 10.0f + 30.0f * 127);
  EXPECT_EQ(bounds.minX, -5);
  EXPECT_EQ(bounds.minZ, -7);

  // A wide explored area: bounds inside it by the view's half width.
  const float y = 200;
  const float d = y / 0.81915206f;
  const float a = (y / 0.42261824f - d) * (600.0f / 1000.0f) * 0.5f;
  const CameraBounds wide = UpdateCameraMinMax(world, y, 1000, 600, {10, 20, 100, 90});
  EXPECT_FLOAT_EQ(wide.minX, world.HexToPixel3(6, 20).x + a);
  EXPECT_FLOAT_EQ(wide.maxX, world.HexToPixel3(104, 90).x - a);
  EXPECT_FLOAT_EQ(wide.minZ, world.HexToPixel3(6, 20).z - d);
  EXPECT_FLOAT_EQ(wide.maxZ, world.HexToPixel3(104, 90).z - d);

  // Reaching the last column: the right bound stops at its centre.
  const CameraBounds right = UpdateCameraMinMax(world, y, 1000, 600, {60, 20, 127, 90});
  EXPECT_FLOAT_EQ(right.maxX, world.HexToPixel3(127, 90).x - a);

  // Narrower than the view: x collapses on the middle column; lower than the rows: z likewise.
  const float high = 1000;
  const CameraBounds narrow = UpdateCameraMinMax(world, high, 1000, 600, {40, 50, 42, 50});
  EXPECT_EQ(narrow.minX, narrow.maxX);
  EXPECT_FLOAT_EQ(narrow.minX, world.HexToPixel3(41, 50).x);
  const CameraBounds tall = UpdateCameraMinMax(world, high, 1000, 600, {10, 60, 100, 50});
  EXPECT_EQ(tall.minZ, tall.maxZ);
  EXPECT_FLOAT_EQ(tall.minZ, world.HexToPixel3(6, 55).z - high / 0.81915206f);
}
