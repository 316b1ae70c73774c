/*
 * Checks how requested island counts are raised and how blocks are then laid out on a square grid
 * of cells. Blocks rebuilds the list of islands from the finished grid alone, so the count that a
 * layout returns is compared with what really stands there. Many tests run over a range of seeds
 * because a layout depends on its draws, and a requested block may find no room.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "worldgen/WorldLayout.h"

using namespace tarnwick::shared::hex;
using tarnwick::shared::utils::Random;

namespace {

// Every laid-out cell belongs to one whole, aligned square block of its size. Returns the blocks
// per size, or fails the test.
std::map<HexMapSizeEnum, int> Blocks(const WorldLayout& layout) {
  const int n = layout.N;
  std::vector<std::vector<bool>> taken(static_cast<size_t>(n),
                                       std::vector<bool>(static_cast<size_t>(n), false));
  std::map<HexMapSizeEnum, int> blocks;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const HexMapSizeEnum v = layout.At(x, y);
      // The scan goes row by row, so the first cell not yet taken is the lowest corner of its
      // block. Marking the whole block keeps its other cells from being counted again, and lets
      // equal blocks side by side count separately.
      if (v == HexMapSizeEnum::Nothing || taken[x][y]) continue;
      const int s = BlockCells(v);
      EXPECT_LE(x + s, n);
      EXPECT_LE(y + s, n);
      // The expectations above don't stop the test, so the loops keep their own bounds and a block
      // that sticks out fails without reading past the grid.
      for (int j = 0; j < s && y + j < n; ++j)
        for (int i = 0; i < s && x + i < n; ++i) {
          EXPECT_EQ(layout.At(x + i, y + j), v) << "cell " << x + i << "," << y + j;
          EXPECT_FALSE(taken[x + i][y + j]);
          taken[x + i][y + j] = true;
        }
      ++blocks[v];
    }
  return blocks;
}

int Total(const std::map<HexMapSizeEnum, int>& blocks) {
  int t = 0;
  for (const auto& [size, count] : blocks) t += count;
  return t;
}

}  // namespace

TEST(worldgen, IslandCountsRaiseThinCovers) {
  struct Case {
    int xl, l, m, s;
    bool random;
    // Cover is counted in cells: 64 for an extra large island, 16 for a large, 4 for a medium, 1
    // for a small. Below 32 the counts grow once by 1 large, 2 medium and 4 small, so 0/1/3/3 with
    // 16 + 12 + 3 = 31 becomes 0/2/5/7. All zeros ask for a random layout instead.
    IslandCounts expected;
  } cases[] = {
      {0, 0, 0, 0, true, {0, 0, 0, 0}},  {0, 0, 0, 1, false, {0, 1, 2, 5}},  // cover 1 becomes 29
      {0, 1, 3, 3, false, {0, 2, 5, 7}},                                     // cover 31, still thin
      {0, 2, 0, 0, false, {0, 2, 0, 0}},                                     // cover 32 stays
      {1, 0, 0, 0, false, {1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // Made anew for each case, because the call writes the raised counts back into it.
    HexWorldParam param(false);
    param.numExtraBigIslands = c.xl;
    param.numBigIslands = c.l;
    param.numMedIslands = c.m;
    param.numSmallIslands = c.s;
    IslandCounts counts;
    EXPECT_EQ(ChooseIslandCounts(param, counts), c.random);
    EXPECT_EQ(counts.nbExtraLarge, c.expected.nbExtraLarge);
    EXPECT_EQ(counts.nbLarge, c.expected.nbLarge);
    EXPECT_EQ(counts.nbMedium, c.expected.nbMedium);
    EXPECT_EQ(counts.nbSmall, c.expected.nbSmall);
    // The raised counts stay in the parameters.
    EXPECT_EQ(param.numBigIslands, c.expected.nbLarge);
    EXPECT_EQ(param.numSmallIslands, c.expected.nbSmall);
  }
}

TEST(worldgen, ReliefVerticesPerLevel) {
  // With n = 2^level these are 3n(n + 1) + 1; level 2 has n = 4 and gives 3 * 4 * 5 + 1 = 61.
  const int expected[] = {7, 19, 61, 217};
  for (int level = 0; level < 4; ++level) EXPECT_EQ(NumVerticesPerMountain(level), expected[level]);
}

TEST(worldgen, RequestedLayoutPlacesTheRaisedCover) {
  // One Small requested in the smallest world: 1 Large, 2 Medium and 5 Small are laid out.
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    Random random(seed);
    WorldLayout layout(8, random);
    const int placed = layout.GenerateCustom({0, 1, 2, 5});
    const auto blocks = Blocks(layout);
    EXPECT_EQ(placed, Total(blocks)) << "seed " << seed;
    // Large may be missing from the map when its attempt found no room, and at() would throw then.
    // The five Small ones must be there for every seed.
    EXPECT_LE(blocks.count(HexMapSizeEnum::Large) ? blocks.at(HexMapSizeEnum::Large) : 0, 1);
    EXPECT_EQ(blocks.at(HexMapSizeEnum::Small), 5) << "seed " << seed;
  }
}

TEST(worldgen, ExtraLargeFitsOnlyAtTheFirstCellOfASmallWorld) {
  int fitted = 0, missed = 0;
  for (uint32_t k = 0; k < 400; ++k) {
    // The first draw is proportional to a small seed: even 400 * 16807 is about 0.3 percent of
    // 2^31, so seeds 1 to 400 would all pick cell 0 and never test a miss.
    const uint32_t seed = 1 + k * 5000011u;  // small seeds all start near 0
    Random probe(seed);
    const bool atZero = probe.NextUIntRange(0, 63) == 0;
    Random random(seed);
    WorldLayout layout(8, random);
    const int placed = layout.GenerateCustom({1, 0, 0, 0});
    EXPECT_EQ(placed, atZero ? 1 : 0) << "seed " << seed;
    // A block that does not fit spends its attempt with no second draw.
    EXPECT_EQ(random.seed, probe.seed) << "seed " << seed;
    if (placed) {
      EXPECT_EQ(layout.At(7, 7), HexMapSizeEnum::ExtraLarge);
      EXPECT_TRUE(layout._freeMap.empty());
    }
    (atZero ? fitted : missed)++;
  }
  EXPECT_GT(fitted, 0);
  EXPECT_GT(missed, 0);
}

TEST(worldgen, LayoutsStopWhenTheWorldIsFull) {
  Random random(5);
  WorldLayout layout(8, random);
  EXPECT_EQ(layout.GenerateCustom({0, 0, 0, 100}), 64);
  EXPECT_TRUE(layout._freeMap.empty());

  // Requested blocks that fill the world end the layout at once: no Small is placed.
  Random full(3);
  WorldLayout blocks(8, full);
  // Sixteen Medium blocks of 4 cells would just fill the 64 cells, but some may find no room,
  // hence the condition below.
  const int placed = blocks.GenerateCustom({0, 0, 16, 10});
  EXPECT_EQ(placed, Total(Blocks(blocks)));
  if (blocks._freeMap.empty()) {
    EXPECT_EQ(Blocks(blocks).count(HexMapSizeEnum::Small), 0u);
  }
}

TEST(worldgen, RandomLayoutCountsEachBlockOnce) {
  for (uint32_t seed = 1; seed <= 30; ++seed)
    for (int n : {8, 12, 16}) {
      Random random(seed);
      WorldLayout layout(n, random);
      const int placed = layout.GenerateRandom();
      EXPECT_EQ(placed, Total(Blocks(layout))) << "seed " << seed << " size " << n;
      // An empty free map doesn't mean that every cell has an island: cells can be used up and
      // still hold Nothing, as the zeros in the pinned random picture show.
      EXPECT_TRUE(layout._freeMap.empty());
    }
}

TEST(worldgen, LayoutsRepeatForASeed) {
  // The draw order is shared by every device that rebuilds a world: pin one of each layout.
  const auto picture = [](const WorldLayout& layout) {
    std::string s;
    for (int y = 0; y < layout.N; ++y)
      for (int x = 0; x < layout.N; ++x) s += static_cast<char>('0' + static_cast<int>(layout.At(x, y)));
    return s;
  };
  Random a(12345);
  WorldLayout random(8, a);
  const int randomCount = random.GenerateRandom();
  // A new generator with the same seed, because the first layout has already moved the other one
  // on.
  Random b(12345);
  WorldLayout custom(8, b);
  const int customCount = custom.GenerateCustom({0, 1, 2, 5});
  EXPECT_EQ(randomCount, 27);
  EXPECT_EQ(picture(random), "0111002200100022111220100112201100011111220102202200122010011100");
  // Only 6 of the 8 requested blocks stand: five Small and one Medium, whose four cells are the 2s
  // in the last two rows. The Large and the other Medium found no room.
  EXPECT_EQ(customCount, 6);
  EXPECT_EQ(picture(custom), "0000000000000000000000001000100000100001100000000000022000000220");
}
