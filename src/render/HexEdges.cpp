/*
 * Turns a pair of neighbouring hex centres into the segment between them, and a list of such
 * segments into one mesh of flat quads; neither function keeps state, and both treat a zero length
 * as a case of its own instead of dividing by it.
 */
#include "render/HexEdges.h"

#include <cmath>

#include <glm/geometric.hpp>

namespace tarnwick::shared::hex {

std::pair<glm::vec3, glm::vec3> SharedEdge(const glm::vec3& a, const glm::vec3& b, float hexSize) {
  const glm::vec3 middle = (a + b) * 0.5f;
  // A quarter turn of b - a on the ground gives the edge's direction: a = (0, 0, 0) and b = (2, 0,
  // 0) give (0, 0, -2).
  glm::vec3 across(b.z - a.z, 0.0f, a.x - b.x);
  const float length = glm::length(across);
  if (length <= 0) return {middle, middle};
  // A hexagon's side is as long as its corner radius.
  across *= hexSize * 0.5f / length;
  return {middle - across, middle + across};
}

std::shared_ptr<engine::Mesh> EdgeStrips(const std::vector<std::pair<glm::vec3, glm::vec3>>& segments,
                                         float width) {
  std::vector<glm::vec3> vertices;
  std::vector<int> triangles;
  vertices.reserve(segments.size() * 4);
  triangles.reserve(segments.size() * 6);
  for (const auto& [from, to] : segments) {
    glm::vec3 side(to.z - from.z, 0.0f, from.x - to.x);
    const float length = glm::length(side);
    if (length <= 0) continue;
    side *= width * 0.5f / length;
    // Skipped segments add no vertices, so the base comes from the list's size and not from the
    // segment's index.
    const int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), {from - side, from + side, to + side, to - side});
    triangles.insert(triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->name = "HexEdges";
  // Taken before the move, after which the size of vertices can't be relied on.
  const size_t n = vertices.size();
  mesh->SetVertices(std::move(vertices));
  mesh->SetNormals(std::vector<glm::vec3>(n, glm::vec3(0, 1, 0)));
  // White: the material's colour gives the lines theirs.
  mesh->SetColors(std::vector<engine::Color>(n, engine::Color::white()));
  mesh->SetTriangles(std::move(triangles));
  return mesh;
}

}  // namespace tarnwick::shared::hex
