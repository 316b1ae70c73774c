#pragma once
// Curve and aiming arithmetic: cubic points, strokes drawn into textures (the coast foam), the
// quadratic arc of a missile and the aim point that meets a moving target.
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/Mesh.h"

namespace tarnwick::shared::geom {

// The pixels of a texture still being drawn (row 0 at the bottom, as in a texture), written in
// place: a mask of millions of stroke pixels is drawn here and handed to its texture whole.
struct PixelCanvas {
  PixelCanvas(int width, int height, engine::Color32 fill);
  int width, height;
  std::vector<engine::Color32> pixels;
  // Nothing outside the canvas.
  void Set(int x, int y, engine::Color32 color) {
    if (static_cast<unsigned>(x) < static_cast<unsigned>(width) &&
        static_cast<unsigned>(y) < static_cast<unsigned>(height))
      pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = color;
  }
};

struct Bezier {
  // u³·p0 + 3u²t·p1 + 3ut²·p2 + t³·p3 with u = 1 − t, in single precision.
  static glm::vec2 CalculateBezierPoint(float t, glm::vec2 p0, glm::vec2 p1, glm::vec2 p2, glm::vec2 p3);
  // A polyline of nbSegment pieces (0 counts as 1, below 0 draws nothing), width pixels wide with
  // side lines that fade outwards. Pixels outside the texture are clipped.
  static void DrawBezier(int nbSegment, engine::Texture2D& texture, glm::vec2 p0, glm::vec2 p1, glm::vec2 p2,
                         glm::vec2 p3, const engine::Color& color, int width);
  // The same strokes, pixel for pixel, on a canvas.
  static void DrawBezier(int nbSegment, PixelCanvas& canvas, glm::vec2 p0, glm::vec2 p1, glm::vec2 p2,
                         glm::vec2 p3, const engine::Color& color, int width);
  // Bresenham between the truncated end points; both ends are set.
  static void DrawLine(glm::vec2 start, glm::vec2 end, engine::Texture2D& texture,
                       const engine::Color& color);
  static glm::vec3 GetQuadraticCoordinates(float time, glm::vec3 p0, glm::vec3 p1, glm::vec3 c0);
  // The target's velocity is its move over the frame's duration (the scene clock's by default).
  static glm::vec3 Predict(glm::vec3 sPos, glm::vec3 tPos, glm::vec3 tLastPos, float pSpeed);
  static glm::vec3 Predict(glm::vec3 sPos, glm::vec3 tPos, glm::vec3 tLastPos, float pSpeed,
                           float frameSeconds);
  // A time at which the projectile meets the target; −1 when the equation has no real root.
  static float GetProjFlightTime(glm::vec3 dist, glm::vec3 tVel, float pSpeed);
};

// Spins its object about its own axis at a constant rate.
class Rotate : public engine::Component {
 public:
  glm::vec3 axis{0, 1, 0};
  float angle = 0;  // degrees per second
  void Update() override;
};

}  // namespace tarnwick::shared::geom
