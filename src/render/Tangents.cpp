/*
 * Computes a tangent per vertex in two passes. The first adds each usable triangle's u and v
 * directions to its three corners; the second makes the summed u direction perpendicular to the
 * normal and uses the summed v direction only for the sign in w.
 */
#include "render/Tangents.h"

#include <cmath>

#include <glm/geometric.hpp>

namespace tarnwick::shared::hex {

namespace {

// Like the engine's normalisation: too short a vector becomes zero instead of dividing by nothing.
glm::vec3 SafeNormalize(glm::vec3 v) {
  const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return len > 1e-5f ? v / len : glm::vec3(0.0f);
}

}  // namespace

std::vector<glm::vec4> ComputeTangents(const std::vector<glm::vec3>& vertices,
                                       const std::vector<glm::vec2>& uv,
                                       const std::vector<glm::vec3>& normals,
                                       const std::vector<int>& triangles) {
  const size_t count = vertices.size();
  std::vector<glm::vec3> tan1(count, glm::vec3(0.0f));
  std::vector<glm::vec3> tan2(count, glm::vec3(0.0f));
  // An index must fit both arrays, since uv may be shorter than vertices; a triangle failing this
  // is skipped whole.
  const auto valid = [&](int i) {
    return i >= 0 && static_cast<size_t>(i) < count && static_cast<size_t>(i) < uv.size();
  };
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    const int a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
    if (!valid(a) || !valid(b) || !valid(c)) continue;
    const glm::vec3 e1 = vertices[b] - vertices[a];
    const glm::vec3 e2 = vertices[c] - vertices[a];
    const float s1 = uv[b].x - uv[a].x, s2 = uv[c].x - uv[a].x;
    const float t1 = uv[b].y - uv[a].y, t2 = uv[c].y - uv[a].y;
    // Twice the signed area in texture space. Edges (1, 0, 0) and (0, 1, 0) with uv steps (1, 0)
    // and (0, 1) give 1, so sdir is the first edge and tdir the second.
    const float det = s1 * t2 - s2 * t1;
    if (det == 0.0f || !std::isfinite(det)) continue;
    const float r = 1.0f / det;
    const glm::vec3 sdir = (e1 * t2 - e2 * t1) * r;
    const glm::vec3 tdir = (e2 * s1 - e1 * s2) * r;
    for (int i : {a, b, c}) {
      tan1[i] += sdir;
      tan2[i] += tdir;
    }
  }
  std::vector<glm::vec4> tangents(count, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
  for (size_t i = 0; i < count; ++i) {
    // Vertices beyond the end of the normals array are treated as facing up.
    const glm::vec3 n = i < normals.size() ? normals[i] : glm::vec3(0.0f, 1.0f, 0.0f);
    const glm::vec3 t = tan1[i];
    const glm::vec3 ortho = SafeNormalize(t - n * glm::dot(n, t));
    // With normal (0, 0, 1), tangent (1, 0, 0) and v direction (0, 1, 0) the dot product is 1 and
    // w is 1; mirroring u flips the tangent and gives -1.
    const float w = glm::dot(glm::cross(n, ortho), tan2[i]) < 0.0f ? -1.0f : 1.0f;
    tangents[i] = glm::vec4(ortho, w);
  }
  return tangents;
}

}  // namespace tarnwick::shared::hex
