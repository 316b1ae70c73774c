/*
 * Moves a control point onto the nearest other snap point and can put it back.
 * SnapToPointTransform saves position and Euler angles before it searches, then copies the
 * partner's transform; UpdatePos repeats just the copy, and UnSnap restores the saved values, so
 * it needs an earlier snap. A passive point ignores snapping and unsnapping.
 */
#include "render/SnapPoint.h"

#include "engine/Log.h"
#include "engine/Scene.h"

namespace tarnwick::vardo {

glm::vec3 SnapPoint::SnapAxes(int mode) {
  switch (mode) {
    case 1:
      return {1, 1, 1};
    case 2:
      return {1, 0, 0};
    case 3:
      return {0, 1, 0};
    case 4:
      return {0, 0, 1};
    case 5:
      return {1, 1, 0};
    case 6:
      return {1, 0, 1};
    case 7:
      return {0, 1, 1};
    default:
      return {0, 0, 0};
  }
}

void SnapPoint::SnapToPointTransform() {
  const glm::vec3 m = SnapAxes(snapModeInt);
  if (passive) return;
  engine::Transform& t = transform();
  originalPos = t.position();
  originalRot = t.eulerAngles();
  snapped = true;

  bool found = false;
  float best = 0.0f;
  for (SnapPoint* other : scene().FindObjectsOfType<SnapPoint>()) {
    if (&other->gameObject() == &gameObject()) continue;
    const glm::vec3 d = other->transform().position() - originalPos;
    const float distance = glm::dot(d, d);
    // Squared distances order the same way as real ones, so no root is needed; on a tie the first
    // point found stays the partner.
    if (!found || distance < best) {
      found = true;
      best = distance;
      snappedToPoint = &other->gameObject();
    }
  }
  if (!found) {
    engine::Log::Error("No Objects Found!");
    return;
  }
  engine::Transform& partner = snappedToPoint->transform();
  t.SetPosition(partner.position());
  // Mode 3 gives m = (0, 1, 0), so a partner at (0, 30, 0) turns this point to (0, 210, 0), facing
  // the opposite way.
  t.SetEulerAngles(partner.eulerAngles() + 180.0f * m);
}

void SnapPoint::UnSnap() {
  if (passive) return;
  snapped = false;
  transform().SetPosition(originalPos);
  transform().SetEulerAngles(originalRot);
}

void SnapPoint::UpdatePos() {
  engine::GameObject* partner = snappedToPoint.get();
  if (!partner) return;
  transform().SetPosition(partner->transform().position());
  transform().SetEulerAngles(partner->transform().eulerAngles() + 180.0f * SnapAxes(snapModeInt));
}

void SnapPoint::OnDrawGizmos() {
  if (++updateLoopCount <= 5) return;
  updateLoopCount = 0;
  if (snapped) UpdatePos();
}

}  // namespace tarnwick::vardo
