#pragma once
// The seeded generator behind world generation. Every peer and every reload
// must draw the same numbers, so each operation is exact to the bit.
#include <cstdint>

namespace tarnwick::shared::utils {

class Random {
 public:
  // Seeded from the clock: not repeatable.
  Random();
  explicit Random(uint32_t seed_) : seed(seed_) {}

  // The whole state; owners may assign it to restart the stream.
  uint32_t seed = 0;

  uint32_t NextInt();
  // state / 2147483647, in [0, 1).
  double NextDouble();
  // The state rounded to float times 2^-31, in [0, 1].
  float NextFloat();
  // An integer from min to max, both included.
  uint32_t NextUIntRange(double min, double max);
  int32_t NextIntRange(double min, double max);
  double NextDoubleRange(double min, double max);
  float NextFloatRange(float min, float max);

 private:
  void Step();
  double RangeValue(double min, double max);
};

// Rounds to the nearest integer, halves to even, as the generator's ranges do.
double RoundHalfEven(double v);

// One-dimensional value noise used to wave coast lines.
struct PerlinNoise {
  static float Noise(int32_t n);
  static float SmoothNoise_1D(int32_t n);
  static float Cosine_Interpolate(float a, float b, float t);
  static float InterpolateNoise_1D(float x);
};

}  // namespace tarnwick::shared::utils
