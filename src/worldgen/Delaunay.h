#pragma once
// Delaunay triangulation by a sweep-hull: points are added in order of their
// distance from a seed circle and the hull is legalised by edge flips. Exact
// predicates decide every test. Cocircular points are resolved as if the
// point first in (y, x) order were pushed infinitesimally inside the circle,
// so the result is one canonical triangulation, whatever the insertion order.
#include <cstdint>
#include <vector>

namespace tarnwick::shared::hex::generator::map {

struct Point2f {
  float x = 0, y = 0;
  bool operator==(const Point2f& o) const { return x == o.x && y == o.y; }
};

class Delaunay {
 public:
  explicit Delaunay(const std::vector<Point2f>& points) : Delaunay(points, {}) {}
  // The points of insertLast skip the sweep and are inserted afterwards by
  // locating their triangle, the path a point found inside the hull takes;
  // each must lie inside the hull of the others. Tests use it to check that
  // both paths give the same triangulation.
  Delaunay(const std::vector<Point2f>& points, const std::vector<int32_t>& insertLast);

  // Three point indices per triangle, counter-clockwise (y up).
  std::vector<int32_t> triangles;
  // The opposite half-edge of each half-edge, or -1 on the hull.
  std::vector<int32_t> halfedges;
  // Hull points counter-clockwise (for collinear input: every kept point in
  // order along the line).
  std::vector<int32_t> hull;
  // For each input point, the index of the first equal point (itself when it
  // is the first); later duplicates take no part.
  std::vector<int32_t> canonical;
  // True when every kept point lies on one line (no triangle exists).
  bool collinear = false;

  // Position of each kept point in sweep order (y, then x); -1 for duplicates.
  const std::vector<int32_t>& SweepRank() const { return rank_; }

 private:
  const std::vector<Point2f>& pts_;
  std::vector<int32_t> rank_;  // position of each point in (y, x) order
  std::vector<int32_t> hullPrev_, hullNext_, hullTri_, hullHash_;
  std::vector<int32_t> edgeStack_;
  double cx_ = 0, cy_ = 0;
  int32_t hullStart_ = -1;

  int32_t HashKey(float x, float y) const;
  int32_t AddTriangle(int32_t a, int32_t b, int32_t c, int32_t ha, int32_t hb, int32_t hc);
  void Link(int32_t a, int32_t b);
  int32_t Legalize(int32_t a);
  bool Illegal(int32_t p0, int32_t pr, int32_t pl, int32_t p1) const;
  void BuildCollinear(const std::vector<int32_t>& kept);
  void InsertInside(int32_t p);
  void SplitEdge(int32_t h, int32_t p);
  void SetHullRef(int32_t halfedge);
};

}  // namespace tarnwick::shared::hex::generator::map
