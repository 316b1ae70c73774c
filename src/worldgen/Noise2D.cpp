/*
 * Computes gradient noise by hashing the four corners of the cell around a point and blending
 * their gradients. The hash is a permutation table built on first use and only read afterwards, so
 * equal coordinates give equal values.
 */
#include "worldgen/Noise2D.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "worldgen/Random.h"

namespace tarnwick::shared::utils {
namespace {

// A fixed permutation of 0..255, shuffled once from a fixed seed, doubled to
// avoid wrapping the index.
const std::array<uint8_t, 512>& Permutation() {
  static const std::array<uint8_t, 512> table = [] {
    std::array<uint8_t, 512> p{};
    for (int i = 0; i < 256; ++i) p[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    Random rnd(20240611u);
    // Fisher-Yates shuffle, so each value still appears exactly once. The draws must keep their
    // order, or the islands change.
    for (int i = 255; i > 0; --i) {
      int j = static_cast<int>(rnd.NextUIntRange(0, i));
      std::swap(p[static_cast<size_t>(i)], p[static_cast<size_t>(j)]);
    }
    for (int i = 0; i < 256; ++i) p[static_cast<size_t>(i + 256)] = p[static_cast<size_t>(i)];
    return p;
  }();
  return table;
}

// Runs from 0 to 1 with zero slope at both ends, which hides the seams between cells; Fade(0.5) is
// 0.5.
float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

float Lerp(float a, float b, float t) { return a + t * (b - a); }

// Eight gradient directions: the axes and the diagonals.
float Grad(uint8_t hash, float x, float y) {
  switch (hash & 7) {
    case 0:
      return x + y;
    case 1:
      return -x + y;
    case 2:
      return x - y;
    case 3:
      return -x - y;
    case 4:
      return x;
    case 5:
      return -x;
    case 6:
      return y;
    default:
      return -y;
  }
}

int32_t Cell(float v) {
  float f = std::floor(v);
  // Casting a float outside the int32 range is undefined, so such cells become 0.
  if (!(f > -2147483648.0f)) return 0;
  if (f >= 2147483647.0f) return 0;
  return static_cast<int32_t>(f);
}

}  // namespace

float PerlinNoise2D(float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
  const auto& p = Permutation();
  int32_t xi = Cell(x), yi = Cell(y);
  float xf = x - std::floor(x), yf = y - std::floor(y);
  // The pattern repeats every 256 cells, and cell -1 becomes 255. The largest index below is 255 +
  // 255 + 1 = 511, the last entry of the doubled table.
  size_t X = static_cast<size_t>(static_cast<uint32_t>(xi) & 255u);
  size_t Y = static_cast<size_t>(static_cast<uint32_t>(yi) & 255u);
  uint8_t aa = p[p[X] + Y], ab = p[p[X] + Y + 1], ba = p[p[X + 1] + Y], bb = p[p[X + 1] + Y + 1];
  float u = Fade(xf), v = Fade(yf);
  float x1 = Lerp(Grad(aa, xf, yf), Grad(ba, xf - 1.0f, yf), u);
  float x2 = Lerp(Grad(ab, xf, yf - 1.0f), Grad(bb, xf - 1.0f, yf - 1.0f), u);
  // The raw value stays within about [-0.8, 0.8]; map that onto [0, 1].
  return Lerp(x1, x2, v) * 0.625f + 0.5f;
}

}  // namespace tarnwick::shared::utils
