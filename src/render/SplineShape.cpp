/*
 * Samples a closed chain of Bezier segments and turns the samples into a strip with two vertices
 * each. RefreshMesh rebuilds the curve and a new mesh from the public fields, so a changed field
 * shows only after the next call. With fewer than two points the curve and mesh come out empty.
 */
#include "render/SplineShape.h"

#include <algorithm>

namespace tarnwick::vardo {

namespace {

glm::vec3 Bezier(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3,
                 float t) {
  const float u = 1.0f - t;
  return p0 * (u * u * u) + p1 * (3.0f * u * u * t) + p2 * (3.0f * u * t * t) + p3 * (t * t * t);
}

}  // namespace

void SplineShape::RefreshMesh() {
  _curve.clear();
  std::vector<float> widths;
  const size_t n = points.size();
  const int density = std::max(1, vertexDensity);
  if (n >= 2) {
    for (size_t i = 0; i < n; ++i) {
      const SplineControlPoint& a = points[i];
      const SplineControlPoint& b = points[(i + 1) % n];
      for (int j = 0; j < density; ++j) {
        // t stops short of 1 because the next segment's first sample is that end point; 4 points
        // at density 5 give 20 samples.
        const float t = static_cast<float>(j) / static_cast<float>(density);
        _curve.push_back(Bezier(a.position, a.outControl, b.inControl, b.position, t));
        widths.push_back(a.width + (b.width - a.width) * t);
      }
    }
  }

  std::vector<glm::vec3> vertices;
  std::vector<int> triangles;
  const size_t m = _curve.size();
  for (size_t j = 0; j < m; ++j) {
    // The direction at a sample runs from its previous to its next neighbour, wrapping at the
    // ends, so the closing joint is treated like the others.
    const glm::vec3 along = _curve[(j + 1) % m] - _curve[(j + m - 1) % m];
    glm::vec3 left{-along.y, along.x, 0.0f};
    const float length = glm::length(left);
    left = length > 1e-6f ? left / length : glm::vec3(0.0f);
    const float half = 0.5f * outlineWidth * widths[j];
    vertices.push_back(_curve[j] + left * half);
    vertices.push_back(_curve[j] - left * half);
  }
  for (size_t j = 0; j < m; ++j) {
    const int l0 = static_cast<int>(2 * j), r0 = l0 + 1;
    const int l1 = static_cast<int>(2 * ((j + 1) % m)), r1 = l1 + 1;
    triangles.insert(triangles.end(), {l0, l1, r0, r0, l1, r1});
  }

  _mesh = std::make_shared<engine::Mesh>();
  // The colours are sized before the move below hands the vertices over.
  _mesh->SetColors(std::vector<engine::Color>(vertices.size(), outlineColor));
  _mesh->SetVertices(std::move(vertices));
  _mesh->SetTriangles(std::move(triangles));
  _mesh->RecalculateNormals();
  if (auto* filter = GetComponent<engine::MeshFilter>()) filter->mesh = _mesh;
}

}  // namespace tarnwick::vardo
