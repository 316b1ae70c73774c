#include "engine/window/SdlInput.h"

#include "engine/Input.h"

namespace tarnwick::engine::window {
namespace {

// The mouse as a finger: the map answers touches only, so a desktop drag must be one.
constexpr int kMouseFinger = 1000;

int ButtonIndex(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

}  // namespace

void SdlInput::Feed(const SDL_Event& event, int width, int height, bool pointerOverUi) {
    // The engine counts pixels from the bottom-left corner.
    auto fromTop = [height](float x, float y) { return glm::vec2(x, static_cast<float>(height) - y); };
    switch (event.type) {
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) break;  // already seen as a finger
            Input::SetMousePosition(fromTop(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
            if (mouseTouching_) Input::MoveTouch(kMouseFinger, fromTop(event.motion.x, event.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID) break;
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            const glm::vec2 at = fromTop(event.button.x, event.button.y);
            Input::SetMousePosition(at);
            const int button = ButtonIndex(event.button.button);
            if (button >= 0) Input::SetMouseButton(button, down);
            if (button == 0) {
                if (down && !mouseTouching_) {
                    Input::BeginTouch(kMouseFinger, at, event.button.clicks);
                    mouseTouching_ = true;
                } else if (!down && mouseTouching_) {
                    Input::EndTouch(kMouseFinger);
                    mouseTouching_ = false;
                }
            }
            break;
        }
        case SDL_MOUSEWHEEL: {
            const float sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            Input::AddScroll(glm::vec2(event.wheel.preciseX, event.wheel.preciseY) * sign);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions come normalised to the window.
            const glm::vec2 at = fromTop(event.tfinger.x * width, event.tfinger.y * height);
            const int finger = static_cast<int>(((event.tfinger.fingerId % kMouseFinger) + kMouseFinger) % kMouseFinger);
            if (event.type == SDL_FINGERDOWN) Input::BeginTouch(finger, at);
            else if (event.type == SDL_FINGERMOTION) Input::MoveTouch(finger, at);
            else Input::EndTouch(finger);
            break;
        }
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_LEAVE && mouseTouching_) {
                Input::CancelTouch(kMouseFinger);
                mouseTouching_ = false;
            }
            break;
        default: break;
    }
    Input::SetPointerOverUIOverride(pointerOverUi ? std::optional<bool>(true) : std::nullopt);
}

}  // namespace tarnwick::engine::window
