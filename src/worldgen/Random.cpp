/*
 * Draws repeatable random numbers from a single 32-bit state and computes one-dimensional noise.
 * Each Random draw advances the state exactly once, whatever its type, so the number and order of
 * calls decide all later values. The noise functions hold no state: a lattice point is hashed,
 * smoothed with its neighbours, then blended with the next point.
 */
#include "worldgen/Random.h"

#include <chrono>
#include <cmath>
#include <limits>

#include "worldgen/DetMath.h"

namespace tarnwick::shared::utils {

Random::Random() {
  auto ticks = std::chrono::system_clock::now().time_since_epoch() / std::chrono::nanoseconds(100);
  seed = static_cast<uint32_t>(static_cast<uint64_t>(ticks));
}

void Random::Step() {
  // Seed 1 gives 16807, then 282475249, then 1622647863, the first step where the wrap matters. A
  // state of 0 stays 0.
  uint32_t p = seed * 16807u;  // wraps at 32 bits before the remainder
  seed = p % 2147483647u;
}

uint32_t Random::NextInt() {
  Step();
  return seed;
}

double Random::NextDouble() {
  Step();
  return static_cast<double>(seed) / 2147483647.0;
}

float Random::NextFloat() {
  Step();
  return static_cast<float>(seed) * 4.656612873077392578125e-10f;  // 2^-31
}

double RoundHalfEven(double v) {
  if (v >= 0) {
    double fl = std::floor(v);
    // Ties go to the even side: 2.5 gives 2, 3.5 gives 4.
    if (v - fl == 0.5) return std::fmod(fl, 2.0) == 0.0 ? fl : fl + 1.0;
    return std::floor(v + 0.5);
  }
  double cl = std::ceil(v);
  if (v - cl == -0.5) return std::fmod(cl, 2.0) == 0.0 ? cl : cl - 1.0;
  return std::ceil(v - 0.5);
}

double Random::RangeValue(double min, double max) {
  Step();
  double r = static_cast<double>(seed) / 2147483647.0;
  // Widening by almost a half gives the end values about the same share as the inner ones. For 1
  // to 2 the span is 0.5001 to 2.4999, so a fraction of 0.25 rounds to 1 and 0.75 to 2.
  double lo = min + (-0.4999);
  double hi = max + 0.4999;
  return RoundHalfEven(lo + (hi - lo) * r);
}

// Out-of-range values saturate instead of invoking undefined behaviour.
uint32_t Random::NextUIntRange(double min, double max) {
  double v = RangeValue(min, max);
  // Written as a negation so that NaN also gives 0.
  if (!(v > 0)) return 0;
  if (v >= 4294967295.0) return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(v);
}

int32_t Random::NextIntRange(double min, double max) {
  double v = RangeValue(min, max);
  if (std::isnan(v)) return 0;
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

double Random::NextDoubleRange(double min, double max) {
  Step();
  return (max - min) * (static_cast<double>(seed) / 2147483647.0) + min;
}

float Random::NextFloatRange(float min, float max) {
  Step();
  float f = static_cast<float>(seed) * 4.656612873077392578125e-10f;
  return (max - min) * f + min;
}

float PerlinNoise::Noise(int32_t n) {
  uint32_t m = static_cast<uint32_t>(n);
  m = m ^ (m << 13);
  // Unsigned arithmetic, so overflow wraps by definition. The low 31 bits are scaled to 0..2 and
  // the result lies in [-1, 1]; n = 0 gives about -0.28.
  uint32_t v = m * (m * m * 15731u + 789221u) + 1376312589u;
  return 1.0f - static_cast<float>(v & 0x7fffffffu) * 9.31322574615478515625e-10f;  // 2^-30
}

float PerlinNoise::SmoothNoise_1D(int32_t n) {
  // int32 wrap-around at the ends of the lattice, as the lattice arithmetic does
  int32_t next = static_cast<int32_t>(static_cast<uint32_t>(n) + 1u);
  int32_t prev = static_cast<int32_t>(static_cast<uint32_t>(n) - 1u);
  // The weights 1/4, 1/2, 1/4 add up to 1, which keeps the range. Regrouping these float additions
  // could change the last bits.
  float inner = Noise(n) * 0.5f + Noise(prev) * 0.25f;
  return Noise(next) * 0.25f + inner;
}

float PerlinNoise::Cosine_Interpolate(float a, float b, float t) {
  // t = 0 gives a and t = 1 gives b, with a flat slope at both.
  float f = (1.0f - detmath::Cosf(t * 3.1415927f)) * 0.5f;
  return f * b + (1.0f - f) * a;
}

float PerlinNoise::InterpolateNoise_1D(float x) {
  // Truncation toward zero; saturate far outside the int range.
  int32_t i;
  if (std::isnan(x))
    i = 0;
  else if (x >= 2147483647.0f)
    i = std::numeric_limits<int32_t>::max();
  else if (x <= -2147483648.0f)
    i = std::numeric_limits<int32_t>::min();
  else
    i = static_cast<int32_t>(x);
  // 2.75 splits into 2 and 0.75, -1.25 into -1 and -0.25; the cosine treats a negative t like its
  // absolute value.
  float t = x - static_cast<float>(i);
  int32_t next = static_cast<int32_t>(static_cast<uint32_t>(i) + 1u);
  return Cosine_Interpolate(SmoothNoise_1D(i), SmoothNoise_1D(next), t);
}

}  // namespace tarnwick::shared::utils
