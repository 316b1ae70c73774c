#pragma once
// The loading display as the world builders drive it: a percentage that, on reaching 100,
// raises its completion event. The interface draws it; headless it only keeps its state.
#include <optional>
#include <string>

#include "engine/Event.h"
#include "engine/GameObject.h"

namespace tarnwick::vardo {

class LoadingDisplay : public engine::Component {
 public:
  float percent = 0;
  std::string text;
  bool shown = false;
  // Raised on every SetPercent of 100 or more, with the display as sender.
  engine::Event<LoadingDisplay*> ProgressCompleted;

  void SetPercent(float value, std::optional<std::string> label = std::nullopt) {
    percent = value;
    if (label) text = *label;
    if (value >= 100.0f) {
      shown = false;
      ProgressCompleted.Invoke(this);
    }
  }
  void Show(std::optional<float> start = std::nullopt, std::optional<std::string> label = std::nullopt) {
    if (start) percent = *start;
    if (label) text = *label;
    shown = true;
  }
};

}  // namespace tarnwick::vardo
