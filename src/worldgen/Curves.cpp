#include "worldgen/Curves.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/Time.h"

namespace tarnwick::shared::geom {

glm::vec2 Bezier::CalculateBezierPoint(float t, glm::vec2 p0, glm::vec2 p1, glm::vec2 p2, glm::vec2 p3) {
  const float u = 1.0f - t;
  const float uu = u * u, tt = t * t;
  const float uuu = uu * u, ttt = tt * t;
  glm::vec2 p = uuu * p0;
  p += 3.0f * uu * t * p1;
  p += 3.0f * u * tt * p2;
  p += ttt * p3;
  return p;
}

PixelCanvas::PixelCanvas(int width_, int height_, engine::Color32 fill)
    : width(std::max(0, width_)),
      height(std::max(0, height_)),
      pixels(static_cast<size_t>(width) * static_cast<size_t>(height), fill) {}

namespace {
// A texture's pixels are set through its own bounds check, a canvas's in line.
void Plot(engine::Texture2D& texture, int x, int y, engine::Color32 color) { texture.SetPixel32(x, y, color); }
void Plot(PixelCanvas& canvas, int x, int y, engine::Color32 color) { canvas.Set(x, y, color); }

// Bresenham between the truncated end points, with the colour already in bytes: the foam draws
// millions of pixels and would otherwise convert the same colour at each one.
template <class Target>
void Line(glm::vec2 start, glm::vec2 end, Target& texture, engine::Color32 color) {
  int x0 = static_cast<int>(start.x), y0 = static_cast<int>(start.y);
  const int x1 = static_cast<int>(end.x), y1 = static_cast<int>(end.y);
  const float dx = static_cast<float>(std::abs(x1 - x0)), dy = static_cast<float>(std::abs(y1 - y0));
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  float err = dx - dy;
  for (;;) {
    Plot(texture, x0, y0, color);
    if (x0 == x1 && y0 == y1) break;
    const float e2 = 2.0f * err;
    if (e2 > -dy) {
      err -= dy;
      x0 += sx;
    }
    if (e2 < dx) {
      err += dx;
      y0 += sy;
    }
  }
}

// The fading side lines of one piece; their colours depend only on the stroke's colour and width.
template <class Target>
void DrawSideLines(glm::vec2 a, glm::vec2 b, Target& texture, const engine::Color32* colors, int width) {
  const float angle = std::fabs(std::atan((b.y - a.y) / (b.x - a.x))) * 57.29578f;
  float o = 0;
  for (int j = 1; j <= width - 1; ++j) {
    o = j % 2 == 1 ? -(o + 1.0f) : -o;
    const engine::Color32 c = colors[j - 1];
    if (a.x == b.x) {
      Line({a.x + o, a.y}, {b.x + o, b.y}, texture, c);
    } else if (a.y == b.y) {
      Line({a.x, a.y + o}, {b.x, b.y + o}, texture, c);
    } else if (angle < 45.0f) {
      const float s = b.y > a.y ? o : -o;
      Line({a.x, a.y + s}, {b.x, b.y + s}, texture, c);
    } else {
      Line({a.x + o, a.y}, {b.x + o, b.y}, texture, c);
    }
  }
}

template <class Target>
void Stroke(int nbSegment, Target& texture, glm::vec2 p0, glm::vec2 p1, glm::vec2 p2, glm::vec2 p3,
            const engine::Color& color, int width) {
  if (nbSegment < 0) return;
  // Zero pieces would divide by zero; one piece is the nearest sensible curve.
  const int pieces = nbSegment == 0 ? 1 : nbSegment;
  // Side line j fades by 0.9 on odd and 0.85 on even steps; a stroke of usual width keeps its side
  // colours on the stack (the foam draws one stroke per coast step).
  constexpr int kUsualSides = 32;
  std::array<engine::Color32, kUsualSides> few;
  std::vector<engine::Color32> many(width - 1 > kUsualSides ? static_cast<size_t>(width - 1) : 0);
  engine::Color32* sides = many.empty() ? few.data() : many.data();
  float alpha = color.a;
  for (int j = 1; j <= width - 1; ++j) {
    alpha *= j % 2 == 1 ? 0.9f : 0.85f;
    sides[j - 1] = engine::Color32::From(engine::Color(color.r, color.g, color.b, alpha));
  }
  const engine::Color32 line = engine::Color32::From(color);
  glm::vec2 prev = p0;
  for (int i = 0; i <= pieces; ++i) {
    const glm::vec2 pt =
        Bezier::CalculateBezierPoint(static_cast<float>(i) / static_cast<float>(pieces), p0, p1, p2, p3);
    Line(prev, pt, texture, line);
    if (width > 1) DrawSideLines(prev, pt, texture, sides, width);
    prev = pt;
  }
}
}  // namespace

void Bezier::DrawLine(glm::vec2 start, glm::vec2 end, engine::Texture2D& texture,
                      const engine::Color& color) {
  Line(start, end, texture, engine::Color32::From(color));
}

void Bezier::DrawBezier(int nbSegment, engine::Texture2D& texture, glm::vec2 p0, glm::vec2 p1, glm::vec2 p2,
                        glm::vec2 p3, const engine::Color& color, int width) {
  Stroke(nbSegment, texture, p0, p1, p2, p3, color, width);
}

void Bezier::DrawBezier(int nbSegment, PixelCanvas& canvas, glm::vec2 p0, glm::vec2 p1, glm::vec2 p2,
                        glm::vec2 p3, const engine::Color& color, int width) {
  Stroke(nbSegment, canvas, p0, p1, p2, p3, color, width);
}

glm::vec3 Bezier::GetQuadraticCoordinates(float time, glm::vec3 p0, glm::vec3 p1, glm::vec3 c0) {
  const float u = 1.0f - time;
  return u * u * p0 + 2.0f * time * u * c0 + time * time * p1;
}

float Bezier::GetProjFlightTime(glm::vec3 dist, glm::vec3 tVel, float pSpeed) {
  const float a = glm::dot(tVel, tVel);
  const float b = 2.0f * glm::dot(tVel, dist);
  const float c = glm::dot(dist, dist);
  const float disc = b * b - 4.0f * (a - pSpeed * pSpeed) * c;
  if (!(disc > 0.0f)) return -1.0f;
  return 2.0f * c / (std::sqrt(disc) - b);
}

glm::vec3 Bezier::Predict(glm::vec3 sPos, glm::vec3 tPos, glm::vec3 tLastPos, float pSpeed) {
  return Predict(sPos, tPos, tLastPos, pSpeed, engine::Time::deltaTime());
}

glm::vec3 Bezier::Predict(glm::vec3 sPos, glm::vec3 tPos, glm::vec3 tLastPos, float pSpeed,
                          float frameSeconds) {
  const glm::vec3 velocity = (tPos - tLastPos) / frameSeconds;
  const float t = GetProjFlightTime(tPos - sPos, velocity, pSpeed);
  // NaN (a zero frame) compares false as well, so the target is aimed at directly.
  if (t > 0.0f) return tPos + t * velocity;
  return tPos;
}

void Rotate::Update() { transform().Rotate(axis, angle * engine::Time::deltaTime()); }

}  // namespace tarnwick::shared::geom
