#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "engine/Scene.h"
#include "model/HexWorld.h"
#include "render/HexUrban.h"
#include "render/UrbanHelper.h"

using namespace tarnwick::shared::hex;
using tarnwick::engine::Scene;
using tarnwick::shared::game::UrbanImprovementType;
using tarnwick::shared::game::UrbanImprovementTypeEnum;
using tarnwick::vardo::UrbanHelper;

namespace {

constexpr auto Roads = UrbanImprovementTypeEnum::Roads;
constexpr auto Railroads = UrbanImprovementTypeEnum::Railroads;

// A small world of linked hexes with a road and a railroad mesh behind the router.
struct UrbanWorld {
  HexWorld world;
  Scene scene;
  UrbanHelper* helper = nullptr;
  HexUrban* road = nullptr;
  HexUrban* rail = nullptr;

  UrbanWorld(int width, int height, bool drawRailroads = true) {
    world.InitHexWorld(20.0f);
    world.InitGrid(width, height);
    for (int x = 0; x < width; ++x)
      for (int y = 0; y < height; ++y)
        world.SetHexData(
            std::make_shared<HexData>(x, y, nullptr, HexTypeEnum::SixVertices, BiomeEnum::Grassland));
    for (int x = 0; x < width; ++x)
      for (int y = 0; y < height; ++y) {
        HexData* h = world.GetHexData(x, y);
        for (int d = 0; d < 6; ++d) {
          const HexPoint o = HexData::NeighborOffset(d, h->isOdd);
          h->neighbors[static_cast<size_t>(d)] = world.GetHexData(x + o.x, y + o.y);
        }
      }
    HexWorld::instance = &world;
    helper = scene.CreateGameObject("Urban")->AddComponent<UrbanHelper>();
    road = Mesh("Roads", Roads);
    rail = Mesh("Railroads", Railroads);
    helper->urbans.push_back({Roads, road});
    if (drawRailroads) helper->urbans.push_back({Railroads, rail});
  }
  ~UrbanWorld() { HexWorld::instance = nullptr; }

  HexUrban* Mesh(const char* name, UrbanImprovementTypeEnum type) {
    auto* mesh = scene.CreateGameObject(name)->AddComponent<HexUrban>();
    mesh->urbanType = type;
    mesh->urbanHelper = helper;
    return mesh;
  }

  static std::shared_ptr<UrbanImprovementType> Row(UrbanImprovementTypeEnum type) {
    auto row = std::make_shared<UrbanImprovementType>();
    row->type = type;
    return row;
  }

  // The world scene's order: off the old mesh, the new row, onto the new mesh.
  void Place(int x, int y, UrbanImprovementTypeEnum type) {
    helper->RemoveUrban(x, y);
    world.GetHexData(x, y)->SetUrbanImprovement(Row(type));
    helper->AddUrban(x, y, type);
  }

  // Atlas cell the hex's tile shows in the given mesh.
  glm::vec2 Cell(const HexUrban& mesh, int x, int y) const {
    const auto& blocks = mesh.hexVertices();
    const auto it = std::find(blocks.begin(), blocks.end(), world.GetHexData(x, y));
    EXPECT_NE(it, blocks.end());
    return mesh.mesh()->uv()[static_cast<size_t>(it - blocks.begin()) * 6] - glm::vec2(0.0625f, 0.125f);
  }
};

void ExpectCell(glm::vec2 actual, glm::vec2 expected) {
  EXPECT_FLOAT_EQ(actual.x, expected.x);
  EXPECT_FLOAT_EQ(actual.y, expected.y);
}

}  // namespace

TEST(render, UrbanTileBlock) {
  UrbanWorld w(5, 5);
  w.Place(2, 3, Roads);
  const auto& mesh = *w.road->mesh();
  // Odd row 3: centre (86.60254, 0, 125).
  const glm::vec3 c = w.world.HexToPixel3(2, 3);
  const glm::vec3 expected[6] = {
      {c.x, 0.2f, c.z + 20}, {c.x + 17.320507f, 0.2f, c.z + 10}, {c.x + 17.320507f, 0.2f, c.z - 10},
      {c.x, 0.2f, c.z - 20}, {c.x - 17.320507f, 0.2f, c.z - 10}, {c.x - 17.320507f, 0.2f, c.z + 10}};
  // Mask 0: the texture coordinates are the corner offsets themselves.
  const glm::vec2 uv[6] = {{0.0625f, 0.125f}, {0.125f, 0.09375f}, {0.125f, 0.03125f},
                           {0.0625f, 0.0f},   {0.0f, 0.03125f},   {0.0f, 0.09375f}};
  ASSERT_EQ(mesh.vertexCount(), 6);
  for (int v = 0; v < 6; ++v) {
    SCOPED_TRACE(v);
    EXPECT_FLOAT_EQ(mesh.vertices()[v].x, expected[v].x);
    EXPECT_FLOAT_EQ(mesh.vertices()[v].y, expected[v].y);
    EXPECT_FLOAT_EQ(mesh.vertices()[v].z, expected[v].z);
    EXPECT_EQ(mesh.uv()[v], uv[v]);
    EXPECT_EQ(mesh.normals()[v], glm::vec3(0, 1, 0));
  }
  EXPECT_EQ(mesh.triangles(), (std::vector<int>{0, 1, 2, 2, 3, 0, 3, 5, 0, 3, 4, 5}));
  // Clockwise seen from above (x right, z up): negative signed area in x-z.
  for (size_t t = 0; t < 12; t += 3) {
    const glm::vec3 a = mesh.vertices()[mesh.triangles()[t]], b = mesh.vertices()[mesh.triangles()[t + 1]],
                    d = mesh.vertices()[mesh.triangles()[t + 2]];
    EXPECT_LT((b.x - a.x) * (d.z - a.z) - (d.x - a.x) * (b.z - a.z), 0.0f);
  }
  EXPECT_EQ(w.road->meshFilter->mesh, w.road->mesh());
}

TEST(render, UrbanNeighbourMasks) {
  const struct {
    const char* name;
    std::vector<std::pair<int, UrbanImprovementTypeEnum>> neighbours;  // direction, kind
    glm::vec2 cell;
  } cases[] = {
      {"alone", {}, {0.0f, 0.0f}},
      {"railroad to the right", {{1, Railroads}}, {0.25f, 0.0f}},
      {"left and upper left", {{4, Roads}, {5, Roads}}, {0.0f, 0.75f}},  // 48
      {"all six",
       {{0, Roads}, {1, Railroads}, {2, Roads}, {3, Railroads}, {4, Roads}, {5, Roads}},
       {0.875f, 0.875f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool roadFirst : {true, false}) {
      UrbanWorld w(5, 5);
      if (roadFirst) w.Place(2, 2, Roads);
      for (const auto& [d, kind] : c.neighbours) {
        const HexPoint o = HexData::NeighborOffset(d, false);
        w.Place(2 + o.x, 2 + o.y, kind);
      }
      if (!roadFirst) w.Place(2, 2, Roads);
      ExpectCell(w.Cell(*w.road, 2, 2), c.cell);
    }
  }
  for (const auto& [value, cell] :
       {std::pair{0, glm::vec2(0, 0)}, {2, {0.25f, 0}}, {63, {0.875f, 0.875f}}, {9, {0.125f, 0.125f}}})
    ExpectCell(HexUrban::GetUVFromValue(value), cell);
  EXPECT_THROW(HexUrban::GetUVFromValue(64), std::out_of_range);
  EXPECT_THROW(HexUrban::GetUVFromValue(-1), std::out_of_range);
}

TEST(render, UrbanChangesRefreshNeighboursOfEveryKind) {
  UrbanWorld w(6, 3);
  w.Place(1, 1, Roads);
  w.Place(3, 1, Roads);
  w.Place(4, 1, Railroads);
  ExpectCell(w.Cell(*w.road, 1, 1), {0, 0});
  ExpectCell(w.Cell(*w.road, 3, 1), {0.25f, 0});     // the railroad to its right
  ExpectCell(w.Cell(*w.rail, 4, 1), {0.0f, 0.25f});  // 16: the road to its left

  // A road between the two roads joins both at once.
  w.Place(2, 1, Roads);
  ExpectCell(w.Cell(*w.road, 1, 1), {0.25f, 0});      // right
  ExpectCell(w.Cell(*w.road, 3, 1), {0.25f, 0.25f});  // left and right: 18
  ExpectCell(w.Cell(*w.road, 2, 1), {0.25f, 0.25f});

  // Replacing the middle road by a railroad: it leaves the road mesh, joins the railroad mesh,
  // and the neighbours still see a connection.
  w.Place(2, 1, Railroads);
  EXPECT_EQ(w.road->hexVertices().size(), 2u);
  EXPECT_EQ(w.rail->hexVertices().size(), 2u);
  EXPECT_EQ(w.road->mesh()->vertexCount(), 12);
  ExpectCell(w.Cell(*w.road, 1, 1), {0.25f, 0});
  ExpectCell(w.Cell(*w.road, 3, 1), {0.25f, 0.25f});
  ExpectCell(w.Cell(*w.rail, 2, 1), {0.25f, 0.25f});

  // Removing the railroad at (4, 1) refreshes the road next to it through the router.
  w.helper->RemoveUrban(4, 1);
  EXPECT_EQ(w.world.GetHexData(4, 1)->urbanImprovement, nullptr);
  ExpectCell(w.Cell(*w.road, 3, 1), {0.0f, 0.25f});
}

TEST(render, UrbanRemoveShiftsLaterBlocks) {
  UrbanWorld w(8, 2);
  for (int x : {0, 3, 6}) w.Place(x, 0, Roads);
  HexData* first = w.world.GetHexData(0, 0);
  const std::vector<glm::vec3> before = w.road->mesh()->vertices();
  w.road->RemoveUrban(*first);
  EXPECT_EQ(first->urbanImprovement, nullptr);
  EXPECT_EQ(w.road->hexVertices(),
            (std::vector<HexData*>{w.world.GetHexData(3, 0), w.world.GetHexData(6, 0)}));
  const auto& mesh = *w.road->mesh();
  ASSERT_EQ(mesh.vertexCount(), 12);
  EXPECT_EQ(std::vector<glm::vec3>(mesh.vertices().begin(), mesh.vertices().end()),
            std::vector<glm::vec3>(before.begin() + 6, before.end()));
  EXPECT_EQ(mesh.triangles(),
            (std::vector<int>{0, 1, 2, 2, 3, 0, 3, 5, 0, 3, 4, 5, 6, 7, 8, 8, 9, 6, 9, 11, 6, 9, 10, 11}));
  EXPECT_EQ(mesh.uv().size(), 12u);
  EXPECT_EQ(mesh.normals().size(), 12u);
  // The freed place can be drawn again.
  w.Place(0, 0, Roads);
  EXPECT_EQ(w.road->hexVertices().back(), first);
}

TEST(render, UrbanIgnoredAndRefusedCalls) {
  UrbanWorld w(4, 4, /*drawRailroads=*/false);
  w.Place(1, 1, Roads);
  const auto mesh = w.road->mesh();
  const uint64_t version = mesh->version();

  w.road->AddUrban(1, 1);  // already drawn
  w.road->AddUrban(9, 1);  // off the world
  w.road->AddUrban(2, 2);  // no improvement
  w.world.GetHexData(0, 0)->SetUrbanImprovement(UrbanWorld::Row(Railroads));
  w.road->AddUrban(0, 0);       // another kind
  w.helper->RemoveUrban(3, 3);  // nothing to remove
  EXPECT_EQ(mesh->version(), version);
  EXPECT_EQ(w.road->hexVertices().size(), 1u);

  // A kind without a mesh stays in the hex data; removing it through the router keeps it too.
  w.Place(2, 1, Railroads);
  EXPECT_NE(w.world.GetHexData(2, 1)->urbanImprovement, nullptr);
  // Nothing draws it, so nothing redraws the road beside it either, though its mask counts it.
  ExpectCell(w.Cell(*w.road, 1, 1), {0.0f, 0.0f});
  EXPECT_EQ(HexUrban::GetValueFromHexData(*w.world.GetHexData(1, 1)), 2);
  w.helper->RemoveUrban(2, 1);
  EXPECT_NE(w.world.GetHexData(2, 1)->urbanImprovement, nullptr);

  // Hexes that are not in the mesh are caller errors and change nothing.
  HexData& stranger = *w.world.GetHexData(3, 2);
  stranger.SetUrbanImprovement(UrbanWorld::Row(Roads));
  EXPECT_THROW(w.road->RemoveUrban(stranger), std::out_of_range);
  EXPECT_THROW(w.road->UpdateUrban({w.world.GetHexData(1, 1), &stranger}), std::out_of_range);
  EXPECT_NE(stranger.urbanImprovement, nullptr);
  EXPECT_EQ(w.road->mesh()->version(), version);
  // A drawn hex whose same-kind neighbour is missing from the mesh: refused, the hex keeps its road.
  HexData& drawn = *w.world.GetHexData(1, 1);
  stranger.SetUrbanImprovement(nullptr);
  w.world.GetHexData(1, 2)->SetUrbanImprovement(UrbanWorld::Row(Roads));  // set but never added
  EXPECT_THROW(w.road->RemoveUrban(drawn), std::out_of_range);
  EXPECT_NE(drawn.urbanImprovement, nullptr);
  EXPECT_EQ(w.road->hexVertices().size(), 1u);
  w.road->UpdateUrban({});
}

TEST(render, UrbanWorldEdgeCountsMissingNeighboursAsUnconnected) {
  UrbanWorld w(3, 3);
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y) w.Place(x, y, Roads);
  // (0, 0), even row: neighbours 0 (0,1) and 1 (1,0) only.
  ExpectCell(w.Cell(*w.road, 0, 0), HexUrban::GetUVFromValue(0b000011));
  // (1, 1), odd row, has all six inside the 3 x 3 world; (2, 1) only its three towards lower x.
  EXPECT_EQ(HexUrban::GetValueFromHexData(*w.world.GetHexData(1, 1)), 63);
  EXPECT_EQ(HexUrban::GetValueFromHexData(*w.world.GetHexData(2, 1)), 0b111000);
  ExpectCell(w.Cell(*w.road, 2, 1), HexUrban::GetUVFromValue(0b111000));
}
