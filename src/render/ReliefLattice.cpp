/*
 * Does the index and position arithmetic of a hexagonal vertex lattice. It all derives from n, the
 * number of steps along a hex side, and row and column arguments are not checked against it.
 */
#include "render/ReliefLattice.h"

#include <cstdlib>

namespace tarnwick::shared::hex {

int ReliefLattice::Level(int tessellationLevel) {
  // Written so that the lowest int has a magnitude too.
  if (tessellationLevel >= kMaxLevel || tessellationLevel <= -kMaxLevel) return kMaxLevel;
  return std::abs(tessellationLevel);
}

int ReliefLattice::VertexCount(int tessellationLevel) {
  const int n = 1 << Level(tessellationLevel);
  // The middle row has 2n + 1 vertices and the other rows together n(3n + 1): at level 1 the rows
  // hold 3, 4, 5, 4 and 3, which makes 19.
  return 3 * n * n + 3 * n + 1;
}

ReliefLattice::ReliefLattice(int tessellationLevel)
    : level_(Level(tessellationLevel)), n_(1 << level_), vertexCount_(VertexCount(tessellationLevel)) {}

std::array<int, 2> ReliefLattice::Corner(int k) const {
  switch (k) {
    case 0:
      return {0, n_};
    case 1:
      return {n_, 2 * n_};
    case 2:
      return {2 * n_, n_};
    case 3:
      return {2 * n_, 0};
    case 4:
      return {n_, 0};
    default:
      return {0, 0};
  }
}

int ReliefLattice::CornerAt(int r, int j) const {
  for (int k = 0; k < 6; ++k) {
    const auto c = Corner(k);
    if (c[0] == r && c[1] == j) return k;
  }
  return -1;
}

int ReliefLattice::SideAt(int r, int j) const {
  // Corners go first, since each lies on two sides and the tests below would pick one of them.
  if (CornerAt(r, j) >= 0) return -1;
  if (r == 0) return 5;
  if (r == 2 * n_) return 2;
  if (j == 0) return r < n_ ? 4 : 3;
  if (j == Last(r)) return r < n_ ? 0 : 1;
  return -1;
}

glm::vec2 ReliefLattice::BoxPosition(int r, int j, float tileS, float tileWMed) const {
  const float a = tileWMed / static_cast<float>(n_);
  const float b = tileS / static_cast<float>(2 * n_);
  glm::vec2 start;
  // Both branches give (0, 0.5 * tileS) for the middle row. With n = 2, tileS 4 and tileWMed 3,
  // vertex (2, 2) lands on (3, 4), the hex's centre.
  if (r <= n_) {
    start = {0.0f, 1.5f * tileS - 2.0f * b * static_cast<float>(r)};
  } else {
    const float m = static_cast<float>(r - n_);
    start = {a * m, 0.5f * tileS - b * m};
  }
  const float fj = static_cast<float>(j);
  return {start.x + fj * a, start.y + fj * b};
}

}  // namespace tarnwick::shared::hex
