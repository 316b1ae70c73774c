#pragma once
// Mouse, wheel and finger events of the platform, fed into the engine's Input. The desktop
// mouse's left button also acts as a finger, since the map answers touches only.
#include <cstdint>

#include <glm/glm.hpp>

namespace tarnwick::engine::window {

struct PointerEvent {
  enum class Kind { MouseMove, MouseDown, MouseUp, Wheel, FingerDown, FingerMove, FingerUp, PointerLeft };
  Kind kind = Kind::MouseMove;
  // Mouse: screen coordinates from the top left. Fingers: 0..1 across the window.
  glm::vec2 position{0};
  int button = 0;  // 0 left, 1 right, 2 middle, -1 another
  int clicks = 1;
  int64_t finger = 0;
  glm::vec2 wheel{0};
  // A mouse event the platform made from a finger, which Input already has as a touch.
  bool fromTouch = false;
};

class PointerInput {
 public:
  static constexpr int kMouseFinger = 1000;

  // width and height: the window's size in screen coordinates.
  void Feed(const PointerEvent& event, int width, int height, bool pointerOverUi);

 private:
  bool mouseTouching_ = false;
};

}  // namespace tarnwick::engine::window
