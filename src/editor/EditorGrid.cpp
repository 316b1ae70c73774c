/*
 * Holds a painted hex drawing and cuts it into islands for the map file. The scan goes through the
 * drawing from row 0 upwards; a land hex not yet taken starts an island, whose outline is walked
 * and then filled row by row. Water found within those rows is walked in turn to tell lakes from
 * open sea, by the same walk with another wall test. Marks shared by these steps keep a decided
 * hex from being handled again and are not reset, so one extraction object serves one scan.
 */
#include "editor/EditorGrid.h"

#include <map>

#include "engine/Log.h"

namespace tarnwick::shared::hex {

namespace {

// Adding 5 instead of subtracting 1 keeps the remainder from going negative: Previous(0) is 5.
constexpr int Previous(int d) { return (d + 5) % 6; }
constexpr int Next(int d) { return (d + 1) % 6; }

// A lake counts as land here, so painted lakes do not break an island's outline. A null neighbour
// is neither land nor water, which makes the grid's edge a wall for both kinds of walk.
bool IsLand(const HexDataEditor* h) { return h && h->biome != BiomeEnum::Ocean; }
bool IsWaterHex(const HexDataEditor* h) { return h && h->biome == BiomeEnum::Ocean; }

// Row spans of a list of hexes, rows ascending.
std::map<int, std::pair<int, int>> RowSpans(const std::vector<HexDataEditor*>& hexes) {
  std::map<int, std::pair<int, int>> spans;
  for (const HexDataEditor* h : hexes) {
    // The first hex of a row sets both ends and later ones widen them: columns 4, 7 and 5 in one
    // row give the span 4 to 7.
    auto [it, added] = spans.try_emplace(h->yPos, h->xPos, h->xPos);
    if (!added) {
      it->second.first = std::min(it->second.first, h->xPos);
      it->second.second = std::max(it->second.second, h->xPos);
    }
  }
  return spans;
}

// Walks round a region from start with the walls on the left; the walk is a closed loop on any
// drawing, but a step bound keeps a mistake from ever hanging a save.
template <class IsWall, class Visit>
void WalkOutline(HexDataEditor& start, size_t bound, IsWall isWall, Visit visit) {
  // d keeps the last heading. After a move candidate is null, which isWall must count as a wall,
  // so the next step looks one direction to the left of d and then turns clockwise to the first
  // open hex: arriving with d = 0 it tries 5, 0, 1 and so on.
  int d = 5;
  HexDataEditor* current = &start;
  HexDataEditor* candidate = start.neighbors[5];
  for (size_t steps = 0; candidate != &start; ++steps) {
    // Each pass moves one hex. The callers allow six headings for every hex of the grid, so a
    // longer walk must have repeated itself.
    if (steps > bound) {
      engine::Log::Warning("Map editor: an outline walk did not close");
      return;
    }
    if (isWall(candidate)) {
      d = Previous(d);
      candidate = current->neighbors[static_cast<size_t>(d)];
      for (int turns = 0; isWall(candidate) && turns < 6; ++turns) {
        d = Next(d);
        candidate = current->neighbors[static_cast<size_t>(d)];
      }
      if (isWall(candidate)) return;
    }
    if (!visit(*candidate)) return;
    // The start is visited before the walk ends, so a closed outline lists it again at its end.
    if (candidate == &start) return;
    current = candidate;
    candidate = nullptr;
  }
}

}  // namespace

// Odd rows sit half a hex to the right, hence two tables: upper right of (3, 2) is (3, 3), but of
// (3, 3) it is (4, 4). d must be 0 to 5; the result may lie outside the grid.
std::pair<int, int> EditorNeighbor(int x, int y, int d) {
  static constexpr int kEven[6][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
  static constexpr int kOdd[6][2] = {{1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, 0}, {0, 1}};
  const auto& t = (y % 2 != 0) ? kOdd : kEven;
  return {x + t[d][0], y + t[d][1]};
}

EditorGrid::EditorGrid(int width, int height)
    : width_(width), height_(height), hexes_(static_cast<size_t>(width) * static_cast<size_t>(height)) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      HexDataEditor& h = *GetHexData(x, y);
      h.xPos = x;
      h.yPos = y;
      h.isOdd = y % 2 != 0;
    }
  // The links are raw pointers into hexes_. Moving the grid keeps them valid because the vector's
  // storage moves along; a copy would still point into the grid it came from.
  SetNeightbors();
}

HexDataEditor* EditorGrid::GetHexData(int x, int y) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return nullptr;
  return &hexes_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

const HexDataEditor* EditorGrid::GetHexData(int x, int y) const {
  return const_cast<EditorGrid*>(this)->GetHexData(x, y);
}

void EditorGrid::SetNeightbors() {
  for (HexDataEditor& h : hexes_)
    for (int d = 0; d < 6; ++d) {
      const auto [x, y] = EditorNeighbor(h.xPos, h.yPos, d);
      h.neighbors[static_cast<size_t>(d)] = GetHexData(x, y);
    }
}

// covered_ takes its size from isDone_, so isDone_ must stay declared before it. Both hold char
// rather than bool because done() hands out a reference to an element.
IslandExtraction::IslandExtraction(EditorGrid& grid)
    : grid_(grid),
      isDone_(static_cast<size_t>(grid.width()) * static_cast<size_t>(grid.height()), false),
      covered_(isDone_.size(), false) {}

std::vector<std::unique_ptr<HexIslandEditor>> IslandExtraction::Scan() {
  std::vector<std::unique_ptr<HexIslandEditor>> islands;
  const int W = grid_.width(), H = grid_.height();
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      HexDataEditor& h = *grid_.GetHexData(x, y);
      // This comes before the done test, so a ring hex that an island has already taken turns into
      // ocean as well.
      if (y == 0 || x == 0 || x == W - 1 || y == H - 1) h.biome = BiomeEnum::Ocean;
      if (done(h)) continue;
      h.island = nullptr;
      // IsLand accepts lakes, so this test has to come first or a lone lake would start an island.
      if (h.biome == BiomeEnum::Lake) {
        h.biome = BiomeEnum::Ocean;  // a lake outside every island
        continue;
      }
      if (!IsLand(&h)) continue;
      auto island = std::make_unique<HexIslandEditor>();
      GetBorders(*island, h);
      ScanIsland(*island);
      islands.push_back(std::move(island));
    }
  return islands;
}

void IslandExtraction::GetBorders(HexIslandEditor& island, HexDataEditor& start) {
  island.hexes.push_back(&start);
  bool anyLand = false;
  for (HexDataEditor* n : start.neighbors) anyLand = anyLand || IsLand(n);
  if (!anyLand) return;
  WalkOutline(
      start, 6 * isDone_.size() + 6, [](const HexDataEditor* h) { return !IsLand(h); },
      [&](HexDataEditor& h) {
        island.hexes.push_back(&h);
        return true;
      });
}

// Each row is filled from its leftmost to its rightmost outline hex, ocean included: an outline at
// columns 3 and 7 with ocean at 5 takes 3 to 7 and notes 5 as water. Only land is marked done at
// this point; the water is decided afterwards, once the whole island is covered.
void IslandExtraction::ScanIsland(HexIslandEditor& island) {
  const auto spans = RowSpans(island.hexes);
  island.hexes.clear();
  island.water.clear();
  // covered_ must describe this island alone, since GetWaterBorders takes a hex outside it as
  // proof of open sea.
  std::fill(covered_.begin(), covered_.end(), false);
  for (const auto& [y, span] : spans) {
    const auto [a, b] = span;
    if (a == b) {
      HexDataEditor& h = *grid_.GetHexData(a, y);
      done(h) = true;
      covered_[Index(h)] = true;
      h.island = &island;
      island.hexes.push_back(&h);
      continue;
    }
    for (int x = a; x <= b; ++x) {
      HexDataEditor& h = *grid_.GetHexData(x, y);
      if (done(h)) continue;
      covered_[Index(h)] = true;
      h.island = &island;
      island.hexes.push_back(&h);
      if (IsLand(&h))
        done(h) = true;
      else
        island.water.push_back(&h);
    }
  }
  for (HexDataEditor* w : island.water) {
    // An earlier water hex of the same region may have settled this one already.
    if (done(*w)) continue;
    const auto lake = GetWaterBorders(*w);
    if (!lake) continue;
    // The walk lists only the outline, so its rows are filled to reach the middle of the lake.
    for (const auto& [y, span] : RowSpans(*lake))
      for (int x = span.first; x <= span.second; ++x) {
        HexDataEditor& h = *grid_.GetHexData(x, y);
        h.biome = BiomeEnum::Lake;
        done(h) = true;
      }
  }
}

std::optional<std::vector<HexDataEditor*>> IslandExtraction::GetWaterBorders(HexDataEditor& w) {
  std::vector<HexDataEditor*> list{&w};
  bool anyWater = false;
  for (HexDataEditor* n : w.neighbors) anyWater = anyWater || IsWaterHex(n);
  if (!anyWater) {
    w.biome = BiomeEnum::Lake;
    done(w) = true;
    return list;
  }
  // One outline hex outside the covered rows is enough to call the water open, and the walk stops
  // there. The hexes passed so far are marked done, so they do not start the same walk again.
  bool open = false;
  WalkOutline(
      w, 6 * isDone_.size() + 6, [](const HexDataEditor* h) { return !IsWaterHex(h); },
      [&](HexDataEditor& h) {
        if (!covered_[Index(h)]) {
          open = true;
          return false;
        }
        list.push_back(&h);
        return true;
      });
  if (open) {
    for (HexDataEditor* h : list) done(*h) = true;
    return std::nullopt;
  }
  for (HexDataEditor* h : list) {
    h->biome = BiomeEnum::Lake;
    done(*h) = true;
  }
  return list;
}

std::vector<std::vector<CustomMapHex>> ToMapIslands(
    const std::vector<std::unique_ptr<HexIslandEditor>>& islands) {
  std::vector<std::vector<CustomMapHex>> out;
  for (const auto& island : islands) {
    auto& hexes = out.emplace_back();
    for (const HexDataEditor* h : island->hexes) hexes.push_back({h->biome, h->xPos, h->yPos});
  }
  return out;
}

void SaveMap(EditorGrid& grid, WorldSizeEnum size, const std::filesystem::path& path) {
  IslandExtraction extraction(grid);
  const auto islands = extraction.Scan();
  const auto written = ToMapIslands(islands);
  // The islands are emptied; no hex keeps a pointer to them.
  for (int y = 0; y < grid.height(); ++y)
    for (int x = 0; x < grid.width(); ++x) grid.GetHexData(x, y)->island = nullptr;
  // Writing comes last because it may throw: by then the hexes have let go of the islands, which
  // are freed when this function is left.
  SaveCustomMapFile(path, size, written);
}

}  // namespace tarnwick::shared::hex
