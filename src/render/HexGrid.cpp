/*
 * Lays out a grid of hex cells with corners pulled inwards, links those corners, and follows the
 * links to trace borders and gather hexes by distance. The constructor goes row by row and Link
 * joins each cell to the neighbours already built, so both directions exist once the last cell is
 * in. GetTerritory walks these links: nextInside goes clockwise round a cell, nextOutside crosses
 * to the cell beside it. The cells stay owned by _hexes, so the corner pointers handed out last
 * only as long as the grid.
 */
#include "render/HexGrid.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <tuple>
#include <unordered_set>

namespace tarnwick::shared::hex {

HexGrid::HexGrid(int width, int height, float offset, bool offsetIsPercent, float tileSize) {
  if (width < 0 || height < 0) throw std::invalid_argument("HexGrid: negative size");
  _width = width;
  _height = height;
  _offset = offsetIsPercent ? tileSize / 100.0f * offset : offset;
  // The negated comparison refuses NaN along with zero and negative insets. As a percentage, 15 on
  // a tile size of 10 gives 1.5.
  if (!(_offset > 0.0f)) throw std::invalid_argument("HexGrid: the corner inset must be positive");
  _tile_s = tileSize;
  _tile_s_med = _tile_s * 0.5f;
  _tile_w = (_tile_s + _tile_s) * 0.8660254f;
  _tile_w_med = _tile_w * 0.5f;

  _hexes.resize(static_cast<size_t>(width));
  for (auto& column : _hexes) column.resize(static_cast<size_t>(height));

  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      auto cell = std::make_unique<HexData>(x, y, nullptr, HexTypeEnum::SixVertices, BiomeEnum::Ocean);
      // Odd rows stand half a width to the right. With tile size 10, cell (0, 1) has its centre at
      // x = 8.66 + 0 + 8.66 = 17.32 and z = 10 + 15 = 25.
      const float cx =
          _tile_w_med + static_cast<float>(x) * _tile_w + static_cast<float>(y % 2) * _tile_w_med;
      const float cz = _tile_s + static_cast<float>(y) * _tile_s * 1.5f;
      const glm::vec3 corners[6] = {
          {cx, 0.0f, cz + _tile_s - _offset},
          {cx + _tile_w_med - _offset, 0.0f, cz + _tile_s_med},
          {cx + _tile_w_med - _offset, 0.0f, cz - _tile_s_med},
          {cx, 0.0f, cz - _tile_s + _offset},
          {cx - _tile_w_med + _offset, 0.0f, cz - _tile_s_med},
          {cx - _tile_w_med + _offset, 0.0f, cz + _tile_s_med},
      };
      for (int k = 0; k < 6; ++k)
        cell->vertices.Make(static_cast<size_t>(k), corners[k], cell.get());
      for (int k = 0; k < 6; ++k)
        cell->vertices[static_cast<size_t>(k)]->nextInside =
            cell->vertices[static_cast<size_t>((k + 1) % 6)];

      // Taken before the move, which leaves `cell` null; the record itself stays put on the heap,
      // so this reference and the corners' parent pointers remain valid.
      HexData& c = *cell;
      _hexes[static_cast<size_t>(x)][static_cast<size_t>(y)] = std::move(cell);
      if (x > 0) Link(c, 4, *_hexes[static_cast<size_t>(x - 1)][static_cast<size_t>(y)]);
      if (y > 0) {
        // An odd row's lower neighbours are columns x and x + 1, an even row's x - 1 and x. Links
        // to the right and upwards are made later, when those cells link back.
        const int leftX = c.isOdd ? x : x - 1;
        const int rightX = c.isOdd ? x + 1 : x;
        if (leftX >= 0 && leftX < width)
          Link(c, 3, *_hexes[static_cast<size_t>(leftX)][static_cast<size_t>(y - 1)]);
        if (rightX >= 0 && rightX < width)
          Link(c, 2, *_hexes[static_cast<size_t>(rightX)][static_cast<size_t>(y - 1)]);
      }
    }
  }
}

// a's neighbour k is b; each side's corner before the shared edge looks across to the other side.
void HexGrid::Link(HexData& a, int k, HexData& b) {
  // Opposite sides differ by 3. For k = 4, the left side, back is 1: a's corner 4 crosses to b's
  // corner 2, and b's corner 1 to a's corner 5, each at its own end of the shared edge.
  const int back = (k + 3) % 6;
  a.neighbors[static_cast<size_t>(k)] = &b;
  b.neighbors[static_cast<size_t>(back)] = &a;
  a.vertices[static_cast<size_t>(k)]->nextOutside = b.vertices[static_cast<size_t>((k + 4) % 6)];
  b.vertices[static_cast<size_t>(back)]->nextOutside = a.vertices[static_cast<size_t>((k + 1) % 6)];
}

HexData* HexGrid::GetHexData(const HexPoint& pt) const {
  if (pt.x < 0 || pt.y < 0 || pt.x >= _width || pt.y >= _height) return nullptr;
  return _hexes[static_cast<size_t>(pt.x)][static_cast<size_t>(pt.y)].get();
}

std::vector<HexVertex*> HexGrid::GetTerritory(const std::vector<HexPoint>& pts) const {
  if (pts.empty()) throw std::out_of_range("HexGrid::GetTerritory: no hexes");

  // Every corner of the hexes, the first of each position kept, in the order met: sorted
  // vectors instead of node sets, for a city's few dozen corners.
  std::vector<HexVertex*> met;
  met.reserve(pts.size() * 6);
  for (const HexPoint& pt : pts) {
    HexData* cell = GetHexData(pt);
    if (!cell) throw std::out_of_range("HexGrid::GetTerritory: " + pt.ToSimpleString() + " is off the grid");
    for (HexVertex* v : cell->vertices) met.push_back(v);
  }
  const auto key = [](const HexVertex* v) { return std::tuple(v->position.x, v->position.y, v->position.z); };
  std::vector<size_t> order(met.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Stable, so of several corners at one position the first met sorts first and is the one kept; a
  // hex listed twice counts once.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return key(met[a]) < key(met[b]); });
  std::vector<bool> kept(met.size(), false);
  for (size_t i = 0; i < order.size(); ++i)
    kept[order[i]] = i == 0 || key(met[order[i - 1]]) < key(met[order[i]]);
  std::vector<HexVertex*> gathered;
  for (size_t i = 0; i < met.size(); ++i)
    if (kept[i]) gathered.push_back(met[i]);
  std::vector<const HexVertex*> inGathered(gathered.begin(), gathered.end());
  std::sort(inGathered.begin(), inGathered.end());
  const auto among = [](const std::vector<const HexVertex*>& set, const HexVertex* v) {
    return std::binary_search(set.begin(), set.end(), v);
  };

  // A lattice point whose three cells are all in the set lies inside the territory.
  std::vector<HexVertex*> remaining;
  for (HexVertex* v : gathered) {
    // Three hops of nextOutside circle a lattice point and return to the start, so two hops see
    // both other cells. A null link at the grid's rim leaves the corner on the border.
    const HexVertex* across = v->nextOutside;
    const bool interior =
        across && among(inGathered, across) && across->nextOutside && among(inGathered, across->nextOutside);
    if (!interior) remaining.push_back(v);
  }
  std::vector<const HexVertex*> inRemaining(remaining.begin(), remaining.end());
  std::sort(inRemaining.begin(), inRemaining.end());

  HexData* start = nullptr;
  for (HexVertex* v : remaining) {
    HexData* cell = v->parents.front();
    if (!start || cell->worldPosition.y > start->worldPosition.y ||
        (cell->worldPosition.y == start->worldPosition.y && cell->worldPosition.x > start->worldPosition.x))
      start = cell;
  }

  // No hex of the set lies in a row above this cell, so its top corner is never interior and
  // `start` is never null. For the same reason the first step is nextInside, not a crossing.
  HexVertex* first = start->vertices[0];
  std::vector<HexVertex*> outline{first, first->nextInside};
  // Every step lands on a remaining corner, so a walk longer than that set has lost its way.
  const size_t maxSteps = remaining.size() + 1;
  for (size_t step = 0; outline.back() != first; ++step) {
    if (step > maxSteps) throw std::logic_error("HexGrid::GetTerritory: the outline does not close");
    HexVertex* c = outline.back();
    // Crossing wins over turning, which joins neighbouring hexes into one outline. Two hexes side
    // by side give twelve corners: 0 to 4 of the right one, 2 to 5, 0 and 1 of the left, then 5 of
    // the right.
    HexVertex* next = (c->nextOutside && among(inRemaining, c->nextOutside)) ? c->nextOutside : c->nextInside;
    outline.push_back(next);
  }
  outline.pop_back();
  return outline;
}

std::vector<glm::vec3> HexGrid::GetTerritoryForSpline(const std::vector<HexPoint>& pts) const {
  std::vector<glm::vec3> out;
  for (const HexVertex* v : GetTerritory(pts)) out.emplace_back(v->position.x, v->position.z, v->position.y);
  return out;
}

std::vector<HexPoint> HexGrid::GetHexPointInRadius(const HexPoint& ptCenter, int radius,
                                                   bool centerInclusive) const {
  std::vector<HexPoint> result;
  HexData* center = GetHexData(ptCenter);
  if (!center) return result;
  if (centerInclusive) result.push_back(center->position);
  if (radius <= 0) return result;

  // The centre counts as seen, or the second ring would list it again. Away from the rim, radius 2
  // gives 6 + 12 = 18 hexes, 19 with the centre.
  std::unordered_set<const HexData*> seen{center};
  std::vector<HexData*> frontier;
  for (HexData* n : center->neighbors) {
    if (!n) continue;
    result.push_back(n->position);
    seen.insert(n);
    frontier.push_back(n);
  }
  for (int r = 2; r <= radius && !frontier.empty(); ++r) {
    std::vector<HexData*> next;
    for (HexData* cell : frontier)
      for (HexData* n : cell->neighbors) {
        if (!n || seen.count(n)) continue;
        result.push_back(n->position);
        seen.insert(n);
        next.push_back(n);
      }
    frontier = std::move(next);
  }
  return result;
}

}  // namespace tarnwick::shared::hex
