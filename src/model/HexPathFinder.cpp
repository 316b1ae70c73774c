/*
 * Finds cheapest hex paths by trying quick land-mass answers before a full search. A plain land
 * query first asks the per-thread LandMasses whether start and goal are on different masses, then
 * searches its compact numbering, and falls back to FindPathWith over the hex records when the
 * labels cannot stand for them. Connected-land queries use just the first of these shortcuts, and
 * general and water queries go straight to the records. The labels follow the world through Sync,
 * which reads the HexChanges log and compares terrainEpoch, so it has to run before any label is
 * used. Search state is thread-local and reused, and marks carry a generation or base instead of
 * being cleared for each search.
 */
#include "model/HexPathFinder.h"

#include <algorithm>
#include <atomic>

#include "model/HexChanges.h"
#include "model/HexWorld.h"

namespace tarnwick::shared::hex::pathfinding {
namespace detail {

// Readies the shared scratch for one search. Without a world the grid is 0 by 0, so Slot sends
// each hex through ExtraSlot. Dropping extra_ is harmless to the marks, because a slot handed out
// again still carries an older generation.
void SearchScratch::Begin() {
  nodes.clear();
  queue.Clear();
  extra_.clear();
  const HexWorld* world = HexWorld::instance;
  const int w = world ? world->worldHexWidth() : 0;
  const int h = world ? world->worldHexHeight() : 0;
  if (w != width_ || h != height_) {
    width_ = w;
    height_ = h;
    marks_.assign(static_cast<std::size_t>(w) * h, Mark{});
    // New marks hold stamps of 0, so the counter must leave 0 before use; the increment below
    // makes the first generation 1.
    generation_ = 0;
  }
  if (++generation_ == 0) {  // wrapped: old marks could match again
    std::fill(marks_.begin(), marks_.end(), Mark{});
    generation_ = 1;
  }
}

// Gives a hex off the grid a slot after the grid's own, stable until the next Begin. In a 10 by 8
// world the first such hex gets 80 and the second 81.
int32_t SearchScratch::ExtraSlot(const HexData* hex) {
  auto it = extra_.find(hex);
  if (it != extra_.end()) return it->second;
  // The slot is taken from the map's size before the hex is inserted; inserting first would skip a
  // number.
  const std::size_t slot = static_cast<std::size_t>(width_) * height_ + extra_.size();
  if (slot >= marks_.size()) Grow(slot + 1);
  extra_.emplace(hex, static_cast<int32_t>(slot));
  return static_cast<int32_t>(slot);
}

void SearchScratch::Grow(std::size_t n) { marks_.resize(n, Mark{}); }

// One scratch per thread: a search started from inside another search's `enter` callback would
// wipe the outer one's nodes and queue.
SearchScratch& Scratch() {
  static thread_local SearchScratch scratch;
  return scratch;
}

namespace {
// Starts at 1, above the 0 of a fresh LandMasses. Being shared by all threads, a bump makes each
// thread's own labels stale at its next Sync.
std::atomic<uint64_t> terrainEpoch{1};

bool Enterable(BiomeEnum b) { return b != BiomeEnum::Ocean && b != BiomeEnum::Lake && b != BiomeEnum::Mountain; }
bool Enterable(const HexData* h) { return Enterable(h->biome); }
}  // namespace

LandMasses& Masses() {
  static thread_local LandMasses masses;
  return masses;
}

// Rebuilds everything from the records: grid copy, link check, flood fill, exits, then the compact
// numbering. The steps depend on each other in that order, since exits need finished masses and
// the numbering needs exits.
void LandMasses::Label() {
  const HexWorld* world = HexWorld::instance;
  world_ = world;
  epoch_ = terrainEpoch;
  changesSeen_ = HexChanges::Head();  // before the records are read: later changes are read again
  width_ = world ? world->worldHexWidth() : 0;
  height_ = world ? world->worldHexHeight() : 0;
  const size_t n = static_cast<size_t>(width_) * static_cast<size_t>(height_);
  mass_.assign(n, -1);
  hex_.assign(n, nullptr);
  biome_.assign(n, BiomeEnum::Ocean);
  labelled_ = true;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const size_t slot = static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
      const HexData* h = world->GetHexData(x, y);
      // A record that disagrees with its cell about its position is treated as absent, so Current
      // holds for every hex kept in hex_.
      if (h && (h->worldPosition.x != x || h->worldPosition.y != y)) h = nullptr;
      hex_[slot] = h;
      if (h) biome_[slot] = h->biome;
    }
  // One link that differs from the grid's, including a link where the grid has an edge or an empty
  // cell, turns the grid shortcuts off for the whole world.
  gridLinks_ = true;
  for (int y = 0; y < height_ && gridLinks_; ++y)
    for (int x = 0; x < width_ && gridLinks_; ++x) {
      const HexData* h = hex_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
      if (!h) continue;
      for (int d = 0; d < 6; ++d) {
        const int nx = x + kNeighborDx[y & 1][d], ny = y + kNeighborDy[d];
        const HexData* expected =
            nx >= 0 && ny >= 0 && nx < width_ && ny < height_
                ? hex_[static_cast<size_t>(ny) * static_cast<size_t>(width_) + static_cast<size_t>(nx)]
                : nullptr;
        if (h->neighbors[static_cast<size_t>(d)] != expected) {
          gridLinks_ = false;
          break;
        }
      }
    }
  std::vector<size_t> open;
  int32_t next = 0;
  for (size_t seed = 0; seed < n && labelled_; ++seed) {
    if (!hex_[seed] || mass_[seed] >= 0 || !Enterable(hex_[seed])) continue;
    // A slot is labelled when it is pushed, not when it is popped, so each one enters `open` at
    // most once.
    mass_[seed] = next;
    open.assign(1, seed);
    while (!open.empty() && labelled_) {
      const HexData* h = hex_[open.back()];
      open.pop_back();
      for (const HexData* nb : h->neighbors) {
        if (!nb || !Enterable(nb)) continue;
        // Labels stand for the search only where every link is on the grid and runs both ways.
        if (!Current(nb) || std::find(nb->neighbors.begin(), nb->neighbors.end(), h) == nb->neighbors.end()) {
          // Clearing the flag ends the flood and the seed loop together. With a one-way link,
          // being on one mass would no longer mean that a path exists in both directions.
          labelled_ = false;
          break;
        }
        const size_t slot = static_cast<size_t>(nb->worldPosition.y) * static_cast<size_t>(width_) +
                            static_cast<size_t>(nb->worldPosition.x);
        if (mass_[slot] < 0) {
          mass_[slot] = next;
          open.push_back(slot);
        }
      }
    }
    ++next;
  }
  exits_.assign(labelled_ ? n : 0, 0);
  cube_.assign(labelled_ ? n : 0, Cube{0, 0});
  entries_.assign(labelled_ ? n : 0, Entry{nullptr, nullptr});
  flags_.assign(labelled_ ? n : 0, 0);
  if (!labelled_) {
    Number();
    return;
  }
  for (size_t slot = 0; slot < n; ++slot) Refresh(slot);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const size_t slot = static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
      // Odd rows are shifted by half a hex, which the cube x takes out: column 5 of row 3 gives x
      // = 5 - (3 - 1) / 2 = 4 and z = 3.
      cube_[slot] = Cube{static_cast<int16_t>(x - (y - (y & 1)) / 2), static_cast<int16_t>(y)};
      // Exits are worked out for water and mountain slots too, because a search may start on a hex
      // it could not enter. Bits 0 and 2, value 5, mean that directions 0 and 2 lead to land.
      uint8_t exits = 0;
      for (int d = 0; d < 6; ++d) {
        const int nx = x + kNeighborDx[y & 1][d], ny = y + kNeighborDy[d];
        if (nx >= 0 && ny >= 0 && nx < width_ && ny < height_ &&
            mass_[static_cast<size_t>(ny) * static_cast<size_t>(width_) + static_cast<size_t>(nx)] >= 0)
          exits = static_cast<uint8_t>(exits | 1u << d);
      }
      exits_[slot] = exits;
    }
  // Cube coordinates are kept in 16 bits; larger worlds search over the records.
  if (width_ > 16000 || height_ > 16000) gridLinks_ = false;
  Number();
}

void LandMasses::Number() {
  const size_t n = exits_.size();
  local_.assign(n, -1);
  links_.clear();
  localHex_.clear();
  localCube_.clear();
  // Counting sort of the slots by mass; the slots outside every mass with an exit go last.
  int32_t masses = 0;
  for (size_t slot = 0; slot < n; ++slot) masses = std::max(masses, mass_[slot] + 1);
  // Two extra places: one for the group of exit-only slots and one because counts are stored a
  // place ahead. Masses of 3 and 2 slots plus one exit-only slot count as 0, 3, 2, 1 and sum to 0,
  // 3, 5, 6, so the groups begin at 0, 3 and 5.
  std::vector<int32_t> first(static_cast<size_t>(masses) + 2, 0);
  auto group = [&](size_t slot) -> int32_t {
    if (mass_[slot] >= 0) return mass_[slot];
    return exits_[slot] != 0 ? masses : -1;
  };
  for (size_t slot = 0; slot < n; ++slot)
    if (const int32_t g = group(slot); g >= 0) ++first[static_cast<size_t>(g) + 1];
  for (size_t g = 1; g < first.size(); ++g) first[g] += first[g - 1];
  // Must be read before the next loop over the slots, which advances `first` as it hands out
  // numbers.
  const int32_t count = first.back();
  links_.resize(static_cast<size_t>(count));
  localHex_.resize(static_cast<size_t>(count));
  localCube_.resize(static_cast<size_t>(count));
  for (size_t slot = 0; slot < n; ++slot)
    if (const int32_t g = group(slot); g >= 0) local_[slot] = first[static_cast<size_t>(g)]++;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const size_t slot = static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
      const int32_t c = local_[slot];
      if (c < 0) continue;
      const auto i = static_cast<size_t>(c);
      localHex_[i] = hex_[slot];
      localCube_[i] = cube_[slot];
      links_[i].fill(count);  // the slot past the last, closed in every search
      // Visits the set bits from the lowest up, clearing one each time: 5 gives direction 0,
      // leaves 4, gives direction 2, leaves 0.
      for (unsigned e = exits_[slot]; e; e &= e - 1) {
        const int d = __builtin_ctz(e);
        const int nx = x + kNeighborDx[y & 1][d], ny = y + kNeighborDy[d];
        // An exit bit stands for a neighbour on some mass, so it lies on the grid and has a
        // number.
        links_[i][static_cast<size_t>(d)] =
            local_[static_cast<size_t>(ny) * static_cast<size_t>(width_) + static_cast<size_t>(nx)];
      }
    }
}

// Compares enterability before overwriting the old biome. Ocean to Lake returns true, as neither
// can be entered; Ocean to enterable land returns false, and the masses must then be found again.
bool LandMasses::Refresh(std::size_t slot) {
  const HexData* h = hex_[slot];
  if (!h) return true;
  const BiomeEnum biome = h->biome;
  const bool same = Enterable(biome) == Enterable(biome_[slot]);
  biome_[slot] = biome;
  // Without labels the compact copy is empty, and the biome alone is kept up to date.
  if (entries_.size() <= slot) return same;
  entries_[slot] = Entry{h->territory, h->units.empty() ? nullptr : h->units.front()};
  // The urban kind fills the low two bits and the city bit is 4, so a railroad hex with a city
  // holds 2 | 4 = 6.
  flags_[slot] = static_cast<uint8_t>(RecordHex{const_cast<HexData*>(h)}.urban() | (h->city ? kCity : 0));
  return same;
}

// Takes the cheapest route to current labels: nothing when the log has not moved, a refresh of the
// logged slots when land stayed land, a full Label otherwise.
void LandMasses::Sync() {
  const HexWorld* world = HexWorld::instance;
  if (!world) return;
  if (world_ != world || width_ != world->worldHexWidth() || height_ != world->worldHexHeight() ||
      epoch_ != terrainEpoch) {
    Label();
    return;
  }
  const uint64_t head = HexChanges::Head();
  if (head == changesSeen_) return;
  bool relabel = false;
  const bool read = HexChanges::Read(changesSeen_, head, [&](int x, int y) {
    // Once one change calls for a relabel the rest are skipped, since Label reads every record
    // again.
    if (x >= 0 && y >= 0 && x < width_ && y < height_ && !relabel)
      relabel = !Refresh(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x));
  });
  if (!read || relabel) {
    Label();
    return;
  }
  // Moved forward only after a complete read; the Label branches set their own position.
  changesSeen_ = head;
}

bool LandMasses::Apart(const HexData* start, const HexData* goal) {
  LastSearchEntries() = 0;  // a search answered here enqueues nothing; one that runs sets its own
  if (!start || !goal || start == goal) return false;
  if (!HexWorld::instance) return false;
  Sync();
  if (!Current(start) || !Current(goal)) {
    // Not where the labels put them: the grid changed unseen, or they lie off it.
    Label();
    if (!Current(start) || !Current(goal)) return false;
  }
  if (!labelled_) return false;
  // Indexes by the hex's own position without a range check, so a hex must pass Current first.
  auto massOf = [&](const HexData* h) {
    return mass_[static_cast<size_t>(h->worldPosition.y) * static_cast<size_t>(width_) +
                 static_cast<size_t>(h->worldPosition.x)];
  };
  const int32_t target = massOf(goal);
  // The goal itself cannot be entered, and it is not the start, so no path can end there.
  if (target < 0) return true;
  if (gridLinks_) {
    // Every link is the grid's, as the land search takes them: the start's neighbours on a land
    // mass are its exits, found without reading a record.
    const HexPoint& p = start->worldPosition;
    const size_t slot = static_cast<size_t>(p.y) * static_cast<size_t>(width_) + static_cast<size_t>(p.x);
    // Exit bits are set just for neighbours inside the grid, so these coordinates need no bounds
    // check.
    for (unsigned e = exits_[slot]; e; e &= e - 1) {
      const int d = __builtin_ctz(e);
      const int nx = p.x + kNeighborDx[p.y & 1][d], ny = p.y + kNeighborDy[d];
      if (mass_[static_cast<size_t>(ny) * static_cast<size_t>(width_) + static_cast<size_t>(nx)] == target)
        return false;
    }
    return true;
  }
  // A neighbour the labels do not hold makes the answer unknown, which is reported as false so
  // that the search decides. This loop has to finish before massOf is applied to the neighbours.
  for (const HexData* nb : start->neighbors)
    if (nb && !Current(nb)) return false;
  for (const HexData* nb : start->neighbors)
    if (nb && massOf(nb) == target) return false;
  return true;
}

// Walks the chain from the goal back to the start, whose `previous` is -1: once to size the array,
// once to fill it from the end. The steps are copied out, so the path outlives the scratch's next
// Begin.
PathPtr MakePath(const SearchScratch& scratch, int32_t node) {
  std::size_t count = 0;
  for (int32_t i = node; i >= 0; i = scratch.nodes[static_cast<std::size_t>(i)].previous) ++count;
  std::vector<HexPath<HexData>::Step> steps(count);
  for (int32_t i = node; i >= 0; i = scratch.nodes[static_cast<std::size_t>(i)].previous) {
    const SearchScratch::Node& n = scratch.nodes[static_cast<std::size_t>(i)];
    steps[--count] = {n.hex, n.cost};
  }
  return std::make_shared<const HexPath<HexData>>(std::move(steps));
}

std::size_t& LastSearchEntries() {
  static thread_local std::size_t entries = 0;
  return entries;
}

}  // namespace detail

namespace {
bool IsWater(const HexData* h) { return h->biome == BiomeEnum::Ocean || h->biome == BiomeEnum::Lake; }
}  // namespace

PathPtr HexPathFinder::FindPath(HexData* start, HexData* destination) {
  return detail::FindPathWith(
      start, destination,
      [](HexData*, double& cost) {
        cost = 1.0;
        return true;
      },
      true);
}

namespace detail {

// Syncs before testing, as a Sync may change labelled_ and gridLinks_. With no world Sync returns
// early and keeps the old labels, which the comparison of world_ then rejects.
bool LandMasses::Usable(const HexData* start, const HexData* goal) {
  Sync();
  return start && goal && labelled_ && gridLinks_ && world_ == HexWorld::instance && epoch_ == terrainEpoch &&
         Current(start) && Current(goal);
}

// Costs and parents are not cleared, because a slot's cell is read only after its stamp shows that
// this search wrote it.
uint32_t LandMasses::BeginCostSearch() {
  const std::size_t n = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  if (costStamps_.size() != n) {
    costStamps_.assign(n, 0);
    costCells_.assign(n, CostCell{0.0, 0.0});
    costParents_.assign(n, -1);
    costGeneration_ = 0;
  }
  if (++costGeneration_ >= (1u << 30)) {  // stamps would wrap: old ones could match again
    std::fill(costStamps_.begin(), costStamps_.end(), 0u);
    costGeneration_ = 1;
  }
  // Four values per generation leave room for the three states: generation 1 gives base 4 and
  // stamps 5 to 7, generation 2 gives 8 and 9 to 11.
  return 4 * costGeneration_;
}

bool& RecordsOnly() {
  static thread_local bool recordsOnly = false;
  return recordsOnly;
}

// True means the question is answered, with a null `path` when no route exists; false means that
// the caller must search the records.
bool LandMasses::SearchLand(HexData* start, HexData* goal, PathPtr& path) {
  if (RecordsOnly() || !Usable(start, goal)) return false;
  auto slotOf = [&](const HexData* h) {
    return static_cast<std::size_t>(h->worldPosition.y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(h->worldPosition.x);
  };
  const int32_t startSlot = local_[slotOf(start)], goalSlot = local_[slotOf(goal)];
  if (startSlot < 0 || goalSlot < 0) {
    // A start with no exit reaches only itself; a goal outside the numbering may not be entered.
    LastSearchEntries() = 1;
    path = start == goal ? std::make_shared<const HexPath<HexData>>(std::vector<HexPath<HexData>::Step>{{start, 0.0}})
                         : nullptr;
    return true;
  }
  const std::size_t n = localHex_.size();
  if (marks_.size() != n + 1) {
    marks_.assign(n + 1, 0);
    parents_.assign(n + 1, -1);
    markBase_ = 0;
  }
  // A slot's mark, less this search's base, is 0 once closed and its cost + 1 while open (a cost
  // is below n); marks of earlier searches lie below the base and wrap to huge values. Four bytes
  // a slot keep more of the marks in the cache.
  const uint32_t stride = static_cast<uint32_t>(n) + 2;
  // For n = 1000 the stride is 1002: the first base is 1002, its marks reach at most 2002, and the
  // next base is 2004. The margin of two strides keeps an untouched 0 reading as a value above any
  // live mark even at the last base before the reset.
  if (markBase_ > UINT32_MAX - 2 * static_cast<uint64_t>(stride)) {
    std::fill(marks_.begin(), marks_.end(), 0u);
    markBase_ = 0;
  }
  markBase_ += stride;
  const uint32_t base = static_cast<uint32_t>(markBase_);
  uint32_t* const marks = marks_.data();
  int32_t* const parents = parents_.data();
  const std::array<int32_t, 6>* const links = links_.data();
  const Cube* const cube = localCube_.data();
  // As Search, with the grid standing for the links and the labels for the biomes.
  const int gx = cube[goalSlot].x, gz = cube[goalSlot].z;
  auto distance = [gx, gz](int x, int z) {
    const int dx = x - gx, dz = z - gz, dy = dx + dz;
    return ((dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy) + (dz < 0 ? -dz : dz)) / 2;
  };
  // Direction d moves the cube coordinates alike on every row.
  static constexpr int kCubeDx[6] = {0, 1, 1, 0, -1, -1}, kCubeDz[6] = {1, 0, -1, -1, 0, 1};

  // Every step costs 1 and the hex distance changes by at most 1 a step, so a hex entered
  // from one taken out at priority f goes in at f, f + 1 or f + 2: three first-in first-out
  // buckets, turned as the lowest runs empty, take entries out in the queue's order.
  // Each bucket has room for six more entries whenever a node is expanded.
  std::size_t room = ring_[0].size();
  if (room < 64) {
    room = 64;
    for (auto& r : ring_) r.resize(room);
  }
  RingEntry* ring[3] = {ring_[0].data(), ring_[1].data(), ring_[2].data()};
  std::size_t head[3] = {0, 0, 0}, tail[3] = {0, 0, 0};
  int lowest = distance(cube[startSlot].x, cube[startSlot].z);
  int bucket = 0;  // ring[bucket] holds priority `lowest`
  std::size_t pending = 0, entries = 0;
  // The slot past the last is marked closed, so blocked directions fail the same comparison as
  // closed hexes and need no test of their own.
  marks[n] = base;
  marks[startSlot] = base + 1;
  parents[startSlot] = -1;
  ring[0][tail[0]++] = RingEntry{startSlot, cube[startSlot]};
  ++pending;
  ++entries;
  int32_t found = -1;
  int goalCost = -1;
  while (pending > 0) {
    while (head[bucket] == tail[bucket]) {
      // An emptied bucket is rewound because it will next hold the priority three higher: with 5,
      // 6 and 7 in the ring, the bucket of 5 goes on to take 8.
      head[bucket] = tail[bucket] = 0;
      bucket = bucket == 2 ? 0 : bucket + 1;
      ++lowest;
    }
    // The goal's distance to itself is 0, so its priority equals its cost; once nothing lower is
    // pending, no shorter route can turn up. A start that is also the goal is caught further down
    // instead.
    if (goalCost >= 0 && goalCost <= lowest) {
      found = goalSlot;
      break;
    }
    const RingEntry taken = ring[bucket][head[bucket]++];
    const int32_t slot = taken.slot;
    --pending;
    const uint32_t mark = marks[slot] - base;
    // A hex entered again at a lower cost leaves its older entry behind, which surfaces here after
    // the better one has closed it.
    if (mark == 0) continue;  // closed
    if (slot == goalSlot) {
      found = slot;
      break;
    }
    marks[slot] = base;
    // No bucket holds more than the entries made so far.
    if (entries + 6 > room) {
      room *= 2;
      for (int r = 0; r < 3; ++r) {
        ring_[r].resize(room);
        // Resizing may move the storage, so the raw pointer is taken again.
        ring[r] = ring_[r].data();
      }
    }
    const int total = static_cast<int>(mark);  // the cost so far + 1
    // A neighbour costs this hex's cost + 1, which is `total`, and its mark is one more. From the
    // start, mark 1 gives a neighbour cost of 1 and a mark of 2.
    const uint32_t skipBelow = static_cast<uint32_t>(total) + 1;
    const int cx = taken.cube.x, cz = taken.cube.z;
    const int32_t* link = links[slot].data();
    for (int d = 0; d < 6; ++d) {
      const int32_t next = link[d];
      // Closed, or open at no more than `total`: one comparison.
      if (marks[next] - base <= skipBelow) continue;
      marks[next] = base + skipBelow;
      parents[next] = slot;
      const int nx = cx + kCubeDx[d], nz = cz + kCubeDz[d];
      const int f = total + distance(nx, nz);
      // With bucket 2 holding the lowest priority, an entry at f + 1 goes to 3, which wraps to
      // bucket 0.
      int k = bucket + (f - lowest);
      if (k > 2) k -= 3;
      ring[k][tail[k]++] = RingEntry{next, Cube{static_cast<int16_t>(nx), static_cast<int16_t>(nz)}};
      ++pending;
      ++entries;
      if (next == goalSlot) goalCost = total;
    }
  }
  LastSearchEntries() = entries;
  if (found < 0) {
    path = nullptr;
    return true;
  }
  std::size_t count = 1;
  for (int32_t i = found; i != startSlot; i = parents[i]) ++count;
  // Every step costs 1: a hex's cost so far is its place on the path.
  std::vector<HexPath<HexData>::Step> steps(count);
  for (int32_t i = found; count > 0; i = parents[i]) {
    --count;
    steps[count] = {const_cast<HexData*>(localHex_[static_cast<std::size_t>(i)]), static_cast<double>(count)};
  }
  path = std::make_shared<const HexPath<HexData>>(std::move(steps));
  return true;
}

}  // namespace detail

// Relabels nothing itself; each thread's Sync sees the new epoch and does the work at its next
// land query.
void HexPathFinder::TerrainChanged() { ++detail::terrainEpoch; }

PathPtr HexPathFinder::FindLandPath(HexData* start, HexData* destination) {
  detail::LandMasses& masses = detail::Masses();
  if (masses.Apart(start, destination)) return nullptr;
  // The return value, not the pointer, decides: a null path with true is a final answer and must
  // not start the second search.
  if (PathPtr path; masses.SearchLand(start, destination, path)) return path;
  return detail::FindPathWith(
      start, destination,
      [](HexData* n, double& cost) {
        cost = 1.0;
        return !IsWater(n) && n->biome != BiomeEnum::Mountain;
      },
      true);
}

PathPtr HexPathFinder::FindConnectedLandPath(HexData* start, HexData* destination) {
  // Improved land is a subset of the labelled land, so a negative answer from the masses holds
  // here too. SearchLand would not do, since it ignores improvements.
  if (detail::Masses().Apart(start, destination)) return nullptr;
  return detail::FindPathWith(
      start, destination,
      [](HexData* n, double& cost) {
        cost = 1.0;
        if (IsWater(n) || n->biome == BiomeEnum::Mountain) return false;
        // The goal must carry an improvement as well, but the start is not asked about.
        return n->urbanImprovement && n->urbanImprovement->type != game::UrbanImprovementTypeEnum::None;
      },
      true);
}

PathPtr HexPathFinder::FindWaterPath(HexData* start, HexData* destination) {
  return detail::FindPathWith(
      start, destination,
      [](HexData* n, double& cost) {
        cost = 1.0;
        if (IsWater(n)) return true;
        // Tested before the city, so a city on a mountain does not open the hex to ships.
        if (n->biome == BiomeEnum::Mountain) return false;
        return n->city != nullptr;
      },
      true);
}

// With a biome cost of 3.0 and a road ratio of 2.0 the step costs 1.5; without a world the ratio
// is 1 and the cost stays as it is. A step that falls below 1 this way does not meet the condition
// settleEarly sets.
double HexPathFinder::land_distance(const HexData* /*from*/, const HexData* to) {
  double cost = HexWorld::GetLandCostFromBiomeForPathfinding(to->biome);
  if (to->urbanImprovement) {
    const HexWorld* world = HexWorld::instance;
    if (to->urbanImprovement->type == game::UrbanImprovementTypeEnum::Roads)
      cost /= static_cast<double>(world ? world->roadRatio : 1.0f);
    else if (to->urbanImprovement->type == game::UrbanImprovementTypeEnum::Railroads)
      cost /= static_cast<double>(world ? world->railRoadRatio : 1.0f);
  }
  return cost;
}

bool HexPathFinder::PathTraverseOcean(const HexPath<HexData>& path) {
  for (const HexData* h : path)
    if (h->biome == BiomeEnum::Ocean) return true;
  return false;
}

// A null path, meaning that no route was found, crosses no ocean.
bool HexPathFinder::PathTraverseOcean(const PathPtr& path) { return path && PathTraverseOcean(*path); }

}  // namespace tarnwick::shared::hex::pathfinding
