#include <gtest/gtest.h>

#include "TerrainFixture.h"
#include "model/HexWorldParam.h"
#include "render/Beach.h"

using namespace render_test;

namespace {

std::vector<CoastMeshData> Beach(HexMap& map, float resolution) {
  GetCoasts(map);
  map.ptHexes.assign(static_cast<size_t>(map.width),
                     std::vector<std::shared_ptr<HexData>>(static_cast<size_t>(map.height)));
  for (int x = 0; x < map.width; ++x)
    for (int y = 0; y < map.height; ++y)
      map.ptHexes[x][y] =
          std::make_shared<HexData>(x, y, &map, HexTypeEnum::SevenVertices, map.GetCenter(x, y)->biome);
  return BeachBuilder(map, resolution).GenerateBeach();
}

void ExpectValidTriangles(const MeshLists& lists) {
  for (int t : lists.triangles) {
    ASSERT_GE(t, 0);
    ASSERT_LT(t, lists.VertexCount());
  }
}

}  // namespace

TEST(render, BeachSizesFollowTheResolution) {
  // n = trunc(20 / r) cross-sections less one per edge; six segments, six corner pieces, five joins, a
  // closing.
  const struct {
    float resolution;
    int n, vertices, triangles;
  } cases[] = {
      {2.0f, 10, 222, 276},
      {3.0f, 6, 6 * (3 * 7 + 2) + 12, 6 * (4 * 6 + 3) + 18},
      {25.0f, 0, 6 * (3 + 2) + 12, 6 * 3 + 18},
      {0.0f, 10, 222, 276},  // not a usable step: the default
      {-1.0f, 10, 222, 276},
      // Finer than the finest step (it would ask 2e7 per edge): the finest, 40.
      {1e-6f, 40, 6 * (3 * 41 + 2) + 12, 6 * (4 * 40 + 3) + 18},
      {0.5f, 40, 6 * (3 * 41 + 2) + 12, 6 * (4 * 40 + 3) + 18},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.resolution);
    auto map = DrawnMap(OneLandHex('g'));
    GetCoasts(*map);
    EXPECT_EQ(BeachBuilder(*map, c.resolution).Subdivisions(), c.n);
    const auto coasts = Beach(*map, c.resolution);
    ASSERT_EQ(coasts.size(), 1u);
    EXPECT_EQ(coasts[0].lists.VertexCount(), c.vertices);
    EXPECT_EQ(static_cast<int>(coasts[0].lists.triangles.size()), 3 * c.triangles);
    ExpectValidTriangles(coasts[0].lists);
  }
}

TEST(render, BeachSegmentShape) {
  auto map = DrawnMap(OneLandHex('g'));
  const auto coasts = Beach(*map, 3.0f);
  const MeshLists& l = coasts[0].lists;
  const HexMetrics m = HexMetrics::FromSize(20.0f);
  // The first segment lies on the lower-left water neighbour's side 0, from its corner 1 to its corner 0:
  // shore points on the edge, the beach inside the water cell, the skirt 5 further and 3 down.
  const Center& first = *map->GetCenter(1, 1);
  const glm::vec3 c = m.Center(1, 1);
  EXPECT_EQ(l.vertices[0], m.Corner(c, 1));
  EXPECT_NEAR(l.vertices[3 * 6].x, m.Corner(c, 0).x, 1e-4f);
  EXPECT_NEAR(l.vertices[3 * 6].z, m.Corner(c, 0).z, 1e-4f);
  for (int i = 0; i <= 6; ++i) {
    const glm::vec3 e = l.vertices[3 * i], b = l.vertices[3 * i + 1], s = l.vertices[3 * i + 2];
    EXPECT_EQ(e.y, 0.0f);
    EXPECT_EQ(b.y, 0.0f);
    EXPECT_EQ(s.y, -3.0f);
    const float width = glm::length(glm::vec2(b.x - e.x, b.z - e.z));
    EXPECT_NEAR(glm::length(glm::vec2(s.x - e.x, s.z - e.z)), width + 5.0f, 1e-3f);
    EXPECT_GT(width, 0.0f);
    // Inward: the beach point is nearer the water cell's centre than the shore point.
    EXPECT_LT(glm::length(b - c), glm::length(e - c));
    // Shore points carry half grass and half hill; the rest full hill.
    EXPECT_EQ(l.uvs2[3 * i], glm::vec2(0.5f, 0));
    EXPECT_EQ(l.colors[3 * i], glm::vec4(0.5f, 0, 0, 0));
    EXPECT_EQ(l.uvs2[3 * i + 1], glm::vec2(1, 0));
    EXPECT_EQ(l.uvs[3 * i], m.GetUVFromPosition(c, e));
  }
  EXPECT_TRUE(first.coastIsDrawn[0]);
}

TEST(render, BeachWeightsFollowTheLandBiome) {
  const struct {
    char land;
    glm::vec2 uv;
    glm::vec4 color;
  } cases[] = {{'m', {0.5f, 0.5f}, {0, 0, 0, 0}},
               {'d', {0.5f, 0}, {0, 0.5f, 0, 0}},
               {'h', {1, 0}, {0, 0, 0, 0}},
               {'p', {0.5f, 0}, {0, 0, 0, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.land);
    auto map = DrawnMap(OneLandHex(c.land));
    const auto coasts = Beach(*map, 2.0f);
    EXPECT_EQ(coasts[0].lists.uvs2[0], c.uv);
    EXPECT_EQ(coasts[0].lists.colors[0], c.color);
  }
}

TEST(render, LakeShoreIsACoastlineOfItsOwn) {
  // An island with a one-hex lake in it: the outer coastline and the lake's shore.
  auto map = DrawnMap({".......", ".ggggg.", ".ggggg.", ".gglgg.", ".ggggg.", ".ggggg.", "......."});
  const auto coasts = Beach(*map, 2.0f);
  ASSERT_EQ(coasts.size(), 2u);
  ASSERT_EQ(map->lstBorders.size(), 2u);
  HexData* lake = map->ptHexes[3][3].get();
  // The lake's six sides are one coastline on one cell: six segments in a row, no corner pieces, no joins.
  const auto& lakeLoop = map->lstBorders[0].front() == lake ? map->lstBorders[0] : map->lstBorders[1];
  const auto& lakeMesh = map->lstBorders[0].front() == lake ? coasts[0].lists : coasts[1].lists;
  EXPECT_EQ(lakeLoop, std::vector<HexData*>(6, lake));
  EXPECT_EQ(lakeMesh.VertexCount(), 6 * 33 + 2);
  for (const auto& c : coasts) ExpectValidTriangles(c.lists);
  EXPECT_TRUE(lake->hasCoast);
}

TEST(render, BeachIsDrawnOnce) {
  auto map = DrawnMap(OneLandHex('g'));
  ASSERT_EQ(Beach(*map, 2.0f).size(), 1u);
  EXPECT_TRUE(BeachBuilder(*map, 2.0f).GenerateBeach().empty());
  EXPECT_EQ(map->lstBorders.size(), 1u);
}

TEST(render, LongCoastlineSplitsAndCloses) {
  // The finest resolution makes one coastline round a large island hold more than one mesh may.
  const int n = 80;
  auto rows = std::vector<std::string>(n, ".." + std::string(n - 4, 'g') + "..");
  rows[0] = rows[1] = rows[n - 2] = rows[n - 1] = std::string(n, '.');
  auto map = DrawnMap(rows);
  const auto coasts = Beach(*map, HexWorldParam::kMinBeachResolution);
  ASSERT_GE(coasts.size(), 2u);
  ASSERT_EQ(map->lstBorders.size(), 1u);
  const int segment = 3 * 41 + 2 + 2;  // cross-sections, corner piece or join
  for (const auto& c : coasts) {
    EXPECT_LE(c.lists.VertexCount(), BeachBuilder::kMaxVertices + segment + 5);
    ExpectValidTriangles(c.lists);
  }
  // Every shore edge of the island was drawn once and its water hex listed once per segment.
  int edges = 0;
  for (const auto& c : map->centers)
    for (int k = 0; k < 6; ++k) {
      EXPECT_EQ(c->isCoast[k], c->coastIsDrawn[k]);
      edges += c->isCoast[k];
    }
  EXPECT_EQ(static_cast<int>(map->lstBorders[0].size()), edges);
}

TEST(render, NextAndPreviousShoreEdges) {
  auto map = DrawnMap(OneLandHex('g'));
  GetCoasts(*map);
  BeachBuilder b(*map, 2.0f);
  Center* c = map->GetCenter(1, 1);  // the land is in its direction 0
  EXPECT_EQ(b.GetNextCoast(c, 0), NextCoastInfo(map->GetCenter(1, 2), 1));
  EXPECT_EQ(b.GetPrevCoast(c, 0), NextCoastInfo(map->GetCenter(2, 1), 5));
  EXPECT_EQ(b.GetNextCoast(c, 6), NextCoastInfo());
  EXPECT_EQ(b.GetPrevCoast(c, -1), NextCoastInfo());
  // Walking on returns to the start after the six water cells.
  NextCoastInfo e(c, 0);
  for (int i = 0; i < 6; ++i) e = b.GetNextCoast(e.center, e.coast);
  EXPECT_EQ(e, NextCoastInfo(c, 0));
}
