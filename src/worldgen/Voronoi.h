#pragma once
// Voronoi diagram of a set of sites clipped to a rectangle, as the dual of
// their Delaunay triangulation.
//
// Edge order, which fixes corner numbering and every tie downstream: one edge
// per Delaunay pair, sorted as a sweep by ascending y (ties ascending x) would
// meet them: by the sweep rank of the later-swept site of the pair, then by
// the rank of the earlier one. The earlier-swept site is the left site, the
// other the right site. Looking from the left site towards the right site,
// the left end is the end on the right-hand side of that line, the right end
// the one on its left-hand side. Both ends are absent when the bisector does
// not cross the rectangle.
#include <cstdint>
#include <vector>

#include "worldgen/Delaunay.h"

namespace tarnwick::shared::hex::generator::map {

struct VoronoiEdge {
  int32_t leftSite = -1;  // index into the site list
  int32_t rightSite = -1;
  bool hasEnds = false;
  Point2f leftEnd;
  Point2f rightEnd;
};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
};

class Voronoi {
 public:
  // Equal sites after the first are left out.
  Voronoi(const std::vector<Point2f>& sites, Rect bounds);

  std::vector<VoronoiEdge> edges;
};

}  // namespace tarnwick::shared::hex::generator::map
