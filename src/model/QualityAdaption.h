#pragma once
// Adapts the graphics quality level to the frame rate.
#include "engine/GameObject.h"
#include "engine/Task.h"

namespace tarnwick::shared::utils {

// Steps the graphics quality level until the frame rate settles, then removes itself.
class QualityAdaption : public engine::Component {
 public:
  int numberOfDataPoints = 0;
  float currentAverageFps = 0.0f;
  float TimeIntervalToAdaptQualitySettings = 10.0f;
  float LowerFPSThreshold = 25.0f;
  float UpperFPSThreshold = 40.0f;
  int stability = 0;
  bool lastMovementWasDown = false;
  int flickering = 0;

  // One frame of the running mean.
  void Measure(float frameSeconds);
  // The decision at the end of an interval; true when the adaptation is over.
  bool Decide();

  void Start() override;
  void Update() override;

 private:
  engine::Task AdaptLoop();
};

}  // namespace tarnwick::shared::utils
