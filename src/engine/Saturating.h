#pragma once
// Float-to-int conversion without undefined behaviour, for the game's arithmetic.
#include <climits>
#include <cmath>

namespace tarnwick::engine {

// Truncates toward zero; values beyond the int range saturate and NaN gives 0 (a plain cast
// would be undefined there).
inline int SaturatingTrunc(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

}  // namespace tarnwick::engine
