#pragma once
// Hex metrics and the positions and texture coordinates of hex corners on an island mesh.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace tarnwick::shared::hex {

// The measures of a hex of corner radius s, in the order and precision the island builders use.
struct HexMetrics {
  float _tile_s = 0;
  float _tile_s_med = 0;
  float _tile_w = 0;
  float _tile_w_med = 0;
  float _tile_h_75 = 0;
  float _tile_height = 0;

  static HexMetrics FromSize(float s);

  // Centre of column x, row y in island coordinates (height 0).
  glm::vec3 Center(int x, int y) const;
  // Corner k (0 top, then clockwise) of the hex centred at c; 6 is the centre itself.
  glm::vec3 Corner(const glm::vec3& c, int k) const;
  // Lower left of the hex's bounding box: where its relief and tree objects stand.
  glm::vec3 BoxOrigin(const glm::vec3& c) const { return {c.x - _tile_w_med, 0.0f, c.z - _tile_s}; }
  // First-channel texture coordinate of a point of the hex centred at c: the quarter [0, 0.5]^2.
  glm::vec2 UV(const glm::vec3& c, const glm::vec3& p) const;
  // The same mapping, as the beach writes it: against the centre instead of the box corner.
  glm::vec2 GetUVFromPosition(const glm::vec3& vCenter, const glm::vec3& vPos) const;
};

// Texture coordinates of the seven vertices of a flat hex.
inline constexpr glm::vec2 kFlatHexUV[7] = {{0.25f, 0.5f},  {0.5f, 0.375f}, {0.5f, 0.125f}, {0.25f, 0.0f},
                                            {0.0f, 0.125f}, {0.0f, 0.375f}, {0.25f, 0.25f}};

// Triangles of a flat hex, as offsets from its first vertex.
inline constexpr int kFlatHexTriangles[18] = {0, 1, 6, 1, 2, 6, 2, 3, 6, 3, 4, 6, 4, 5, 6, 5, 0, 6};

}  // namespace tarnwick::shared::hex
