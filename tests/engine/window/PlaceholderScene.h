#pragma once
// A small stand-in world that exercises the renderer: hex tiles of every blend layer, a sea,
// trees, a road, blocks of two colours, a panel, and a camera that pans, zooms and turns by
// mouse and touch.
#include <glm/glm.hpp>

#include <optional>

#include "engine/Event.h"
#include "engine/Physics.h"
#include "engine/Scene.h"

namespace tarnwick::engine::window::testing {

// Looks at a point on the ground from a fixed pitch; the point stays inside the ground bounds.
class OrbitCameraControl : public Component {
 public:
  glm::vec3 target{0};
  float distance = 14;
  float yawDegrees = 0;
  float pitchDegrees = 55;
  float minDistance = 4, maxDistance = 40;
  glm::vec2 minBounds{-10}, maxBounds{10};  // of the target, in x and z
  float zoomStep = 1.5f;                    // distance per wheel notch or pinch event

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Moves the camera so the ground point first touched stays under the finger.
  void PanTo(glm::vec2 screenPoint);
  void Zoom(float notches);
  void Turn(float degrees);
  void Place();

 private:
  std::optional<glm::vec3> GroundPoint(glm::vec2 screenPoint) const;
  std::optional<glm::vec3> grab_;
  ListenerId pinchListener_ = 0;
  glm::vec2 lastRightDrag_{0};
  bool rightDragging_ = false;
  std::optional<float> twoFingerAngle_;
};

// Fills the scene; returns the camera.
Camera* BuildPlaceholderScene(Scene& scene);

}  // namespace tarnwick::engine::window::testing
