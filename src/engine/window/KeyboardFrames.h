#pragma once
// Which of the pending events one interface frame takes, so that no keystroke is lost and typed
// text shows at once. The interface keeps only the state of a key a frame ends with, and applies
// a frame's typed text before its keys: an editing key pressed and let go within one frame (a
// slow frame, a quick typist) would be missed, and a backspace between two letters would act
// after both. A key that only types needs no frame of its own: its text comes as text.
#include <cstddef>
#include <vector>

namespace tarnwick::engine::window {

struct KeyboardStep {
  enum class Kind { KeyDown, KeyUp, Text, Other };
  Kind kind = Kind::Other;
  int key = 0;  // the key's scan code, for KeyDown and KeyUp
  // A key that edits or moves in a text field (backspace, arrows, a shortcut with ctrl...).
  bool editing = false;
};

// How many of the pending events, from the first, the frame takes: all of them, or up to the
// first that changes again a key whose editing press or release the frame holds, or brings text
// after an editing key. Always at least one when any is pending.
size_t EventsForThisFrame(const std::vector<KeyboardStep>& pending);

}  // namespace tarnwick::engine::window
