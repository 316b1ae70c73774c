/*
 * Checks that an island line of ten fields, split by semicolons, is read into a record and written
 * back, and that malformed text is refused. Parse returns an empty result on failure and puts the
 * reason in the error string it is given, so the tests look at both. ToString goes the other way,
 * and its output must read back as an equal record.
 */
#include <gtest/gtest.h>

#include "model/IslandLine.h"

using namespace tarnwick::shared::hex;

TEST(model, IslandLineRoundTrip) {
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
  // The offset 554.2562 and the factor 1.07 must be written with the digits they were read with,
  // or the text would not match character for character.
  EXPECT_EQ(line->ToString(), text);

  // Shapes that generate like the square, largest seeds, a comma as separator and a line end.
  const auto other = IslandLine::Parse("7;20;0/0,5;0/0;4294967295;0;Round;1,07;ExtraLarge;True\r\n", error);
  ASSERT_TRUE(other) << error;
  EXPECT_EQ(other->seed, 4294967295u);
  EXPECT_FLOAT_EQ(other->islandFactor, 1.07f);
  EXPECT_FLOAT_EQ(other->offset.y, 0.5f);
  EXPECT_EQ(other->shape, HexMapShapeEnum::Round);
  EXPECT_TRUE(other->randomBiome);
  // Compared as records, not as text: the input had decimal commas and a line end, which the
  // written form need not repeat.
  EXPECT_EQ(IslandLine::Parse(other->ToString(), error), other);
}

TEST(model, IslandLineRefusesMalformedFields) {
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
    // A fresh string for each line, so a message left by an earlier refusal can't pass for this
    // one's.
    std::string error;
    EXPECT_FALSE(IslandLine::Parse(text, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}
