#pragma once
// A label that shows how many frames a second its scene draws, coloured by how smooth that is.
#include <string>

#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/UI.h"

namespace tarnwick::ui {

class UIFPS : public engine::Component {
 public:
  engine::ui::Label* txtFPS = nullptr;
  float updateInterval = 0.5f;  // seconds between two values shown
  float timeLeft = 0;
  float accum = 0;
  float frames = 0;
  std::string format;  // the text last shown

  void Update() override;
  // One frame of `deltaTime` seconds at the time scale; a frame that took no time is not counted.
  void Tick(float deltaTime, float timeScale);

  // Red below 10 frames a second, yellow below 30, green from 30.
  static engine::Color RateColor(float rate);
  // The rate with two decimals, "12.50 FPS".
  static std::string RateText(float rate);
};

}  // namespace tarnwick::ui
