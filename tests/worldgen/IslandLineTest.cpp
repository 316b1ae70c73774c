/*
 * Checks that an island's square lies inside the world, then that a whole section of a count and
 * island lines is accepted or refused as one. A refusal has to leave a message in error.
 */
#include <gtest/gtest.h>

#include "worldgen/IslandLine.h"

using namespace tarnwick::shared::hex;

TEST(worldgen, IslandLineMustFitTheWorld) {
  IslandLine line;
  line.size = HexMapSizeEnum::Large;  // 32 hexes
  std::string error;
  line.hexOffset = HexPoint(96, 96);
  // The far edge may touch the border: 96 + 32 = 128 fits, while 100 + 32 = 132 does not.
  EXPECT_TRUE(FitsWorld(line, 128, 128, error));
  line.hexOffset = HexPoint(100, 0);
  EXPECT_FALSE(FitsWorld(line, 128, 128, error));
  EXPECT_FALSE(error.empty());
  line.hexOffset = HexPoint(0, 40);
  EXPECT_FALSE(FitsWorld(line, 64, 64, error));
}

TEST(worldgen, IslandSectionIsCheckedWhole) {
  const std::string a = "1;20;0/0;0/0;5;6;Perlin;0.35;Medium;False";
  const std::string b = "2;20;554.2562/0;16/0;7;8;Radial;1.07;Small;False";
  std::string error;
  const auto good = ReadIslandSection({"2", a, b}, 64, 64, error);
  ASSERT_TRUE(good) << error;
  ASSERT_EQ(good->size(), 2u);
  // The Medium island covers columns 0 to 15, so a Small one starting at 16 touches it without
  // overlapping.
  EXPECT_EQ((*good)[1].hexOffset, HexPoint(16, 0));
  EXPECT_TRUE(ReadIslandSection({"0"}, 64, 64, error));

  const std::vector<std::vector<std::string>> bad = {
      {},           // no count
      {"3", a, b},  // count and lines differ
      {"x", a},
      {"65", a},                                              // more islands than cells
      {"2", a, "2;20;0/0;8/8;7;8;Radial;1.07;Small;False"},   // overlaps the Medium island
      {"2", a, "2;20;0/0;60/0;7;8;Radial;1.07;Small;False"},  // leaves the world
      {"2", a, "2;20;0/0;16/0;7;8;Radial;1.07;Small"},        // malformed line
  };
  for (const auto& section : bad) {
    // Cleared each time, so a message left by the previous section can't pass for this one's.
    error.clear();
    EXPECT_FALSE(ReadIslandSection(section, 64, 64, error)) << (section.empty() ? "" : section.back());
    EXPECT_FALSE(error.empty());
  }
}
