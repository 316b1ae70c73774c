#include <gtest/gtest.h>

#include "worldgen/IslandLine.h"

using namespace tarnwick::shared::hex;

TEST(worldgen, IslandLineRoundTrip) {
  const std::string text = "3;20;554.2562/240;16/8;1;2;Radial;1.07;Large;False";
  std::string error;
  const auto line = IslandLine::Parse(text, error);
  ASSERT_TRUE(line) << error;
  EXPECT_EQ(line->id, 3);
  EXPECT_EQ(line->hexOffset, HexPoint(16, 8));
  EXPECT_EQ(line->seed, 1u);
  EXPECT_EQ(line->islandSeed, 2u);
  EXPECT_EQ(line->shape, HexMapShapeEnum::Radial);
  EXPECT_EQ(line->size, HexMapSizeEnum::Large);
  EXPECT_FALSE(line->randomBiome);
  EXPECT_EQ(line->ToString(), text);

  // Shapes that generate like the square, largest seeds, a comma as separator and a line end.
  const auto other = IslandLine::Parse("7;20;0/0,5;0/0;4294967295;0;Round;1,07;ExtraLarge;True\r\n", error);
  ASSERT_TRUE(other) << error;
  EXPECT_EQ(other->seed, 4294967295u);
  EXPECT_FLOAT_EQ(other->islandFactor, 1.07f);
  EXPECT_FLOAT_EQ(other->offset.y, 0.5f);
  EXPECT_EQ(other->shape, HexMapShapeEnum::Round);
  EXPECT_TRUE(other->randomBiome);
  EXPECT_EQ(IslandLine::Parse(other->ToString(), error), other);
}

TEST(worldgen, IslandLineDecimals) {
  const std::pair<float, const char*> cases[] = {
      {20.0f, "20"},   {1.07f, "1.07"}, {554.25622f, "554.2562"}, {277.12811f, "277.1281"},
      {0.35f, "0.35"}, {0.0f, "0"},     {-3.5f, "-3.5"}};
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(FormatDecimal(value), text);
    EXPECT_EQ(ParseDecimal(text), value);
  }
}

TEST(worldgen, IslandLineRefusesMalformedFields) {
  const char* bad[] = {
      "",
      "3;20;554.2562/240;16/8;1;2;Radial;1.07;Large",          // 9 fields
      "3;20;554.2562/240;16/8;1;2;Radial;1.07;Large;False;x",  // 11 fields
      "-1;20;0/0;16/8;1;2;Radial;1.07;Large;False",            // negative id
      "3;0;0/0;16/8;1;2;Radial;1.07;Large;False",              // no hex size
      "3;nan;0/0;16/8;1;2;Radial;1.07;Large;False",
      "3;1e30;0/0;16/8;1;2;Radial;1.07;Large;False",
      "3;20;0;16/8;1;2;Radial;1.07;Large;False",  // one offset value
      "3;20;inf/0;16/8;1;2;Radial;1.07;Large;False",
      "3;20;0/0;-1/8;1;2;Radial;1.07;Large;False",  // negative hex offset
      "3;20;0/0;16/8/2;1;2;Radial;1.07;Large;False",
      "3;20;0/0;99999/8;1;2;Radial;1.07;Large;False",
      "3;20;0/0;16/8;4294967296;2;Radial;1.07;Large;False",  // seed beyond 32 bits
      "3;20;0/0;16/8;-1;2;Radial;1.07;Large;False",
      "3;20;0/0;16/8;1;2;Hexagon;1.07;Large;False",   // unknown shape
      "3;20;0/0;16/8;1;2;Radial;1.07;Nothing;False",  // not an island
      "3;20;0/0;16/8;1;2;Radial;1.07;Huge;False",
      "3;20;0/0;16/8;1;2;Radial;1.07;Large;false",      // booleans are "True"/"False"
      "3;20;1 000/0;16/8;1;2;Radial;1.07;Large;False",  // no grouping
  };
  for (const char* text : bad) {
    std::string error;
    EXPECT_FALSE(IslandLine::Parse(text, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST(worldgen, IslandLineMustFitTheWorld) {
  IslandLine line;
  line.size = HexMapSizeEnum::Large;  // 32 hexes
  std::string error;
  line.hexOffset = HexPoint(96, 96);
  EXPECT_TRUE(line.FitsWorld(128, 128, error));
  line.hexOffset = HexPoint(100, 0);
  EXPECT_FALSE(line.FitsWorld(128, 128, error));
  EXPECT_FALSE(error.empty());
  line.hexOffset = HexPoint(0, 40);
  EXPECT_FALSE(line.FitsWorld(64, 64, error));
}

TEST(worldgen, IslandSectionIsCheckedWhole) {
  const std::string a = "1;20;0/0;0/0;5;6;Perlin;0.35;Medium;False";
  const std::string b = "2;20;554.2562/0;16/0;7;8;Radial;1.07;Small;False";
  std::string error;
  const auto good = ReadIslandSection({"2", a, b}, 64, 64, error);
  ASSERT_TRUE(good) << error;
  ASSERT_EQ(good->size(), 2u);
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
    error.clear();
    EXPECT_FALSE(ReadIslandSection(section, 64, 64, error)) << (section.empty() ? "" : section.back());
    EXPECT_FALSE(error.empty());
  }
}
