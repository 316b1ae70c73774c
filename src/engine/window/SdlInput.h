#pragma once
// SDL's events in the platform-free form the input feeder takes. Inside the back end only.
#include <SDL.h>

#include <optional>

#include "engine/window/PointerInput.h"

namespace tarnwick::engine::window {

// Nothing for events that are not about the pointer.
std::optional<PointerEvent> ToPointerEvent(const SDL_Event& event);

}  // namespace tarnwick::engine::window
