// Terrain of an island drawn in the map editor: its box, fillers, coasts, resources and parts.
#include <gtest/gtest.h>

#include "TerrainFixture.h"
#include "engine/Physics.h"
#include "worldgen/CustomTiles.h"
#include "worldgen/HexIsland.h"

using tarnwick::shared::game::ResourceTypeEnum;

using namespace render_test;

namespace {

// Tile strings of the given hexes, with the leading count and the trailing empty entry.
std::vector<std::string> Tiles(const std::vector<std::tuple<const char*, int, int>>& hexes) {
  std::vector<std::string> tiles{std::to_string(hexes.size())};
  for (const auto& [biome, x, y] : hexes) {
    tiles.emplace_back(biome);
    tiles.push_back(std::to_string(x));
    tiles.push_back(std::to_string(y));
  }
  tiles.emplace_back();
  return tiles;
}

}  // namespace

TEST(render, CustomIslandBoxFillersCoastsAndResources) {
  if (!tarnwick::shared::game::GameData::instance) tarnwick::shared::game::GameData::CreateInstance();
  Island island;
  island.world.worldHexWidth = island.world.worldHexHeight = 64;
  island.param.resourcesAmount = 100;  // every hex that may hold a resource draws one
  auto* component = island.object->AddComponent<HexIsland>();
  component->seed = 5;
  component->islandSeed = 6;
  // A land hex at the world's corner and a strip inland, with a lake beside it.
  component->mapTiles = Tiles({{"Grassland", 0, 0}, {"Plain", 20, 30}, {"Plain", 21, 30}, {"Lake", 22, 30}});
  auto mesh = GenerateCustomMap(*component, 20.0f, island.world);
  HexMap& map = *component->hexMap;
  // The box runs one hex round the listed hexes and stops at the world's edge.
  ASSERT_EQ(map.lstHexes.size(), static_cast<size_t>(24 * 32));
  EXPECT_EQ(map.lstHexes.front()->worldPosition, HexPoint(0, 0));
  EXPECT_EQ(map.lstHexes.back()->worldPosition, HexPoint(23, 31));
  EXPECT_EQ(map.ptHexes[0][0]->biome, BiomeEnum::Grassland);
  EXPECT_EQ(map.ptHexes[22][30]->biome, BiomeEnum::Lake);
  // Outside the box: fillers of no island.
  ASSERT_EQ(map.ptHexes.size(), 64u);
  EXPECT_EQ(map.ptHexes[40][40]->map, nullptr);
  EXPECT_EQ(map.ptHexes[40][40]->biome, BiomeEnum::Ocean);
  // Coast flags and resources: land and coastal water may hold one, open water never does.
  EXPECT_TRUE(map.GetCenter(22, 30)->coast);
  EXPECT_FALSE(map.GetCenter(10, 10)->coast);
  EXPECT_EQ(map.ptHexes[10][10]->resourceType, ResourceTypeEnum::None);
  int withResource = 0;
  for (const auto& hex : map.lstHexes) {
    const Center& c = *map.GetCenter(hex->worldPosition.x, hex->worldPosition.y);
    if (c.biome == BiomeEnum::Ocean && !c.coast) {
      EXPECT_EQ(hex->resourceType, ResourceTypeEnum::None);
    }
    withResource += hex->resourceType != ResourceTypeEnum::None;
    EXPECT_EQ(hex->meshFilter, mesh.get());
  }
  EXPECT_GT(withResource, 0);
  EXPECT_EQ(mesh->vertexCount(), 3 * 7);
  EXPECT_TRUE(island.Children("PartIsland").empty());
  // A line without the trailing separator, or a bad one, reads the same or is refused.
  auto trimmed = component->mapTiles;
  trimmed.pop_back();
  component->mapTiles = trimmed;
  EXPECT_EQ(GenerateCustomMap(*component, 20.0f, island.world)->vertexCount(), 3 * 7);
  component->mapTiles = Tiles({{"Lava", 1, 1}});
  EXPECT_THROW(GenerateCustomMap(*component, 20.0f, island.world), CustomMapError);
}

TEST(render, LargeCustomIslandIsCutIntoParts) {
  Island island;
  island.world.worldHexWidth = island.world.worldHexHeight = 128;
  auto* component = island.object->AddComponent<HexIsland>();
  std::vector<std::tuple<const char*, int, int>> hexes;
  for (int y = 1; y < 101; ++y)
    for (int x = 1; x < 101; ++x) hexes.emplace_back("Plain", x, y);
  component->mapTiles = Tiles(hexes);
  auto last = GenerateCustomMap(*component, 20.0f, island.world);
  const auto parts = island.Children("PartIsland");
  ASSERT_EQ(parts.size(), 1u);
  const auto part = island.MeshOf(parts[0]);
  // A part holds at least 64000 vertices and less than one more hex beyond them.
  EXPECT_GE(part->vertexCount(), 64000);
  EXPECT_LT(part->vertexCount(), 64000 + 7);
  EXPECT_EQ(part->vertexCount() + last->vertexCount(), 100 * 100 * 7);
  EXPECT_NE(parts[0]->GetComponent<tarnwick::engine::MeshCollider>(), nullptr);
  const HexMap& map = *component->hexMap;
  EXPECT_EQ(map.ptHexes[1][1]->meshFilter, part.get());
  EXPECT_EQ(map.ptHexes[100][100]->meshFilter, last.get());
}

TEST(render, CustomIslandsOfOneWorldShareTheOceanBeyondTheirBoxes) {
  // Each island of a drawn map is built on a world-sized grid; a map of many small islands must
  // not hold a world of records per island.
  Island island;
  island.world.worldHexWidth = island.world.worldHexHeight = 128;
  auto* first = island.object->AddComponent<HexIsland>();
  first->mapTiles = Tiles({{"Plain", 10, 10}});
  GenerateCustomMap(*first, 20.0f, island.world);
  GameObject* other = island.scene.CreateGameObject("Other");
  auto* second = other->AddComponent<HexIsland>();
  second->mapTiles = Tiles({{"Desert", 100, 100}});
  GenerateCustomMap(*second, 20.0f, island.world);
  HexMap& a = *first->hexMap;
  HexMap& b = *second->hexMap;
  for (const auto& [x, y] : {std::pair{60, 60}, std::pair{0, 127}, std::pair{127, 0}}) {
    ASSERT_NE(a.ptHexes[x][y], nullptr);
    EXPECT_EQ(a.ptHexes[x][y], b.ptHexes[x][y]) << x << ", " << y;
    EXPECT_EQ(a.ptHexes[x][y]->map, nullptr);
    EXPECT_EQ(a.ptHexes[x][y]->worldPosition, HexPoint(x, y));
    // Far ocean centres are not kept; asked for, one is made again.
    EXPECT_EQ(a.centersCoord[x][y], nullptr);
    EXPECT_EQ(a.GetCenter(x, y)->biome, BiomeEnum::Ocean);
  }
  // What lies in each box is the island's own.
  EXPECT_EQ(a.ptHexes[10][10]->biome, BiomeEnum::Plain);
  EXPECT_EQ(b.ptHexes[10][10]->map, nullptr);
  EXPECT_EQ(b.ptHexes[100][100]->biome, BiomeEnum::Desert);
  EXPECT_NE(a.ptHexes[11][11], b.ptHexes[11][11]);
  EXPECT_NE(a.centersCoord[11][11], nullptr);
}
