#pragma once
// SDL's mouse, wheel and finger events fed into the engine's Input. Inside the back end only.
#include <SDL.h>

namespace tarnwick::engine::window {

class SdlInput {
public:
    // windowWidth and windowHeight are the window's size in screen coordinates (not pixels).
    void Feed(const SDL_Event& event, int windowWidth, int windowHeight, bool pointerOverUi);

private:
    bool mouseTouching_ = false;
};

}  // namespace tarnwick::engine::window
