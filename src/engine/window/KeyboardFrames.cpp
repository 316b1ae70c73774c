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
      // A letter's release after ctrl went up still ends its shortcut's press: the key is kept
      // from its editing press on.
      if (!step.editing) continue;
      changed.push_back(step.key);
      if (step.kind == Kind::KeyDown) edited = true;
    } else if (step.kind == Kind::Text && edited) {
      return i;
    }
  }
  return pending.size();
}

}  // namespace tarnwick::engine::window
