/*
 * Derives the measures of a hex from its corner radius and places centres, corners and texture
 * coordinates with them; the texture methods divide by the width and height, so FromSize has to
 * fill the measures first.
 */
#include "render/HexGeometry.h"

namespace tarnwick::shared::hex {

HexMetrics HexMetrics::FromSize(float s) {
  HexMetrics m;
  m._tile_s = s;
  m._tile_s_med = s * 0.5f;
  // 0.8660254 is half the square root of 3: s = 10 gives a width of 17.32.
  m._tile_w = (s + s) * 0.8660254f;
  m._tile_w_med = m._tile_w * 0.5f;
  m._tile_h_75 = (s + s) * 0.75f;
  m._tile_height = s + s;
  return m;
}

glm::vec3 HexMetrics::Center(int x, int y) const {
  const float fx = static_cast<float>(x);
  // Odd rows stand half a width further right, so that rows 1.5 s apart interlock.
  const float odd = static_cast<float>(y % 2);
  return {_tile_w_med + (_tile_w * fx + _tile_w_med * odd), 0.0f,
          _tile_s + _tile_s * static_cast<float>(y) * 1.5f};
}

glm::vec3 HexMetrics::Corner(const glm::vec3& c, int k) const {
  switch (k) {
    case 0:
      return {c.x, c.y, c.z + _tile_s};
    case 1:
      return {c.x + _tile_w_med, c.y, c.z + _tile_s_med};
    case 2:
      return {c.x + _tile_w_med, c.y, c.z - _tile_s_med};
    case 3:
      return {c.x, c.y, c.z - _tile_s};
    case 4:
      return {c.x - _tile_w_med, c.y, c.z - _tile_s_med};
    case 5:
      return {c.x - _tile_w_med, c.y, c.z + _tile_s_med};
    default:
      return c;
  }
}

glm::vec2 HexMetrics::UV(const glm::vec3& c, const glm::vec3& p) const {
  // Corner 1 lies a full width from the left and 1.5 s up: (1, 0.75) halved is (0.5, 0.375), as in
  // kFlatHexUV.
  return {(p.x - (c.x - _tile_w_med)) / _tile_w * 0.5f, (p.z - (c.z - _tile_s)) / _tile_height * 0.5f};
}

glm::vec2 HexMetrics::GetUVFromPosition(const glm::vec3& vCenter, const glm::vec3& vPos) const {
  return {((vPos.x - vCenter.x) / _tile_w + 0.5f) * 0.5f,
          ((vPos.z - vCenter.z) / _tile_height + 0.5f) * 0.5f};
}

}  // namespace tarnwick::shared::hex
