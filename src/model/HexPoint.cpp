#include "model/HexPoint.h"

#include <charconv>
#include <cstdlib>

#include "model/Utils.h"

namespace tarnwick::shared::hex {

void HexPoint::RecalculateVector3() {
  // The dividend is even, so truncation is exact for negative rows as well.
  int32_t cx = x - (y - (y & 1)) / 2;
  int32_t cz = y;
  cube = iVector3(cx, -cx - cz, cz);
}

int HexPoint::CubeDistance(const iVector3& a, const iVector3& b) {
  return (std::abs(a.x - b.x) + std::abs(a.y - b.y) + std::abs(a.z - b.z)) / 2;
}

std::string HexPoint::ToSimpleString() const { return std::to_string(x) + ";" + std::to_string(y); }

std::string HexPoint::ToString() const { return "X: " + std::to_string(x) + " / Y: " + std::to_string(y); }

std::optional<HexPoint> HexPoint::FromSimpleString(std::string_view text) {
  auto sep = text.find(';');
  if (sep == std::string_view::npos) return std::nullopt;
  auto parse = [](std::string_view s, int32_t& out) {
    if (s.empty()) return false;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size();
  };
  int32_t cx = 0, cy = 0;
  if (!parse(text.substr(0, sep), cx) || !parse(text.substr(sep + 1), cy)) return std::nullopt;
  return HexPoint(cx, cy);
}

HexVertex::HexVertex(glm::vec3 p, HexData* parent) {
  using tarnwick::shared::utils::Utils;
  position = {Utils::Round(p.x, 2), Utils::Round(p.y, 2), Utils::Round(p.z, 2)};
  if (parent) parents.push_back(parent);
}

}  // namespace tarnwick::shared::hex
