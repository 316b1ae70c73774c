#include <gtest/gtest.h>

#include <set>

#include "TerrainFixture.h"
#include "render/HexGeometry.h"

using namespace render_test;

namespace {

std::vector<std::string> OneLandHex(char biome) {
    auto rows = Water(5);
    rows[2][2] = biome;
    return rows;
}

}  // namespace

TEST(render, FlatHexBlockAndItsRecords) {
    Island island;
    auto map = DrawnMap(OneLandHex('g'));
    auto mesh = GenerateMapWithBeach(*map, *island.object, nullptr, island.world);

    ASSERT_EQ(mesh->vertexCount(), 7);
    ASSERT_EQ(mesh->triangles().size(), 18u);
    const std::vector<int> expected(std::begin(kFlatHexTriangles), std::end(kFlatHexTriangles));
    EXPECT_EQ(mesh->triangles(), expected);
    const Center& c = *map->centers[12];
    const HexMetrics m = HexMetrics::FromSize(20.0f);
    const glm::vec3 center = m.Center(2, 2);
    for (int k = 0; k < 7; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(mesh->vertices()[k], m.Corner(center, k));
        EXPECT_EQ(mesh->uv()[k], kFlatHexUV[k]);
        // The rule for any point of the hex gives the table's coordinates.
        const glm::vec2 rule = m.UV(center, mesh->vertices()[k]);
        EXPECT_NEAR(rule.x, kFlatHexUV[k].x, 1e-6f);
        EXPECT_NEAR(rule.y, kFlatHexUV[k].y, 1e-6f);
        EXPECT_EQ(mesh->uv2()[k], c.uvs[k]);
        EXPECT_EQ(mesh->colors()[k].r, c.colors[k].x);
        EXPECT_EQ(mesh->normals()[k], glm::vec3(0, 1, 0));
    }

    ASSERT_EQ(map->lstHexes.size(), 25u);
    const HexData& land = *map->ptHexes[2][2];
    EXPECT_EQ(&land, map->lstHexes[12].get());
    EXPECT_EQ(land.vertexIndex, 0);
    EXPECT_EQ(c.vertexIndex, 0);
    EXPECT_EQ(land.meshFilter, mesh.get());
    ASSERT_EQ(land.vertices.size(), 7u);
    for (int k = 0; k < 7; ++k) {
        ASSERT_TRUE(land.vertices[k]);
        EXPECT_EQ(land.vertices[k]->parents.front(), &land);
    }
    // Water hexes get corners but no centre, and no corner record is shared.
    const HexData& water = *map->ptHexes[0][0];
    EXPECT_TRUE(water.vertices[0]);
    EXPECT_FALSE(water.vertices[6]);
    EXPECT_NE(water.vertices[1].get(), map->ptHexes[1][0]->vertices[5].get());
}

TEST(render, OneLandHexBeach) {
    Island island;
    auto map = DrawnMap(OneLandHex('g'));
    GenerateMapWithBeach(*map, *island.object, nullptr, island.world);

    const auto coasts = island.Children("AllCoast");
    ASSERT_EQ(coasts.size(), 1u);
    const auto beach = island.MeshOf(coasts.front());
    EXPECT_EQ(beach->vertexCount(), 222);
    EXPECT_EQ(beach->triangles().size(), 276u * 3);
    for (int i : beach->triangles()) ASSERT_LT(i, beach->vertexCount());

    ASSERT_EQ(map->lstBorders.size(), 1u);
    const auto& loop = map->lstBorders.front();
    ASSERT_EQ(loop.size(), 6u);
    // The walk starts on the first water cell in list order (the lower-left neighbour) and keeps the
    // land on its right: round the land through the directions in increasing order.
    std::set<const HexData*> around;
    const HexData& land = *map->ptHexes[2][2];
    for (int d = 0; d < 6; ++d) {
        const HexPoint p = map->centers[12]->GetNeighbor(d);
        around.insert(map->ptHexes[p.x][p.y].get());
    }
    const HexPoint first = map->centers[12]->GetNeighbor(3);
    EXPECT_EQ(loop[0], map->ptHexes[first.x][first.y].get());
    for (size_t i = 0; i < 6; ++i) {
        const HexPoint expected = map->centers[12]->GetNeighbor(static_cast<int>((3 + i) % 6));
        EXPECT_EQ(loop[i], map->ptHexes[expected.x][expected.y].get()) << i;
        EXPECT_TRUE(around.count(loop[i]));
        EXPECT_TRUE(loop[i]->hasCoast);
        const Center& c = *map->GetCenter(loop[i]->position.x, loop[i]->position.y);
        int drawn = 0;
        for (bool b : c.coastIsDrawn) drawn += b;
        EXPECT_EQ(drawn, 1);
    }
    EXPECT_FALSE(land.hasCoast);
}
