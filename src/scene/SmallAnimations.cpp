/*
 * Moves a colour pulse and a rocking model on a little at each update. Play fixes the colour
 * difference per step, and Update then counts steps up and down between the two colours. The
 * ship's rotation is damped towards one end angle, which is swapped for the other once the motion
 * has nearly died.
 */
#include "scene/SmallAnimations.h"

#include "engine/Math.h"
#include "engine/Scene.h"
#include "engine/Time.h"

namespace tarnwick::vardo {

using engine::Color;
using engine::Time;

// A call while the pulse runs changes nothing. With step 10 and red going from 0 to 1, each step
// adds 0.1.
void AnimateColor::Play() {
  if (isAnimated) return;
  if (step <= 0) step = 1;
  _currentColor = color1;
  _currentStep = 0;
  _toColor2 = true;
  const float n = static_cast<float>(step);
  _diffR = (color2.r - color1.r) / n;
  _diffG = (color2.g - color1.g) / n;
  _diffB = (color2.b - color1.b) / n;
  _diffA = (color2.a - color1.a) / n;
  isAnimated = true;
}

void AnimateColor::Update() {
  if (!isAnimated) return;
  _timeLeft -= Time::deltaTime();
  if (_timeLeft > 0) return;
  _currentStep += _toColor2 ? 1 : -1;
  if (_currentStep <= 0) {
    // The ends are set exactly, so no error piles up over the pulses.
    _currentStep = 0;
    _currentColor = color1;
    _toColor2 = true;
  } else if (_currentStep >= step) {
    _currentStep = step;
    _currentColor = color2;
    _toColor2 = false;
  } else {
    const float sign = _toColor2 ? 1.0f : -1.0f;
    _currentColor = Color(_currentColor.r + sign * _diffR, _currentColor.g + sign * _diffG,
                          _currentColor.b + sign * _diffB, _currentColor.a + sign * _diffA);
  }
  if (img) img->color = _currentColor;
  _timeLeft = speed;
}

void AnimateShip::Update() {
  if (!isAnimated) return;
  // A ship out of view rocks unseen: it waits, and takes up its swing where it left it.
  if (!engine::ViewCulling::InView(transform())) {
    if (!culling_) culling_ = &scene().OneOf<engine::ViewCulling>("ViewCulling");
    culling_->Sleep(*this);
    return;
  }
  currentAngle = engine::EulerAngles(transform().localRotation());
  // Brings 355 to -5, so the damping does not swing the long way round towards a negative end
  // angle.
  if (currentAngle.x > 90) currentAngle.x -= 360;
  const glm::vec3 next = engine::SmoothDamp(currentAngle, destAngle, _velocity, speed, Time::deltaTime());
  transform().SetLocalRotation(engine::Euler(next));
  // The swing turns on low speed, not on reaching the angle. The time test is needed because the
  // speed is also near zero just after a turn.
  if (Time::time() - _time >= speed && _velocity.x > -0.2f && _velocity.x < 0.2f) {
    destAngle = destAngle == maxAngle ? minAngle : maxAngle;
    _time = Time::time();
  }
}

}  // namespace tarnwick::vardo
