/*
 * Places one interface element against another and logs vector arithmetic. UpdateUIMove measures
 * both elements in screen pixels, finds the wanted corner there and converts the shift back to
 * layout units; Action logs a linear and a spherical interpolation and a cross product, formatted
 * by ToText.
 */
#include "devtools/TestWidgets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Log.h"
#include "model/Utils.h"

namespace tarnwick::vardo {

engine::ui::Rect Test3Dto2D::GetScreenRect(const engine::ui::Widget& rect) {
  return shared::utils::Utils::GetScreenRect(rect);
}

void Test3Dto2D::UpdateUIMove() {
  gameObject().SetActive(true);
  if (!objTarget || !uiToMove) return;
  const engine::ui::Rect target = GetScreenRect(*objTarget);
  const engine::ui::Rect moving = GetScreenRect(*uiToMove);
  // Centre on the target, then left by half of each width.
  const float centreX = target.x + target.width / 2 - moving.width / 2 - target.width / 2;
  const float centreY = target.y + target.height / 2;
  // For a target at (700, 300) of 200 x 120 and a moving box of 120 x 60, the centre is (640, 360)
  // and the corner (580, 330), so the box's right edge meets the target's left at 700.
  const glm::vec2 wanted{centreX - moving.width / 2, centreY - moving.height / 2};
  // Screen pixels back to the layout units of the element's parent.
  const float unit = uiToMove->size.x > 0 && moving.width > 0 ? moving.width / uiToMove->size.x : 1.0f;
  uiToMove->anchoredPosition += (wanted - glm::vec2(moving.x, moving.y)) / unit;
}

glm::vec3 Vector3Helper::Slerp(const glm::vec3& a, const glm::vec3& b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  const float la = glm::length(a), lb = glm::length(b);
  // A zero vector has no direction to turn from, so the straight line is used.
  if (la == 0 || lb == 0) return a + (b - a) * t;
  const glm::vec3 na = a / la, nb = b / lb;
  const float cosine = std::clamp(glm::dot(na, nb), -1.0f, 1.0f);
  const float theta = std::acos(cosine);
  const float length = la + (lb - la) * t;
  // Nearly equal directions give a cross product too short to normalise as an axis.
  if (theta < 1e-5f) return glm::normalize(na + (nb - na) * t) * length;
  // Opposite directions: any axis at right angles to them will do.
  glm::vec3 axis = glm::cross(na, nb);
  if (glm::length(axis) < 1e-6f) {
    // The x axis fails as a helper when na lies along it; then the y axis serves.
    axis = glm::cross(na, glm::vec3(1, 0, 0));
    if (glm::length(axis) < 1e-6f) axis = glm::cross(na, glm::vec3(0, 1, 0));
  }
  axis = glm::normalize(axis);
  const glm::vec3 perpendicular = glm::cross(axis, na);
  const float angle = theta * t;
  return (na * std::cos(angle) + perpendicular * std::sin(angle)) * length;
}

std::string Vector3Helper::ToText(const glm::vec3& v) {
  char text[96];
  std::snprintf(text, sizeof text, "(%.1f, %.1f, %.1f)", static_cast<double>(v.x), static_cast<double>(v.y),
                static_cast<double>(v.z));
  return text;
}

void Vector3Helper::Action() {
  engine::Log::Info("Lerp: " + ToText(vec1 + (vec2 - vec1) * std::clamp(value, 0.0f, 1.0f)));
  engine::Log::Info("SLerp: " + ToText(Slerp(vec1, vec2, value)));
  engine::Log::Info("Cross:" + ToText(glm::cross(vec1, vec2)));
}

}  // namespace tarnwick::vardo
