/*
 * Moves a body under gravity with a ground plane at a fixed height, and lets the Space key launch
 * it or place its target. The launcher sets the body's velocity, the body integrates it each
 * frame, and its contact callbacks switch the launcher's turning off on landing and on again at
 * take-off.
 */
#include "devtools/TestMissileLauncher.h"

#include <cmath>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/PlatformRandom.h"
#include "engine/Time.h"

namespace tarnwick::vardo {

void BallisticBody::Update() { Step(engine::Time::deltaTime()); }

void BallisticBody::Step(float deltaTime) {
  // A resting body stays put until something gives it upward velocity; sideways velocity alone is
  // discarded, and gravity does not build up.
  if (touching_ && velocity.y <= 0) {
    velocity = glm::vec3(0);
    return;
  }
  velocity += gravity * deltaTime;
  glm::vec3 p = transform().position() + velocity * deltaTime;
  const bool wasTouching = touching_;
  touching_ = p.y <= groundHeight;
  if (touching_) {
    p.y = groundHeight;
    velocity = glm::vec3(0);
  }
  transform().SetPosition(p);
  // Raised only on a change of contact, after the position is set, so the callbacks see the body
  // where it landed.
  if (touching_ && !wasTouching && onContactEnter) onContactEnter();
  if (!touching_ && wasTouching && onContactExit) onContactExit();
}

void TestMissileLauncher::Start() {
  if (!rigidBody) rigidBody = gameObject().GetComponent<BallisticBody>();
  if (!rigidBody) return;
  rigidBody->onContactEnter = [this] { _rotate = false; };
  rigidBody->onContactExit = [this] { _rotate = true; };
}

void TestMissileLauncher::Update() {
  if (engine::Input::GetKeyDown(engine::KeyCode::Space)) {
    if (targetReady)
      Launch();
    else
      AcquireTarget();
  }
  if (_rotate && rigidBody && glm::length(rigidBody->velocity) > 0)
    transform().SetRotation(engine::LookRotation(rigidBody->velocity));
}

void TestMissileLauncher::Launch1() {
  if (targetTransform) transform().LookAt(targetTransform->position());
}

void TestMissileLauncher::Launch() {
  if (!targetTransform || !rigidBody) return;
  const glm::vec3 target = targetTransform->position();
  const float d = glm::distance(transform().position(), target);
  transform().LookAt(target);
  const float radians = angle * 0.017453292f;
  const float g = BallisticBody::gravity.y;
  // The range formula for a throw landing at its starting height: distance 30 at 45 degrees gives
  // sqrt(30 * 9.81 / 1), about 17.2. The minus sign cancels the negative gravity.
  const float v = std::sqrt(-d * g / std::sin(2 * radians));
  // Straight up, flat, or with gravity pulling up, no throw reaches the target.
  if (!std::isfinite(v)) {
    engine::Log::Warning("TestMissileLauncher: no throw at this angle reaches the target");
    return;
  }
  rigidBody->velocity = transform().TransformDirection({0, v * std::sin(radians), v * std::cos(radians)});
  rigidBody->AddImpulse(target);
}

void TestMissileLauncher::AcquireTarget() {
  static constexpr glm::vec3 kOffsets[9] = {{0, 0, 0}, {1, 0, 0},  {-1, 0, 0}, {0, 0, 1},  {0, 0, -1},
                                            {1, 0, 1}, {1, 0, -1}, {-1, 0, 1}, {-1, 0, -1}};
  // Offset {1, 0, -1} with a range of 30 puts the target at (30, 0, -30).
  if (targetTransform)
    targetTransform->SetPosition(kOffsets[engine::PlatformRandom::Range(0, 9)] * targetRange);
  targetReady = true;
}

}  // namespace tarnwick::vardo
