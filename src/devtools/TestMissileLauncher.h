#pragma once
// A test scene's ballistic missile: Space launches it at its target, or picks a new target once
// the last one was hit; in flight it points where it goes.
#include <functional>

#include <glm/vec3.hpp>

#include "engine/GameObject.h"

namespace tarnwick::vardo {

// A body thrown by code: gravity pulls it until it lands on the ground plane, where it rests.
class BallisticBody : public engine::Component {
 public:
  glm::vec3 velocity{0};
  float mass = 1;
  float groundHeight = 0;
  static inline glm::vec3 gravity{0, -9.81f, 0};
  // Raised when the body lands, and when it leaves the ground again.
  std::function<void()> onContactEnter, onContactExit;

  void AddImpulse(const glm::vec3& impulse) { velocity += impulse / mass; }
  void Update() override;
  void Step(float deltaTime);
  bool touching() const { return touching_; }

 private:
  bool touching_ = false;
};

class TestMissileLauncher : public engine::Component {
 public:
  engine::Transform* targetTransform = nullptr;
  bool targetReady = true;
  bool _rotate = true;
  BallisticBody* rigidBody = nullptr;
  float targetRange = 30;
  float angle = 45;  // degrees above the horizon

  void Start() override;
  void Update() override;
  // Only faces the target.
  void Launch1();
  // Faces the target and throws the body at the angle so that it comes down there.
  void Launch();
  // Moves the target to one of nine places round the origin, targetRange apart.
  void AcquireTarget();
};

}  // namespace tarnwick::vardo
