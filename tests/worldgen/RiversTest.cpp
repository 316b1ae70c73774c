#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "model/HexWorld.h"
#include "worldgen/HexIsland.h"

using namespace tarnwick::shared::hex;
using tarnwick::engine::Scene;
using tarnwick::shared::geom::Rivers;
using tarnwick::shared::utils::Random;

namespace {

// A drawn island filling a small world: one letter per hex, row 0 first ('.' Ocean, 'l' Lake,
// 'p' Plain, 'm' Mountain). The mountains are river sources in the order they are drawn.
struct RiverIsland {
  Scene scene;
  HexWorld world;
  HexMap map;
  HexIsland* island = nullptr;

  RiverIsland(const std::vector<std::string>& rows, uint32_t seed, int subdivision = 0) {
    const int n = static_cast<int>(rows.size());
    HexWorld::instance = &world;
    world.InitGrid(n, n);
    map.world = &world;
    map._tile_s = 20;
    map._seed = seed;
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const char c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
        const BiomeEnum b = c == 'm'   ? BiomeEnum::Mountain
                            : c == 'p' ? BiomeEnum::Plain
                            : c == 'l' ? BiomeEnum::Lake
                                       : BiomeEnum::Ocean;
        auto hex = std::make_shared<HexData>(x, y, &map, HexTypeEnum::SevenVertices, b);
        world.SetHexData(hex);
        map.lstHexes.push_back(hex);
      }
    for (auto& hex : map.lstHexes) hex->SetNeightbors();
    for (auto& hex : map.lstHexes)
      if (hex->biome == BiomeEnum::Mountain) map.hexMountains.push_back(hex.get());
    auto* object = scene.CreateGameObject("Island");
    island = object->AddComponent<HexIsland>();
    island->rivers = scene.CreateGameObject("Rivers", &object->transform())->AddComponent<Rivers>();
    island->riverSubdivision = subdivision;
    island->hexMap.reset(&map);
  }
  ~RiverIsland() {
    island->hexMap.release();
    HexWorld::instance = nullptr;
  }
  HexData* at(int x, int y) const { return world.GetHexData(x, y); }
  std::vector<HexPoint> Flagged() const {
    std::vector<HexPoint> out;
    for (const auto& hex : map.lstHexes)
      if (hex->hasRiver) out.push_back(hex->position);
    return out;
  }
};

std::vector<std::string> Land(int n, char fill) {
  std::vector<std::string> rows(static_cast<size_t>(n), std::string(static_cast<size_t>(n), fill));
  rows.front() = rows.back() = std::string(static_cast<size_t>(n), '.');
  for (auto& row : rows) row.front() = row.back() = '.';
  return rows;
}

}  // namespace

TEST(worldgen, RiverAtTheSeaAfterTwoHexes) {
  // A mountain ringed by plains, ringed by sea: every first step gives a two-hex river.
  std::vector<std::string> rows(9, std::string(9, '.'));
  rows[4][4] = 'm';
  for (int seed = 1; seed <= 12; ++seed) {
    RiverIsland fixture(rows, static_cast<uint32_t>(seed));
    for (HexData* n : fixture.at(4, 4)->neighbors) n->SetBiome(BiomeEnum::Plain);
    fixture.island->CreateRivers();
    ASSERT_EQ(fixture.island->riverHexes.size(), 1u) << seed;
    const auto& river = fixture.island->riverHexes[0];
    ASSERT_EQ(river.size(), 3u);  // two walk hexes and the bank across the followed side
    EXPECT_EQ(river[0], fixture.at(4, 4));
    const auto& around = fixture.at(4, 4)->neighbors;
    EXPECT_NE(std::find(around.begin(), around.end(), river[1]), around.end());
    EXPECT_EQ(river[1]->biome, BiomeEnum::Plain);
    for (HexData* h : river) EXPECT_TRUE(h->hasRiver);
  }
}

TEST(worldgen, BlockedMountainStillSpendsItsDraws) {
  // The first mountain stands alone in the sea: no river, but its two draws are spent, so the
  // second mountain's river is the one it would make from a stream two draws further on.
  auto rows = Land(12, 'p');
  rows[2][2] = '.';
  rows[2][3] = 'm';
  rows[2][4] = '.';
  rows[1] = std::string(12, '.');
  rows[3].replace(1, 4, "....");
  rows[7][6] = 'm';
  const uint32_t seed = 99;
  RiverIsland both(rows, seed);
  both.island->CreateRivers();
  ASSERT_EQ(both.island->riverHexes.size(), 1u);

  Random skip(seed);
  skip.NextIntRange(5, 15);
  skip.NextIntRange(0, 5);
  RiverIsland second(rows, skip.seed);
  second.map.hexMountains.erase(second.map.hexMountains.begin());
  second.island->CreateRivers();
  EXPECT_EQ(both.Flagged(), second.Flagged());
}

TEST(worldgen, IslandWithoutMountainsHasNoRivers) {
  RiverIsland fixture(Land(8, 'p'), 4);
  fixture.island->CreateRivers();
  EXPECT_TRUE(fixture.island->riverHexes.empty());
  EXPECT_TRUE(fixture.Flagged().empty());
  EXPECT_TRUE(fixture.island->rivers->allRivers.empty());
}

TEST(worldgen, RiversRunAlongHexSides) {
  // On a wide plain the walks run their full length; every river point is a hex corner and the
  // next one is one side further on. Later rivers never touch the hexes of earlier ones.
  auto rows = Land(20, 'p');
  rows[6][6] = rows[13][13] = rows[6][13] = 'm';
  for (uint32_t seed = 1; seed <= 10; ++seed) {
    RiverIsland fixture(rows, seed);
    fixture.island->CreateRivers();
    const auto& objects = fixture.island->rivers->allRivers;
    ASSERT_EQ(objects.size(), fixture.island->riverHexes.size());
    for (auto* object : objects) {
      const auto* course = object->GetComponent<RiverCourse>();
      ASSERT_NE(course, nullptr);
      ASSERT_GE(course->points.size(), 2u);
      ASSERT_EQ(course->widths.size(), course->points.size());
      for (size_t i = 1; i < course->points.size(); ++i) {
        EXPECT_NEAR(glm::length(course->points[i] - course->points[i - 1]), 20.0f, 1e-3f) << "seed " << seed;
        EXPECT_EQ(course->points[i].y, 0.5f);
      }
      for (float w : course->widths) {
        EXPECT_GE(w, 0.5f);
        EXPECT_LE(w, 1.5f);
      }
    }
    for (size_t a = 0; a < fixture.island->riverHexes.size(); ++a)
      for (size_t b = a + 1; b < fixture.island->riverHexes.size(); ++b)
        for (HexData* h : fixture.island->riverHexes[b])
          for (size_t k = 0; k < 2 && k < fixture.island->riverHexes[a].size(); ++k)
            EXPECT_NE(h, fixture.island->riverHexes[a][k]) << "seed " << seed;
  }
}

TEST(worldgen, RefinedRiversMeanderBetweenTheirCorners) {
  const std::vector<glm::vec3> corners{{0, 0.5f, 0}, {30, 0.5f, 0}, {30, 0.5f, 30}};
  EXPECT_EQ(HexIsland::RefineRiver(corners, 0), corners);
  const auto refined = HexIsland::RefineRiver(corners, 2);
  ASSERT_EQ(refined.size(), 7u);
  EXPECT_EQ(refined[0], corners[0]);
  EXPECT_EQ(refined[3], corners[1]);
  EXPECT_EQ(refined[6], corners[2]);
  // Inserted points stay within 1.5 of their place on the segment.
  EXPECT_NEAR(refined[1].x, 10.0f, 1.5f);
  EXPECT_NEAR(refined[2].x, 20.0f, 1.5f);
  EXPECT_NEAR(refined[4].z, 10.0f, 1.5f);
  EXPECT_GT(std::fabs(refined[1].z), 0.49f);
}

TEST(worldgen, RiverCleanKeepsOnlyBankObjects) {
  Scene scene;
  auto* rivers = scene.CreateGameObject("Rivers")->AddComponent<Rivers>();
  auto* river = rivers->Generate({{0, 0.5f, 0}, {20, 0.5f, 0}});
  for (const char* name : {"Nav Point 0", "leftBorderMeshObj", "rightBorderMeshObj", "Nav Point 1"})
    scene.CreateGameObject(name, &river->transform());
  rivers->Clean();
  EXPECT_TRUE(rivers->allRivers.empty());
  ASSERT_EQ(river->transform().childCount(), 2);
  EXPECT_EQ(river->transform().GetChild(0)->gameObject().name(), "leftBorderMeshObj");
  EXPECT_EQ(river->transform().GetChild(1)->gameObject().name(), "rightBorderMeshObj");
}
