#pragma once
// The steps that weld a relief's border to its neighbour's.

#include <vector>

#include "render/ReliefLattice.h"

namespace tarnwick::shared::hex {

// One step of welding a mountain's side to its neighbour, in lattice coordinates of the mountain.
struct WeldStep {
  enum class Kind { Raise, Copy };
  Kind kind;
  int r;
  int j;
  int e = 0;      // Raise: the band's exponent
  int fromR = 0;  // Copy: the neighbour's lattice vertex
  int fromJ = 0;
};

// The steps of side k (0..5) in the order their jitter is drawn. Sides 0, 1 and 5 only raise (the
// neighbour there comes later and copies); sides 2, 3 and 4 copy the earlier neighbour's border and
// raise their own inner band. Meaningful for levels of 2 and more.
std::vector<WeldStep> WeldBand(const ReliefLattice& lattice, int side);

}  // namespace tarnwick::shared::hex
