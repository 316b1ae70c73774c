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
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pts[i].position, outline[i]);
        ExpectNear(pts[i].inControl, outline[i] + 0.1f * (outline[i] - outline[(i + 1) % 6]));
        ExpectNear(pts[i].outControl, outline[i] + 0.1f * (outline[i] - outline[(i + 5) % 6]));
        EXPECT_EQ(pts[i].width, 1.0f);
        EXPECT_FALSE(pts[i].natural);
        // Laid flat 1 unit above the map, over the hex's corner.
        const glm::vec3 corner = grid.GetHexData(HexPoint(3, 3))->vertices[i]->position;
        ExpectNear(border->transform().TransformPoint(pts[i].position), {corner.x, 1.0f, corner.z});
    }
    EXPECT_EQ(border->splineShape()->vertexDensity, 5);
    // The drawn curve passes through every control point, five samples per side.
    const auto& curve = border->splineShape()->curve();
    ASSERT_EQ(curve.size(), 30u);
    for (size_t i = 0; i < 6; ++i) ExpectNear(curve[5 * i], outline[i]);
    EXPECT_EQ(border->splineShape()->mesh()->vertexCount(), 60);

    // Three points on one straight side: the middle one's handles lie on that line, 0.1 side beyond.
    border->SetPoints({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {10, 10, 0}});
    ExpectNear(border->splineShape()->points[1].inControl, {9, 0, 0});
    ExpectNear(border->splineShape()->points[1].outControl, {11, 0, 0});

    EXPECT_THROW(border->SetPoints({{0, 0, 0}, {1, 0, 0}}), std::invalid_argument);
}

TEST(render, OutlinePlaceholderHexagonAndColours) {
    Scene scene;
    auto* zone = scene.CreateGameObject("Zone")->AddComponent<HexZoneHelper>();
    EXPECT_THROW(zone->SetPosition({0, 0, 0}), std::out_of_range);

    auto* city = scene.CreateGameObject("City")->AddComponent<CityTerritoryHelper>();
    city->splineShape()->points.resize(6);
    city->SetPosition({100, 0, 200});
    // a = 18, w = 15.588457: upper right, lower right, bottom, lower left, upper left, top; height 1.
    const glm::vec3 expected[6] = {{115.588457f, 1, 209}, {115.588457f, 1, 191}, {100, 1, 182},
                                   {84.411543f, 1, 191},  {84.411543f, 1, 209},  {100, 1, 218}};
    for (int i = 0; i < 6; ++i)
        ExpectNear(city->transform().TransformPoint(city->splineShape()->points[static_cast<size_t>(i)].position), expected[i]);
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
