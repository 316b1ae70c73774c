/*
 * Averages the frame rate over an interval, then moves the quality level one step down, one step
 * up or not at all. Update feeds Measure every frame, while AdaptLoop wakes after each interval
 * and calls Decide, which clears the average but keeps its counters for the next round.
 */
#include "model/QualityAdaption.h"

#include <string>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "model/Global.h"

namespace tarnwick::shared::utils {

namespace {
void DebugLog(const std::string& message) {
  if (vardo::Global::isDebug) engine::Log::Info(message);
}
}  // namespace

void QualityAdaption::Measure(float frameSeconds) {
  if (frameSeconds <= 0.0f) return;  // no duration, no rate
  numberOfDataPoints += 1;
  // Updates the mean without storing samples: frames of 0.02 s and 0.04 s give 50, then 50 + (25 -
  // 50) / 2 = 37.5.
  currentAverageFps += (1.0f / frameSeconds - currentAverageFps) / static_cast<float>(numberOfDataPoints);
}

bool QualityAdaption::Decide() {
  using engine::QualitySettings;
  bool done = false;
  DebugLog("Current Average Framerate is: " + std::to_string(currentAverageFps));
  if (currentAverageFps < LowerFPSThreshold) {
    QualitySettings::DecreaseLevel();
    stability -= 1;
    // lastMovementWasDown starts false, so the first step down already counts as one change of
    // direction.
    if (!lastMovementWasDown) flickering += 1;
    lastMovementWasDown = true;
    DebugLog("Reducing Quality Level, now " + QualitySettings::levelName());
    // Tested only after a step down, so oscillation ends on the lower level.
    if (flickering >= 2) {
      DebugLog("Flickering detected, staying at " + QualitySettings::levelName() + " to stabilise.");
      done = true;
    }
  } else if (currentAverageFps > UpperFPSThreshold) {
    QualitySettings::IncreaseLevel();
    stability -= 1;
    if (lastMovementWasDown) flickering += 1;
    lastMovementWasDown = false;
    DebugLog("Increasing Quality Level, now " + QualitySettings::levelName());
  } else {
    stability += 1;
  }
  // From zero, four intervals within the thresholds are enough; each step up or down costs one
  // more.
  if (!done && stability > 3) {
    DebugLog("Framerate is stable now, removing automatic adaptation.");
    done = true;
  }
  numberOfDataPoints = 0;
  currentAverageFps = 0.0f;
  return done;
}

void QualityAdaption::Start() { StartCoroutine(AdaptLoop()); }

void QualityAdaption::Update() { Measure(engine::Time::unscaledDeltaTime()); }

engine::Task QualityAdaption::AdaptLoop() {
  for (;;) {
    co_await engine::WaitSeconds(TimeIntervalToAdaptQualitySettings);
    if (Decide()) {
      scene().Destroy(this);
      co_return;
    }
  }
}

}  // namespace tarnwick::shared::utils
