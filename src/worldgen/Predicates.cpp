#include "worldgen/Predicates.h"

#include <cmath>

namespace tarnwick::shared::hex::generator::map::geom {
namespace {

constexpr double kEps = 1.1102230246251565e-16;  // 2^-53
constexpr double kOrientBound = (3.0 + 16.0 * kEps) * kEps;
constexpr double kInCircleBound = (10.0 + 96.0 * kEps) * kEps;

// A sum of doubles kept exactly as non-overlapping components of increasing
// magnitude (Shewchuk's grow-expansion). Sizes here are small and fixed.
struct Expansion {
  double c[112];
  int n = 0;

  void Add(double b) {
    int m = 0;
    for (int i = 0; i < n; ++i) {
      double x = c[i] + b;
      double bv = x - c[i];
      double av = x - bv;
      double err = (c[i] - av) + (b - bv);
      if (err != 0.0) c[m++] = err;
      b = x;
    }
    c[m++] = b;
    n = m;
  }

  int Sign() const {
    for (int i = n - 1; i >= 0; --i)
      if (c[i] != 0.0) return c[i] > 0 ? 1 : -1;
    return 0;
  }
};

// Exact product of two doubles as hi + lo (Dekker).
void TwoProduct(double a, double b, double& hi, double& lo) {
  hi = a * b;
  constexpr double kSplit = 134217729.0;  // 2^27 + 1
  double ca = kSplit * a, abig = ca - a, ahi = ca - abig, alo = a - ahi;
  double cb = kSplit * b, bbig = cb - b, bhi = cb - bbig, blo = b - bhi;
  lo = alo * blo - (((hi - ahi * bhi) - alo * bhi) - ahi * blo);
}

// Products of two floats are exact in double.
int OrientExact(double ax, double ay, double bx, double by, double cx, double cy) {
  Expansion e;
  e.Add(ax * by);
  e.Add(-(ax * cy));
  e.Add(-(cx * by));
  e.Add(-(ay * bx));
  e.Add(ay * cx);
  e.Add(cy * bx);
  return e.Sign();
}

// Adds s * p * q * (rx² + ry²), each factor a float, exactly.
void AddLifted(Expansion& e, double s, double p, double q, double rx, double ry) {
  double pq = p * q;  // exact
  double hi, lo;
  TwoProduct(pq, rx * rx, hi, lo);
  e.Add(s * hi);
  e.Add(s * lo);
  TwoProduct(pq, ry * ry, hi, lo);
  e.Add(s * hi);
  e.Add(s * lo);
}

// The 3x3 minor |x y l| of three points, times s, added to e.
void AddMinor(Expansion& e, double s, const double* x, const double* y) {
  // x0(y1 l2 - y2 l1) - y0(x1 l2 - x2 l1) + l0(x1 y2 - x2 y1)
  AddLifted(e, s, x[0], y[1], x[2], y[2]);
  AddLifted(e, -s, x[0], y[2], x[1], y[1]);
  AddLifted(e, -s, y[0], x[1], x[2], y[2]);
  AddLifted(e, s, y[0], x[2], x[1], y[1]);
  AddLifted(e, s, x[1], y[2], x[0], y[0]);
  AddLifted(e, -s, x[2], y[1], x[0], y[0]);
}

int InCircleExact(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
  // det of rows (x, y, x²+y², 1): -M(bcd) + M(acd) - M(abd) + M(abc)
  Expansion e;
  const double bcdX[3] = {bx, cx, dx}, bcdY[3] = {by, cy, dy};
  const double acdX[3] = {ax, cx, dx}, acdY[3] = {ay, cy, dy};
  const double abdX[3] = {ax, bx, dx}, abdY[3] = {ay, by, dy};
  const double abcX[3] = {ax, bx, cx}, abcY[3] = {ay, by, cy};
  AddMinor(e, -1.0, bcdX, bcdY);
  AddMinor(e, 1.0, acdX, acdY);
  AddMinor(e, -1.0, abdX, abdY);
  AddMinor(e, 1.0, abcX, abcY);
  return e.Sign();
}

}  // namespace

int Orient(float ax, float ay, float bx, float by, float cx, float cy) {
  double l = (static_cast<double>(ax) - cx) * (static_cast<double>(by) - cy);
  double r = (static_cast<double>(ay) - cy) * (static_cast<double>(bx) - cx);
  double det = l - r;
  double bound = kOrientBound * (std::fabs(l) + std::fabs(r));
  if (det > bound) return 1;
  if (-det > bound) return -1;
  return OrientExact(ax, ay, bx, by, cx, cy);
}

int InCircle(float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy) {
  double adx = static_cast<double>(ax) - dx, ady = static_cast<double>(ay) - dy;
  double bdx = static_cast<double>(bx) - dx, bdy = static_cast<double>(by) - dy;
  double cdx = static_cast<double>(cx) - dx, cdy = static_cast<double>(cy) - dy;
  double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy;
  double cdxady = cdx * ady, adxcdy = adx * cdy;
  double adxbdy = adx * bdy, bdxady = bdx * ady;
  double alift = adx * adx + ady * ady;
  double blift = bdx * bdx + bdy * bdy;
  double clift = cdx * cdx + cdy * cdy;
  double det = alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy) + clift * (adxbdy - bdxady);
  double permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * alift +
                     (std::fabs(cdxady) + std::fabs(adxcdy)) * blift +
                     (std::fabs(adxbdy) + std::fabs(bdxady)) * clift;
  double bound = kInCircleBound * permanent;
  if (det > bound) return 1;
  if (-det > bound) return -1;
  return InCircleExact(ax, ay, bx, by, cx, cy, dx, dy);
}

}  // namespace tarnwick::shared::hex::generator::map::geom
