/*
 * Converts offset hex positions to cube coordinates and to and from text, and sets up hex corners;
 * parsed points go through the constructor, so their cube is already filled for distance queries.
 */
#include "model/HexPoint.h"

#include <cstdlib>

#include "model/TextCodec.h"
#include "model/Utils.h"

namespace tarnwick::shared::hex {

void HexPoint::RecalculateVector3() {
  // The dividend is even, so truncation is exact for negative rows as well.
  int32_t cx = x - (y - (y & 1)) / 2;
  int32_t cz = y;
  // The three parts sum to zero, which CubeDistance relies on: column 2, row 3 gives (1, -4, 3).
  cube = iVector3(cx, -cx - cz, cz);
}

int HexPoint::CubeDistance(const iVector3& a, const iVector3& b) {
  // Differences also sum to zero, so the total is even and halving is exact: (0, 0, 0) to (1, -4,
  // 3) is 8 / 2 = 4 steps.
  return (std::abs(a.x - b.x) + std::abs(a.y - b.y) + std::abs(a.z - b.z)) / 2;
}

std::string HexPoint::ToSimpleString() const { return std::to_string(x) + ";" + std::to_string(y); }

std::string HexPoint::ToString() const { return "X: " + std::to_string(x) + " / Y: " + std::to_string(y); }

std::optional<HexPoint> HexPoint::FromSimpleString(std::string_view text) {
  const auto parts = text::Split(text, ';');
  if (parts.size() != 2) return std::nullopt;
  const auto coordinate = [](std::string_view s) -> std::optional<int32_t> {
    // The one position form has no spaces around its numbers.
    if (s.empty() || text::Trim(s).size() != s.size()) return std::nullopt;
    const auto value = text::TryParseInt(s);
    // Both bounds are inclusive.
    if (!value || *value < -kMaxCoordinate || *value > kMaxCoordinate) return std::nullopt;
    return value;
  };
  const auto cx = coordinate(parts[0]), cy = coordinate(parts[1]);
  if (!cx || !cy) return std::nullopt;
  return HexPoint(*cx, *cy);
}

HexVertex::HexVertex(glm::vec3 p, HexData* parent) : parents(parent) {
  using tarnwick::shared::utils::Utils;
  // IsEqualTo compares positions exactly, so rounding here lets corners computed with slight float
  // differences still match.
  position = {Utils::Round(p.x, 2), Utils::Round(p.y, 2), Utils::Round(p.z, 2)};
}

}  // namespace tarnwick::shared::hex
