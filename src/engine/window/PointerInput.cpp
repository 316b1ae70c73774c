/*
 * Turns the platform's pointer events into Input's mouse state, scroll and touches. A left press
 * also opens a touch under the reserved id kMouseFinger, which later moves, the release or the
 * pointer leaving carry on and close. mouseTouching_ remembers that open touch between calls to
 * Feed.
 */
#include "engine/window/PointerInput.h"

#include <optional>

#include "engine/Input.h"

namespace tarnwick::engine::window {

void PointerInput::Feed(const PointerEvent& event, int width, int height, bool pointerOverUi) {
  using Kind = PointerEvent::Kind;
  // The engine counts pixels from the bottom-left corner.
  auto fromTop = [height](glm::vec2 p) { return glm::vec2(p.x, static_cast<float>(height) - p.y); };
  const bool mouse =
      event.kind == Kind::MouseMove || event.kind == Kind::MouseDown || event.kind == Kind::MouseUp;
  if (mouse && !event.fromTouch) {
    const glm::vec2 at = fromTop(event.position);
    Input::SetMousePosition(at);
    if (event.kind == Kind::MouseMove) {
      if (mouseTouching_) Input::MoveTouch(kMouseFinger, at);
    } else {
      const bool down = event.kind == Kind::MouseDown;
      if (event.button >= 0) Input::SetMouseButton(event.button, down);
      if (event.button == 0 && down && !mouseTouching_) {
        Input::BeginTouch(kMouseFinger, at, event.clicks);
        mouseTouching_ = true;
      } else if (event.button == 0 && !down && mouseTouching_) {
        Input::EndTouch(kMouseFinger);
        mouseTouching_ = false;
      }
    }
  }
  switch (event.kind) {
    case Kind::Wheel:
      Input::AddScroll(event.wheel);
      break;
    case Kind::FingerDown:
    case Kind::FingerMove:
    case Kind::FingerUp: {
      // Fractions become pixels before the flip: (0.5, 0.25) in an 800 by 600 window is (400, 150)
      // from the top, so (400, 450) from the bottom.
      const glm::vec2 at = fromTop(event.position * glm::vec2(width, height));
      // Platform finger ids are large numbers; the mouse's own finger stays apart.
      const int finger = static_cast<int>(((event.finger % kMouseFinger) + kMouseFinger) % kMouseFinger);
      if (event.kind == Kind::FingerDown)
        Input::BeginTouch(finger, at);
      else if (event.kind == Kind::FingerMove)
        Input::MoveTouch(finger, at);
      else
        Input::EndTouch(finger);
      break;
    }
    case Kind::PointerLeft:
      if (mouseTouching_) {
        Input::CancelTouch(kMouseFinger);
        // With the flag down, a release that arrives later does not end the cancelled touch again.
        mouseTouching_ = false;
      }
      break;
    default:
      break;
  }
  // Off the interface no value is passed, which differs from passing false.
  Input::SetPointerOverUIOverride(pointerOverUi ? std::optional<bool>(true) : std::nullopt);
}

}  // namespace tarnwick::engine::window
