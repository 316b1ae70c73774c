#include <gtest/gtest.h>

#include <set>

#include <algorithm>
#include <cmath>
#include "TerrainFixture.h"

#include "engine/Log.h"
#include "render/HexGeometry.h"
#include "render/ReliefLattice.h"

using namespace render_test;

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
  EXPECT_NE(water.vertices[1], map->ptHexes[1][0]->vertices[5]);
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

namespace {

// Collects what the builders write to the engine's log.
struct LogLines {
  std::vector<std::string> lines;
  int id = tarnwick::engine::Log::AddHook(
      [this](tarnwick::engine::LogLevel, std::string_view m, std::string_view) { lines.emplace_back(m); });
  ~LogLines() { tarnwick::engine::Log::RemoveHook(id); }
  int Count(const std::string& text) const {
    return static_cast<int>(std::count(lines.begin(), lines.end(), text));
  }
};

}  // namespace

TEST(render, TerrainBudgetBoundary) {
  // 98 x 98 hexes: flat hexes (7 vertices) and hills (61 at the content level) filled in visiting order.
  const struct {
    int flat, hills, level;
    bool retried;
  } cases[] = {{9134, 1, 2, false}, {9134, 1, 4, false}, {9108, 4, 2, true}, {9108, 4, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.flat << " flat, " << c.hills << " hills, level " << c.level);
    const int n = 98;
    auto rows = Water(n);
    int flat = c.flat, hills = c.hills;
    for (int y = 1; y < n - 1; ++y)
      for (int x = 1; x < n - 1; ++x) {
        if (hills > 0) {
          rows[y][x] = 'h';
          --hills;
        } else if (flat > 0) {
          rows[y][x] = 'g';
          --flat;
        }
      }
    Island island;
    island.world.tessellationLevel = c.level;
    auto map = DrawnMap(rows, 31);
    LogLines log;
    auto mesh = GenerateMapWithBeach(*map, *island.object, nullptr, island.world);
    EXPECT_EQ(log.Count("Too big") > 0, c.retried);
    // A retry draws the island's new seeds from its game stream.
    EXPECT_EQ(map->_seed != 31u, c.retried);
    if (!c.retried) {
      EXPECT_EQ(mesh->vertexCount(), 7 * c.flat + c.hills * ReliefLattice::VertexCount(c.level));
      EXPECT_EQ(map->width, 98);
    }
    for (int t : mesh->triangles()) ASSERT_LT(t, mesh->vertexCount());
  }
}

TEST(render, CoastPiecesLineEveryShoreSide) {
  // A lake with land on all six sides, and a coast piece template of a few vertices.
  Island island;
  GameObject* piece = island.scene.CreateGameObject("CoastPiece");
  auto pieceMesh = std::make_shared<tarnwick::engine::Mesh>();
  pieceMesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
  pieceMesh->SetTriangles({0, 1, 2});
  piece->AddComponent<tarnwick::engine::MeshFilter>()->mesh = pieceMesh;
  piece->AddComponent<tarnwick::engine::MeshRenderer>()->SetMaterial(
      std::make_shared<tarnwick::engine::Material>("Coast"));
  island.world.coast = piece;
  island.param.resourcesAmount = 100;
  auto map = DrawnMap({".......", ".ggggg.", ".ggggg.", ".gglgg.", ".ggggg.", ".ggggg.", "......."});
  GenerateMap(*map, *island.object, nullptr, island.world);

  const auto coasts = island.Children("AllCoast");
  ASSERT_EQ(coasts.size(), 1u);
  const auto merged = island.MeshOf(coasts.front());
  // Every shore side of every water hex got one piece; the lake's six come in side order.
  int sides = 0;
  for (const auto& c : map->centers)
    for (bool b : c->isCoast) sides += b;
  EXPECT_EQ(merged->vertexCount(), 3 * sides);
  EXPECT_EQ(coasts.front()->GetComponent<tarnwick::engine::MeshRenderer>()->material()->shader, "Coast");
  const HexMetrics m = HexMetrics::FromSize(20.0f);
  const glm::vec3 lake = m.Center(3, 3);
  int lakePieces = 0;
  for (int v = 0; v < merged->vertexCount(); v += 3) {
    const glm::vec3 origin = merged->vertices()[v];
    if (glm::length(glm::vec2(origin.x - lake.x, origin.z - lake.z)) > m._tile_s) continue;
    // Piece k stands on the middle of side k, 0.4 down, turned by 30 + 60k degrees.
    const int k = lakePieces++;
    const glm::vec3 mid = (m.Corner(lake, k) + m.Corner(lake, (k + 1) % 6)) * 0.5f;
    EXPECT_NEAR(origin.x, mid.x, 1e-3f) << k;
    EXPECT_NEAR(origin.z, mid.z, 1e-3f) << k;
    EXPECT_NEAR(origin.y, -0.4f, 1e-5f);
    const glm::vec3 along = merged->vertices()[v + 1] - origin;
    const float angle = std::atan2(along.x, along.z) * 57.29578f;  // bearing of the piece's x axis
    EXPECT_NEAR(std::fmod(angle + 360.0f, 360.0f), std::fmod(30.0f + 60.0f * k + 90.0f, 360.0f), 1e-2f) << k;
  }
  EXPECT_EQ(lakePieces, 6);
  for (const auto& hex : map->lstHexes)
    EXPECT_EQ(hex->resourceType, tarnwick::shared::game::ResourceTypeEnum::None);
  EXPECT_TRUE(map->hexMountains.empty());
  EXPECT_TRUE(map->lstBorders.empty());
}

TEST(render, SplatCornersTakeTheTwoNeighboursAroundThem) {
  // A grassland hex with one desert neighbour in direction d: exactly corners d and d + 1 mix.
  for (int d = 0; d < 6; ++d) {
    SCOPED_TRACE(d);
    auto map = DrawnMap({"ggggg", "ggggg", "ggggg", "ggggg", "ggggg"});
    const HexPoint p = map->GetCenter(2, 2)->GetNeighbor(d);
    map->GetCenter(p.x, p.y)->biome = BiomeEnum::Desert;
    map->SetTextureSplatting();
    const Center& c = *map->GetCenter(2, 2);
    for (int k = 0; k < 7; ++k) {
      const bool mixed = k == d || k == (d + 1) % 6;
      EXPECT_EQ(c.colors[k], mixed ? glm::vec4(0.5f, 0.5f, 0, 0) : glm::vec4(1, 0, 0, 0)) << k;
    }
    // The desert hex's two shared corners carry the same weights.
    const Center& n = *map->GetCenter(p.x, p.y);
    EXPECT_EQ(n.colors[(d + 3) % 6], glm::vec4(0.5f, 0.5f, 0, 0));
    EXPECT_EQ(n.colors[(d + 4) % 6], glm::vec4(0.5f, 0.5f, 0, 0));
  }
  // Three biomes at a corner take the third level: Hill, Ocean and Mountain.
  auto map = DrawnMap({".....", ".....", "..h..", ".....", "....."});
  const HexPoint up = map->GetCenter(2, 2)->GetNeighbor(0);
  map->GetCenter(up.x, up.y)->biome = BiomeEnum::Mountain;
  map->SetTextureSplatting();
  EXPECT_EQ(map->GetCenter(2, 2)->uvs[1], glm::vec2(0.666f, 0.333f));
}

TEST(render, CustomMapSplattingVisitsTheListedCentres) {
  auto map = DrawnMap(OneLandHex('d'));
  for (auto& c : map->centers) c->colors.fill(glm::vec4(9.0f));
  map->centers.resize(13);  // only the first 13 cells belong to the island
  SetTextureSplattingForCustomMap(*map);
  EXPECT_EQ(map->centers[12]->colors[6], glm::vec4(0, 1, 0, 0));
  EXPECT_EQ(map->GetCenter(3, 2)->colors[0], glm::vec4(9.0f));
}

TEST(render, EveryHexRollsAndEveryLandHexTurns) {
  // Water hexes roll for a resource too; every land hex, flat or not, draws one rotation.
  const struct {
    std::vector<std::string> rows;
    int land;
  } cases[] = {{Water(5), 0}, {{".....", ".gfd.", ".pj..", ".....", "....."}, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.land);
    Island island;
    island.param.resourcesAmount = 0;
    auto map = DrawnMap(c.rows, 77);
    auto mesh = GenerateMapWithBeach(*map, *island.object, nullptr, island.world);
    tarnwick::shared::utils::Random game(77), looks(77);
    for (int i = 0; i < 25; ++i) game.NextUIntRange(0, 100);
    for (int i = 0; i < c.land; ++i) looks.NextFloatRange(0, 360);
    EXPECT_EQ(map->_random->seed, game.seed);
    EXPECT_EQ(map->_randomMountain->seed, looks.seed);
    EXPECT_EQ(mesh->vertexCount(), 7 * c.land);
    EXPECT_EQ(map->lstHexes.size(), 25u);
    if (c.land == 0) {
      EXPECT_TRUE(island.Children("AllCoast").empty());
      EXPECT_FALSE(island.MeshOf(island.Children("AllMountain").front()));
      EXPECT_FALSE(island.MeshOf(island.Children("AllForest").front()));
    }
  }
}

TEST(render, RecordsMadeAheadOutliveTheirMap) {
  // Records made ahead in bands of rows share their band's storage; one kept from each band stays
  // whole, corners and all, after the map, the island and every other record are gone.
  auto rows = std::vector<std::string>(35, "." + std::string(33, 'g') + ".");
  rows.front() = rows.back() = std::string(35, '.');
  const int kRows[] = {0, 17, 34};
  std::vector<std::shared_ptr<HexData>> kept;
  std::vector<glm::vec3> corners;
  {
    Island island;
    auto map = DrawnMap(rows);
    PrepareBeachHexRecords(*map);
    GenerateMapWithBeach(*map, *island.object, nullptr, island.world);
    for (const int y : kRows) {
      kept.push_back(map->ptHexes[5][static_cast<size_t>(y)]);
      corners.push_back(kept.back()->vertices[0]->position);
    }
  }
  const HexMetrics m = HexMetrics::FromSize(20.0f);
  for (size_t i = 0; i < kept.size(); ++i) {
    const HexData& hex = *kept[i];
    const int y = kRows[i];
    EXPECT_EQ(hex.position, HexPoint(5, y));
    EXPECT_EQ(hex.biome.value(), y == 0 || y == 34 ? BiomeEnum::Ocean : BiomeEnum::Grassland);
    ASSERT_TRUE(hex.vertices[0]);
    EXPECT_EQ(hex.vertices[0]->parents.front(), &hex);
    EXPECT_EQ(hex.vertices[0]->position, corners[i]);
    EXPECT_NEAR(corners[i].x, m.Corner(m.Center(5, y), 0).x, 0.01f);
  }
}

TEST(render, RecordsMadeAheadBuildTheSameIsland) {
  // Hex records, beaches and terrain made ahead of the island object (as island workers do) give
  // the island the terrain builds alone: the same records with their resources, coasts, beach
  // strips, terrain and mountains, and the streams left where they would be; also where the
  // mountain budget flattens mountains beside the shore (the terrain and the beach made ahead then
  // no longer hold).
  if (!tarnwick::shared::game::GameData::instance) tarnwick::shared::game::GameData::CreateInstance();
  auto rim = std::vector<std::string>(35, "." + std::string(33, 'm') + ".");
  rim.front() = rim.back() = std::string(35, '.');
  const std::vector<std::vector<std::string>> maps = {
      {".......", ".ggmh..", ".pfl.d.", "..jmrt.", ".hhgg..", ".i.ggp.", "......."}, rim};
  for (size_t m = 0; m < maps.size(); ++m) {
    SCOPED_TRACE(m);
    // Nothing ahead, the records and beach ahead, and the terrain ahead too.
    std::vector<float> looks[3];
    for (int ahead = 0; ahead < 3; ++ahead) {
      SCOPED_TRACE(ahead);
      Island island;
      island.param.resourcesAmount = 40;
      auto map = DrawnMap(maps[m]);
      if (ahead == 2)
        ShareTerrainAheadInputs(map->world, TerrainAheadInputs{island.world.tessellationLevel, nullptr, nullptr,
                                                               nullptr, &island.param});
      if (ahead) PrepareBeachHexRecords(*map);
      ShareTerrainAheadInputs(map->world, std::nullopt);
      if (ahead == 2) {
        EXPECT_EQ(TerrainMadeAhead(*map), m == 0);
      }
      auto terrain = GenerateMapWithBeach(*map, *island.object, nullptr, island.world);
      std::vector<float>& out = looks[ahead];
      out.push_back(static_cast<float>(terrain->vertexCount()));
      for (const glm::vec3& v : terrain->vertices()) out.insert(out.end(), {v.x, v.y, v.z});
      for (const glm::vec2& w : terrain->uv2()) out.insert(out.end(), {w.x, w.y});
      for (int t : terrain->triangles()) out.push_back(static_cast<float>(t));
      out.insert(out.end(), {static_cast<float>(map->_random->seed), static_cast<float>(map->_randomMountain->seed)});
      int resources = 0;
      for (const auto& hex : map->lstHexes) {
        resources += hex->resourceType != tarnwick::shared::game::ResourceTypeEnum::None;
        out.insert(out.end(), {static_cast<float>(hex->biome.value()), hex->hasCoast ? 1.0f : 0.0f,
                               static_cast<float>(hex->resourceType), static_cast<float>(hex->vertexIndex)});
        for (const auto& v : hex->vertices)
          if (v) out.insert(out.end(), {v->position.x, v->position.y, v->position.z});
      }
      EXPECT_GT(resources, 0);
      for (const auto& loop : map->lstBorders) out.push_back(static_cast<float>(loop.size()));
      for (const char* group : {"AllCoast", "AllMountain"})
        for (GameObject* strip : island.Children(group)) {
          const auto mesh = island.MeshOf(strip);
          if (!mesh) continue;
          for (const glm::vec3& v : mesh->vertices()) out.insert(out.end(), {v.x, v.y, v.z});
          for (const auto& c : mesh->colors()) out.insert(out.end(), {c.r, c.g, c.b, c.a});
          for (const glm::vec2& w : mesh->uv2()) out.insert(out.end(), {w.x, w.y});
        }
      EXPECT_FALSE(island.Children("AllCoast").empty());
    }
    EXPECT_TRUE(looks[0] == looks[1]);
    EXPECT_TRUE(looks[0] == looks[2]);
  }
}

TEST(render, TerrainLaidOutForOtherSettingsLeavesNoTrace) {
  // A terrain laid out ahead with settings the island no longer builds with is not taken; the
  // island builds from the records alone and must end as the island built without anything ahead.
  if (!tarnwick::shared::game::GameData::instance) tarnwick::shared::game::GameData::CreateInstance();
  const std::vector<std::string> rows = {".......", ".ggmh..", ".pfl.d.", "..jmrt.", ".hhgg..", ".i.ggp.", "......."};
  struct Case {
    const char* what;
    int aheadAmount, builtAmount;
  } cases[] = {{"fewer resources", 100, 0}, {"more resources", 0, 100}, {"some resources", 100, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int> records[2];
    for (int ahead = 0; ahead < 2; ++ahead) {
      Island island;
      auto map = DrawnMap(rows);
      if (ahead) {
        island.param.resourcesAmount = c.aheadAmount;
        ShareTerrainAheadInputs(map->world, TerrainAheadInputs{island.world.tessellationLevel, nullptr, nullptr,
                                                               nullptr, &island.param});
        PrepareBeachHexRecords(*map);
        ShareTerrainAheadInputs(map->world, std::nullopt);
        ASSERT_TRUE(TerrainMadeAhead(*map));
      }
      island.param.resourcesAmount = c.builtAmount;
      GenerateMapWithBeach(*map, *island.object, nullptr, island.world);
      for (const auto& hex : map->lstHexes)
        records[ahead].insert(records[ahead].end(), {static_cast<int>(hex->resourceType), hex->vertexIndex});
    }
    EXPECT_EQ(records[0], records[1]);
  }
}
