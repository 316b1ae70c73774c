/*
 * Builds one flat mesh of pointy-topped hexes from a list of roads, choosing each hex's texture
 * tile by its road value. The grid runs from (0, 0) to the largest coordinates in the list, and
 * Generate hands the result to the object's mesh filter.
 */
#include "devtools/TestRoads.h"

#include <algorithm>

namespace tarnwick::vardo {

namespace {
constexpr float kHalfWidth = 17.320507f;  // half a hex's width, and the shift of odd rows
constexpr float kColumnStep = 34.641014f;
constexpr float kRowStep = 30.0f;
constexpr float kRadius = 20.0f;
}  // namespace

// The texture is a grid of tiles, eight to a row, each 0.125 wide: value 10 is column 2, row 1, so
// (0.25, 0.125).
glm::vec2 TestRoads::GetUVFromRoadValue(int value) {
  return {static_cast<float>(value % 8) * 0.125f, static_cast<float>(value / 8) * 0.125f};
}

// The first matching road wins; a hex without one gets the same tile as value 0.
glm::vec2 TestRoads::GetUVFromRoad(const std::vector<HexRoad>& roads, int x, int y) {
  for (const HexRoad& road : roads)
    if (road.x == x && road.y == y) return GetUVFromRoadValue(road.value);
  return {0, 0};
}

std::shared_ptr<engine::Mesh> TestRoads::BuildMesh(const std::vector<HexRoad>& roads) {
  // Starting from 0, an empty list still yields the single hex (0, 0), and roads with negative
  // coordinates are not drawn.
  int maxX = 0, maxY = 0;
  for (const HexRoad& road : roads) {
    maxX = std::max(maxX, road.x);
    maxY = std::max(maxY, road.y);
  }
  static constexpr glm::vec2 kCornerUV[6] = {{0.0625f, 0.125f}, {0.125f, 0.09375f}, {0.125f, 0.03125f},
                                             {0.0625f, 0.0f},   {0.0f, 0.03125f},   {0.0f, 0.09375f}};
  std::vector<glm::vec3> vertices;
  std::vector<glm::vec2> uv;
  std::vector<int> triangles;
  for (int y = 0; y <= maxY; ++y)
    for (int x = 0; x <= maxX; ++x) {
      // Odd rows shift by half a hex to interlock: hex (1, 1) has its centre at x = 17.32 + 34.64
      // + 17.32, about 69.28, and z = 50.
      const float cx = (y % 2 == 1 ? kHalfWidth : 0.0f) + static_cast<float>(x) * kColumnStep + kHalfWidth;
      const float cz = static_cast<float>(y) * kRowStep + kRadius;
      const int a = static_cast<int>(vertices.size());
      vertices.insert(vertices.end(), {{cx, 0, cz + 20},
                                       {cx + kHalfWidth, 0, cz + 10},
                                       {cx + kHalfWidth, 0, cz - 10},
                                       {cx, 0, cz - 20},
                                       {cx - kHalfWidth, 0, cz - 10},
                                       {cx - kHalfWidth, 0, cz + 10}});
      const glm::vec2 base = GetUVFromRoad(roads, x, y);
      for (const glm::vec2& corner : kCornerUV) uv.push_back(base + corner);
      // Four triangles cover the six corners without a centre vertex. Hexes share no vertices,
      // because neighbours need different texture coordinates at the same corner.
      triangles.insert(triangles.end(),
                       {a, a + 1, a + 2, a + 2, a + 3, a, a + 3, a + 5, a, a + 3, a + 4, a + 5});
    }
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->SetVertices(vertices);
  mesh->SetUV(std::move(uv));
  mesh->SetNormals(std::vector<glm::vec3>(vertices.size(), glm::vec3(0, 1, 0)));
  mesh->SetTriangles(std::move(triangles));
  mesh->RecalculateBounds();
  return mesh;
}

void TestRoads::Generate() {
  auto* filter = gameObject().GetComponent<engine::MeshFilter>();
  if (!filter) filter = gameObject().AddComponent<engine::MeshFilter>();
  filter->mesh = BuildMesh(roads);
}

}  // namespace tarnwick::vardo
