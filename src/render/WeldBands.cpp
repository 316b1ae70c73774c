/*
 * Lists, for one side of a relief, the border vertices that copy the neighbour's border and the
 * band of vertices to raise, each with its exponent. Each case appends its steps through the small
 * helpers, and a final filter drops those outside the lattice. The lattice itself is only read.
 */
#include "render/WeldBands.h"

#include <algorithm>

namespace tarnwick::shared::hex {

namespace {

void Raise(std::vector<WeldStep>& out, int r, int j, int e) {
  out.push_back({WeldStep::Kind::Raise, r, j, e, 0, 0});
}

void Copy(std::vector<WeldStep>& out, int r, int j, int fromR, int fromJ) {
  out.push_back({WeldStep::Kind::Copy, r, j, 0, fromR, fromJ});
}

// The w columns ending at column `end`, walked from `end` inward.
void RaiseInward(std::vector<WeldStep>& out, int r, int end, int w, int e) {
  for (int j = end; j > end - w; --j) Raise(out, r, j, e);
}

}  // namespace

std::vector<WeldStep> WeldBand(const ReliefLattice& lat, int side) {
  const int n = lat.n();
  const int half = n / 2;
  const int top = lat.level() - 1;
  std::vector<WeldStep> out;
  switch (side) {
    case 0:
      for (int r = 1; r <= n; ++r) {
        // The exponent climbs from one corner, is capped at top and falls towards the other: n = 8
        // and top = 2 give 0, 1, 2, 2, 2, 2, 1, 0.
        const int e = std::min({r - 1, top, n - r});
        if (r < n)
          RaiseInward(out, r, lat.Last(r), std::min(r + 1, half + 1), e);
        else
          RaiseInward(out, r, 2 * n - 1, half, e);
      }
      break;
    case 1:
      for (int r = n; r <= 2 * n - 1; ++r) {
        const int i = r - n + 1;
        const int e = std::min({i - 1, top, n + 1 - i});
        if (r == n) {
          RaiseInward(out, r, 2 * n - 1, half, e);
        } else {
          // With n = 8 the width is 5 up to i = 6, then 4 and 3.
          const int w = half + 1 - std::max(0, i - (half + 2));
          RaiseInward(out, r, lat.Last(r), w, e);
        }
      }
      break;
    case 2:
      // Columns 0 and n, the row's corners, are not copied.
      for (int j = 1; j <= n - 1; ++j) Copy(out, 2 * n, j, 0, j);
      for (int m = 1; m <= half; ++m) {
        const int e = std::min(m, top);
        for (int j = m; j <= n; ++j) Raise(out, 2 * n - m, j, e);
      }
      break;
    case 3:
      for (int m = 0; m <= n - 1; ++m) {
        const int r = n + m;
        const int e = std::min({m, top, n - m - 1});
        if (m == 0) {
          for (int j = 1; j <= 4; ++j) Raise(out, r, j, e);
          continue;
        }
        Copy(out, r, 0, m, lat.Last(m));
        const int w = 5 - std::max(0, m - half);
        for (int j = 1; j <= w - 1; ++j) Raise(out, r, j, e);
      }
      break;
    case 4:
      for (int r = 1; r <= n - 1; ++r) {
        const int e = std::min({r - 1, top, n - r});
        // Column 0 takes the copied vertex, so the raised band starts at column 1 and has w - 1
        // vertices.
        Copy(out, r, 0, n + r, lat.Last(n + r));
        const int w = r < n - 1 ? std::min(r + 1, half + 1) : half;
        for (int j = 1; j <= w - 1; ++j) Raise(out, r, j, e);
      }
      break;
    case 5:
      for (int r = 0; r <= half; ++r) {
        const int e = std::min(r, top);
        if (r == 0) {
          for (int j = 1; j <= n - 1; ++j) Raise(out, r, j, e);
        } else {
          for (int j = r; j <= n; ++j) Raise(out, r, j, e);
        }
      }
      break;
    default:
      break;
  }
  // A band wider than a row (only at the smallest lattices) must not leave it.
  std::erase_if(out, [&](const WeldStep& s) {
    // The row tests come first so that Last is asked only about existing rows. A Raise has 0 in
    // both from fields and passes their tests.
    return s.r < 0 || s.r >= lat.rows() || s.j < 0 || s.j > lat.Last(s.r) || s.fromR < 0 ||
           s.fromR >= lat.rows() || s.fromJ < 0 || s.fromJ > lat.Last(s.fromR);
  });
  return out;
}

}  // namespace tarnwick::shared::hex
