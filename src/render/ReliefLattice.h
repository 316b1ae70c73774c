#pragma once
// The triangular lattice of a relief hex at a tessellation level.

#include <array>
#include <cstdint>

#include <glm/vec2.hpp>

namespace tarnwick::shared::hex {

// The vertex lattice shared by hills and mountains: 2n + 1 rows over the hex, rows parallel to sides
// 5 and 2, n = 2^|level|. Row r holds n + 1 + r vertices up to the middle row, then one fewer per row.
class ReliefLattice {
 public:
  // Deeper levels would overflow the vertex counts long before they looked any different.
  static constexpr int kMaxLevel = 8;

  explicit ReliefLattice(int tessellationLevel);

  // |level|, limited to kMaxLevel.
  static int Level(int tessellationLevel);
  // 3n^2 + 3n + 1 for n = 2^|level|: 7, 19, 61, 217, 817 for levels 0 to 4.
  static int VertexCount(int tessellationLevel);

  int level() const { return level_; }
  int n() const { return n_; }
  int rows() const { return 2 * n_ + 1; }
  int vertexCount() const { return vertexCount_; }
  int triangleCount() const { return 6 * n_ * n_; }

  int RowLength(int r) const { return r <= n_ ? n_ + 1 + r : 3 * n_ + 1 - r; }
  int Last(int r) const { return RowLength(r) - 1; }
  int RowStart(int r) const {
    return r <= n_ ? r * (n_ + 1) + r * (r - 1) / 2
                   : vertexCount_ - (2 * n_ + 1 - r) * (n_ + 1) - (2 * n_ - r) * (2 * n_ + 1 - r) / 2;
  }
  int Index(int r, int j) const { return RowStart(r) + j; }
  int CenterIndex() const { return (vertexCount_ - 1) / 2; }

  bool IsInner(int r, int j) const { return r > 0 && r < 2 * n_ && j > 0 && j < Last(r); }

  // Lattice (row, column) of hex corner k (0 top, then clockwise).
  std::array<int, 2> Corner(int k) const;
  // Corner k of the hex when (r, j) is one, else -1.
  int CornerAt(int r, int j) const;
  // The side k (0..5) whose border holds (r, j) and which is not a corner; -1 for an inner vertex.
  int SideAt(int r, int j) const;

  // Position in the hex's box (origin at the lower left of its bounding box, x right, z up the rows).
  glm::vec2 BoxPosition(int r, int j, float tileS, float tileWMed) const;

  // Calls emit(a, b, c) for each triangle vertex (r, j) opens once it is added, as lattice indexes.
  template <typename Emit>
  void TrianglesAfter(int r, int j, Emit&& emit) const {
    if (r < n_) {
      emit(Index(r, j), Index(r + 1, j + 1), Index(r + 1, j));
      if (j != Last(r)) emit(Index(r, j + 1), Index(r + 1, j + 1), Index(r, j));
    } else if (r < 2 * n_) {
      if (j == 0) {
        emit(Index(r, 1), Index(r + 1, 0), Index(r, 0));
      } else if (j < Last(r)) {
        emit(Index(r, j), Index(r + 1, j), Index(r + 1, j - 1));
        emit(Index(r, j + 1), Index(r + 1, j), Index(r, j));
      }
    }
  }

 private:
  int level_;
  int n_;
  int vertexCount_;
};

}  // namespace tarnwick::shared::hex
