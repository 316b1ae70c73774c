/*
 * Translates SDL mouse, finger and window-leave events into PointerEvents, setting just the fields
 * that belong to each kind and giving nothing for other events.
 */
#include "engine/window/SdlInput.h"

namespace tarnwick::engine::window {
namespace {

// SDL numbers the middle button before the right one; here right is 1 and middle 2. Side buttons
// give -1, so check before using it as an index.
int ButtonIndex(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}

}  // namespace

std::optional<PointerEvent> ToPointerEvent(const SDL_Event& event) {
  using Kind = PointerEvent::Kind;
  PointerEvent out;
  switch (event.type) {
    case SDL_MOUSEMOTION:
      out.kind = Kind::MouseMove;
      out.position = {static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)};
      // SDL also sends mouse events made from touches, under this id; the flag lets a listener
      // avoid counting a touch twice.
      out.fromTouch = event.motion.which == SDL_TOUCH_MOUSEID;
      return out;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      out.kind = event.type == SDL_MOUSEBUTTONDOWN ? Kind::MouseDown : Kind::MouseUp;
      out.position = {static_cast<float>(event.button.x), static_cast<float>(event.button.y)};
      out.button = ButtonIndex(event.button.button);
      out.clicks = event.button.clicks;
      out.fromTouch = event.button.which == SDL_TOUCH_MOUSEID;
      return out;
    case SDL_MOUSEWHEEL: {
      out.kind = Kind::Wheel;
      // Flipped scrolling arrives negated, so -1 becomes 1 again.
      const float sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      out.wheel = glm::vec2(event.wheel.preciseX, event.wheel.preciseY) * sign;
      return out;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      out.kind = event.type == SDL_FINGERDOWN ? Kind::FingerDown
                 : event.type == SDL_FINGERUP ? Kind::FingerUp
                                              : Kind::FingerMove;
      // Fractions of the window from 0 to 1, unlike the mouse's window coordinates.
      out.position = {event.tfinger.x, event.tfinger.y};
      out.finger = event.tfinger.fingerId;
      return out;
    case SDL_WINDOWEVENT:
      if (event.window.event != SDL_WINDOWEVENT_LEAVE) return std::nullopt;
      out.kind = Kind::PointerLeft;
      return out;
    default:
      return std::nullopt;
  }
}

}  // namespace tarnwick::engine::window
