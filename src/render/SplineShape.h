#pragma once
// A closed smooth curve through control points, drawn as a strip.

#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/Mesh.h"

namespace tarnwick::vardo {

// A control point of a closed curve, in the shape's local x-y plane.
struct SplineControlPoint {
  glm::vec3 position{0.0f};
  glm::vec3 inControl{0.0f};   // handle of the segment arriving at the point
  glm::vec3 outControl{0.0f};  // handle of the segment leaving it
  float width = 1.0f;
  bool natural = false;
};

// Draws a closed curve through its control points as an outline strip in its object's local x-y
// plane; each segment is a cubic Bezier through the leaving and arriving handles. The mesh goes to
// the object's MeshFilter when it has one.
class SplineShape : public engine::Component {
 public:
  std::vector<SplineControlPoint> points;
  int vertexDensity = 5;  // samples per segment
  float outlineWidth = 1.0f;
  engine::Color outlineColor = engine::Color::white();
  engine::Color fillColor = engine::Color::white();

  void RefreshMesh();
  // The sampled curve of the last rebuild, in order.
  const std::vector<glm::vec3>& curve() const { return _curve; }
  const std::shared_ptr<engine::Mesh>& mesh() const { return _mesh; }

 private:
  std::vector<glm::vec3> _curve;
  std::shared_ptr<engine::Mesh> _mesh = std::make_shared<engine::Mesh>();
};

}  // namespace tarnwick::vardo
