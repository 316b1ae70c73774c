#include <gtest/gtest.h>

#include <cmath>

#include "worldgen/Curves.h"

using tarnwick::engine::Color;
using tarnwick::engine::Texture2D;
using tarnwick::shared::geom::Bezier;

namespace {
int SetPixels(const Texture2D& t) {
  int n = 0;
  for (const auto& p : t.pixels32()) n += p.a > 0 ? 1 : 0;
  return n;
}
float Alpha(const Texture2D& t, int x, int y) { return t.GetPixel(x, y).a; }
}  // namespace

TEST(worldgen, BezierPoints) {
  const glm::vec2 p0{0, 0}, p1{1, 3}, p2{4, 5}, p3{8, 1};
  EXPECT_EQ(Bezier::CalculateBezierPoint(0, p0, p1, p2, p3), p0);
  EXPECT_EQ(Bezier::CalculateBezierPoint(1, p0, p1, p2, p3), p3);
  const glm::vec2 mid = Bezier::CalculateBezierPoint(0.5f, p0, p1, p2, p3);
  const glm::vec2 expected = (p0 + 3.0f * p1 + 3.0f * p2 + p3) / 8.0f;
  EXPECT_FLOAT_EQ(mid.x, expected.x);
  EXPECT_FLOAT_EQ(mid.y, expected.y);

  const glm::vec3 a{0, 0, 0}, b{10, 0, 0}, c{5, 8, 0};
  EXPECT_EQ(Bezier::GetQuadraticCoordinates(0, a, b, c), a);
  EXPECT_EQ(Bezier::GetQuadraticCoordinates(1, a, b, c), b);
  EXPECT_FLOAT_EQ(Bezier::GetQuadraticCoordinates(0.5f, a, b, c).y, 4.0f);
}

TEST(worldgen, DrawLineSetsBothEnds) {
  Texture2D t(8, 8);
  t.Fill(Color::clear());
  Bezier::DrawLine({0.9f, 0.9f}, {3.2f, 0.1f}, t, Color::white());
  EXPECT_EQ(SetPixels(t), 4);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(Alpha(t, x, 0), 1.0f);

  Texture2D one(4, 4);
  one.Fill(Color::clear());
  Bezier::DrawLine({2.2f, 2.7f}, {2.9f, 2.1f}, one, Color::white());
  EXPECT_EQ(SetPixels(one), 1);

  // Lines leaving the texture are clipped, not wrapped.
  Texture2D edge(4, 4);
  edge.Fill(Color::clear());
  Bezier::DrawLine({2, 1}, {9, 1}, edge, Color::white());
  EXPECT_EQ(SetPixels(edge), 2);
}

TEST(worldgen, DrawBezierFadesItsSides) {
  // A horizontal stroke of width 4: side lines at −1, +1 and −2 with fading alphas.
  Texture2D t(32, 32);
  t.Fill(Color::clear());
  Bezier::DrawBezier(3, t, {4, 10}, {8, 10}, {12, 10}, {16, 10}, Color(1, 1, 1, 1), 4);
  const float tolerance = 1.0f / 255.0f;
  EXPECT_NEAR(Alpha(t, 10, 10), 1.0f, tolerance);
  EXPECT_NEAR(Alpha(t, 10, 9), 0.9f, tolerance);
  EXPECT_NEAR(Alpha(t, 10, 11), 0.765f, tolerance);
  EXPECT_NEAR(Alpha(t, 10, 8), 0.6885f, tolerance);
  EXPECT_EQ(Alpha(t, 10, 12), 0.0f);
  EXPECT_EQ(Alpha(t, 10, 7), 0.0f);

  // Width 1 draws only the centre; no pieces at all below zero; zero pieces still draw.
  Texture2D thin(32, 32);
  thin.Fill(Color::clear());
  Bezier::DrawBezier(3, thin, {4, 10}, {8, 10}, {12, 10}, {16, 10}, Color::white(), 1);
  EXPECT_EQ(SetPixels(thin), 13);
  Texture2D none(32, 32);
  none.Fill(Color::clear());
  Bezier::DrawBezier(-1, none, {4, 10}, {8, 10}, {12, 10}, {16, 10}, Color::white(), 4);
  EXPECT_EQ(SetPixels(none), 0);
  Bezier::DrawBezier(0, none, {4, 10}, {8, 10}, {12, 10}, {16, 10}, Color::white(), 1);
  EXPECT_EQ(SetPixels(none), 13);
}

TEST(worldgen, DrawBezierOnACanvasMatchesTheTexture) {
  // The foam's strokes: steep, flat, upright, reversed, clipped at each edge, and wider than the
  // side colours kept on the stack; every pixel and its order of writes must match.
  struct Case {
    glm::vec2 p0, p1, p2, p3;
    int pieces, width;
  } cases[] = {
      {{4, 4}, {6, 9}, {9, 11}, {12, 14}, 3, 16},     {{30, 20}, {25, 18}, {12, 17}, {5, 16}, 3, 16},
      {{10, 2}, {10, 8}, {10, 14}, {10, 30}, 3, 5},   {{2, 10}, {8, 10}, {14, 10}, {28, 10}, 0, 4},
      {{-3, -3}, {1, 2}, {3, 5}, {6, 9}, 3, 16},      {{28, 29}, {31, 33}, {35, 36}, {40, 41}, 3, 16},
      {{16, 16}, {17, 30}, {2, 24}, {20, 4}, 5, 40},  {{8, 8}, {8, 8}, {8, 8}, {8, 8}, 3, 16},
  };
  for (const Case& c : cases) {
    Texture2D texture(32, 32);
    texture.Fill(Color::clear());
    tarnwick::shared::geom::PixelCanvas canvas(32, 32, tarnwick::engine::Color32{0, 0, 0, 0});
    // Strokes over each other in two colours, so that the later write must win in both.
    for (const Color& colour : {Color(1, 1, 1, 1), Color(0.2f, 0.6f, 1.0f, 0.8f)})
      for (const glm::vec2 shift : {glm::vec2(0.0f), glm::vec2(1.5f, -1.0f)}) {
        Bezier::DrawBezier(c.pieces, texture, c.p0 + shift, c.p1, c.p2, c.p3 - shift, colour, c.width);
        Bezier::DrawBezier(c.pieces, canvas, c.p0 + shift, c.p1, c.p2, c.p3 - shift, colour, c.width);
      }
    EXPECT_GT(SetPixels(texture), 0);
    EXPECT_EQ(canvas.pixels, texture.pixels32()) << c.p0.x << "," << c.p0.y << " width " << c.width;
  }
}

TEST(worldgen, InterceptPrediction) {
  const glm::vec3 shooter{0, 0, 0}, target{30, 0, 40};
  // A target standing still: it is reached after its distance over the speed, and aimed at directly.
  EXPECT_FLOAT_EQ(Bezier::GetProjFlightTime(target - shooter, glm::vec3(0), 10.0f), 5.0f);
  EXPECT_EQ(Bezier::Predict(shooter, target, target, 10.0f, 0.1f), target);
  // Moving across: the aim point leads the target along its path.
  const glm::vec3 aim = Bezier::Predict(shooter, target, target - glm::vec3(0.1f, 0, 0), 10.0f, 0.1f);
  EXPECT_GT(aim.x, target.x);
  EXPECT_NEAR(glm::length(aim - shooter) / 10.0f, (aim.x - target.x) / 1.0f, 1e-3f);
  // Fleeing faster than the projectile: no interception, the target itself.
  EXPECT_EQ(Bezier::Predict(shooter, target, target * 0.9f, 10.0f, 0.1f), target);
  // A frame of no duration gives no velocity to lead with.
  EXPECT_EQ(Bezier::Predict(shooter, target, target, 10.0f, 0.0f), target);
}
