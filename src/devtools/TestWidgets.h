#pragma once
// Small test scripts: an interface element placed beside another, and vector arithmetic written
// to the development log.
#include <string>

#include <glm/vec3.hpp>

#include "engine/GameObject.h"
#include "engine/UI.h"

namespace tarnwick::vardo {

class Test3Dto2D : public engine::Component {
 public:
  engine::ui::Widget* objTarget = nullptr;
  engine::ui::Widget* uiToMove = nullptr;

  // Shows this object and puts uiToMove against the left edge of objTarget, centred on it.
  void UpdateUIMove();
  // The smallest screen rectangle round the element's corners.
  static engine::ui::Rect GetScreenRect(const engine::ui::Widget& rect);
};

class Vector3Helper : public engine::Component {
 public:
  glm::vec3 vec1{0}, vec2{0};
  float value = 0;
  float magn = 0;

  // Logs the linear and spherical interpolations of the two vectors at `value`, and their cross
  // product.
  void Action();

  static glm::vec3 Slerp(const glm::vec3& a, const glm::vec3& b, float t);
  static std::string ToText(const glm::vec3& v);
};

}  // namespace tarnwick::vardo
