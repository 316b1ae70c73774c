#include "worldgen/Voronoi.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarnwick::shared::hex::generator::map {
namespace {

struct Vec2d {
  double x = 0, y = 0;
};

// Computed from the three points in sweep order, so a triangle's centre has
// the same bits whichever way the triangulation stored it.
Vec2d Circumcenter(const Point2f& a, const Point2f& b, const Point2f& c) {
  double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
  double ex = static_cast<double>(c.x) - a.x, ey = static_cast<double>(c.y) - a.y;
  double bl = dx * dx + dy * dy, cl = ex * ex + ey * ey;
  double d = 0.5 / (dx * ey - dy * ex);
  return {a.x + (ey * bl - dy * cl) * d, a.y + (dx * cl - ex * bl) * d};
}

// Clips p + t d, t in [tmin, tmax], to the rectangle (Liang-Barsky). Ends cut
// by a side are put exactly on it, so border corners compare equal to it.
bool Clip(Vec2d p, Vec2d d, double tmin, double tmax, const Rect& r, Point2f& a, Point2f& b) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(d.x) || !std::isfinite(d.y)) return false;
  const double x0 = r.x, y0 = r.y, x1 = static_cast<double>(r.x) + r.width,
               y1 = static_cast<double>(r.y) + r.height;
  int sideMin = -1, sideMax = -1;
  auto side = [&](double coef, double q, int s) {
    if (coef == 0) return q >= 0;
    double t = q / coef;
    if (coef < 0) {
      if (t > tmax) return false;
      if (t > tmin) tmin = t, sideMin = s;
    } else {
      if (t < tmin) return false;
      if (t < tmax) tmax = t, sideMax = s;
    }
    return true;
  };
  if (!side(-d.x, p.x - x0, 0) || !side(d.x, x1 - p.x, 1) || !side(-d.y, p.y - y0, 2) ||
      !side(d.y, y1 - p.y, 3))
    return false;
  if (tmin > tmax || !std::isfinite(tmin) || !std::isfinite(tmax)) return false;
  auto at = [&](double t, int s) {
    double x = p.x + d.x * t, y = p.y + d.y * t;
    if (s == 0) x = x0;
    if (s == 1) x = x1;
    if (s == 2) y = y0;
    if (s == 3) y = y1;
    x = std::clamp(x, x0, x1);
    y = std::clamp(y, y0, y1);
    return Point2f{static_cast<float>(x), static_cast<float>(y)};
  };
  a = at(tmin, sideMin);
  b = at(tmax, sideMax);
  return true;
}

}  // namespace

Voronoi::Voronoi(const std::vector<Point2f>& sites, Rect bounds) {
  Delaunay dt(sites);
  const auto& rank = dt.SweepRank();
  const double inf = std::numeric_limits<double>::infinity();

  struct Pending {
    int32_t a, b;  // sites of the pair
    Vec2d p, d;
    double tmin, tmax;
  };
  std::vector<Pending> pairs;

  if (dt.collinear) {
    for (size_t i = 1; i < dt.hull.size(); ++i) {
      const Point2f &a = sites[dt.hull[i - 1]], &b = sites[dt.hull[i]];
      Vec2d mid{(static_cast<double>(a.x) + b.x) * 0.5, (static_cast<double>(a.y) + b.y) * 0.5};
      Vec2d dir{-(static_cast<double>(b.y) - a.y), static_cast<double>(b.x) - a.x};
      pairs.push_back({dt.hull[i - 1], dt.hull[i], mid, dir, -inf, inf});
    }
  } else {
    const size_t nt = dt.triangles.size() / 3;
    std::vector<Vec2d> centres(nt);
    for (size_t t = 0; t < nt; ++t) {
      int32_t v[3] = {dt.triangles[3 * t], dt.triangles[3 * t + 1], dt.triangles[3 * t + 2]};
      std::sort(v, v + 3, [&](int32_t x, int32_t y) { return rank[x] < rank[y]; });
      centres[t] = Circumcenter(sites[v[0]], sites[v[1]], sites[v[2]]);
    }
    pairs.reserve(dt.triangles.size() / 2 + dt.hull.size());
    for (size_t e = 0; e < dt.triangles.size(); ++e) {
      const int32_t twin = dt.halfedges[e];
      if (twin != -1 && twin < static_cast<int32_t>(e)) continue;
      const int32_t a = dt.triangles[e];
      const int32_t b = dt.triangles[e % 3 == 2 ? e - 2 : e + 1];
      const Vec2d c = centres[e / 3];
      if (twin != -1) {
        // Clipped from the lower of the two centres, so the ends do not
        // depend on how the triangulation numbered its triangles.
        Vec2d from = c, to = centres[static_cast<size_t>(twin) / 3];
        if (to.y < from.y || (to.y == from.y && to.x < from.x)) std::swap(from, to);
        pairs.push_back({a, b, from, {to.x - from.x, to.y - from.y}, 0.0, 1.0});
      } else {
        // Hull edge: the bisector runs outwards, to the right of a -> b.
        Vec2d dir{static_cast<double>(sites[b].y) - sites[a].y,
                  -(static_cast<double>(sites[b].x) - sites[a].x)};
        pairs.push_back({a, b, c, dir, 0.0, inf});
      }
    }
  }

  std::vector<VoronoiEdge> unsorted;
  unsorted.reserve(pairs.size());
  for (const Pending& pr : pairs) {
    VoronoiEdge e;
    e.leftSite = rank[pr.a] < rank[pr.b] ? pr.a : pr.b;
    e.rightSite = e.leftSite == pr.a ? pr.b : pr.a;
    Point2f p, q;
    if (Clip(pr.p, pr.d, pr.tmin, pr.tmax, bounds, p, q)) {
      e.hasEnds = true;
      const Point2f &l = sites[e.leftSite], &r = sites[e.rightSite];
      // Along the left-hand normal of left -> right: the smaller end is the left end.
      double nx = -(static_cast<double>(r.y) - l.y), ny = static_cast<double>(r.x) - l.x;
      double sp = nx * p.x + ny * p.y, sq = nx * q.x + ny * q.y;
      if (sq < sp) std::swap(p, q);
      e.leftEnd = p;
      e.rightEnd = q;
    }
    unsorted.push_back(e);
  }
  // By the right site's rank, then the left site's. The pairs are distinct, so any correct
  // sort gives the same order: counting by the right rank, then a few by the left within each.
  std::vector<uint32_t> start(sites.size() + 1, 0);
  for (const VoronoiEdge& e : unsorted) ++start[static_cast<size_t>(rank[e.rightSite]) + 1];
  for (size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
  std::vector<uint32_t> fill(start.begin(), start.end() - 1);
  edges.resize(unsorted.size());
  for (const VoronoiEdge& e : unsorted) edges[fill[static_cast<size_t>(rank[e.rightSite])]++] = e;
  for (size_t b = 0; b + 1 < start.size(); ++b) {
    const auto first = edges.begin() + start[b], last = edges.begin() + start[b + 1];
    if (last - first > 1)
      std::sort(first, last, [&](const VoronoiEdge& x, const VoronoiEdge& y) {
        return rank[x.leftSite] < rank[y.leftSite];
      });
  }
}

}  // namespace tarnwick::shared::hex::generator::map
