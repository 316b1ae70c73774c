#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/Scene.h"
#include "render/HexGrid.h"
#include "render/TerritoryOutline.h"

using namespace tarnwick::vardo;
using tarnwick::engine::Color;
using tarnwick::engine::Scene;
using tarnwick::shared::hex::HexGrid;
using tarnwick::shared::hex::HexPoint;

namespace {

void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Where an outline point (x, z, h) ends up once the shape is laid flat under an unrotated parent.
glm::vec3 Drawn(const glm::vec3& p) { return {p.x, 1.0f - p.z, p.y - 1.0f}; }

}  // namespace

TEST(render, OutlineFollowsTheTerritory) {
  Scene scene;
  auto* city = scene.CreateGameObject("City");
  city->transform().SetPosition({300, 0, 500});
  auto* border = scene.CreateGameObject("Border", &city->transform())->AddComponent<CityTerritoryHelper>();
  const HexGrid grid(8, 8, 15, true, 20);

  // A single hex: six control points, its corners in the grid's order.
  const auto outline = grid.GetTerritoryForSpline({HexPoint(3, 3)});
  border->SetPoints(outline);
  const auto& pts = border->splineShape()->points;
  ASSERT_EQ(pts.size(), 6u);
  // The object stands at (-X, 1, 0) of the city's x, turned flat about x.
  ExpectNear(border->transform().position(), {-300, 1, 0});
  ExpectNear(border->transform().eulerAngles(), {90, 0, 0});
  const auto& t = border->transform();
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    // The points were given in world space: drawn 1 unit above the map and 1 unit short in z.
    ExpectNear(t.TransformPoint(pts[i].position), Drawn(outline[i]));
    ExpectNear(t.TransformPoint(pts[i].inControl),
               Drawn(outline[i] + 0.1f * (outline[i] - outline[(i + 1) % 6])));
    ExpectNear(t.TransformPoint(pts[i].outControl),
               Drawn(outline[i] + 0.1f * (outline[i] - outline[(i + 5) % 6])));
    EXPECT_EQ(pts[i].width, 1.0f);
    EXPECT_FALSE(pts[i].natural);
    const glm::vec3 corner = grid.GetHexData(HexPoint(3, 3))->vertices[i]->position;
    ExpectNear(t.TransformPoint(pts[i].position), {corner.x, 1.0f, corner.z - 1.0f});
  }
  EXPECT_EQ(border->splineShape()->vertexDensity, 5);
  // The drawn curve passes through every control point, five samples per side.
  const auto& curve = border->splineShape()->curve();
  ASSERT_EQ(curve.size(), 30u);
  for (size_t i = 0; i < 6; ++i) ExpectNear(curve[5 * i], pts[i].position);
  EXPECT_EQ(border->splineShape()->mesh()->vertexCount(), 60);

  // Wherever the city stands, and wherever the object was left, the drawing is the same.
  city->transform().SetPosition({-40, 3, 7});
  border->transform().SetPosition({5, 5, 5});
  border->SetPoints(outline);
  ExpectNear(border->transform().position(), {40, 1, 0});
  for (size_t i = 0; i < 6; ++i) ExpectNear(t.TransformPoint(pts[i].position), Drawn(outline[i]));

  // Three points on one straight side: the middle one's handles lie on that line, 0.1 side beyond.
  border->SetPoints({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {10, 10, 0}});
  ExpectNear(t.TransformPoint(border->splineShape()->points[1].inControl), Drawn({9, 0, 0}));
  ExpectNear(t.TransformPoint(border->splineShape()->points[1].outControl), Drawn({11, 0, 0}));

  EXPECT_THROW(border->SetPoints({{0, 0, 0}, {1, 0, 0}}), std::invalid_argument);
}

TEST(render, OutlinePlaceholderHexagonAndColours) {
  Scene scene;
  auto* zone = scene.CreateGameObject("Zone")->AddComponent<HexZoneHelper>();
  EXPECT_THROW(zone->SetPosition({0, 0, 0}), std::out_of_range);
  // The zone stands against its own x, where the world scene put it at the zone's centre.
  zone->transform().SetPosition({120, 0, 80});
  zone->SetPoints({{110, 70, 0}, {130, 70, 0}, {120, 90, 0}});
  ExpectNear(zone->transform().position(), {-120, 1, 0});
  ExpectNear(zone->transform().TransformPoint(zone->splineShape()->points[2].position), Drawn({120, 90, 0}));

  auto* city = scene.CreateGameObject("City")->AddComponent<CityTerritoryHelper>();
  city->splineShape()->points.resize(6);
  city->SetPosition({100, 0, 200});
  // a = 18, w = 15.588457: upper right, lower right, bottom, lower left, upper left, top; height 1.
  const glm::vec3 expected[6] = {{115.588457f, 1, 209}, {115.588457f, 1, 191}, {100, 1, 182},
                                 {84.411543f, 1, 191},  {84.411543f, 1, 209},  {100, 1, 218}};
  for (int i = 0; i < 6; ++i)
    ExpectNear(city->transform().TransformPoint(city->splineShape()->points[static_cast<size_t>(i)].position),
               expected[i]);
  // The territory replaces the hexagon entirely.
  city->SetPoints({{1, 2, 0}, {3, 4, 0}, {5, 1, 0}});
  EXPECT_EQ(city->splineShape()->points.size(), 3u);

  const struct {
    Color owner, outline;
  } colours[] = {
      {{1, 0.4f, 0}, {1, 0.2f, 0, 0.7f}},
      {{1, 1, 1}, {1, 1, 1, 0.7f}},
      {{0.5f, 0.99f, 1, 0.2f}, {0.25f, 0.495f, 1, 0.7f}},
  };
  for (const auto& c : colours) EXPECT_EQ(CityTerritoryHelper::OwnerOutlineColor(c.owner), c.outline);
  city->SetOutlineColor({1, 0.2f, 0, 0.7f});
  city->SetFillColor({0, 0, 1, 0.3f});
  EXPECT_EQ(city->splineShape()->outlineColor, Color(1, 0.2f, 0, 0.7f));
  EXPECT_EQ(city->splineShape()->fillColor, Color(0, 0, 1, 0.3f));
  EXPECT_EQ(city->splineShape()->mesh()->colors().front(), Color(1, 0.2f, 0, 0.7f));
  EXPECT_EQ(OutlineShapeHelper::Vector3Lerp({0, 0, 0}, {10, 0, 0}, -0.1f), glm::vec3(-1, 0, 0));
}
