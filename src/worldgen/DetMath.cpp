#include "worldgen/DetMath.h"

#include <array>
#include <cmath>

namespace tarnwick::shared::utils::detmath {
namespace {

constexpr double kPi = 3.14159265358979311600e+00;
constexpr double kPiOver2 = 1.57079632679489655800e+00;
// pi/2 split so that k * part is exact for the k we meet (Cody-Waite).
constexpr double kPio2Hi = 1.57079632673412561417e+00;
constexpr double kPio2Mid = 6.07710050650619224932e-11;
constexpr double kPio2Lo = 2.02226624879595063154e-21;
constexpr double kTwoOverPi = 6.36619772367581382433e-01;

// Taylor series on |r| <= pi/4; the truncation error is far below a float ulp.
// Coefficient ratios are folded at compile time (exact IEEE divisions).
template <int Offset>
constexpr std::array<double, 10> Ratios() {
  std::array<double, 10> r{};
  for (int n = 1; n <= 9; ++n) r[n] = 1.0 / static_cast<double>((2 * n - Offset) * (2 * n + 1 - Offset));
  return r;
}
constexpr auto kSinRatios = Ratios<0>();  // 1 / ((2n)(2n+1))
constexpr auto kCosRatios = Ratios<1>();  // 1 / ((2n-1)(2n))

double SinPoly(double r) {
  double r2 = r * r;
  double term = r, sum = r;
  for (int n = 1; n <= 9; ++n) {
    term = -term * r2 * kSinRatios[n];
    sum = sum + term;
  }
  return sum;
}

double CosPoly(double r) {
  double r2 = r * r;
  double term = 1.0, sum = 1.0;
  for (int n = 1; n <= 9; ++n) {
    term = -term * r2 * kCosRatios[n];
    sum = sum + term;
  }
  return sum;
}

// Reduces x to r in [-pi/4, pi/4] with x = r + q * pi/2; returns q mod 4.
int Reduce(double x, double& r) {
  double k = std::nearbyint(x * kTwoOverPi);
  r = ((x - k * kPio2Hi) - k * kPio2Mid) - k * kPio2Lo;
  // k is a whole number well inside long long, so the integer remainder equals fmod(k, 4).
  long long q = static_cast<long long>(k) % 4;
  return static_cast<int>((q % 4 + 4) % 4);
}

// atan on [0, 1], by two argument halvings then the series.
double AtanUnit(double x) {
  for (int i = 0; i < 2; ++i) x = x / (1.0 + std::sqrt(1.0 + x * x));
  double x2 = x * x;
  double term = x, sum = x;
  for (int n = 1; n <= 14; ++n) {
    term = -term * x2;
    sum = sum + term / static_cast<double>(2 * n + 1);
  }
  return sum * 4.0;
}

}  // namespace

double Sin(double x) {
  if (!std::isfinite(x)) return std::nan("");
  if (std::fabs(x) > 1e9) return 0.0;  // no game input gets near this
  double r;
  switch (Reduce(x, r)) {
    case 0:
      return SinPoly(r);
    case 1:
      return CosPoly(r);
    case 2:
      return -SinPoly(r);
    default:
      return -CosPoly(r);
  }
}

double Cos(double x) {
  if (!std::isfinite(x)) return std::nan("");
  if (std::fabs(x) > 1e9) return 1.0;
  double r;
  switch (Reduce(x, r)) {
    case 0:
      return CosPoly(r);
    case 1:
      return -SinPoly(r);
    case 2:
      return -CosPoly(r);
    default:
      return SinPoly(r);
  }
}

double Atan2(double y, double x) {
  if (std::isnan(x) || std::isnan(y)) return std::nan("");
  if (x == 0.0 && y == 0.0)
    return std::signbit(x) ? (std::signbit(y) ? -kPi : kPi) : (std::signbit(y) ? -0.0 : 0.0);
  double ax = std::fabs(x), ay = std::fabs(y);
  double a;
  if (ax >= ay)
    a = AtanUnit(ay / ax);
  else
    a = kPiOver2 - AtanUnit(ax / ay);
  if (x < 0) a = kPi - a;
  return y < 0 || (y == 0.0 && std::signbit(y)) ? -a : a;
}

}  // namespace tarnwick::shared::utils::detmath
