#pragma once
// Best-first search over the neighbour links with priority = cost so far + hex distance to
// the goal. Ten variants differ in which hexes may be entered, what a step costs and where
// the search stops. Searches run on the main thread and change no game state.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "model/HexData.h"
#include "model/HexPath.h"
#include "model/PriorityQueue.h"

namespace tarnwick::shared::hex::pathfinding {

using PathPtr = HexPath<HexData>::Ptr;

class HexPathFinder {
 public:
  // Plain variants: step cost 1, terrain only.
  static PathPtr FindPath(HexData* start, HexData* destination);
  static PathPtr FindLandPath(HexData* start, HexData* destination);
  static PathPtr FindConnectedLandPath(HexData* start, HexData* destination);
  static PathPtr FindWaterPath(HexData* start, HexData* destination);

  // defined in rules/HexPathFinderUnits.cpp: they read the unit's owner, treaties and transports.
  static PathPtr FindLandPath(HexData* start, HexData* destination, game::Unit* unit);
  static std::optional<std::vector<HexData*>> FindLandPathToEnnemyCity(HexData* start, game::City* city,
                                                                       game::Unit* unit);
  static PathPtr FindLandPathToNearestCoast(HexData* start, HexData* destination, game::Unit* unit);
  static PathPtr FindWaterPath(HexData* start, HexData* destination, game::Unit* unit);
  static std::optional<std::vector<HexData*>> FindWaterPathToEnnemyCity(HexData* start, game::City* city,
                                                                        game::Unit* unit);
  static PathPtr FindWaterPathToNearestCoast(HexData* start, HexData* destination, game::Unit* unit);

  // The land path cost of `to`'s biome, divided by its road or railroad ratio; `from` is not read.
  static double land_distance(const HexData* from, const HexData* to);
  // True when a hex of the path is Ocean (a Lake does not count).
  static bool PathTraverseOcean(const PathPtr& path);
  static bool PathTraverseOcean(const HexPath<HexData>& path);

  // Searches keep the land masses of the world (joined land that is not mountain) to answer
  // at once when two hexes lie on different ones. They are labelled again when the world's
  // grid is made anew, or when a hex a search starts or ends at, or its neighbours, changed;
  // code that changes the terrain of other hexes after the first search calls this.
  static void TerrainChanged();
};

namespace detail {

// Reused between searches so the hot loop allocates nothing: nodes live in one growing
// array, and closed and open marks carry the search's generation instead of being cleared. Slots of world
// hexes are their grid index, so a neighbour's marks are found without touching the neighbour's own record.
class SearchScratch {
 public:
  struct Node {
    HexData* hex;
    int32_t previous;
    int32_t slot;
    double cost;
  };

  void Begin();
  int width() const { return width_; }
  int height() const { return height_; }
  // Slot of a hex in the mark arrays.
  int32_t Slot(const HexData* hex) {
    const HexPoint& p = hex->worldPosition;
    if (p.x >= 0 && p.y >= 0 && p.x < width_ && p.y < height_) return p.y * width_ + p.x;
    return ExtraSlot(hex);
  }
  bool IsClosed(int32_t slot) const { return marks_[slot].closedStamp == generation_; }
  void Close(int32_t slot) { marks_[slot].closedStamp = generation_; }
  // False when an open entry of the hex already costs no more: the new one would come out
  // after it and be dropped, so it is not enqueued at all.
  bool Improves(int32_t slot, double cost) {
    Mark& m = marks_[slot];
    if (m.openStamp == generation_ && m.best <= cost) return false;
    m.openStamp = generation_;
    m.best = cost;
    return true;
  }
  std::vector<Node> nodes;
  PriorityQueue<double, int32_t> queue;
  std::vector<int32_t> chain;  // the found nodes, first to last, while the path is built

 private:
  struct Mark {
    uint32_t closedStamp = 0;
    uint32_t openStamp = 0;
    double best = 0.0;
  };
  int32_t ExtraSlot(const HexData* hex);
  void Grow(std::size_t n);

  uint32_t generation_ = 0;
  int width_ = 0;
  int height_ = 0;
  std::vector<Mark> marks_;
  // Hexes outside the world grid (or any hex when there is no world).
  std::unordered_map<const HexData*, int32_t> extra_;
};

SearchScratch& Scratch();

// What the rules of a unit's land search read of a hex, from the hex record itself.
struct RecordHex {
  HexData* hex;

  BiomeEnum biome() const { return hex->biome; }
  bool hasCity() const { return hex->city != nullptr; }
  const game::City* territory() const { return hex->territory; }
  const game::Unit* firstUnit() const { return hex->units.empty() ? nullptr : hex->units.front(); }
  // 1 with a road, 2 with a railroad, else 0.
  int urban() const {
    if (!hex->urbanImprovement) return 0;
    const auto type = hex->urbanImprovement->type;
    return type == game::UrbanImprovementTypeEnum::Roads ? 1 : type == game::UrbanImprovementTypeEnum::Railroads ? 2 : 0;
  }
  HexData* record() const { return hex; }
  bool is(const HexData* h) const { return hex == h; }
};

// The land masses: hexes a land path may enter (land, not mountain) joined by their neighbour
// links, labelled on the world grid with the hex and biome each label was taken from, and a
// compact copy of what the rules of a unit's search read of each hex. Both follow the changes
// the hexes log (HexChanges) before each search.
class LandMasses {
 public:
  // The same as RecordHex, from the compact copy.
  struct TableHex {
    const LandMasses* m;
    int32_t slot;

    BiomeEnum biome() const { return m->biome_[static_cast<std::size_t>(slot)]; }
    bool hasCity() const { return (m->flags_[static_cast<std::size_t>(slot)] & kCity) != 0; }
    const game::City* territory() const { return m->entries_[static_cast<std::size_t>(slot)].territory; }
    const game::Unit* firstUnit() const { return m->entries_[static_cast<std::size_t>(slot)].firstUnit; }
    int urban() const { return m->flags_[static_cast<std::size_t>(slot)] & kUrban; }
    HexData* record() const { return const_cast<HexData*>(m->hex_[static_cast<std::size_t>(slot)]); }
    bool is(const HexData* h) const { return m->hex_[static_cast<std::size_t>(slot)] == h; }
  };

  // True when no land path can lead from `start` to `goal`: the goal is no land a path may
  // enter, or no neighbour of the start lies on the goal's land mass. False when one may, or
  // when the hexes are not where the labels can speak for them.
  bool Apart(const HexData* start, const HexData* goal);
  // The plain land search run on the labels alone, never reading a hex record until the path
  // is found; the same path as the search over the records, ties included. False (and `path`
  // untouched) when the labels cannot stand in for the records, or the path found no longer
  // holds on them: the caller then searches over the records.
  bool SearchLand(HexData* start, HexData* goal, PathPtr& path);
  // The search of a unit that may enter no water (nor mountain) hex, run on the labels' grid:
  // `enter(TableHex, cost)` is asked about the land hexes in the order the search over the records asks, and
  // the same path comes out, ties included; the hexes the labels hold for water or mountain are
  // not asked about. False (and `path` untouched) when the labels cannot stand in for the grid.
  template <class Enter>
  bool SearchLandWith(HexData* start, HexData* goal, Enter&& enter, PathPtr& path);

 private:
  struct Cube {
    int16_t x, z;
  };

  const void* world_ = nullptr;
  bool gridLinks_ = false;  // every link is the grid neighbour in its direction
  int width_ = 0, height_ = 0;
  uint64_t epoch_ = 0;
  bool labelled_ = false;      // false: the links do not allow labels (one-way or off the grid)
  std::vector<int32_t> mass_;  // per slot; -1 where a land path may not enter
  std::vector<const HexData*> hex_;
  std::vector<BiomeEnum> biome_;
  // The compact copy for the unit's search.
  struct Entry {
    const game::City* territory;
    const game::Unit* firstUnit;
  };
  static constexpr uint8_t kUrban = 3, kCity = 4;
  std::vector<Entry> entries_;
  std::vector<uint8_t> flags_;  // per slot: the urban kind (RecordHex::urban) and kCity
  uint64_t changesSeen_ = 0;    // HexChanges read up to here
  std::vector<uint8_t> exits_;  // per slot: bit d set when the neighbour in direction d may be entered
  std::vector<Cube> cube_;      // per slot: its cube coordinates, for the hex distance
  // The plain land search runs on its own numbering: the hexes it may enter, a land mass after
  // another in row order, then the others a search may start from, so that one mass's marks lie
  // together. Per grid slot its number or -1; per number its neighbours' numbers by direction
  // (the number past the last where it may not be entered), its hex and cube coordinates.
  std::vector<int32_t> local_;
  std::vector<std::array<int32_t, 6>> links_;
  std::vector<const HexData*> localHex_;
  std::vector<Cube> localCube_;
  void Number();
  // Marks (see SearchLand) and parents by that numbering, and its queue of the lowest three
  // priorities.
  std::vector<uint32_t> marks_;
  std::vector<int32_t> parents_;
  uint64_t markBase_ = 0;
  // An entry carries its cube coordinates so that the expansion need not wait on a second load.
  struct RingEntry {
    int32_t slot;
    Cube cube;
  };
  std::vector<RingEntry> ring_[3];
  // The unit's search. A slot's stamp is four times the search's generation plus its state,
  // older when the search has not met it; the costs apart, so that the closed test, the most
  // frequent, reads a small array. `step` keeps the rule's answer for a slot still open.
  static constexpr uint32_t kOpen = 1, kRefused = 2, kClosed = 3;
  struct CostCell {
    double cost;
    double step;
  };
  std::vector<uint32_t> costStamps_;
  std::vector<CostCell> costCells_;
  std::vector<int32_t> costParents_;
  uint32_t costGeneration_ = 0;
  RisingQueue<int32_t> queue_;

  bool Current(const HexData* h) const {
    const HexPoint& p = h->worldPosition;
    if (p.x < 0 || p.y < 0 || p.x >= width_ || p.y >= height_) return false;
    const size_t slot = static_cast<size_t>(p.y) * static_cast<size_t>(width_) + static_cast<size_t>(p.x);
    return hex_[slot] == h;  // the biome copied with it follows the hex's log
  }
  // The labels stand for the grid between these two hexes.
  bool Usable(const HexData* start, const HexData* goal);
  // Labels anew when the world or its links changed; otherwise takes in the logged hex changes.
  void Sync();
  // Copies the record of a slot again; false when what a land path may enter changed there.
  bool Refresh(std::size_t slot);
  // Fresh stamps for a search over `costCells_`: the base its states are added to.
  uint32_t BeginCostSearch();
  void Label();
};

LandMasses& Masses();

// Set by tests: every search goes over the hex records, as the reference for the others.
bool& RecordsOnly();

// Rebuilds the found node chain as a path.
PathPtr MakePath(const SearchScratch& scratch, int32_t node);

// The entries the last search of this thread put in its queue, for the benchmarks.
std::size_t& LastSearchEntries();

// The neighbour offsets of the hex records (even rows, then odd rows), kept here as plain
// numbers so the hot loop needs no call.
inline constexpr int kNeighborDx[2][6] = {{0, 1, 0, -1, -1, -1}, {1, 1, 1, 0, -1, 0}};
inline constexpr int kNeighborDy[6] = {1, 0, -1, -1, 0, 1};

inline int HexDistance(int ax, int ay, const HexPoint& b) {
  const int cx = ax - (ay - (ay & 1)) / 2;
  const int dx = cx - b.cube.x, dz = ay - b.cube.z, dy = (-cx - ay) - b.cube.y;
  return ((dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy) + (dz < 0 ? -dz : dz)) / 2;
}

// The shared search. `enter(n, cost)` says whether neighbour n may be entered and at what
// cost, from whichever hex; it is never asked about `start`. Returns the node of the goal, or -1.
//
// With `settleEarly` (every step the variant can take costs at least 1, so the hex distance
// never drops by more than a step costs) the search ends as soon as the goal's entry costs no
// more than the lowest priority left: nothing still open can reach the goal more cheaply, and
// entries of equal cost are never enqueued after it, so that entry is the one the search would
// take out of the queue later. The result is the same node; only the work after it is saved.
template <class Enter>
int32_t Search(HexData* start, HexData* goal, Enter&& enter, bool settleEarly = false) {
  SearchScratch& s = Scratch();
  s.Begin();
  if (!start || !goal) return -1;
  if (start != goal) {
    // The goal is entered as any other hex, whichever neighbour the step comes from: one that
    // may not be entered is never reached, and the whole search would only find that out.
    double cost = 0.0;
    if (!enter(goal, cost)) return -1;
  }
  const int32_t startSlot = s.Slot(start);
  s.nodes.push_back({start, -1, startSlot, 0.0});
  s.Improves(startSlot, 0.0);
  s.queue.Enqueue(0.0, 0);
  const HexPoint goalPos = goal->worldPosition;
  const int w = s.width(), h = s.height();
  int32_t goalNode = -1;
  double goalCost = 0.0;
  while (!s.queue.IsEmpty()) {
    if (goalNode >= 0 && goalCost <= s.queue.PeekPriority()) return goalNode;
    const int32_t index = s.queue.Dequeue();
    const SearchScratch::Node node = s.nodes[index];
    if (s.IsClosed(node.slot)) continue;
    if (node.hex == goal) return index;
    s.Close(node.slot);
    const HexPoint pos = node.hex->worldPosition;
    const bool onGrid = pos.x >= 0 && pos.y >= 0 && pos.x < w && pos.y < h;
    if (!s.queue.IsEmpty()) {
      // Hex records lie all over memory: fetch the next node's neighbours while this one is worked.
      for (HexData* n : s.nodes[s.queue.Peek()].hex->neighbors)
        if (n) {
          __builtin_prefetch(&n->worldPosition);
          __builtin_prefetch(&n->biome);
        }
    }
    for (int d = 0; d < 6; ++d) {
      HexData* n = node.hex->neighbors[static_cast<size_t>(d)];
      if (!n) continue;
      int nx = 0, ny = 0;
      int32_t nSlot = -1;
      if (onGrid) {
        nx = pos.x + kNeighborDx[pos.y & 1][d];
        ny = pos.y + kNeighborDy[d];
        if (nx >= 0 && ny >= 0 && nx < w && ny < h) nSlot = ny * w + nx;
      }
      if (nSlot >= 0 && s.IsClosed(nSlot)) continue;  // it would be dropped when it came out
      if (nSlot < 0 || n->worldPosition.x != nx || n->worldPosition.y != ny) {
        nSlot = s.Slot(n);  // not where the grid puts it: go by its own record
        nx = n->worldPosition.x;
        ny = n->worldPosition.y;
        if (s.IsClosed(nSlot)) continue;
      }
      double stepCost = 0.0;
      if (!enter(n, stepCost)) continue;
      const double total = node.cost + stepCost;
      if (!s.Improves(nSlot, total)) continue;
      const int32_t nodeIndex = static_cast<int32_t>(s.nodes.size());
      s.nodes.push_back({n, index, nSlot, total});
      s.queue.Enqueue(total + HexDistance(nx, ny, goalPos), nodeIndex);
      if (settleEarly && n == goal) {
        goalNode = nodeIndex;
        goalCost = total;
      }
    }
  }
  return -1;
}

template <class Enter>
bool LandMasses::SearchLandWith(HexData* start, HexData* goal, Enter&& enter, PathPtr& path) {
  if (RecordsOnly() || !Usable(start, goal)) return false;
  std::size_t entries = 0;
  auto done = [&](PathPtr result) {
    LastSearchEntries() = entries;
    path = std::move(result);
    return true;
  };
  const int32_t startSlot = start->worldPosition.y * width_ + start->worldPosition.x;
  const int32_t goalSlot = goal->worldPosition.y * width_ + goal->worldPosition.x;
  if (start != goal) {
    double cost = 0.0;
    if (!enter(TableHex{this, goalSlot}, cost)) return done(nullptr);
  }
  const uint32_t base = BeginCostSearch();
  const uint32_t refused = base + kRefused, open = base + kOpen, closed = base + kClosed;
  uint32_t* const stamps = costStamps_.data();
  CostCell* const cells = costCells_.data();
  int32_t* const parents = costParents_.data();
  const uint8_t* const exits = exits_.data();
  const Cube* const cube = cube_.data();
  const HexData* const* const hexes = hex_.data();
  const int gx = cube[goalSlot].x, gz = cube[goalSlot].z;
  int32_t slotStep[2][6];
  for (int p = 0; p < 2; ++p)
    for (int d = 0; d < 6; ++d) slotStep[p][d] = kNeighborDy[d] * width_ + kNeighborDx[p][d];
  auto& queue = queue_;
  queue.Clear();
  stamps[startSlot] = open;
  cells[startSlot] = CostCell{0.0, 0.0};
  parents[startSlot] = -1;
  queue.Enqueue(0.0, startSlot);
  ++entries;
  int32_t found = -1;
  while (!queue.IsEmpty()) {
    const int32_t slot = queue.Dequeue();
    if (stamps[slot] == closed) continue;
    if (slot == goalSlot) {
      found = slot;
      break;
    }
    stamps[slot] = closed;
    const double cost = cells[slot].cost;
    const int cx = cube[slot].x, cz = cube[slot].z;
    const int32_t* step = slotStep[cz & 1];
    for (unsigned e = exits[slot]; e; e &= e - 1) {
      const int d = __builtin_ctz(e);
      const int32_t next = slot + step[d];
      uint32_t& stamp = stamps[next];
      if (stamp == closed || stamp == refused) continue;
      CostCell& cell = cells[next];
      double total;
      if (stamp == open) {
        // The rule answers alike from every side: the step cost asked the first time holds.
        total = cost + cell.step;
        if (cell.cost <= total) continue;
      } else {
        double stepCost = 0.0;
        if (!enter(TableHex{this, next}, stepCost)) {
          stamp = refused;
          continue;
        }
        stamp = open;
        cell.step = stepCost;
        total = cost + stepCost;
      }
      cell.cost = total;
      parents[next] = slot;
      static constexpr int kCubeDx[6] = {0, 1, 1, 0, -1, -1}, kCubeDz[6] = {1, 0, -1, -1, 0, 1};
      const int dx = cx + kCubeDx[d] - gx, dz = cz + kCubeDz[d] - gz, dy = dx + dz;
      queue.Enqueue(total + ((dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy) + (dz < 0 ? -dz : dz)) / 2, next);
      ++entries;
    }
  }
  if (found < 0) return done(nullptr);
  std::size_t count = 1;
  for (int32_t i = found; i != startSlot; i = parents[i]) ++count;
  std::vector<HexPath<HexData>::Step> steps(count);
  for (int32_t i = found; count > 0; i = parents[i])
    steps[--count] = {const_cast<HexData*>(hexes[i]), cells[i].cost};
  return done(std::make_shared<const HexPath<HexData>>(std::move(steps)));
}

template <class Enter>
PathPtr FindPathWith(HexData* start, HexData* goal, Enter&& enter, bool settleEarly = false) {
  const int32_t node = Search(start, goal, enter, settleEarly);
  LastSearchEntries() = Scratch().nodes.size();
  if (node < 0) return nullptr;
  return MakePath(Scratch(), node);
}

}  // namespace detail
}  // namespace tarnwick::shared::hex::pathfinding
