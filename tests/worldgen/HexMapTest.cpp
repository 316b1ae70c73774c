/*
 * Generates islands of fixed size, shape and seeds and compares them with known results. MakeMap
 * only constructs a map; tests that look at an island call Generate or GenerateHexData before they
 * read it. Exact results are pinned through IslandHash, which folds the hexes and both random
 * streams into one number. Since a hash tells only that something moved, other tests check rules,
 * such as where the sea lies, or compare the island as text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>

#include "model/HexWorld.h"
#include "worldgen/HexMap.h"

using namespace tarnwick::shared::hex;
using generator::map::Center;

namespace {

// The two seeds are neighbours of the same type, so swapping them compiles and quietly gives
// another island. The caller keeps ownership of a world passed in.
std::unique_ptr<HexMap> MakeMap(HexMapSizeEnum size, HexMapShapeEnum shape, uint32_t seed,
                                uint32_t islandSeed, HexWorld* world = nullptr, bool randomBiome = false) {
  return std::make_unique<HexMap>(20.0f, glm::vec2{0, 0}, HexPoint(0, 0), world, seed, islandSeed, shape,
                                  1.07f, size, nullptr, randomBiome);
}

// Copying the bytes keeps the exact pattern, where a cast would round to a whole number. It also
// tells 0.0f from -0.0f, which == treats as equal.
uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// FNV-1a over biome, elevation and moisture bits of every hex, row-major,
// then the two stream positions.
uint64_t IslandHash(const HexMap& m) {
  uint64_t h = 14695981039346656037ull;
  // Takes the value apart by shifts, lowest byte first, so the hash doesn't depend on the
  // machine's byte order: 0x01020304 goes in as 04, 03, 02, 01.
  auto mix = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) {
      h ^= (v >> (8 * i)) & 0xffu;
      h *= 1099511628211ull;
    }
  };
  for (const auto& c : m.centers) {
    mix(static_cast<uint32_t>(c->biome));
    mix(Bits(c->elevation));
    mix(Bits(c->moisture));
  }
  // An extra draw can leave every hex as it was and still shift whatever is drawn next, so the
  // stream positions are part of the result.
  mix(m._random->seed);
  mix(m._randomMountain->seed);
  return h;
}

}  // namespace

TEST(worldgen, HexSizeTables) {
  struct Case {
    HexMapSizeEnum size;
    int points, side, width;
  };
  // Points are the width squared and the side is 12.25 per hex of width: Medium has 16 * 16 = 256
  // points and a side of 16 * 12.25 = 196. Nothing and a value outside the enum give zeros.
  const Case cases[] = {
      {HexMapSizeEnum::Nothing, 0, 0, 0},          {HexMapSizeEnum::Small, 64, 98, 8},
      {HexMapSizeEnum::Medium, 256, 196, 16},      {HexMapSizeEnum::Large, 1024, 392, 32},
      {HexMapSizeEnum::ExtraLarge, 4096, 784, 64}, {static_cast<HexMapSizeEnum>(9), 0, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(Hex::GetNumPointsFromHexMapSize(c.size), c.points);
    EXPECT_EQ(Hex::GetSizeFromHexMapSize(c.size), c.side);
    EXPECT_EQ(Hex::GetWidthFromHexMapSize(c.size), c.width);
  }
}

TEST(worldgen, SitesShiftRowsAndPinEdges) {
  auto sites = HexMap::GeneratePointyHexagon(98, 8, 8);
  ASSERT_EQ(sites.size(), 64u);
  // Column 1 of rows 1..3 is shifted by 0.5, 1 and 1.5 columns; row 4 starts over.
  const float shift[] = {0.0f, 0.5f, 1.0f, 1.5f, 0.0f};
  // The comparison is exact, so the generator has to do its float steps in an order that rounds
  // alike. Row 1 gives 1.75 / 8 * 98 = 21.4375, row 4 gives 1.25 / 8 * 98 = 15.3125.
  for (int r = 1; r < 5; ++r)
    EXPECT_EQ(sites[static_cast<size_t>(r * 8 + 1)].x, (shift[r] + 0.25f + 1.0f) / 8.0f * 98.0f) << r;
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(sites[static_cast<size_t>(i * 8)].x, 0.0f);
    EXPECT_EQ(sites[static_cast<size_t>(i * 8 + 7)].x, 98.0f);
    EXPECT_EQ(sites[static_cast<size_t>(i)].y, 0.0f);
    EXPECT_EQ(sites[static_cast<size_t>(56 + i)].y, 98.0f);
  }
  EXPECT_EQ(sites[9].y, 1.5f / 8.0f * 98.0f);
}

TEST(worldgen, NothingMapIsEmpty) {
  auto m = MakeMap(HexMapSizeEnum::Nothing, HexMapShapeEnum::Square, 1, 1);
  EXPECT_EQ(m->width, 0);
  EXPECT_EQ(m->height, 0);
  EXPECT_TRUE(m->ptHexes.empty());
  EXPECT_EQ(m->GetCenter(0, 0), nullptr);
}

TEST(worldgen, SquareIslandHasSeaOnlyAtTheBorder) {
  auto m = MakeMap(HexMapSizeEnum::Medium, HexMapShapeEnum::Square, 11, 22);
  m->Generate();
  ASSERT_EQ(m->centers.size(), 256u);
  for (const auto& c : m->centers) {
    EXPECT_EQ(c->water, c->border) << c->index;
    EXPECT_EQ(c->ocean, c->border) << c->index;
    // The outer ring of a 16 by 16 map has 256 - 14 * 14 = 60 hexes; these and no others may be
    // border, water and ocean.
    bool edgeHex = c->x == 0 || c->y == 0 || c->x == 15 || c->y == 15;
    EXPECT_EQ(c->border, edgeHex) << c->index;
  }
  for (const auto& k : m->corners) {
    // Exact comparison works because edge corners lie precisely on 0 or 196. A corner off by a
    // rounding error would count as inside and fail the border check.
    const bool onEdge = k->point.x == 0 || k->point.y == 0 || k->point.x == 196 || k->point.y == 196;
    EXPECT_EQ(k->border, onEdge);
    EXPECT_GE(k->elevation, 0.0f);
    EXPECT_LE(k->elevation, 1.0f);
    EXPECT_GE(k->moisture, 0.0f);
    EXPECT_LE(k->moisture, 1.0f);
  }
}

TEST(worldgen, RoundIslandHasTheLandOfASquareOne) {
  auto sq = MakeMap(HexMapSizeEnum::Small, HexMapShapeEnum::Square, 5, 6);
  auto rd = MakeMap(HexMapSizeEnum::Small, HexMapShapeEnum::Round, 5, 6);
  sq->Generate();
  rd->Generate();
  ASSERT_EQ(sq->centers.size(), rd->centers.size());
  for (size_t i = 0; i < sq->centers.size(); ++i) {
    EXPECT_EQ(sq->centers[i]->water, rd->centers[i]->water);
    EXPECT_EQ(sq->centers[i]->biome, rd->centers[i]->biome);
  }
}

TEST(worldgen, GenerateIsRepeatable) {
  // A second run on the same map, and a run on a map that generated another
  // island before, give the same island and stream positions.
  auto a = MakeMap(HexMapSizeEnum::Large, HexMapShapeEnum::Radial, 1234, 5678);
  a->Generate();
  const uint64_t first = IslandHash(*a);
  a->Generate();
  EXPECT_EQ(IslandHash(*a), first);
  auto b = MakeMap(HexMapSizeEnum::Large, HexMapShapeEnum::Radial, 99, 98);
  b->Generate();
  EXPECT_NE(IslandHash(*b), first);
  // Generate has to restart its streams from these two fields on every run; otherwise they would
  // go on from where the 99/98 island left them. The inequality above shows that the seeds matter,
  // so the match below means something.
  b->_seed = 1234;
  b->_islandSeed = 5678;
  b->Generate();
  EXPECT_EQ(IslandHash(*b), first);
}

TEST(worldgen, GeneratedIslandsKeepTheirHashes) {
  struct Case {
    HexMapSizeEnum size;
    HexMapShapeEnum shape;
    uint32_t seed, islandSeed;
    uint64_t hash;
  };
  // A change that moves these is a change of every generated world.
  const Case cases[] = {
      {HexMapSizeEnum::Small, HexMapShapeEnum::Radial, 1, 2, 6073507423046122726ull},
      {HexMapSizeEnum::Small, HexMapShapeEnum::Perlin, 3, 4, 9624179311045264725ull},
      {HexMapSizeEnum::Medium, HexMapShapeEnum::Radial, 554, 240, 16055644479465751891ull},
      {HexMapSizeEnum::Medium, HexMapShapeEnum::Perlin, 16, 8, 5854738931871412029ull},
      {HexMapSizeEnum::Large, HexMapShapeEnum::Radial, 20, 7, 12993184705500556616ull},
      {HexMapSizeEnum::Large, HexMapShapeEnum::Perlin, 77, 777, 8040010978451298239ull},
      {HexMapSizeEnum::ExtraLarge, HexMapShapeEnum::Radial, 1, 2, 12853408279788316267ull},
      {HexMapSizeEnum::ExtraLarge, HexMapShapeEnum::Perlin, 2026, 12, 12725915492555534214ull},
      {HexMapSizeEnum::Medium, HexMapShapeEnum::Square, 9, 9, 17272726822242756212ull},
  };
  for (const Case& c : cases) {
    auto m = MakeMap(c.size, c.shape, c.seed, c.islandSeed);
    m->Generate();
    // The counts go only into the failure message, where they hint at what moved the hash.
    std::map<BiomeEnum, int> counts;
    for (const auto& k : m->centers) ++counts[k->biome];
    std::string summary;
    for (auto& [b, n] : counts) summary += std::string(ToString(b)) + "=" + std::to_string(n) + " ";
    EXPECT_EQ(IslandHash(*m), c.hash) << ToString(c.size) << " " << ToString(c.shape) << " " << c.seed << "/"
                                      << c.islandSeed << ": " << summary;
  }
}

TEST(worldgen, ClimateAndBiomeModeKeepTheirHashes) {
  using Climate = HexWorldParam::WorldClimatEnum;
  struct Case {
    Climate climate;
    bool randomBiome;
    uint64_t hash;
  };
  const Case cases[] = {
      {Climate::Barren, false, 15531413916496367738ull},
      {Climate::Wet, false, 10203385336685214059ull},
      {Climate::Normal, true, 6331033279001748955ull},
  };
  for (const Case& c : cases) {
    // Declared before the map that gets a pointer to it, so it is destroyed after the map.
    HexWorld world;
    world.worldParam = std::make_unique<HexWorldParam>(false);
    world.worldParam->worldClimat(c.climate);
    auto m = MakeMap(HexMapSizeEnum::Medium, HexMapShapeEnum::Radial, 554, 240, &world, c.randomBiome);
    m->Generate();
    EXPECT_EQ(IslandHash(*m), c.hash) << ToString(c.climate) << " " << c.randomBiome;
  }
}

TEST(worldgen, PreviewBuildsHexRecordsFromLocalParameters) {
  auto m = MakeMap(HexMapSizeEnum::Small, HexMapShapeEnum::Radial, 1, 2);
  // This map has no world, so the Wet climate can reach the biomes only from here, and it must be
  // set before GenerateHexData runs.
  m->localParam = std::make_unique<HexWorldParam>(false);
  m->localParam->worldClimat(HexWorldParam::WorldClimatEnum::Wet);
  m->GenerateHexData();
  EXPECT_TRUE(m->lstHexes.empty());
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 8; ++col) {
      // ptHexes is indexed column first, centers row by row: column 3 of row 2 is ptHexes[3][2]
      // and centers[2 * 8 + 3], which is 19.
      const auto& hex = m->ptHexes[static_cast<size_t>(col)][static_cast<size_t>(row)];
      ASSERT_NE(hex, nullptr);
      const Center& c = *m->centers[static_cast<size_t>(row * 8 + col)];
      EXPECT_EQ(hex->biome, c.biome);
      EXPECT_EQ(c.biome, HexMap::DecideBiome(c, HexWorldParam::WorldClimatEnum::Wet));
      EXPECT_EQ(hex->hexType, HexTypeEnum::SevenVertices);
      EXPECT_EQ(hex->position, HexPoint(col, row));
      // The preview draws no blend weights.
      EXPECT_EQ(c.colors[6], glm::vec4(0.0f));
    }
}

TEST(worldgen, IslandMatchesItsBiomeMap) {
  // The same island as a readable map, so a change shows where it moved.
  std::ifstream in(std::string(VARDO_FIXTURES_DIR) + "/worldgen/medium-radial-554-240.txt");
  ASSERT_TRUE(in) << "fixture missing";
  std::string expected, line;
  while (std::getline(in, line))
    if (!line.empty() && line[0] != '#') expected += line + "\n";
  auto m = MakeMap(HexMapSizeEnum::Medium, HexMapShapeEnum::Radial, 554, 240);
  m->Generate();
  // The biome's number picks the letter, so the order of the enum is part of the fixture's format.
  // The letters cover the values 0 to 11; a further biome needs a letter here and must not
  // renumber the others.
  const char letters[] = "OmILMHPGFJDT";
  std::string actual;
  // Rows run downwards, so the first text line is row 15 and the fixture has to be the same way
  // up.
  for (int r = 15; r >= 0; --r) {
    for (int c = 0; c < 16; ++c)
      actual += letters[static_cast<int>(m->centers[static_cast<size_t>(r * 16 + c)]->biome)];
    actual += "\n";
  }
  EXPECT_EQ(actual, expected);
}
