#pragma once
// What one finger does to a map camera: a tap or a double tap goes to the camera's handlers, a
// finger held still becomes a long press, and a drag pans so that the ground point under the
// finger stays under it. The map camera and the tutorial's camera share it.
#include <functional>

#include "engine/Input.h"
#include "engine/Math.h"
#include "engine/Time.h"

namespace tarnwick::vardo {

inline constexpr float kLongPressSeconds = 0.5f;

// `Camera` has the touch state and handlers of both cameras (_newTouch, _longPressed, clicked,
// _lastClickTime, world_startpoint, world_delta, newPos, TouchDown, TouchDouble,
// TouchLongPressed) and GetWorldPoint.
template <typename Camera>
void HandleOneFinger(Camera& c, const engine::Touch& touch, const std::function<void()>& hideTooltip) {
  using engine::TouchPhase;
  const float now = engine::Time::time();
  switch (touch.phase) {
    case TouchPhase::Began:
      if (hideTooltip) hideTooltip();
      c._newTouch = true;
      c.world_startpoint = c.GetWorldPoint({touch.position, 0.0f});
      if (touch.tapCount == 1 && c.TouchDown)
        c.clicked = c.TouchDown(touch);
      else if (touch.tapCount == 2 && c.TouchDouble)
        c.clicked = c.TouchDouble(touch);
      if (c.clicked) c._newTouch = false;
      c._lastClickTime = now;
      break;
    case TouchPhase::Stationary:
      if (c._newTouch) {
        if (now - c._lastClickTime > kLongPressSeconds) {
          c._newTouch = false;
          c._lastClickTime = now;
          c._longPressed = true;
          c.clicked = c.TouchLongPressed ? c.TouchLongPressed(touch) : false;
        }
      } else if (!c._longPressed) {
        // A finger that stopped after a drag may still become a long press.
        c._newTouch = true;
        c._lastClickTime = now;
      }
      break;
    case TouchPhase::Moved:
      if (!c.clicked) {
        if (engine::Input::IsPointerOverUI(touch.fingerId)) break;
        c._longPressed = false;
        c._newTouch = false;
        c.world_delta = c.GetWorldPoint({touch.position, 0.0f}) - c.world_startpoint;
        const glm::vec3 p = c.transform().position();
        c.newPos = {p.x - c.world_delta.x, p.y, p.z - c.world_delta.z};
        c.transform().SetPosition(c.newPos);
        break;
      }
      [[fallthrough]];
    case TouchPhase::Ended:
    case TouchPhase::Canceled:
      c.clicked = false;
      c._longPressed = false;
      c._newTouch = false;
      break;
  }
}

}  // namespace tarnwick::vardo
