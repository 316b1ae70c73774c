#pragma once
// The linked corners of a grid of hexes and the outline walks around groups of them.

#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "model/HexData.h"
#include "model/HexPoint.h"

namespace tarnwick::shared::hex {

// A purely geometric grid over the whole world whose cells carry inset, linked corners, so that
// the border of a set of hexes can be walked corner by corner a little inside its outer edge.
// Built once per world (15 % inset, the world's hex size) and immutable afterwards.
class HexGrid {
 public:
  // With offsetIsPercent the inset is tileSize / 100 * offset. The inset must be positive: without
  // it the corners of neighbouring cells coincide and the walk cannot tell the two sides of an edge.
  HexGrid(int width, int height, float offset, bool offsetIsPercent, float tileSize);
  HexGrid(const HexGrid&) = delete;
  HexGrid& operator=(const HexGrid&) = delete;

  int width() const { return _width; }
  int height() const { return _height; }
  float offset() const { return _offset; }
  float tile_s() const { return _tile_s; }
  float tile_s_med() const { return _tile_s_med; }
  float tile_w() const { return _tile_w; }
  float tile_w_med() const { return _tile_w_med; }

  // The closed border of the connected group that holds the topmost (then rightmost) hex of pts,
  // walked clockwise seen from above; the first corner is not repeated. Throws std::out_of_range
  // for an empty list or a point off the grid.
  std::vector<HexVertex*> GetTerritory(const std::vector<HexPoint>& pts) const;
  // The same corners as (world x, world z, 0), the plane the outline renderer draws in.
  std::vector<glm::vec3> GetTerritoryForSpline(const std::vector<HexPoint>& pts) const;

  // Null off the grid.
  HexData* GetHexData(const HexPoint& pt) const;
  // The centre (when asked), then ring by ring in order of discovery; empty for a centre off the grid.
  std::vector<HexPoint> GetHexPointInRadius(const HexPoint& ptCenter, int radius, bool centerInclusive) const;

  // Cells indexed [x][y].
  const std::vector<std::vector<std::unique_ptr<HexData>>>& hexes() const { return _hexes; }

 private:
  void Link(HexData& a, int k, HexData& b);

  int _width;
  int _height;
  float _offset;
  float _tile_s;
  float _tile_s_med;
  float _tile_w;
  float _tile_w_med;
  std::vector<std::vector<std::unique_ptr<HexData>>> _hexes;
};

}  // namespace tarnwick::shared::hex
