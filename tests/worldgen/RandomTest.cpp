/*
 * Pins the random stream, the noise and the trigonometry to exact values or tight bounds, since
 * generated islands are built on them. Every draw advances the state, so tests comparing two kinds
 * of draw start a fresh generator from the same seed for each.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "worldgen/DetMath.h"
#include "worldgen/Random.h"

using tarnwick::shared::utils::PerlinNoise;
using tarnwick::shared::utils::Random;

TEST(worldgen, RandomSequenceWrapsProduct) {
  Random r(1);
  // The values fit a product with 16807 that wraps at 32 bits, followed by a remainder by
  // 2147483647. From 1622647863 the wrapped product is 3095271137, and less 2147483647 that is
  // 947787490. A 64-bit product would already change the third value.
  const uint32_t expected[] = {16807u, 282475249u, 1622647863u, 947787490u, 1578127215u};
  for (uint32_t e : expected) EXPECT_EQ(r.NextInt(), e);
}

TEST(worldgen, RandomZeroSeedSticks) {
  Random r(0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(r.NextInt(), 0u);
  EXPECT_EQ(r.NextDouble(), 0.0);
  EXPECT_EQ(r.NextFloat(), 0.0f);
  EXPECT_EQ(r.NextUIntRange(3, 9), 3u);
  EXPECT_EQ(r.NextIntRange(-4, 9), -4);
}

TEST(worldgen, RandomRanges) {
  EXPECT_EQ(Random(1).NextUIntRange(0, 10), 0u);
  EXPECT_EQ(Random(12345).NextUIntRange(1, 6), 1u);
  // Every value of a small range comes out, and nothing outside it.
  Random r(99);
  int seen[7] = {};
  for (int i = 0; i < 2000; ++i) {
    int32_t v = r.NextIntRange(1, 6);
    ASSERT_GE(v, 1);
    ASSERT_LE(v, 6);
    // The fatal checks above also guard this index; slot 0 stays unused.
    ++seen[v];
  }
  for (int v = 1; v <= 6; ++v) EXPECT_GT(seen[v], 0) << v;
  // Negative results of the unsigned form become 0.
  Random n(0);
  EXPECT_EQ(n.NextUIntRange(-5, -2), 0u);
}

TEST(worldgen, RandomFloatReachesOne) {
  // States whose next value is 2147483584 or more round to 2^31 as a float.
  struct Case {
    uint32_t seed, next;
  };
  // Floats just below 2^31 are 128 apart, so 2147483584 lies halfway between 2147483520 and 2^31
  // and the tie rounds up. Code that scales NextFloat must therefore allow for a result of exactly
  // 1.
  const Case cases[] = {{1927969344u, 2147483584u}, {3885454290u, 2147483646u}};
  for (const Case& c : cases) {
    EXPECT_EQ(Random(c.seed).NextInt(), c.next);
    EXPECT_EQ(Random(c.seed).NextFloat(), 1.0f);
    EXPECT_LT(Random(c.seed).NextDouble(), 1.0);
  }
  // Just below: the float is below 1.
  Random below(1);
  below.seed = 1;
  EXPECT_LT(below.NextFloat(), 1.0f);
}

TEST(worldgen, RandomFloatAndDoubleRanges) {
  Random a(7), b(7);
  float f = a.NextFloat();
  EXPECT_EQ(b.NextFloatRange(2.0f, 5.0f), 3.0f * f + 2.0f);
  Random c(7), d(7);
  double x = c.NextDouble();
  EXPECT_EQ(d.NextDoubleRange(-1.0, 3.0), 4.0 * x - 1.0);
}

TEST(worldgen, NoiseValues) {
  EXPECT_EQ(PerlinNoise::Noise(0), -0.28179097f);
  EXPECT_EQ(PerlinNoise::Noise(-1), 0.9001263f);
  EXPECT_EQ(PerlinNoise::SmoothNoise_1D(0), 0.027542815f);
  EXPECT_EQ(PerlinNoise::InterpolateNoise_1D(0.5f), -0.041341625f);
  for (int k : {-3, 0, 1, 17})
    EXPECT_EQ(PerlinNoise::InterpolateNoise_1D(static_cast<float>(k)), PerlinNoise::SmoothNoise_1D(k)) << k;
  // Truncation toward zero: -0.5 lies between lattice 0 and 1.
  EXPECT_EQ(
      PerlinNoise::InterpolateNoise_1D(-0.5f),
      PerlinNoise::Cosine_Interpolate(PerlinNoise::SmoothNoise_1D(0), PerlinNoise::SmoothNoise_1D(1), -0.5f));
}

TEST(worldgen, DeterministicTrigonometryIsAccurate) {
  using namespace tarnwick::shared::utils::detmath;
  for (double x = -30.0; x <= 30.0; x += 0.37) {
    EXPECT_NEAR(Sin(x), std::sin(x), 1e-14) << x;
    EXPECT_NEAR(Cos(x), std::cos(x), 1e-14) << x;
  }
  // Steps of 0.25 are exact in binary, so the grid hits both axes and the origin precisely, where
  // the quadrant cases of Atan2 meet.
  for (double y = -2.0; y <= 2.0; y += 0.25)
    for (double x = -2.0; x <= 2.0; x += 0.25)
      EXPECT_NEAR(Atan2(y, x), std::atan2(y, x), 1e-14) << y << " " << x;
}
