#pragma once
// The vertex, normal, uv, colour and triangle lists a mesh builder fills.

#include <cstddef>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace tarnwick::shared::hex {

// The working lists a builder fills before it hands them to a mesh in one go.
struct MeshLists {
  std::vector<glm::vec3> vertices;
  std::vector<glm::vec2> uvs;
  std::vector<int> triangles;
  std::vector<glm::vec2> uvs2;
  std::vector<glm::vec4> colors;

  int VertexCount() const { return static_cast<int>(vertices.size()); }
  void Add(const glm::vec3& position, const glm::vec2& uv, const glm::vec2& uv2, const glm::vec4& color) {
    vertices.push_back(position);
    uvs.push_back(uv);
    uvs2.push_back(uv2);
    colors.push_back(color);
  }
  void Triangle(int a, int b, int c) {
    triangles.push_back(a);
    triangles.push_back(b);
    triangles.push_back(c);
  }
  // Room for `vertices` more vertices and `indices` more triangle indices.
  void Reserve(size_t vertices, size_t indices) {
    const size_t v = this->vertices.size() + vertices;
    this->vertices.reserve(v);
    uvs.reserve(v);
    uvs2.reserve(v);
    colors.reserve(v);
    triangles.reserve(triangles.size() + indices);
  }
  void Clear() {
    vertices.clear();
    uvs.clear();
    triangles.clear();
    uvs2.clear();
    colors.clear();
  }
};

}  // namespace tarnwick::shared::hex
