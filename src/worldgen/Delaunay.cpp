#include "worldgen/Delaunay.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "worldgen/Predicates.h"

namespace tarnwick::shared::hex::generator::map {
namespace {

inline int32_t NextHalf(int32_t e) { return e % 3 == 2 ? e - 2 : e + 1; }
inline int32_t PrevHalf(int32_t e) { return e % 3 == 0 ? e + 2 : e - 1; }

double Dist2(const Point2f& a, const Point2f& b) {
  double dx = static_cast<double>(a.x) - b.x, dy = static_cast<double>(a.y) - b.y;
  return dx * dx + dy * dy;
}

double Circumradius2(const Point2f& a, const Point2f& b, const Point2f& c) {
  double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
  double ex = static_cast<double>(c.x) - a.x, ey = static_cast<double>(c.y) - a.y;
  double bl = dx * dx + dy * dy, cl = ex * ex + ey * ey;
  double d = 0.5 / (dx * ey - dy * ex);
  double x = (ey * bl - dy * cl) * d, y = (dx * cl - ex * bl) * d;
  double r = x * x + y * y;
  return std::isfinite(r) ? r : std::numeric_limits<double>::infinity();
}

// Order-preserving map of a float onto an unsigned integer; -0 and +0 meet.
uint32_t SortableBits(float f) {
  if (f == 0.0f) f = 0.0f;
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return (u & 0x80000000u) ? ~u : (u | 0x80000000u);
}

struct KeyedIndex {
  uint64_t key;
  int32_t index;
};

// Stable LSD radix sort: equal keys keep their input order, which gives the
// index tie-break for free. Digits are 8 bits for small inputs, 16 for large
// ones, so the counting tables stay cheap; the smallest take a stable sort,
// which orders them the same.
void RadixSort(std::vector<KeyedIndex>& items) {
  if (items.size() < 512) {  // the counting tables would cost more than the items
    std::stable_sort(items.begin(), items.end(),
                     [](const KeyedIndex& a, const KeyedIndex& b) { return a.key < b.key; });
    return;
  }
  const int bits = items.size() < 65536 ? 8 : 16;
  const uint64_t mask = (1ull << bits) - 1;
  std::vector<KeyedIndex> buffer(items.size());
  std::vector<uint32_t> count(static_cast<size_t>(mask) + 1);
  for (int shift = 0; shift < 64; shift += bits) {
    std::fill(count.begin(), count.end(), 0u);
    for (const KeyedIndex& it : items) ++count[(it.key >> shift) & mask];
    if (items.empty() || count[(items[0].key >> shift) & mask] == items.size()) continue;  // one digit only
    uint32_t sum = 0;
    for (uint32_t& c : count) {
      uint32_t v = c;
      c = sum;
      sum += v;
    }
    for (const KeyedIndex& it : items) buffer[count[(it.key >> shift) & mask]++] = it;
    items.swap(buffer);
  }
}

int OrientOf(const std::vector<Point2f>& p, int32_t a, int32_t b, int32_t c) {
  return geom::Orient(p[a].x, p[a].y, p[b].x, p[b].y, p[c].x, p[c].y);
}

}  // namespace

Delaunay::Delaunay(const std::vector<Point2f>& points, const std::vector<int32_t>& insertLast)
    : pts_(points) {
  const int32_t n = static_cast<int32_t>(points.size());
  canonical.resize(static_cast<size_t>(n));

  // One sort in sweep order (y, x, then index) puts equal points side by side,
  // the first one standing for all, and ranks the kept points for the tie-break.
  std::vector<KeyedIndex> keys(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i)
    keys[i] = {(static_cast<uint64_t>(SortableBits(points[i].y)) << 32) | SortableBits(points[i].x), i};
  RadixSort(keys);
  rank_.assign(static_cast<size_t>(n), -1);
  std::vector<int32_t> kept;  // in sweep order
  kept.reserve(static_cast<size_t>(n));
  for (int32_t k = 0; k < n; ++k) {
    const int32_t i = keys[k].index;
    if (k > 0 && keys[k - 1].key == keys[k].key) {
      canonical[i] = canonical[keys[k - 1].index];
    } else {
      canonical[i] = i;
      rank_[i] = static_cast<int32_t>(kept.size());
      kept.push_back(i);
    }
  }

  if (kept.size() < 3) {
    BuildCollinear(kept);
    return;
  }

  // Seed: the point nearest the centre of the bounds, its nearest neighbour,
  // and the third point making the smallest circle with them.
  float minX = points[kept[0]].x, maxX = minX, minY = points[kept[0]].y, maxY = minY;
  for (int32_t i : kept) {
    minX = std::min(minX, points[i].x);
    maxX = std::max(maxX, points[i].x);
    minY = std::min(minY, points[i].y);
    maxY = std::max(maxY, points[i].y);
  }
  Point2f mid{static_cast<float>((static_cast<double>(minX) + maxX) * 0.5),
              static_cast<float>((static_cast<double>(minY) + maxY) * 0.5)};
  int32_t i0 = -1, i1 = -1, i2 = -1;
  double best = std::numeric_limits<double>::infinity();
  for (int32_t i : kept) {
    double d = Dist2(mid, points[i]);
    if (d < best) best = d, i0 = i;
  }
  best = std::numeric_limits<double>::infinity();
  for (int32_t i : kept) {
    if (i == i0) continue;
    double d = Dist2(points[i0], points[i]);
    if (d < best) best = d, i1 = i;
  }
  best = std::numeric_limits<double>::infinity();
  for (int32_t i : kept) {
    if (i == i0 || i == i1) continue;
    double r = Circumradius2(points[i0], points[i1], points[i]);
    if ((i2 < 0 || r < best) && OrientOf(points, i0, i1, i) != 0) best = r, i2 = i;
  }
  if (i2 < 0) {
    BuildCollinear(kept);
    return;
  }
  // Rounding in the choice above may leave a point on or inside the seed
  // triangle; shrink the triangle onto it until none is left.
  for (bool again = true; again;) {
    again = false;
    if (OrientOf(points, i0, i1, i2) < 0) std::swap(i1, i2);
    const float tx0 = std::min({points[i0].x, points[i1].x, points[i2].x});
    const float tx1 = std::max({points[i0].x, points[i1].x, points[i2].x});
    const float ty0 = std::min({points[i0].y, points[i1].y, points[i2].y});
    const float ty1 = std::max({points[i0].y, points[i1].y, points[i2].y});
    for (int32_t p : kept) {
      if (p == i0 || p == i1 || p == i2) continue;
      if (points[p].x < tx0 || points[p].x > tx1 || points[p].y < ty0 || points[p].y > ty1) continue;
      int o1 = OrientOf(points, i0, i1, p), o2 = OrientOf(points, i1, i2, p),
          o3 = OrientOf(points, i2, i0, p);
      if (o1 < 0 || o2 < 0 || o3 < 0) continue;
      if (o1 == 0)
        i1 = p;
      else
        i2 = p;
      again = true;
      break;
    }
  }

  {
    const Point2f &a = points[i0], &b = points[i1], &c = points[i2];
    double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    double ex = static_cast<double>(c.x) - a.x, ey = static_cast<double>(c.y) - a.y;
    double bl = dx * dx + dy * dy, cl = ex * ex + ey * ey;
    double d = 0.5 / (dx * ey - dy * ex);
    cx_ = a.x + (ey * bl - dy * cl) * d;
    cy_ = a.y + (dx * cl - ex * bl) * d;
  }

  // By distance from the seed circle's centre, ties in sweep order.
  std::vector<KeyedIndex> byDistance;
  byDistance.reserve(kept.size());
  std::vector<int32_t> skipped;
  std::vector<bool> later(static_cast<size_t>(n), false);
  for (int32_t i : insertLast)
    if (i >= 0 && i < n && canonical[i] == i && i != i0 && i != i1 && i != i2 && !later[i]) {
      later[i] = true;
      skipped.push_back(i);
    }
  for (int32_t i : kept) {
    if (i == i0 || i == i1 || i == i2 || later[i]) continue;
    double dx = points[i].x - cx_, dy = points[i].y - cy_;
    double d = dx * dx + dy * dy;
    uint64_t bits = 0;
    if (d > 0) std::memcpy(&bits, &d, sizeof bits);  // non-negative doubles sort as their bits
    if (std::isnan(d)) bits = ~0ull;
    byDistance.push_back({bits, i});
  }
  RadixSort(byDistance);

  const size_t hashSize = static_cast<size_t>(std::ceil(std::sqrt(static_cast<double>(kept.size()))));
  hullPrev_.assign(static_cast<size_t>(n), -1);
  hullNext_.assign(static_cast<size_t>(n), -1);
  hullTri_.assign(static_cast<size_t>(n), -1);
  hullHash_.assign(hashSize, -1);
  size_t maxTriangles = 2 * kept.size();
  triangles.reserve(maxTriangles * 3);
  halfedges.reserve(maxTriangles * 3);

  hullStart_ = i0;
  hullNext_[i0] = hullPrev_[i2] = i1;
  hullNext_[i1] = hullPrev_[i0] = i2;
  hullNext_[i2] = hullPrev_[i1] = i0;
  hullTri_[i0] = 0;
  hullTri_[i1] = 1;
  hullTri_[i2] = 2;
  hullHash_[HashKey(points[i0].x, points[i0].y)] = i0;
  hullHash_[HashKey(points[i1].x, points[i1].y)] = i1;
  hullHash_[HashKey(points[i2].x, points[i2].y)] = i2;
  AddTriangle(i0, i1, i2, -1, -1, -1);

  for (const KeyedIndex& entry : byDistance) {
    const int32_t i = entry.index;
    const Point2f& p = points[i];
    int32_t start = 0;
    size_t slot = static_cast<size_t>(HashKey(p.x, p.y));
    for (size_t j = 0; j < hashSize; ++j) {
      start = hullHash_[slot];
      if (start != -1 && start != hullNext_[start]) break;
      if (++slot == hashSize) slot = 0;
    }
    start = hullPrev_[start];
    int32_t e = start, q;
    while (q = hullNext_[e], OrientOf(points, e, q, i) >= 0) {
      e = q;
      if (e == start) {
        e = -1;
        break;
      }
    }
    if (e == -1) {
      skipped.push_back(i);  // inside the hull: inserted afterwards
      continue;
    }

    int32_t t = AddTriangle(e, i, hullNext_[e], -1, -1, hullTri_[e]);
    hullTri_[i] = Legalize(t + 2);
    hullTri_[e] = t;

    int32_t nxt = hullNext_[e];
    while (q = hullNext_[nxt], OrientOf(points, nxt, q, i) < 0) {
      t = AddTriangle(nxt, i, q, hullTri_[i], -1, hullTri_[nxt]);
      hullTri_[i] = Legalize(t + 2);
      hullNext_[nxt] = nxt;  // removed from the hull
      nxt = q;
    }
    if (e == start) {
      while (q = hullPrev_[e], OrientOf(points, q, e, i) < 0) {
        t = AddTriangle(q, i, e, -1, hullTri_[e], hullTri_[q]);
        Legalize(t + 2);
        hullTri_[q] = t;
        hullNext_[e] = e;
        e = q;
      }
    }
    hullStart_ = hullPrev_[i] = e;
    hullNext_[e] = hullPrev_[nxt] = i;
    hullNext_[i] = nxt;
    hullHash_[HashKey(p.x, p.y)] = i;
    hullHash_[HashKey(points[e].x, points[e].y)] = e;
  }

  for (int32_t i : skipped) InsertInside(i);

  for (int32_t e = hullStart_;;) {
    hull.push_back(e);
    e = hullNext_[e];
    if (e == hullStart_) break;
  }
}

int32_t Delaunay::HashKey(float x, float y) const {
  double dx = x - cx_, dy = y - cy_;
  double s = std::fabs(dx) + std::fabs(dy);
  double p = s > 0 ? dx / s : 0.0;
  double a = (dy > 0 ? 3.0 - p : 1.0 + p) / 4.0;  // pseudo-angle in [0, 1]
  const double size = static_cast<double>(hullHash_.size());
  double k = std::floor(a * size);
  if (!(k >= 0)) k = 0;
  return static_cast<int32_t>(static_cast<size_t>(k) % hullHash_.size());
}

void Delaunay::Link(int32_t a, int32_t b) {
  halfedges[a] = b;
  if (b != -1) halfedges[b] = a;
}

int32_t Delaunay::AddTriangle(int32_t a, int32_t b, int32_t c, int32_t ha, int32_t hb, int32_t hc) {
  int32_t t = static_cast<int32_t>(triangles.size());
  triangles.push_back(a);
  triangles.push_back(b);
  triangles.push_back(c);
  halfedges.push_back(-1);
  halfedges.push_back(-1);
  halfedges.push_back(-1);
  Link(t, ha);
  Link(t + 1, hb);
  Link(t + 2, hc);
  return t;
}

bool Delaunay::Illegal(int32_t p0, int32_t pr, int32_t pl, int32_t p1) const {
  const auto& p = pts_;
  int s = geom::InCircle(p[p0].x, p[p0].y, p[pr].x, p[pr].y, p[pl].x, p[pl].y, p[p1].x, p[p1].y);
  if (s != 0) return s > 0;
  // Cocircular: the diagonal must reach the point first in sweep order.
  int32_t first = p0;
  for (int32_t v : {pr, pl, p1})
    if (rank_[v] < rank_[first]) first = v;
  return first == p0 || first == p1;
}

// Flips edges opposite a new point until every one is locally Delaunay;
// returns the half-edge that now stands where a's triangle ended.
int32_t Delaunay::Legalize(int32_t a) {
  size_t depth = 0;
  int32_t ar = 0;
  for (;;) {
    const int32_t b = halfedges[a];
    const int32_t a0 = a - a % 3;
    ar = a0 + (a + 2) % 3;
    if (b == -1) {
      if (depth == 0) break;
      a = edgeStack_[--depth];
      continue;
    }
    const int32_t b0 = b - b % 3;
    const int32_t al = a0 + (a + 1) % 3;
    const int32_t bl = b0 + (b + 2) % 3;
    const int32_t p0 = triangles[ar], pr = triangles[a], pl = triangles[al], p1 = triangles[bl];
    if (Illegal(p0, pr, pl, p1)) {
      triangles[a] = p1;
      triangles[b] = p0;
      const int32_t hbl = halfedges[bl];
      if (hbl == -1) {  // the flipped edge was on the hull: keep its reference right
        int32_t e = hullStart_;
        do {
          if (hullTri_[e] == bl) {
            hullTri_[e] = a;
            break;
          }
          e = hullPrev_[e];
        } while (e != hullStart_);
      }
      Link(a, hbl);
      Link(b, halfedges[ar]);
      Link(ar, bl);
      const int32_t br = b0 + (b + 1) % 3;
      if (depth < edgeStack_.size())
        edgeStack_[depth] = br;
      else
        edgeStack_.push_back(br);
      ++depth;
    } else {
      if (depth == 0) break;
      a = edgeStack_[--depth];
    }
  }
  return ar;
}

void Delaunay::SetHullRef(int32_t halfedge) {
  if (halfedges[halfedge] == -1) hullTri_[triangles[halfedge]] = halfedge;
}

// A point that the sweep found inside the hull (only after rounding in the
// distance order): split the triangle or edge it lies in, then legalise.
void Delaunay::InsertInside(int32_t p) {
  const int32_t count = static_cast<int32_t>(triangles.size());
  for (int32_t t = 0; t < count; t += 3) {
    int32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
    int o0 = OrientOf(pts_, a, b, p), o1 = OrientOf(pts_, b, c, p), o2 = OrientOf(pts_, c, a, p);
    if (o0 < 0 || o1 < 0 || o2 < 0) continue;
    if (o0 > 0 && o1 > 0 && o2 > 0) {
      int32_t h1 = halfedges[t + 1], h2 = halfedges[t + 2];
      triangles[t + 2] = p;  // (a, b, p)
      int32_t t1 = AddTriangle(b, c, p, h1, -1, t + 1);
      int32_t t2 = AddTriangle(c, a, p, h2, t + 2, t1 + 1);
      (void)t2;
      SetHullRef(t1);
      SetHullRef(t2);
      Legalize(t);
      Legalize(t1);
      Legalize(t2);
      return;
    }
    SplitEdge(t + (o0 == 0 ? 0 : o1 == 0 ? 1 : 2), p);
    return;
  }
}

void Delaunay::SplitEdge(int32_t h, int32_t p) {
  // h runs a -> b in triangle (a, b, c); g is its twin b -> a in (b, a, d).
  const int32_t g = halfedges[h];
  const int32_t hn = NextHalf(h), hp = PrevHalf(h);
  const int32_t a = triangles[h], b = triangles[hn], c = triangles[hp];
  const int32_t tn = halfedges[hn], tp = halfedges[hp];
  const int32_t t1 = h - h % 3;
  // (a, b, c) becomes (a, p, c); (p, b, c) is new.
  triangles[t1] = a, triangles[t1 + 1] = p, triangles[t1 + 2] = c;
  halfedges[t1] = -1;
  Link(t1 + 2, tp);
  int32_t t3 = AddTriangle(p, b, c, -1, tn, t1 + 1);
  SetHullRef(t1 + 2);
  SetHullRef(t3 + 1);
  std::vector<int32_t> toLegalize{t1 + 2, t3 + 1};
  if (g != -1) {
    const int32_t gn = NextHalf(g), gp = PrevHalf(g);
    const int32_t d = triangles[gp];
    const int32_t twn = halfedges[gn], twp = halfedges[gp];
    const int32_t t2 = g - g % 3;
    // (b, a, d) becomes (b, p, d); (p, a, d) is new.
    triangles[t2] = b, triangles[t2 + 1] = p, triangles[t2 + 2] = d;
    Link(t2 + 2, twp);
    int32_t t4 = AddTriangle(p, a, d, t1, twn, t2 + 1);
    Link(t2, t3);
    SetHullRef(t2 + 2);
    SetHullRef(t4 + 1);
    toLegalize.push_back(t2 + 2);
    toLegalize.push_back(t4 + 1);
  } else {
    // On the hull: p joins it between a and b.
    hullNext_[a] = p, hullPrev_[p] = a;
    hullNext_[p] = b, hullPrev_[b] = p;
    hullTri_[a] = t1;
    hullTri_[p] = t3;
  }
  for (int32_t e : toLegalize) Legalize(e);
}

void Delaunay::BuildCollinear(const std::vector<int32_t>& kept) {
  collinear = true;
  hull = kept;
  std::sort(hull.begin(), hull.end(), [&](int32_t a, int32_t b) {
    if (pts_[a].x != pts_[b].x) return pts_[a].x < pts_[b].x;
    return pts_[a].y < pts_[b].y;
  });
}

}  // namespace tarnwick::shared::hex::generator::map
