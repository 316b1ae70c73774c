/*
 * Turns lists of hexes into outlines in two ways. TestCityTerritory reads points from a file once
 * in Start, and UpdateTerritory passes their outline to the border helper. TestHexGrid gathers its
 * points by one of three methods, each of which makes a new grid first and ends in Show, where the
 * outline becomes a fan mesh on the object's mesh filter.
 */
#include "devtools/TestTerritory.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

#include "engine/Log.h"
#include "engine/Paths.h"
#include "model/HexPoint.h"
#include "model/TextCodec.h"

namespace tarnwick::vardo {

using shared::hex::HexPoint;

bool TestCityTerritory::ReadPoints(std::string_view text, std::vector<iVector2D>& out) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Steps past the newline, or past the end when the last line has none, which ends the loop.
    start = end + 1;
    const size_t semicolon = line.find(';');
    // A blank line between others has no ';' either and stops the reading; a newline at the very
    // end of the text does not.
    if (semicolon == std::string_view::npos) return false;
    const std::string_view rest = line.substr(semicolon + 1);
    const auto x = shared::text::TryParseInt(line.substr(0, semicolon));
    // Anything after a second ';' is ignored, so "3;4;9" gives (3, 4).
    const auto y = shared::text::TryParseInt(rest.substr(0, rest.find(';')));
    if (!x || !y) return false;
    out.emplace_back(*x, *y);
  }
  return true;
}

void TestCityTerritory::Start() {
  _hexGrid = std::make_unique<shared::hex::HexGrid>(128, 128, 15.0f, true, 20.0f);
  pts.clear();
  const auto text = engine::ReadTextFile(file);
  if (!text) {
    engine::Log::Error("TestCityTerritory: cannot read " + file.string());
    return;
  }
  if (!ReadPoints(*text, pts))
    engine::Log::Error("TestCityTerritory: " + file.string() + " stops at a line that is not \"x;y\"");
}

void TestCityTerritory::UpdateTerritory() {
  if (!_hexGrid || !helper) return;
  std::vector<HexPoint> hexes;
  for (const iVector2D& p : pts) hexes.emplace_back(p.x, p.y);
  try {
    const auto outline = _hexGrid->GetTerritoryForSpline(hexes);
    // An outline of fewer than three points encloses nothing; the helper then keeps the points it
    // had.
    if (outline.size() >= 3) helper->SetPoints(outline);
  } catch (const std::out_of_range&) {
    engine::Log::Error("TestCityTerritory: no outline (no point, or a point off the grid)");
  }
}

}  // namespace tarnwick::vardo

namespace tarnwick::shared::hex {

std::shared_ptr<engine::Mesh> TestHexGrid::BuildOutlineMesh(const HexGrid& grid,
                                                            const std::vector<HexPoint>& pts) {
  std::vector<HexVertex*> corners;
  try {
    corners = grid.GetTerritory(pts);
  } catch (const std::out_of_range&) {
    return nullptr;
  }
  if (corners.empty()) return nullptr;
  const int n = static_cast<int>(corners.size());
  // The limits start inverted, so the first corner sets all four.
  float minX = std::numeric_limits<float>::infinity(), maxX = -minX, minZ = minX, maxZ = -minX;
  std::vector<glm::vec3> vertices;
  for (const HexVertex* c : corners) {
    vertices.push_back(c->position);
    minX = std::min(minX, c->position.x);
    maxX = std::max(maxX, c->position.x);
    minZ = std::min(minZ, c->position.z);
    maxZ = std::max(maxZ, c->position.z);
  }
  vertices.push_back(HexVertex(glm::vec3((minX + maxX) / 2, 0, (minZ + maxZ) / 2), nullptr).position);
  std::vector<int> triangles;
  // The middle has index n, after the corners 0 to n - 1. With six corners the loop adds (6, 0, 1)
  // to (6, 4, 5), and the line after it closes the ring with (6, 5, 0).
  for (int k = 0; k + 1 < n; ++k) triangles.insert(triangles.end(), {n, k, k + 1});
  triangles.insert(triangles.end(), {n, n - 1, 0});
  auto mesh = std::make_shared<engine::Mesh>();
  // The normals take their count from vertices, so they must be set before the list is moved away.
  mesh->SetNormals(std::vector<glm::vec3>(vertices.size(), glm::vec3(0, 1, 0)));
  mesh->SetVertices(std::move(vertices));
  mesh->SetTriangles(std::move(triangles));
  mesh->RecalculateBounds();
  return mesh;
}

// Replacing the grid applies the current sizes and destroys the old one, so no HexData pointer may
// be kept from one call to the next.
void TestHexGrid::MakeGrid() {
  grid = std::make_unique<HexGrid>(mapWidth, mapHeight, 15.0f, true, tile_size);
}

void TestHexGrid::Show(const std::vector<HexPoint>& pts) {
  auto mesh = BuildOutlineMesh(*grid, pts);
  // Returning here leaves the mesh from an earlier call in place.
  if (!mesh) {
    engine::Log::Warning("TestHexGrid: the points have no outline; no mesh is built");
    return;
  }
  auto* filter = gameObject().GetComponent<engine::MeshFilter>();
  if (!filter) filter = gameObject().AddComponent<engine::MeshFilter>();
  filter->mesh = std::move(mesh);
}

void TestHexGrid::Generate() {
  MakeGrid();
  std::vector<HexPoint> pts;
  // The casts drop the fraction: (2.9, 3.5) becomes the hex (2, 3).
  for (const glm::vec2& p : points) pts.emplace_back(static_cast<int>(p.x), static_cast<int>(p.y));
  Show(pts);
}

void TestHexGrid::GenerateRadius() {
  MakeGrid();
  const HexPoint centre(static_cast<int>(centerPoint.x), static_cast<int>(centerPoint.y));
  Show(grid->GetHexPointInRadius(centre, radius, true));
}

void TestHexGrid::GenerateCustom() {
  MakeGrid();
  const HexData* middle = grid->GetHexData(HexPoint(5, 4));
  if (!middle) {
    engine::Log::Warning("TestHexGrid: the grid has no cell (5, 4)");
    return;
  }
  std::vector<HexPoint> pts{middle->worldPosition};
  for (int i = 0; i < 6; ++i)
    if (const HexData* n = middle->neighbors[i]) pts.push_back(n->worldPosition);
  static constexpr int kRing[13][2] = {{0, 0}, {0, 1}, {0, 5}, {1, 0}, {1, 1}, {1, 2}, {2, 2},
                                       {3, 2}, {3, 3}, {3, 4}, {4, 4}, {5, 4}, {5, 5}};
  // Each pair means neighbour j of the middle's neighbour i. Where all of them exist the list has
  // 1 + 6 + 13 = 20 entries; neighbours missing at the grid's edge are skipped.
  for (const auto& [i, j] : kRing)
    if (const HexData* n = middle->neighbors[i])
      if (const HexData* m = n->neighbors[j]) pts.push_back(m->worldPosition);
  Show(pts);
}

}  // namespace tarnwick::shared::hex
