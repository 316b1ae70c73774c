/*
 * Triangulates a point set in the constructor of SweepHull and leaves the result in two public
 * arrays. A small seed triangle near the middle is grown outward: points are taken by distance
 * from its circumcentre, and each is joined to the hull edges it can see. Add appends a triangle,
 * and Legalize then flips edges until the circle test holds again. The hull is a ring in prev_ and
 * next_, with hash_ giving a starting vertex by direction. tri_ must keep naming the half-edge of
 * each hull edge, since new triangles attach there.
 */
#pragma once
// A bare sweep-hull Delaunay triangulation in plain double arithmetic, as textbooks give it:
// the yardstick the island generation is measured against. No exact predicates, no canonical
// tie-break, nothing kept but the triangles.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

namespace bench_textbook {

struct Pt {
  double x, y;
};

class SweepHull {
 public:
  std::vector<int32_t> triangles;
  // Runs parallel to triangles: entry e is the twin of the edge that leaves corner e, or -1 on the
  // hull.
  std::vector<int32_t> halfedges;

  explicit SweepHull(const std::vector<Pt>& p) : p_(p) {
    const int32_t n = static_cast<int32_t>(p.size());
    if (n < 3) return;
    double minX = p[0].x, maxX = minX, minY = p[0].y, maxY = minY;
    for (const Pt& q : p) {
      minX = std::min(minX, q.x), maxX = std::max(maxX, q.x);
      minY = std::min(minY, q.y), maxY = std::max(maxY, q.y);
    }
    const Pt c{(minX + maxX) / 2, (minY + maxY) / 2};
    int32_t i0 = 0, i1 = -1, i2 = -1;
    double best = std::numeric_limits<double>::infinity();
    for (int32_t i = 0; i < n; ++i)
      if (double d = Dist(c, p[i]); d < best) best = d, i0 = i;
    best = std::numeric_limits<double>::infinity();
    for (int32_t i = 0; i < n; ++i)
      if (double d = Dist(p[i0], p[i]); i != i0 && d < best) best = d, i1 = i;
    best = std::numeric_limits<double>::infinity();
    for (int32_t i = 0; i < n; ++i) {
      if (i == i0 || i == i1) continue;
      double r = Radius(p[i0], p[i1], p[i]);
      if (r < best) best = r, i2 = i;
    }
    // Points all on one line have no finite circumcircle, so both arrays stay empty.
    if (i2 < 0 || !std::isfinite(best)) return;
    // Everything after this relies on counter-clockwise triangles; with the other order the
    // visibility tests and InCircle would change sign.
    if (Orient(p[i0], p[i1], p[i2]) < 0) std::swap(i1, i2);
    Center(p[i0], p[i1], p[i2], cx_, cy_);

    std::vector<double> dist(static_cast<size_t>(n));
    std::vector<int32_t> ids(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) dist[i] = Dist({cx_, cy_}, p[i]), ids[i] = i;
    std::sort(ids.begin(), ids.end(), [&](int32_t a, int32_t b) { return dist[a] < dist[b]; });

    hashSize_ = static_cast<int32_t>(std::ceil(std::sqrt(static_cast<double>(n))));
    prev_.assign(n, 0), next_.assign(n, 0), tri_.assign(n, 0), hash_.assign(hashSize_, -1);
    triangles.reserve(static_cast<size_t>(n) * 6), halfedges.reserve(static_cast<size_t>(n) * 6);
    start_ = i0;
    next_[i0] = prev_[i2] = i1, next_[i1] = prev_[i0] = i2, next_[i2] = prev_[i1] = i0;
    tri_[i0] = 0, tri_[i1] = 1, tri_[i2] = 2;
    hash_[Key(p[i0])] = i0, hash_[Key(p[i1])] = i1, hash_[Key(p[i2])] = i2;
    Add(i0, i1, i2, -1, -1, -1);

    // NaN compares false, so the first point isn't taken for a duplicate.
    double xp = std::numeric_limits<double>::quiet_NaN(), yp = xp;
    for (int32_t i : ids) {
      const Pt& q = p[i];
      if (std::fabs(q.x - xp) <= 1e-12 && std::fabs(q.y - yp) <= 1e-12) continue;
      xp = q.x, yp = q.y;
      if (i == i0 || i == i1 || i == i2) continue;
      int32_t s = 0;
      // Probes onward from the point's bucket, wrapping round, for a vertex still on the hull. A
      // vertex whose next_ is itself has been removed.
      for (int32_t j = 0, k = Key(q); j < hashSize_; ++j) {
        s = hash_[(k + j) % hashSize_];
        if (s != -1 && s != next_[s]) break;
      }
      s = prev_[s];
      int32_t e = s, m;
      // Orient below zero means the point sees that edge from outside. If a full round finds no
      // such edge, the point is left out.
      while (m = next_[e], Orient(q, p[e], p[m]) >= 0) {
        e = m;
        if (e == s) {
          e = -1;
          break;
        }
      }
      if (e == -1) continue;
      int32_t t = Add(e, i, next_[e], -1, -1, tri_[e]);
      tri_[i] = Legalize(t + 2), tri_[e] = t;
      int32_t nx = next_[e];
      while (m = next_[nx], Orient(q, p[nx], p[m]) < 0) {
        t = Add(nx, i, m, tri_[i], -1, tri_[nx]);
        tri_[i] = Legalize(t + 2), next_[nx] = nx, nx = m;
      }
      // Edges further back can be visible only if the walk stopped on its first edge; otherwise
      // the one before e was just rejected.
      if (e == s)
        while (m = prev_[e], Orient(q, p[m], p[e]) < 0) {
          t = Add(m, i, e, -1, tri_[e], tri_[m]);
          Legalize(t + 2), tri_[m] = t, next_[e] = e, e = m;
        }
      start_ = prev_[i] = e, next_[e] = prev_[nx] = i, next_[i] = nx;
      hash_[Key(q)] = i, hash_[Key(p[e])] = e;
    }
  }

 private:
  const std::vector<Pt>& p_;
  std::vector<int32_t> prev_, next_, tri_, hash_, stack_;
  int32_t hashSize_ = 0, start_ = 0;
  double cx_ = 0, cy_ = 0;

  static double Dist(Pt a, Pt b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }
  // Positive when a, b, c turn counter-clockwise (y up).
  static double Orient(Pt a, Pt b, Pt c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }
  static void Center(Pt a, Pt b, Pt c, double& x, double& y) {
    const double dx = b.x - a.x, dy = b.y - a.y, ex = c.x - a.x, ey = c.y - a.y;
    const double bl = dx * dx + dy * dy, cl = ex * ex + ey * ey, d = 0.5 / (dx * ey - dy * ex);
    x = a.x + (ey * bl - dy * cl) * d, y = a.y + (dx * cl - ex * bl) * d;
  }
  static double Radius(Pt a, Pt b, Pt c) {
    double x, y;
    Center(a, b, c, x, y);
    return Dist({x, y}, a);
  }
  // Expects a, b, c counter-clockwise. Four points on one circle give 0 in exact terms and so
  // false, which keeps Legalize from flipping a square's diagonal back and forth.
  static bool InCircle(Pt a, Pt b, Pt c, Pt q) {
    const double dx = a.x - q.x, dy = a.y - q.y, ex = b.x - q.x, ey = b.y - q.y, fx = c.x - q.x,
                 fy = c.y - q.y;
    const double ap = dx * dx + dy * dy, bp = ex * ex + ey * ey, cp = fx * fx + fy * fy;
    return dx * (ey * cp - bp * fy) - dy * (ex * cp - bp * fx) + ap * (ex * fy - ey * fx) > 0;
  }
  // Maps the direction from the centre to a bucket without trigonometry: a is 0 at left, 0.25
  // straight down, 0.5 at right, 0.75 straight up, then rises towards 1. With 32 buckets, straight
  // up gives 24. The modulo folds a value of 1 back to bucket 0.
  int32_t Key(Pt q) const {
    const double dx = q.x - cx_, dy = q.y - cy_, s = std::fabs(dx) + std::fabs(dy);
    const double r = s > 0 ? dx / s : 0, a = (dy > 0 ? 3 - r : 1 + r) / 4;
    return static_cast<int32_t>(std::floor(a * hashSize_)) % hashSize_;
  }
  void Link(int32_t a, int32_t b) {
    halfedges[a] = b;
    if (b != -1) halfedges[b] = a;
  }
  int32_t Add(int32_t a, int32_t b, int32_t c, int32_t ha, int32_t hb, int32_t hc) {
    const int32_t t = static_cast<int32_t>(triangles.size());
    triangles.insert(triangles.end(), {a, b, c});
    halfedges.insert(halfedges.end(), {-1, -1, -1});
    Link(t, ha), Link(t + 1, hb), Link(t + 2, hc);
    return t;
  }
  int32_t Legalize(int32_t a) {
    size_t depth = 0;
    int32_t ar = 0;
    for (;;) {
      const int32_t b = halfedges[a], a0 = a - a % 3;
      ar = a0 + (a + 2) % 3;
      if (b == -1) {
        if (depth == 0) break;
        a = stack_[--depth];
        continue;
      }
      const int32_t b0 = b - b % 3, al = a0 + (a + 1) % 3, bl = b0 + (b + 2) % 3;
      const int32_t p0 = triangles[ar], pr = triangles[a], pl = triangles[al], p1 = triangles[bl];
      if (InCircle(p_[p0], p_[pr], p_[pl], p_[p1])) {
        triangles[a] = p1, triangles[b] = p0;
        const int32_t hbl = halfedges[bl];
        if (hbl == -1) {
          // The flip moves this hull edge from slot bl to slot a, so the hull's record of it must
          // follow.
          int32_t e = start_;
          do {
            if (tri_[e] == bl) {
              tri_[e] = a;
              break;
            }
            e = prev_[e];
          } while (e != start_);
        }
        // The old twin of ar has to be read before the last Link overwrites it.
        Link(a, hbl), Link(b, halfedges[ar]), Link(ar, bl);
        const int32_t br = b0 + (b + 1) % 3;
        if (depth < stack_.size())
          stack_[depth] = br;
        else
          stack_.push_back(br);
        ++depth;
      } else {
        if (depth == 0) break;
        a = stack_[--depth];
      }
    }
    // This is the half-edge leaving the new point p0 towards pr. A flip moves it from ar to b, and
    // br, from which b is computed again, is popped after the edges stacked later.
    return ar;
  }
};

}  // namespace bench_textbook
