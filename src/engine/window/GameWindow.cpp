#include "engine/window/GameWindow.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/window/FramePainter.h"
#include "engine/window/MixerAudio.h"
#include "engine/window/PlaceholderScene.h"
#include "engine/window/SdlInput.h"
#include "engine/window/Window.h"

namespace tarnwick::engine::window {

int RunGameWindow(const GameWindowOptions& options) {
  WindowOptions windowOptions;
  windowOptions.width = options.width;
  windowOptions.height = options.height;
  windowOptions.offscreen = options.screenshot.has_value();
  std::string error;
  auto window = Window::Open(windowOptions, &error);
  if (!window) {
    std::fprintf(stderr, "vardo: cannot open the window: %s\n", error.c_str());
    return 1;
  }
  Scene scene;
  BuildPlaceholderScene(scene);
  FramePainter painter(*window);
  // One frame for a screenshot needs no sound.
  std::unique_ptr<MixerAudio> audio;
  if (!options.screenshot) {
    audio = std::make_unique<MixerAudio>(ResourcesFolder() / "Sounds");
    Audio::SetBackend(audio.get());
  }
  PointerInput input;
  bool paused = false;
  window->SetEventListener([&](const SDL_Event& event, bool overUi) {
    if (const auto pointer = ToPointerEvent(event))
      input.Feed(*pointer, window->logicalWidth(), window->logicalHeight(), overUi);
    // A minimised window is a game sent to the background.
    if (event.type != SDL_WINDOWEVENT) return;
    const bool minimised = event.window.event == SDL_WINDOWEVENT_MINIMIZED;
    if ((minimised || event.window.event == SDL_WINDOWEVENT_RESTORED) && minimised != paused) {
      paused = minimised;
      Application::onPause().Invoke(paused);
    }
  });
  float dpi = 0;
  if (SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) == 0 && dpi > 0) Screen::SetDpi(dpi);

  // One frame: the scene's logic, then its picture.
  auto frame = [&](std::optional<double> deltaSeconds) {
    Screen::SetSize(window->logicalWidth(), window->logicalHeight());
    scene.RunFrame(deltaSeconds);
    painter.Paint(scene);
  };

  if (options.screenshot) {
    window->PollEvents();
    frame(std::nullopt);
    const Image image = window->ReadPixels();
    if (!WritePng(*options.screenshot, image)) {
      std::fprintf(stderr, "vardo: cannot write %s\n", options.screenshot->string().c_str());
      return 1;
    }
    return 0;
  }

  using Clock = std::chrono::steady_clock;
  auto previous = Clock::now();
  while (!Application::quitRequested()) {
    // Closing the window quits the way the game itself does, so quit listeners still run.
    if (!window->PollEvents()) {
      Application::Quit();
      break;
    }
    const auto now = Clock::now();
    const int fps = std::max(Time::targetFrameRate(), 1);
    // A long stall (a dragged window, a debugger) counts as one ordinary frame.
    double delta = std::chrono::duration<double>(now - previous).count();
    if (delta > 0.25) delta = 1.0 / fps;
    previous = now;
    frame(delta);
    window->Present();
    // Without vertical sync the loop would spin; hold it to the target frame rate.
    const double spent = std::chrono::duration<double>(Clock::now() - now).count();
    if (spent < 1.0 / fps) SDL_Delay(static_cast<Uint32>((1.0 / fps - spent) * 1000));
  }
  Audio::SetBackend(nullptr);
  Input::Reset();
  return 0;
}

}  // namespace tarnwick::engine::window
