#pragma once
// Float-to-int conversion and sums without undefined behaviour, for the game's arithmetic.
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

// a + b, held at the int range's ends instead of wrapping past them.
inline int SaturatingAdd(int a, int b) {
  int sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? INT_MAX : INT_MIN;
}

}  // namespace tarnwick::engine
