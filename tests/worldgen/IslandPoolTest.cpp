#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "worldgen/Graph.h"
#include "worldgen/HexMap.h"
#include "worldgen/IslandPool.h"

using namespace tarnwick::shared::hex;
using namespace tarnwick::shared::hex::generator::map;

namespace {

// What a map's graph holds, element by element, links as indexes.
std::vector<double> GraphOf(const HexMap& map) {
  std::vector<double> out;
  const auto index = [](const auto* p) { return p ? static_cast<double>(p->index) : -1.0; };
  for (const auto& c : map.centers) {
    out.insert(out.end(), {static_cast<double>(c->index), c->point.x, c->point.y, c->elevation, c->moisture,
                           static_cast<double>(c->biome), static_cast<double>(c->water)});
    for (const Center* n : c->neighbors) out.push_back(index(n));
    for (const Edge* e : c->borders) out.push_back(index(e));
    for (const Corner* k : c->corners) out.push_back(index(k));
  }
  for (const auto& k : map.corners) {
    out.insert(out.end(), {k->point.x, k->point.y, k->elevation, k->moisture, static_cast<double>(k->river),
                           index(k->downslope), static_cast<double>(k->border)});
    for (const Center* c : k->touches) out.push_back(index(c));
    for (const Edge* e : k->protrudes) out.push_back(index(e));
    for (const Corner* a : k->adjacent) out.push_back(index(a));
  }
  for (const auto& e : map.edges)
    out.insert(out.end(), {index(e->d0), index(e->d1), index(e->v0), index(e->v1), e->midpoint.x,
                           e->midpoint.y, static_cast<double>(e->river)});
  return out;
}

IslandPool::Key KeyOf(HexMapSizeEnum size, uint32_t seed) {
  IslandPool::Key k;
  k.tileSize = 20.0f;
  k.seed = seed;
  k.islandSeed = seed * 7 + 1;
  k.shape = seed % 2 ? HexMapShapeEnum::Radial : HexMapShapeEnum::Perlin;
  k.islandFactor = k.shape == HexMapShapeEnum::Perlin ? 0.35f : 1.07f;
  k.size = size;
  return k;
}

}  // namespace

// The largest maps are copied in pieces that idle workers take: the very graph that one thread
// alone makes, however many workers share it.
TEST(worldgen, AMapSharedAmongWorkersIsTheOneBuiltAlone) {
  const std::vector<IslandPool::Key> keys = {KeyOf(HexMapSizeEnum::ExtraLarge, 3),
                                             KeyOf(HexMapSizeEnum::ExtraLarge, 4),
                                             KeyOf(HexMapSizeEnum::Large, 5), KeyOf(HexMapSizeEnum::Small, 6)};
  std::vector<std::vector<double>> alone;
  IslandPool::SetThreads(0);
  for (const IslandPool::Key& k : keys) {
    HexMap map(k.tileSize, glm::vec2(0.0f), HexPoint(0, 0), nullptr, k.seed, k.islandSeed, k.shape,
               k.islandFactor, k.size, nullptr, k.randomBiome);
    map.Generate();
    alone.push_back(GraphOf(map));
  }
  for (const int workers : {1, 3, 8}) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    IslandPool::SetThreads(workers);
    // The shared pool: its workers are the ones that take the pieces.
    IslandPool& pool = IslandPool::Shared();
    pool.Start(nullptr, keys);
    for (size_t i = 0; i < keys.size(); ++i) {
      const auto map = pool.Take(nullptr, keys[i]);
      ASSERT_NE(map, nullptr);
      EXPECT_TRUE(GraphOf(*map) == alone[i]) << "map " << i;
    }
    pool.Clear();
  }
  IslandPool::SetThreads(-1);
}

// Every piece runs once, on the caller alone when no worker is there; a piece that throws does
// not keep the others from running, and its error reaches the caller.
TEST(worldgen, SharedPiecesAllRunAndTheirErrorReachesTheCaller) {
  std::vector<std::atomic<int>> runs(37);
  IslandPool::Share(37, [&](int i) { ++runs[static_cast<size_t>(i)]; });
  for (const auto& r : runs) EXPECT_EQ(r.load(), 1);
  std::atomic<int> ran{0};
  EXPECT_THROW(IslandPool::Share(5,
                                 [&](int i) {
                                   ++ran;
                                   if (i == 2) throw std::runtime_error("piece 2");
                                 }),
               std::runtime_error);
  EXPECT_EQ(ran.load(), 5);
  IslandPool::Share(0, [](int) { FAIL() << "no piece to run"; });
}

namespace {
// A map's pieces where the first, run by the map's own worker, waits for the second to have run
// elsewhere: with one worker, only a thread waiting for maps can be that other thread.
std::atomic<bool> secondRan{false};
std::thread::id secondRanOn;
void ShareTwoPieces(HexMap&) {
  IslandPool::Share(2, [](int i) {
    if (i == 1) {
      secondRanOn = std::this_thread::get_id();
      secondRan = true;
      return;
    }
    for (int wait = 0; wait < 5000 && !secondRan; ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
}
}  // namespace

// The thread that waits for maps is an idle core: it runs the open pieces of the maps in the
// making instead of only waiting.
TEST(worldgen, AThreadWaitingForMapsRunsTheirOpenPieces) {
  secondRan = false;
  IslandPool::SetThreads(1);
  IslandPool& pool = IslandPool::Shared();
  pool.Start(nullptr, {KeyOf(HexMapSizeEnum::Small, 8)}, ShareTwoPieces);
  EXPECT_EQ(pool.WaitForMore(nullptr, 0), 1u);
  EXPECT_TRUE(secondRan.load());
  EXPECT_EQ(secondRanOn, std::this_thread::get_id());
  pool.Clear();
  IslandPool::SetThreads(-1);
}
