#include "engine/window/KeyboardFrames.h"

#include <algorithm>

namespace tarnwick::engine::window {

size_t EventsForThisFrame(const std::vector<KeyboardStep>& pending) {
  using Kind = KeyboardStep::Kind;
  std::vector<int> changed;
  bool edited = false;
  for (size_t i = 0; i < pending.size(); ++i) {
    const KeyboardStep& step = pending[i];
    if (step.kind == Kind::KeyDown || step.kind == Kind::KeyUp) {
      if (std::find(changed.begin(), changed.end(), step.key) != changed.end()) return i;
      changed.push_back(step.key);
      if (step.kind == Kind::KeyDown && step.editing) edited = true;
    } else if (step.kind == Kind::Text && edited) {
      return i;
    }
  }
  return pending.size();
}

}  // namespace tarnwick::engine::window
