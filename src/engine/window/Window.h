#pragma once
// The game window: an SDL2 window with an OpenGL 3.3 core context, the renderer and the
// Dear ImGui interface layer. The only place that opens a display.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Input.h"
#include "engine/window/Image.h"
#include "engine/window/PointerInput.h"
#include "engine/window/Renderer.h"

namespace tarnwick::engine::window {

struct WindowOptions {
  int width = 1280;
  int height = 720;
  std::string title = "Vardo";
  // Renders without showing anything, through SDL's offscreen driver (no display needed).
  bool offscreen = false;
  bool vsync = true;
  float fontSize = 18.0f;
  // Tests: a painted frame is drawn only when it is read back (ReadPixels), and nothing is
  // swapped; the frames nobody looks at cost no rasterising.
  bool drawOnlyFramesRead = false;
  // The game: the quality level to start at follows the GL renderer (StartingQualityLevel).
  // Off for tests and pictures, which draw at the level they set.
  bool qualityFromRenderer = false;
};

// Whether the GL renderer name is one of Mesa's software rasterisers.
bool IsSoftwareRenderer(std::string_view renderer);
// The quality level to start at: the lowest on a software renderer, which cannot hold the frame
// rate of the higher ones and would take the adaptation many slow steps to get down; else
// `current`. The adaptation steps up from there when the frame rate allows.
int StartingQualityLevel(std::string_view renderer, int current);

// The interface font: Noto Sans, else DejaVu Sans (both cover Latin, Greek and Cyrillic).
// Empty when neither is installed; ImGui's own font (Latin only) is used then.
std::filesystem::path FindInterfaceFont();

// What the window tells its listener, in the engine's own terms.
struct WindowEvent {
  enum class Kind { Pointer, Minimised, Restored, Key };
  Kind kind = Kind::Pointer;
  PointerEvent pointer;  // for Kind::Pointer
  // For Kind::Key: a key the game reads went down (not a repeat) or up.
  KeyCode key = KeyCode::Space;
  bool keyDown = false;
};

class Window {
 public:
  // Null, with the reason in *error, when SDL or a GL 3.3 core context cannot be had.
  static std::unique_ptr<Window> Open(const WindowOptions& options, std::string* error = nullptr);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Drawable size in pixels.
  int width() const;
  int height() const;
  // Size in screen coordinates, which the interface and the input use.
  int logicalWidth() const;
  int logicalHeight() const;
  bool offscreen() const;
  // Dots per inch of the display the window is on; 0 when the platform cannot tell.
  float displayDpi() const;
  // The GL implementation drawing the frames ("llvmpipe ..." for Mesa's software one).
  std::string rendererName() const;
  Renderer& renderer();
  const std::filesystem::path& fontFile() const;
  // Whether the interface font draws the character itself (not a stand-in box).
  bool HasGlyph(char32_t character) const;

  // Pointer and minimise events go to the listener after the interface has seen them; the
  // listener is told whether the interface wants the mouse (the pointer is over a window or a
  // control).
  using EventListener = std::function<void(const WindowEvent& event, bool pointerOverUi)>;
  void SetEventListener(EventListener listener);
  // Handles pending events; false once the user closed the window.
  bool PollEvents();

  // A mouse move, press, release or wheel turn (screen coordinates) as if the user made it: the
  // listener gets it through the next PollEvents, and from then on the interface sees this mouse
  // in place of the platform's. For tests that drive screens; other kinds are ignored.
  void PostMouseEvent(const PointerEvent& event);
  // A key the game reads pressed or let go, for tests: the listener gets it through the next
  // PollEvents.
  void PostKeyEvent(KeyCode key, bool down);
  // Types the text as a keyboard would, for tests: per character a key press, its text and the
  // key's release, queued on the platform's own event queue and read by the next PollEvents.
  void PostTyping(std::string_view text);

  // Between these two, ImGui calls build the interface of the frame; EndInterface draws it,
  // unless the window draws only the frames read.
  void BeginInterface();
  void EndInterface();
  // Draws the interface built by the last EndInterface.
  void DrawInterface();
  bool drawsOnlyFramesRead() const;
  // With drawOnlyFramesRead: what draws the frame last built, run by ReadPixels before it reads;
  // dropped by the next BeginInterface and by Present.
  void DrawWhenRead(std::function<void()> draw);
  // Waits until everything drawn so far is on the frame.
  void Finish();
  // Shows the frame (swaps buffers).
  void Present();
  // The drawn frame, rows from the top; read before Present.
  Image ReadPixels();

 private:
  Window();
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::unique_ptr<Renderer> owned_renderer_;
};

}  // namespace tarnwick::engine::window
