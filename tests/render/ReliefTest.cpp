#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "TerrainFixture.h"
#include "model/Global.h"
#include "render/HexGeometry.h"
#include "render/Relief.h"
#include "render/ReliefLattice.h"

using namespace render_test;
using tarnwick::engine::Color;
using tarnwick::engine::Texture2D;

namespace {

// Heights that vary over the texture, so reliefs rise inside and ridges show.
std::shared_ptr<Texture2D> HeightArt() {
  auto t = std::make_shared<Texture2D>(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) t->SetPixel(x, y, Color(0, 0, 0, (x + y) / 30.0f));
  return t;
}

// Vertices of the lattice border (rows 0 and 2n, first and last of every row).
std::vector<int> Border(const ReliefLattice& lat) {
  std::vector<int> out;
  for (int r = 0; r < lat.rows(); ++r)
    for (int j = 0; j <= lat.Last(r); ++j)
      if (!lat.IsInner(r, j)) out.push_back(lat.Index(r, j));
  return out;
}

}  // namespace

TEST(render, HillSitsInTheTerrainMeshAtEveryLevel) {
  // A hill among grassland: blocks follow one another, the hill adding its whole lattice.
  const std::vector<std::string> rows = {".....", ".ggg.", ".ghg.", ".ggg.", "....."};
  for (int level = 0; level <= 4; ++level) {
    SCOPED_TRACE(level);
    Island island;
    island.world.tessellationLevel = level;
    island.world.hillHeight = HeightArt();
    auto map = DrawnMap(rows);
    auto mesh = GenerateMapWithBeach(*map, *island.object, nullptr, island.world);
    const int relief = ReliefLattice::VertexCount(level);
    EXPECT_EQ(mesh->vertexCount(), 8 * 7 + relief);
    const Center& hill = *map->GetCenter(2, 2);
    EXPECT_EQ(map->ptHexes[1][2]->vertexIndex, 21);
    EXPECT_EQ(hill.vertexIndex, 28);
    EXPECT_EQ(map->ptHexes[3][2]->vertexIndex, 28 + relief);
    for (int t : mesh->triangles()) ASSERT_LT(t, mesh->vertexCount());

    // Its sides stay at the flat height and on the hex; its corners carry the corner weights.
    const ReliefLattice lat(level);
    for (int i : Border(lat)) EXPECT_EQ(mesh->vertices()[hill.vertexIndex + i].y, 0.0f) << i;
    const HexMetrics m = HexMetrics::FromSize(20.0f);
    for (int k = 0; k < 6; ++k) {
      const auto rc = lat.Corner(k);
      const int v = hill.vertexIndex + lat.Index(rc[0], rc[1]);
      const glm::vec3 expected = m.Corner(m.Center(2, 2), k);
      EXPECT_NEAR(mesh->vertices()[v].x, expected.x, 1e-3f);
      EXPECT_NEAR(mesh->vertices()[v].z, expected.z, 1e-3f);
      EXPECT_EQ(mesh->uv2()[v], hill.uvs[k]);
    }
    if (level >= 1) {
      float top = 0;
      for (int v = 0; v < relief; ++v) top = std::max(top, mesh->vertices()[hill.vertexIndex + v].y);
      EXPECT_GT(top, 0.0f);
    }
  }
}

TEST(render, ReliefSideWeightsMixWithTheNeighbour) {
  // A hill with desert on its right (direction 1) and grassland elsewhere.
  Island island;
  island.world.tessellationLevel = 1;
  auto map = DrawnMap({".....", ".ggg.", ".ghd.", ".ggg.", "....."});
  auto mesh = GenerateMapWithBeach(*map, *island.object, nullptr, island.world);
  const Center& hill = *map->GetCenter(2, 2);
  const ReliefLattice lat(1);
  // The middle of side 1 (last vertex of row n + 1), of side 4 (first of row 1) and the centre.
  const glm::vec4 side1(0, 0.5f, 0, 0), side4(0.5f, 0, 0, 0);
  const auto color = [&](int r, int j) {
    const auto c = mesh->colors()[hill.vertexIndex + lat.Index(r, j)];
    return glm::vec4(c.r, c.g, c.b, c.a);
  };
  EXPECT_EQ(color(lat.n() + 1, lat.Last(lat.n() + 1)), side1);
  EXPECT_EQ(mesh->uv2()[hill.vertexIndex + lat.Index(lat.n() + 1, lat.Last(lat.n() + 1))],
            glm::vec2(0.5f, 0));
  EXPECT_EQ(color(1, 0), side4);
  EXPECT_EQ(mesh->uv2()[hill.vertexIndex + lat.CenterIndex()], glm::vec2(1, 0));
}

TEST(render, WeldMakesSharedMountainSidesEqual) {
  const HexMetrics m = HexMetrics::FromSize(20.0f);
  for (int d = 0; d < 6; ++d) {
    SCOPED_TRACE(testing::Message() << "neighbour in direction " << d);
    // Two mountains side by side in direction d, and a lone one far from them.
    auto rows = std::vector<std::string>(9, ".ggggggg.");
    rows[0] = rows[8] = ".........";
    rows[4][4] = 'm';
    rows[2][1] = 'm';
    auto map = DrawnMap(rows);
    const HexPoint other = map->GetCenter(4, 4)->GetNeighbor(d);
    map->GetCenter(other.x, other.y)->biome = BiomeEnum::Mountain;
    map->SetTextureSplatting();

    Island island;
    island.world.tessellationLevel = 2;
    island.world.mountainHeight = HeightArt();
    GenerateMapWithBeach(*map, *island.object, nullptr, island.world);
    const auto groups = island.Children("AllMountain");
    ASSERT_EQ(groups.size(), 1u);
    const auto mesh = island.MeshOf(groups.front());
    const ReliefLattice lat(2);
    ASSERT_EQ(mesh->vertexCount(), 3 * lat.vertexCount());

    const Center& a = *map->GetCenter(4, 4);
    const Center& b = *map->GetCenter(other.x, other.y);
    const Center& lone = *map->GetCenter(1, 2);
    EXPECT_TRUE(a.isWeld);
    EXPECT_TRUE(b.isWeld);
    // Every vertex of one relief that stands where a vertex of the other does is the same point
    // (the two corners, which the weld leaves, to rounding), and the shared side is raised into a ridge.
    std::vector<bool> corner(static_cast<size_t>(lat.vertexCount()), false);
    for (int k = 0; k < 6; ++k)
      corner[static_cast<size_t>(lat.Index(lat.Corner(k)[0], lat.Corner(k)[1]))] = true;
    int shared = 0;
    bool ridge = false;
    for (int i = 0; i < lat.vertexCount(); ++i) {
      const glm::vec3 p = mesh->vertices()[a.vertexIndex + i];
      for (int j = 0; j < lat.vertexCount(); ++j) {
        const glm::vec3 q = mesh->vertices()[b.vertexIndex + j];
        if (std::fabs(p.x - q.x) < 1e-3f && std::fabs(p.z - q.z) < 1e-3f) {
          ++shared;
          if (corner[static_cast<size_t>(i)]) {
            EXPECT_NEAR(p.x, q.x, 1e-4f);
            EXPECT_EQ(p.y, q.y);
          } else {
            EXPECT_EQ(p, q);
          }
          ridge = ridge || p.y != 0.0f;
        }
      }
    }
    EXPECT_EQ(shared, lat.n() + 1);
    EXPECT_TRUE(ridge);
    // A mountain among flat land keeps its sides at the flat height.
    for (int i : Border(lat)) EXPECT_EQ(mesh->vertices()[lone.vertexIndex + i].y, 0.0f);
    // The merged mesh holds world coordinates: the relief covers its hex.
    const auto top = lat.Corner(0);
    EXPECT_NEAR(mesh->vertices()[lone.vertexIndex + lat.Index(top[0], top[1])].z,
                m.Corner(m.Center(1, 2), 0).z, 1e-3f);
  }
}

TEST(render, WeldRunsOnlyAboveLevelOne) {
  // The lattice takes the level's magnitude, but only a level above 1 welds.
  const struct {
    int level;
    bool welded;
  } cases[] = {{1, false}, {-2, false}, {-3, false}, {2, true}, {3, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    Island island;
    island.world.tessellationLevel = c.level;
    island.world.mountainHeight = HeightArt();
    auto map = DrawnMap({".....", ".ggg.", ".mmg.", ".ggg.", "....."});
    GenerateMapWithBeach(*map, *island.object, nullptr, island.world);
    EXPECT_EQ(map->GetCenter(1, 2)->isWeld, c.welded);
    EXPECT_EQ(map->GetCenter(2, 2)->isWeld, c.welded);
    if (!c.welded) {
      // Unwelded, the shared side of the two reliefs stays at the flat height.
      const HexMetrics m = HexMetrics::FromSize(20.0f);
      const float sharedX = m.Corner(m.Center(1, 2), 1).x;
      const auto mesh = island.MeshOf(island.Children("AllMountain").front());
      for (const auto& v : mesh->vertices()) {
        if (std::fabs(v.x - sharedX) < 1e-3f) {
          EXPECT_EQ(v.y, 0.0f);
        }
      }
    }
  }
}

TEST(render, WeldFailureLeavesTheMeshUnwelded) {
  // The error log goes to a folder of the test's own.
  const auto folder = std::filesystem::temp_directory_path() / ("vardo-render-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  tarnwick::vardo::Global::InitPaths(folder);
  auto map = DrawnMap({".....", ".gmm.", ".ggg.", ".ggg.", "....."});
  tarnwick::engine::Mesh mesh;
  mesh.SetVertices(std::vector<glm::vec3>(61, glm::vec3(1.0f)));
  // The second mountain claims a relief beyond the end of the mesh.
  map->GetCenter(1, 1)->vertexIndex = 0;
  map->GetCenter(2, 1)->vertexIndex = 61;
  WeldMountains(*map, mesh, 2, [](const Center&) { return true; });
  EXPECT_EQ(mesh.vertices(), std::vector<glm::vec3>(61, glm::vec3(1.0f)));
  std::ifstream log(tarnwick::vardo::Global::errorLogFile);
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("HexMap - WeldMountains : "), std::string::npos) << text;
  std::filesystem::remove_all(folder);
}

TEST(render, MountainBudgetTurnsTheRestToPlain) {
  // 33 x 33 mountains inside a ring of water: 1049 reliefs of 61 vertices fit below 64000, the
  // 1050th would reach 64050. The display level does not move the boundary.
  const int n = 35;
  auto rows = std::vector<std::string>(n, "." + std::string(n - 2, 'm') + ".");
  rows.front() = rows.back() = std::string(n, '.');
  for (int level : {0, 2}) {
    SCOPED_TRACE(level);
    Island island;
    island.world.tessellationLevel = level;
    auto map = DrawnMap(rows);
    auto terrain = GenerateMapWithBeach(*map, *island.object, nullptr, island.world);
    ASSERT_EQ(map->hexMountains.size(), 1049u);
    int plain = 0;
    const HexData* firstPlain = nullptr;
    for (const auto& hex : map->lstHexes) {
      if (hex->biome != BiomeEnum::Plain) continue;
      if (!firstPlain) firstPlain = hex.get();
      ++plain;
      EXPECT_EQ(map->GetCenter(hex->position.x, hex->position.y)->biome, BiomeEnum::Plain);
    }
    EXPECT_EQ(plain, 33 * 33 - 1049);
    // The first to go is the 1050th mountain in visiting order, rows first.
    ASSERT_TRUE(firstPlain);
    EXPECT_EQ((firstPlain->position.y - 1) * 33 + firstPlain->position.x - 1, 1049);
    EXPECT_EQ(firstPlain->vertexIndex, 0);
    EXPECT_EQ(terrain->vertexCount(), plain * 7);
    const auto mountains = island.MeshOf(island.Children("AllMountain").front());
    EXPECT_EQ(mountains->vertexCount(), 1049 * ReliefLattice::VertexCount(level));
  }
}

TEST(render, BumpMappedMountainsGetTangents) {
  Island island;
  island.param.bumpMapping = true;
  island.world.mountainHeight = HeightArt();
  auto map = DrawnMap({".....", ".ggg.", ".gmg.", ".ghg.", "....."});
  auto terrain = GenerateMapWithBeach(*map, *island.object, nullptr, island.world);
  const auto mountains = island.MeshOf(island.Children("AllMountain").front());
  ASSERT_EQ(mountains->tangents().size(), static_cast<size_t>(mountains->vertexCount()));
  ASSERT_EQ(terrain->tangents().size(), static_cast<size_t>(terrain->vertexCount()));
  for (const auto& t : terrain->tangents()) {
    ASSERT_TRUE(std::isfinite(t.x) && std::isfinite(t.y) && std::isfinite(t.z));
    EXPECT_TRUE(t.w == 1.0f || t.w == -1.0f);
  }
  // Flat ground with u along x: the tangent is +x.
  EXPECT_NEAR(terrain->tangents()[0].x, 1.0f, 1e-5f);
}
