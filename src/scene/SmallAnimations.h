#pragma once
// Two small scripts that animate without game logic: an interface image pulsing between two
// colours in a fixed number of steps, and a model rocking back and forth, damped.
#include "engine/Color.h"
#include "engine/Effects.h"
#include "engine/GameObject.h"
#include "engine/UI.h"

namespace tarnwick::vardo {

class AnimateColor : public engine::Component {
 public:
  bool isAnimated = false;
  engine::Color color1 = engine::Color::white();
  engine::Color color2 = engine::Color::white();
  float speed = 0.05f;  // seconds between two steps
  int step = 10;
  engine::ui::Image* img = nullptr;

  void Play();
  void Stop() { isAnimated = false; }
  void Update() override;
  engine::Color currentColor() const { return _currentColor; }

 private:
  float _timeLeft = 0;
  engine::Color _currentColor = engine::Color::white();
  float _diffR = 0, _diffG = 0, _diffB = 0, _diffA = 0;
  bool _toColor2 = true;
  int _currentStep = 0;
};

class AnimateShip : public engine::Component {
 public:
  glm::vec3 minAngle{-5, 0, 0};
  glm::vec3 maxAngle{5, 0, 0};
  bool isAnimated = false;
  glm::vec3 _velocity{0};
  float _time = 0;
  float speed = 1;
  glm::vec3 destAngle{0};
  glm::vec3 currentAngle{0};

  void Start() override { destAngle = maxAngle; }
  void Update() override;

 private:
  engine::ObjectRef<engine::ViewCulling> culling_;
};

}  // namespace tarnwick::vardo
