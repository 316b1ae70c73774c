#pragma once
// Turns the builders' vertex lists into engine meshes.

#include <memory>
#include <utility>
#include <vector>

#include "engine/Mesh.h"
#include "render/MeshLists.h"

namespace tarnwick::shared::hex {

inline engine::Color ToColor(const glm::vec4& c) { return {c.x, c.y, c.z, c.w}; }

// Replaces the mesh's data by the lists, every normal pointing up.
inline void FillMesh(engine::Mesh& mesh, const MeshLists& lists) {
  mesh.Clear();
  mesh.SetVertices(lists.vertices);
  mesh.SetUV(lists.uvs);
  mesh.SetNormals(std::vector<glm::vec3>(lists.vertices.size(), glm::vec3(0.0f, 1.0f, 0.0f)));
  mesh.SetTriangles(lists.triangles);
  mesh.SetUV2(lists.uvs2);
  std::vector<engine::Color> colors;
  colors.reserve(lists.colors.size());
  for (const auto& c : lists.colors) colors.push_back(ToColor(c));
  mesh.SetColors(std::move(colors));
}

// The same, taking the lists over instead of copying them.
inline void FillMesh(engine::Mesh& mesh, MeshLists&& lists) {
  mesh.Clear();
  const size_t count = lists.vertices.size();
  mesh.SetVertices(std::move(lists.vertices));
  mesh.SetUV(std::move(lists.uvs));
  mesh.SetNormals(std::vector<glm::vec3>(count, glm::vec3(0.0f, 1.0f, 0.0f)));
  mesh.SetTriangles(std::move(lists.triangles));
  mesh.SetUV2(std::move(lists.uvs2));
  std::vector<engine::Color> colors;
  colors.reserve(lists.colors.size());
  for (const auto& c : lists.colors) colors.push_back(ToColor(c));
  mesh.SetColors(std::move(colors));
  lists.Clear();
}

inline std::shared_ptr<engine::Mesh> ToMesh(const MeshLists& lists) {
  auto mesh = std::make_shared<engine::Mesh>();
  FillMesh(*mesh, lists);
  return mesh;
}

}  // namespace tarnwick::shared::hex
