#include <gtest/gtest.h>

#include <set>

#include "TerrainFixture.h"
#include "engine/PlatformRandom.h"

using namespace render_test;
using tarnwick::engine::Color;
using tarnwick::engine::MeshFilter;
using tarnwick::engine::PlatformRandom;
using tarnwick::engine::Texture2D;
using tarnwick::shared::hex::generator::Rect;
using tarnwick::shared::hex::generator::TreeCreator;

namespace {

struct Forest {
  Scene scene;
  TreeCreator* trees = scene.CreateGameObject("Forest")->AddComponent<TreeCreator>();

  explicit Forest(int pictureWidth = 64) {
    trees->forests = {std::make_shared<Texture2D>(pictureWidth, 128)};
    trees->forestTexture = std::make_shared<Texture2D>(64, 64);
    trees->rects = {{0, 0, 0.5f, 1}, {0.5f, 0, 0.5f, 0.5f}};  // a picture, then the shadow
    trees->shadowTexture = std::make_shared<Texture2D>(32, 32);
    trees->maxX = 34.641f;
    trees->maxZ = 40.0f;
  }
  const tarnwick::engine::Mesh& mesh() const { return *trees->gameObject().GetComponent<MeshFilter>()->mesh; }
};

}  // namespace

TEST(render, TreeVertexCounts) {
  const struct {
    int billboards;
    bool shadow;
    int perTree;
  } cases[] = {{1, false, 4}, {1, true, 8}, {2, true, 20}, {3, false, 24}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.billboards << " billboards, shadow " << c.shadow);
    PlatformRandom::Seed(3);
    Forest f;
    f.trees->nbTrees = 9;
    f.trees->nbBillBoards = c.billboards;
    f.trees->createShadow = c.shadow;
    const int count = f.trees->CreateMixedForest();
    EXPECT_EQ(count, 9 * c.perTree);
    EXPECT_EQ(count, f.mesh().vertexCount());
    EXPECT_EQ(TreeCreator::VerticesPerTree(c.billboards, c.shadow), c.perTree);
    for (int t : f.mesh().triangles()) ASSERT_LT(t, count);
  }
}

TEST(render, TreeGridRowsAndBillboardSize) {
  PlatformRandom::Seed(5);
  Forest f(256);
  f.trees->ratio1 = 64;
  f.trees->nbTrees = 20;
  ASSERT_EQ(f.trees->CreateMixedForest(), 80);
  // One billboard per tree: its first two vertices stand at x ± f on the ground, f = 256 / 64 * 4 / 2.
  std::set<float> rows;
  for (int t = 0; t < 20; ++t) {
    const glm::vec3 a = f.mesh().vertices()[4 * t], b = f.mesh().vertices()[4 * t + 1];
    EXPECT_FLOAT_EQ(a.x - b.x, 16.0f);
    EXPECT_EQ(a.z, b.z);
    rows.insert(a.z);
    if (t < 16) {
      EXPECT_NEAR((a.x + b.x) / 2, (t % 4) * (34.641f / 4), 1e-3f);
    }
  }
  // Rows of four from minZ, and a fifth row at maxZ.
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_FLOAT_EQ(*rows.begin(), 0.0f);
  EXPECT_FLOAT_EQ(*rows.rbegin(), 40.0f);
  EXPECT_EQ(f.mesh().uv()[3], glm::vec2(0.5f, 1.0f));
}

TEST(render, TreeMaskLeavesGridPointsEmpty) {
  TreeCreator::treeMapColor().clear();
  PlatformRandom::Seed(8);
  Forest f;
  // A 2 x 2 mask whose left column is bare.
  f.trees->TreeMap = std::make_shared<Texture2D>(2, 2);
  f.trees->TreeMap->SetPixel(0, 0, Color(0, 0, 0, 1));
  f.trees->TreeMap->SetPixel(0, 1, Color(0, 0, 0, 1));
  f.trees->TreeMap->SetPixel(1, 0, Color(1, 0, 0, 1));
  f.trees->TreeMap->SetPixel(1, 1, Color(1, 0, 0, 1));
  f.trees->nbTrees = 16;
  const int count = f.trees->CreateMixedForest();
  // Columns 0 and 1 of the 4 x 4 grid fall on the bare half.
  EXPECT_EQ(count, 8 * 4);
  EXPECT_EQ(count, f.mesh().vertexCount());
  // The far edge of the rectangle counts as the mask's last column, not the next row's first.
  EXPECT_TRUE(f.trees->IsInsideMap(f.trees->maxX, 0.0f));
  EXPECT_FALSE(f.trees->IsInsideMap(0.0f, f.trees->maxZ));
  TreeCreator::treeMapColor().clear();
}

TEST(render, RandomTreesStopWhenNoPlaceIsFree) {
  PlatformRandom::Seed(11);
  Forest f;
  f.trees->isRandom = true;
  f.trees->detectCollision = true;
  f.trees->detectCollisionRetry = 3;
  f.trees->minDistanceCollision = -100;  // every tree claims the whole hex
  f.trees->nbTrees = 10;
  EXPECT_EQ(f.trees->CreateMixedForest(), 4);
  EXPECT_EQ(f.mesh().vertexCount(), 4);
  // A margin wider than the tree claims nothing: all trees find a place.
  Forest g;
  g.trees->isRandom = true;
  g.trees->detectCollision = true;
  g.trees->detectCollisionRetry = 1;
  g.trees->minDistanceCollision = 1000;
  g.trees->nbTrees = 10;
  EXPECT_EQ(g.trees->CreateMixedForest(), 40);
}

TEST(render, TreesWithoutPicturesBuildNothing) {
  Forest f;
  f.trees->forests.clear();
  f.trees->nbTrees = 5;
  EXPECT_EQ(f.trees->CreateMixedForest(), 0);
  EXPECT_EQ(f.mesh().vertexCount(), 0);
}

TEST(render, TreeGroupSplitsAtTheBudget) {
  // 100 trees of one billboard: 400 vertices a hex, so the 160th hex would bring its group to 64000.
  const int n = 16;
  auto rows = std::vector<std::string>(n, "." + std::string(n - 2, 'f') + ".");
  rows.front() = rows.back() = std::string(n, '.');
  Island island;
  island.param.nbTrees = 100;
  island.param.shadow = false;
  PlatformRandom::Seed(2);
  auto map = DrawnMap(rows);
  GenerateMapWithBeach(*map, *island.object, nullptr, island.world);
  const auto groups = island.Children("AllForest");
  ASSERT_EQ(groups.size(), 2u);
  std::vector<const HexData*> forest;
  for (const auto& hex : map->lstHexes)
    if (hex->biome == BiomeEnum::Forest) forest.push_back(hex.get());
  ASSERT_EQ(forest.size(), 196u);
  EXPECT_EQ(forest[158]->forestjungleObject, groups[0]);
  EXPECT_EQ(forest[158]->forestjungleStartVertex, 63200);  // ends at 63600
  EXPECT_EQ(forest[159]->forestjungleObject, groups[1]);
  EXPECT_EQ(forest[159]->forestjungleStartVertex, 0);
  EXPECT_EQ(forest[160]->forestjungleStartVertex, 400);
  EXPECT_EQ(island.MeshOf(groups[0])->vertexCount(), 63600);
  EXPECT_EQ(island.MeshOf(groups[1])->vertexCount(), (196 - 159) * 400);
  for (const HexData* hex : forest) EXPECT_EQ(hex->forestjungleNbVertices, 400);
}

TEST(render, TreesFollowTheirSeedNotThePlatformStream) {
  // A loaded game has drawn other numbers before its islands are built: its trees stay the same.
  auto build = [](uint32_t seed, uint32_t platform) {
    PlatformRandom::Seed(platform);
    Forest f;
    f.trees->isRandom = true;
    f.trees->detectCollision = true;
    f.trees->detectCollisionRetry = 40;
    f.trees->nbBillBoards = 2;
    f.trees->nbTrees = 12;
    f.trees->seed = seed;
    f.trees->CreateMixedForest();
    return f.mesh().vertices();
  };
  const auto first = build(7, 1);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first, build(7, 2));
  EXPECT_NE(first, build(8, 1)) << "another hex has other trees";
}

TEST(render, ForestGroupsHoldEachHexsTreesOnItsHex) {
  // One copy of the template builds the trees of every forest hex in turn: each hex's trees still
  // stand on that hex, moved with the island, and the group takes the template's material.
  const int n = 8;
  auto rows = std::vector<std::string>(n, "." + std::string(n - 2, 'f') + ".");
  rows.front() = rows.back() = std::string(n, '.');
  const glm::vec3 offset(120.0f, 0.0f, 48.0f);
  std::vector<glm::vec3> at[2];
  for (int moved = 0; moved < 2; ++moved) {
    Island island;
    GameObject* templ = island.scene.CreateGameObject("ForestTemplate");
    auto* kind = templ->AddComponent<TreeCreator>();
    kind->material = std::make_shared<tarnwick::engine::Material>("TreeCutout");
    kind->isRandom = true;
    kind->detectCollision = true;
    kind->detectCollisionRetry = 40;
    island.world.forestObject = templ;
    island.param.nbTrees = 12;
    if (moved) island.object->transform().SetPosition(offset);
    auto map = DrawnMap(rows);
    GenerateMapWithBeach(*map, *island.object, nullptr, island.world);
    const auto groups = island.Children("AllForest");
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]->GetComponent<tarnwick::engine::MeshRenderer>()->material(), kind->material);
    at[moved] = island.MeshOf(groups[0])->vertices();
    int forests = 0;
    for (const auto& hex : map->lstHexes) {
      if (hex->biome != BiomeEnum::Forest) continue;
      ++forests;
      ASSERT_GT(hex->forestjungleNbVertices, 0);
      glm::vec3 trees(0.0f), corners(0.0f);
      for (int v = 0; v < hex->forestjungleNbVertices; ++v)
        trees += at[moved][static_cast<size_t>(hex->forestjungleStartVertex + v)];
      for (int k = 0; k < 6; ++k) corners += hex->vertices[k]->position;
      trees /= static_cast<float>(hex->forestjungleNbVertices);
      corners = corners / 6.0f + (moved ? offset : glm::vec3(0.0f));
      EXPECT_LT(glm::distance(glm::vec2(trees.x, trees.z), glm::vec2(corners.x, corners.z)), map->_tile_s)
          << hex->position.x << "," << hex->position.y;
    }
    EXPECT_EQ(forests, (n - 2) * (n - 2));
  }
  ASSERT_EQ(at[0].size(), at[1].size());
  for (size_t i = 0; i < at[0].size(); ++i) {
    EXPECT_NEAR(at[1][i].x - at[0][i].x, offset.x, 1e-3f);
    EXPECT_NEAR(at[1][i].z - at[0][i].z, offset.z, 1e-3f);
  }
}
