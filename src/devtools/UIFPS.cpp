/*
 * Averages the frame rate over an interval and shows it, coloured, on a label. timeLeft starts at
 * 0, so the first counted frame is shown at once.
 */
#include "devtools/UIFPS.h"

#include <cstdio>

#include "engine/Time.h"

namespace tarnwick::ui {

void UIFPS::Update() { Tick(engine::Time::deltaTime(), engine::Time::timeScale()); }

void UIFPS::Tick(float deltaTime, float timeScale) {
  // A frame of no duration has no rate (the first frame of a paused clock).
  if (!(deltaTime > 0)) return;
  timeLeft -= deltaTime;
  // Multiplying by the time scale undoes a slowed clock: 0.01 s at scale 0.5 adds 50. The value
  // shown is the mean of these rates.
  accum += timeScale / deltaTime;
  frames += 1;
  if (timeLeft > 0) return;
  const float rate = accum / frames;
  format = RateText(rate);
  if (txtFPS) {
    txtFPS->color = RateColor(rate);
    txtFPS->text = format;
  }
  accum = 0;
  frames = 0;
  timeLeft = updateInterval;
}

engine::Color UIFPS::RateColor(float rate) {
  if (rate < 10) return {1, 0, 0, 1};
  if (rate < 30) return {1, 0.92f, 0.016f, 1};
  return {0, 1, 0, 1};
}

std::string UIFPS::RateText(float rate) {
  char text[48];
  std::snprintf(text, sizeof text, "%.2f FPS", static_cast<double>(rate));
  return text;
}

}  // namespace tarnwick::ui
