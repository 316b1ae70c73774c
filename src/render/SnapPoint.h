#pragma once
// Points that snap onto the nearest partner, joining river ribbons to each other.

#include <glm/vec3.hpp>

#include "engine/GameObject.h"

namespace tarnwick::vardo {

// Lets a ribbon end be snapped onto another control point so that two ribbons join exactly; an
// editing tool only: the game creates points unsnapped and never snaps them.
class SnapPoint : public engine::Component {
 public:
  bool passive = false;  // can be snapped onto, never snaps itself
  bool snapped = false;
  glm::vec3 originalPos{0.0f};
  glm::vec3 originalRot{0.0f};  // Euler angles in degrees
  // Axes turned by 180 degrees relative to the partner: 0 none, 1 x y z, 2 x, 3 y, 4 z, 5 x y,
  // 6 x z, 7 y z; anything else none.
  int snapModeInt = 0;
  engine::ObjectRef<engine::GameObject> snappedToPoint;
  int updateLoopCount = 0;

  // Moves onto the nearest other snap point of the scene; without one the error
  // "No Objects Found!" is logged and the point stays put, but counts as snapped.
  void SnapToPointTransform();
  void UnSnap();
  // Follows the partner again, when it still exists.
  void UpdatePos();
  // The editor's repaint: every sixth call a snapped point follows its partner.
  void OnDrawGizmos();

  static glm::vec3 SnapAxes(int snapModeInt);
};

}  // namespace tarnwick::vardo
