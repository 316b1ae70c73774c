#pragma once
// Tangents of a mesh for bump mapping.

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace tarnwick::shared::hex {

// Per-vertex tangents for bump mapping (Lengyel's method): x, y, z orthonormal to the normal, w the
// handedness. A triangle whose texture coordinates have no area adds nothing, so it cannot poison
// its corners with infinities; a vertex without any tangent direction gets (0, 0, 0, 1).
std::vector<glm::vec4> ComputeTangents(const std::vector<glm::vec3>& vertices,
                                       const std::vector<glm::vec2>& uv,
                                       const std::vector<glm::vec3>& normals,
                                       const std::vector<int>& triangles);

}  // namespace tarnwick::shared::hex
