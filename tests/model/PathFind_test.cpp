#include <gtest/gtest.h>

#include <memory>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "model/GameRecords.h"
#include "model/HexChanges.h"
#include "model/HexPathFinder.h"
#include "model/HexWorld.h"

namespace {

using tarnwick::shared::hex::BiomeEnum;
using tarnwick::shared::hex::HexData;
using tarnwick::shared::hex::HexPoint;
using tarnwick::shared::hex::HexTypeEnum;
using tarnwick::shared::hex::HexWorld;
using tarnwick::shared::hex::pathfinding::HexPath;
using tarnwick::shared::hex::pathfinding::HexPathFinder;
using tarnwick::shared::hex::pathfinding::PathPtr;
using tarnwick::shared::hex::pathfinding::PriorityQueue;
using tarnwick::shared::hex::pathfinding::RisingQueue;

// A world drawn as text, rows from 0 up: '.' Plain, '~' Ocean, 'l' Lake, '^' Mountain,
// 'r' Plain with a road, 'c' Plain holding a city (marked with a dummy pointer).
class PathWorld {
 public:
  explicit PathWorld(const std::vector<std::string>& rows) {
    road->type = tarnwick::shared::game::UrbanImprovementTypeEnum::Roads;
    const int h = static_cast<int>(rows.size());
    const int w = static_cast<int>(rows.front().size());
    world.InitHexWorld(20.0f);
    world.InitGrid(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const char c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
        BiomeEnum b = c == '~'   ? BiomeEnum::Ocean
                      : c == 'l' ? BiomeEnum::Lake
                      : c == '^' ? BiomeEnum::Mountain
                                 : BiomeEnum::Plain;
        auto hex = std::make_shared<HexData>(x, y, nullptr, HexTypeEnum::SevenVertices, b);
        if (c == 'r') hex->SetUrbanImprovement(road);
        if (c == 'c') hex->SetCity(reinterpret_cast<tarnwick::shared::game::City*>(&cityMark));
        world.SetHexData(hex);
      }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int d = 0; d < 6; ++d) {
          HexPoint o = HexData::NeighborOffset(d, (y & 1) == 1);
          At(x, y)->neighbors[static_cast<size_t>(d)] = world.GetHexData(x + o.x, y + o.y);
        }
    previous = HexWorld::instance;
    HexWorld::instance = &world;
  }
  ~PathWorld() { HexWorld::instance = previous; }

  HexData* At(int x, int y) { return world.GetHexData(x, y); }

  HexWorld world;

 private:
  HexWorld* previous = nullptr;
  char cityMark = 0;
  std::shared_ptr<tarnwick::shared::game::UrbanImprovementType> road =
      std::make_shared<tarnwick::shared::game::UrbanImprovementType>();
};

// Lists positions from start to goal. A null path gives an empty list, so two missing paths
// compare equal.
std::vector<HexPoint> Points(const PathPtr& path) {
  std::vector<HexPoint> out;
  if (path)
    for (HexData* h : path->GetPath()) out.push_back(h->worldPosition);
  return out;
}

// Values leave by priority, and equals in the order they came: 5 at 0.5, then 2, 4, 7 at 1.0, then
// 1, 3, 6 at 2.0.
TEST(model, PathFindQueueIsLowestFirstThenFirstIn) {
  PriorityQueue<double, int> q;
  const std::pair<double, int> entries[] = {{2.0, 1}, {1.0, 2}, {2.0, 3}, {1.0, 4},
                                            {0.5, 5}, {2.0, 6}, {1.0, 7}};
  for (auto [p, v] : entries) q.Enqueue(p, v);
  std::vector<int> out;
  while (!q.IsEmpty()) out.push_back(q.Dequeue());
  EXPECT_EQ(out, (std::vector<int>{5, 2, 4, 7, 1, 3, 6}));

  // Interleaved: a value enqueued later at an equal priority still waits its turn.
  q.Enqueue(1.0, 1);
  q.Enqueue(1.0, 2);
  EXPECT_EQ(q.Dequeue(), 1);
  q.Enqueue(1.0, 3);
  q.Enqueue(0.0, 4);
  EXPECT_EQ(q.Dequeue(), 4);
  EXPECT_EQ(q.Dequeue(), 2);
  EXPECT_EQ(q.Dequeue(), 3);
  EXPECT_TRUE(q.IsEmpty());
}

// Against a stable sort of everything enqueued so far, with dequeues mixed in and the queue
// cleared and reused between rounds. The rising queue is fed as a search feeds it: mostly
// near the lowest priority taken, sometimes far above it (a costly step), now and then below.
template <class Queue>
void ExpectStableOrder(uint32_t seed, bool rising) {
  std::mt19937 rng(seed);
  Queue q;
  for (int round = 0; round < 20; ++round) {
    std::vector<std::pair<double, int>> pending;  // in enqueue order
    int next = 0;
    double low = 0.0;
    for (int op = 0; op < 400; ++op) {
      if (pending.empty() || rng() % 3 != 0) {
        double p = static_cast<double>(rng() % 12) * 0.5;
        if (rising) {
          const unsigned kind = rng() % 20;
          p = low + (kind == 0 ? 70.0 + rng() % 400 : kind == 1 ? -0.25 : static_cast<double>(rng() % 40) / 3.0);
          if (p < 0) p = 0;
        }
        q.Enqueue(p, next);
        pending.emplace_back(p, next++);
      } else {
        auto best = pending.begin();
        for (auto it = pending.begin(); it != pending.end(); ++it)
          if (it->first < best->first) best = it;
        ASSERT_EQ(q.Dequeue(), best->second) << "round " << round << " op " << op;
        low = best->first;
        pending.erase(best);
      }
      ASSERT_EQ(q.Count(), pending.size());
    }
    q.Clear();
    EXPECT_TRUE(q.IsEmpty());
  }
}

TEST(model, PathFindQueueMatchesAStableOrder) {
  ExpectStableOrder<PriorityQueue<double, int>>(3, false);
  ExpectStableOrder<PriorityQueue<double, int>>(4, true);
  ExpectStableOrder<RisingQueue<int>>(3, false);
  ExpectStableOrder<RisingQueue<int>>(4, true);
  ExpectStableOrder<RisingQueue<int>>(5, true);
}

// Extending a path, twice from the same one, leaves it as it was.
TEST(model, PathFindPathExtendsWithoutChangingItsPrefix) {
  PathWorld w({"...."});
  auto start = HexPath<HexData>::Start(w.At(0, 0));
  // Costs add up along the chain: 0 + 2.5 for two, then + 1.0 = 3.5 for three and + 4.0 = 6.5 for
  // branch.
  auto two = start->AddStep(w.At(1, 0), 2.5);
  auto three = two->AddStep(w.At(2, 0), 1.0);
  auto branch = two->AddStep(w.At(3, 0), 4.0);
  EXPECT_EQ(three->PreviousSteps()->GetPath(), two->GetPath());
  EXPECT_EQ(branch->PreviousSteps()->GetPath(), two->GetPath());
  EXPECT_DOUBLE_EQ(three->PreviousSteps()->TotalCost, 2.5);
  EXPECT_EQ(two->Count(), 2u);
  EXPECT_EQ(two->LastStep, w.At(1, 0));
  EXPECT_DOUBLE_EQ(branch->TotalCost, 6.5);
  EXPECT_DOUBLE_EQ(three->TotalCost, 3.5);
  EXPECT_EQ(three->GetPath(), (std::vector<HexData*>{w.At(0, 0), w.At(1, 0), w.At(2, 0)}));
  EXPECT_EQ(three->GetPathInverted(), (std::vector<HexData*>{w.At(2, 0), w.At(1, 0), w.At(0, 0)}));
  std::vector<HexData*> walked(three->begin(), three->end());
  EXPECT_EQ(walked, three->GetPathInverted());
  EXPECT_EQ(start->PreviousSteps(), nullptr);
  EXPECT_DOUBLE_EQ(start->TotalCost, 0.0);
}

// With equal step costs the neighbour order 0..5 decides between equally short routes.
TEST(model, PathFindTiesGoToTheFirstEnqueued) {
  PathWorld w({".....", ".....", "....."});
  PathPtr path = HexPathFinder::FindPath(w.At(0, 0), w.At(2, 2));
  // From (0, 0) direction 0 is (0, 1) and direction 1 is (1, 0): both lie on a shortest route.
  EXPECT_EQ(Points(path), (std::vector<HexPoint>{{0, 0}, {0, 1}, {1, 2}, {2, 2}}));
  EXPECT_DOUBLE_EQ(path->TotalCost, 3.0);
}

TEST(model, PathFindPlainVariants) {
  //            0123456
  PathWorld w({"..~c~..",    // row 0: a coastal city at (3, 0) between two seas
               ".^~.~r.",    // row 1
               "...l..r",    // row 2
               "rrrr..."});  // row 3
  // The length counts hexes with both ends, and a step costs 1, so 10 hexes cost 9. The long land
  // route goes down the left side to row 3, passes below the lake at (3, 2) and climbs through (5,
  // 1). The start is not held to the entry rule: one land case starts on the sea at (2, 0) and is
  // already at its goal, and the first road case starts on (0, 2), which has no road.
  struct Case {
    const char* name;
    PathPtr (*find)(HexData*, HexData*);
    HexPoint from, to;
    size_t length;  // 0: no path
  } cases[] = {
      {"anything goes", &HexPathFinder::FindPath, {0, 0}, {6, 0}, 7},
      {"land goes round water and mountains", &HexPathFinder::FindLandPath, {0, 0}, {6, 0}, 10},
      {"land never reaches water", &HexPathFinder::FindLandPath, {0, 0}, {2, 0}, 0},
      {"land starting on its goal", &HexPathFinder::FindLandPath, {2, 0}, {2, 0}, 1},
      {"ships cross an isthmus through a city", &HexPathFinder::FindWaterPath, {2, 0}, {4, 0}, 3},
      {"ships land only in cities", &HexPathFinder::FindWaterPath, {2, 1}, {0, 0}, 0},
      {"roads only", &HexPathFinder::FindConnectedLandPath, {0, 2}, {3, 3}, 5},
      {"roads do not connect", &HexPathFinder::FindConnectedLandPath, {0, 3}, {6, 2}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PathPtr path = c.find(w.At(c.from.x, c.from.y), w.At(c.to.x, c.to.y));
    if (c.length == 0) {
      EXPECT_EQ(path, nullptr);
      continue;
    }
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->Count(), c.length);
    EXPECT_EQ(path->GetPath().front(), w.At(c.from.x, c.from.y));
    EXPECT_EQ(path->LastStep, w.At(c.to.x, c.to.y));
    EXPECT_DOUBLE_EQ(path->TotalCost, static_cast<double>(c.length - 1));
  }
}

TEST(model, PathFindTraverseOceanIgnoresLakes) {
  PathWorld w({".l.", "...", ".~."});
  PathPtr lake = HexPathFinder::FindPath(w.At(0, 0), w.At(2, 0));
  ASSERT_NE(lake, nullptr);
  ASSERT_EQ(lake->Count(), 3u);  // through the lake
  EXPECT_FALSE(HexPathFinder::PathTraverseOcean(lake));
  PathPtr sea = HexPathFinder::FindWaterPath(w.At(1, 2), w.At(1, 2));
  EXPECT_TRUE(HexPathFinder::PathTraverseOcean(sea));
  EXPECT_FALSE(HexPathFinder::PathTraverseOcean(PathPtr()));
}

TEST(model, PathFindLandCostFollowsRoads) {
  PathWorld w({".r^~"});
  // Entering open land costs 10, and a road divides that by this ratio: 10 / 4 = 2.5. The
  // mountain's 10000 and the ocean's 1000 below are high costs, not refusals.
  w.world.roadRatio = 4.0f;
  EXPECT_DOUBLE_EQ(HexPathFinder::land_distance(nullptr, w.At(0, 0)), 10.0);
  EXPECT_DOUBLE_EQ(HexPathFinder::land_distance(nullptr, w.At(1, 0)), 2.5);
  EXPECT_DOUBLE_EQ(HexPathFinder::land_distance(nullptr, w.At(2, 0)), 10000.0);
  EXPECT_DOUBLE_EQ(HexPathFinder::land_distance(nullptr, w.At(3, 0)), 1000.0);
}

// Breadth-first distances over the same neighbour links and entry rule.
int ReferenceSteps(HexData* from, HexData* to, bool (*enter)(const HexData*)) {
  std::vector<std::pair<HexData*, int>> seen{{from, 0}};
  std::queue<std::pair<HexData*, int>> open;
  open.push({from, 0});
  while (!open.empty()) {
    auto [h, d] = open.front();
    open.pop();
    if (h == to) return d;
    for (HexData* n : h->neighbors) {
      if (!n || !enter(n)) continue;
      bool known = false;
      for (auto& s : seen) known = known || s.first == n;
      if (known) continue;
      // Marked when queued, not when taken out, so a hex reached from two sides is queued once and
      // keeps its shorter distance.
      seen.push_back({n, d + 1});
      open.push({n, d + 1});
    }
  }
  return -1;
}

TEST(model, PathFindMatchesBreadthFirstOnRandomGrids) {
  std::mt19937 rng(7);
  for (int trial = 0; trial < 60; ++trial) {
    const int wdt = 3 + static_cast<int>(rng() % 8), hgt = 3 + static_cast<int>(rng() % 8);
    std::vector<std::string> rows(static_cast<size_t>(hgt), std::string(static_cast<size_t>(wdt), '.'));
    for (auto& row : rows)
      for (char& c : row) c = (rng() % 4 == 0) ? '^' : '.';
    PathWorld w(rows);
    HexData* from = w.At(static_cast<int>(rng() % wdt), static_cast<int>(rng() % hgt));
    HexData* to = w.At(static_cast<int>(rng() % wdt), static_cast<int>(rng() % hgt));
    PathPtr path = HexPathFinder::FindLandPath(from, to);
    const int expected =
        ReferenceSteps(from, to, [](const HexData* h) { return h->biome == BiomeEnum::Plain; });
    SCOPED_TRACE(trial);
    if (expected < 0) {
      EXPECT_EQ(path, nullptr);
      continue;
    }
    ASSERT_NE(path, nullptr);
    EXPECT_DOUBLE_EQ(path->TotalCost, expected);
    EXPECT_EQ(path->Count(), static_cast<size_t>(expected) + 1);
    const auto steps = path->GetPath();
    // Several routes can tie for shortest, and the reference gives a distance alone. So the path
    // is checked for its length and for steps that are real links, not against one fixed route.
    for (size_t i = 1; i < steps.size(); ++i) {
      bool linked = false;
      for (HexData* n : steps[i - 1]->neighbors) linked = linked || n == steps[i];
      EXPECT_TRUE(linked);
    }
  }
}

}  // namespace

// The land masses and the search over them return what the search over the hex records does,
// ties included, and nothing when no land path exists: on small broken worlds, and on large
// open ones where long paths tie at every step and priorities run far from the start's.
TEST(model, PathFindLandMassesKeepTheSearchResult) {
  std::mt19937 rng(5);
  // The first kind has sides of 4 to 13 with 4 plain hexes in 7, so the land breaks up. The second
  // has sides of 30 to 59 with 11 in 13, so it stays largely open.
  struct Kind {
    int trials, smallest, spread;
    std::string terrain;  // drawn from evenly
  } kinds[] = {{60, 4, 10, "....~^l"}, {6, 30, 30, "...........~^"}};
  int trial = 0;
  for (const Kind& kind : kinds)
    for (int t = 0; t < kind.trials; ++t, ++trial) {
      SCOPED_TRACE(trial);
      const int w = kind.smallest + static_cast<int>(rng() % static_cast<unsigned>(kind.spread));
      const int h = kind.smallest + static_cast<int>(rng() % static_cast<unsigned>(kind.spread));
      std::vector<std::string> rows(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '.'));
      for (auto& row : rows)
        for (char& c : row) c = kind.terrain[rng() % kind.terrain.size()];
      PathWorld world(rows);
      for (int q = 0; q < 10; ++q) {
        HexData* from = world.At(static_cast<int>(rng() % w), static_cast<int>(rng() % h));
        HexData* to = world.At(static_cast<int>(rng() % w), static_cast<int>(rng() % h));
        // The expected route comes from the general search, whose callback sets the cost of
        // entering a hex and returns whether it may be entered at all. The rule here must stay the
        // same as FindLandPath's, or the comparison means nothing.
        const PathPtr records =
            tarnwick::shared::hex::pathfinding::detail::FindPathWith(from, to, [](HexData* n, double& cost) {
              cost = 1.0;
              return n->biome == BiomeEnum::Plain;
            });
        const PathPtr fast = HexPathFinder::FindLandPath(from, to);
        ASSERT_EQ(fast == nullptr, records == nullptr);
        // Whole routes are compared, so a different choice between equally short ones fails even
        // though its cost is right.
        EXPECT_EQ(Points(fast), Points(records));
      }
    }
}

TEST(model, PathFindLandMassesFollowTerrainChanges) {
  //            01234
  PathWorld w({"..^..", "..^..", "..^..", "..^.l"});
  HexData* left = w.At(0, 0);
  EXPECT_EQ(HexPathFinder::FindLandPath(left, w.At(4, 0)), nullptr);
  // A pass opens in the wall: told, the next search goes through it.
  w.At(2, 1)->SetBiome(BiomeEnum::Plain);
  HexPathFinder::TerrainChanged();
  PathPtr through = HexPathFinder::FindLandPath(left, w.At(4, 0));
  ASSERT_NE(through, nullptr);
  EXPECT_NE(std::find(through->begin(), through->end(), w.At(2, 1)), through->end());
  // The pass closes again, untold: no path is ever returned over the mountain.
  w.At(2, 1)->SetBiome(BiomeEnum::Mountain);
  EXPECT_EQ(HexPathFinder::FindLandPath(left, w.At(4, 0)), nullptr);
  // A goal that was a lake and is land now, untold: the labels around it are taken again.
  EXPECT_EQ(HexPathFinder::FindLandPath(w.At(3, 3), w.At(4, 3)), nullptr);
  w.At(4, 3)->SetBiome(BiomeEnum::Plain);
  PathPtr ashore = HexPathFinder::FindLandPath(w.At(3, 3), w.At(4, 3));
  ASSERT_NE(ashore, nullptr);
  EXPECT_EQ(ashore->Count(), 2u);
}

// A writer takes its entry's number before it stores the entry: a reader that comes in between
// must find that entry lost (and take everything anew), never read whatever the slot held, even
// for the first change a process makes.
TEST(model, HexChangesNeverReadAnEntryNotYetWritten) {
  using tarnwick::shared::hex::HexChanges;
  int seen = 0;
  auto count = [&](int, int) { ++seen; };
  const uint64_t next = HexChanges::Head();
  EXPECT_FALSE(HexChanges::Read(next, next + 1, count));
  EXPECT_EQ(seen, 0);
  HexChanges::Record(5, 7);
  int x = -1, y = -1;
  EXPECT_TRUE(HexChanges::Read(next, next + 1, [&](int hx, int hy) {
    x = hx;
    y = hy;
  }));
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 7);
  // The entry after it is still unwritten.
  EXPECT_FALSE(HexChanges::Read(next + 1, next + 2, count));
  EXPECT_EQ(seen, 0);
}

// The plain land search stamps its marks on a base that moves by the world's hex count + 2 each
// search and starts again before 32 bits run out. On 302 x 217 hexes that step is 2^16, so
// 2^16 searches after the first the base would come round to its value again, and the first
// search's marks, untouched since, would read as this one's.
TEST(model, PathFindLandSearchesStayRightPastTheirMarksRunningOut) {
  PathWorld world(std::vector<std::string>(217, std::string(302, '.')));
  auto records = [](HexData* from, HexData* to) {
    return tarnwick::shared::hex::pathfinding::detail::FindPathWith(from, to, [](HexData* n, double& cost) {
      cost = 1.0;
      return n->biome == BiomeEnum::Plain;
    });
  };
  HexData* from = world.At(2, 2);
  HexData* to = world.At(12, 9);
  const auto expected = Points(records(from, to));
  ASSERT_EQ(Points(HexPathFinder::FindLandPath(from, to)), expected);
  for (int q = 1; q < 65536; ++q) {
    HexData* far = world.At(200 + q % 90, 100 + q % 101);
    ASSERT_NE(HexPathFinder::FindLandPath(far, world.At(201 + q % 90, 100 + q % 101)), nullptr);
  }
  EXPECT_EQ(Points(HexPathFinder::FindLandPath(from, to)), expected);
}
