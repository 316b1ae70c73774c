/*
 * Opens an SDL window with an OpenGL 3.3 core context, starts Dear ImGui and the 3-D renderer on
 * it, and carries input and frames between them. PollEvents passes the platform's events to ImGui
 * first and then to the listener, followed by the events posted by tests. A frame runs from
 * BeginInterface through EndInterface to Present, and ReadPixels has to come before Present. When
 * only frames that are read get drawn, the drawing waits in a stored function that ReadPixels runs
 * and Present drops. Impl records which parts have started, so the destructor can also undo an
 * Open that stopped halfway.
 */
#include "engine/window/Window.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/window/KeyboardFrames.h"
#include "engine/window/SdlInput.h"

namespace tarnwick::engine::window {
namespace {

// Latin with its extensions, Greek, Cyrillic, and the punctuation and currency signs between them.
const ImWchar kGlyphRanges[] = {
    0x0020, 0x024F,  // Basic Latin, Latin-1, Latin Extended-A and -B
    0x0370, 0x03FF,  // Greek
    0x0400, 0x052F,  // Cyrillic and its supplement
    0x1E00, 0x1EFF,  // Latin Extended Additional (Vietnamese)
    0x2000, 0x206F,  // General Punctuation
    0x20A0, 0x20CF,  // Currency Symbols
    0,
};

// Keys that act in a text field, as opposed to keys that only type.
bool IsEditingKey(const SDL_Keysym& key) {
  // With Ctrl or the GUI key held, any key is a command: Ctrl+A acts, while A alone only types.
  if (key.mod & (KMOD_CTRL | KMOD_GUI)) return true;
  switch (key.scancode) {
    case SDL_SCANCODE_TAB:
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_PAGEUP:
    case SDL_SCANCODE_PAGEDOWN:
    case SDL_SCANCODE_HOME:
    case SDL_SCANCODE_END:
    case SDL_SCANCODE_INSERT:
    case SDL_SCANCODE_DELETE:
    case SDL_SCANCODE_BACKSPACE:
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_KP_ENTER:
      return true;
    default:
      return false;
  }
}

// Events that are neither text nor keys keep the step's default kind. They still need a step,
// because PollEvents matches steps to events by position.
KeyboardStep StepOf(const SDL_Event& event) {
  KeyboardStep step;
  if (event.type == SDL_TEXTINPUT) {
    step.kind = KeyboardStep::Kind::Text;
  } else if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
    step.kind = event.type == SDL_KEYDOWN ? KeyboardStep::Kind::KeyDown : KeyboardStep::Kind::KeyUp;
    step.key = event.key.keysym.scancode;
    step.editing = IsEditingKey(event.key.keysym);
  }
  return step;
}

// A key the game reads itself; none while the interface types into a text field, or for a repeat.
std::optional<KeyCode> GameKeyOf(const SDL_Event& event) {
  if ((event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) || event.key.repeat) return std::nullopt;
  // Only presses are held back. A release still gets through, so a key that was down when the text
  // field took over does not stay down for the game.
  if (event.type == SDL_KEYDOWN && ImGui::GetIO().WantTextInput) return std::nullopt;
  if (event.key.keysym.scancode == SDL_SCANCODE_SPACE) return KeyCode::Space;
  if (event.key.keysym.scancode == SDL_SCANCODE_ESCAPE) return KeyCode::Escape;
  return std::nullopt;
}

// A variable that is set but empty counts as no display.
bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

}  // namespace

std::filesystem::path FindInterfaceFont() {
  const std::filesystem::path candidates[] = {
      "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
  };
  for (const auto& candidate : candidates) {
    std::error_code ec;
    // The error_code form makes a path that cannot be examined count as missing instead of
    // throwing.
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
  }
  return {};
}

struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  ImGuiContext* imgui = nullptr;
  bool sdlVideo = false;
  bool sdlBackend = false;
  bool glBackend = false;
  bool offscreen = false;
  bool drawOnlyFramesRead = false;
  std::function<void()> undrawn;  // the frame built and not drawn yet
  // Never cleared: once set, PollEvents returns false from then on.
  bool quit = false;
  std::filesystem::path font;
  EventListener listener;
  // Mouse events posted by a test, and the mouse they leave behind (which then stands in for
  // the platform's own in the interface).
  std::vector<PointerEvent> posted;
  std::vector<std::pair<KeyCode, bool>> postedKeys;
  std::optional<ImVec2> postedMouse;
  bool postedDown = false;
  // Platform events that wait for a later frame (see KeyboardFrames.h).
  std::vector<SDL_Event> pending;
};

Window::Window() : impl_(std::make_unique<Impl>()) {}

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string* error) {
  auto fail = [&](std::string why) -> std::unique_ptr<Window> {
    if (error) *error = why;
    Log::Warning("window: " + why);
    return nullptr;
  };
  // Owned from the start, so every failing return below runs the destructor, which skips whatever
  // had not started.
  std::unique_ptr<Window> self(new Window());
  Impl& w = *self->impl_;
  // A caller's SDL_VIDEODRIVER wins; without a display only the offscreen driver can work.
  w.offscreen = options.offscreen || !HasDisplay();
  w.drawOnlyFramesRead = options.drawOnlyFramesRead;
  // Hints last as long as the process, so the other branch resets this one; otherwise an earlier
  // offscreen window would leave its driver to a later visible one.
  if (w.offscreen && !std::getenv("SDL_VIDEODRIVER"))
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  else
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  // SDL counts these starts, so each success needs the one matching quit in the destructor.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    return fail(std::string("SDL video: ") + SDL_GetError());
  w.sdlVideo = true;

  // SDL reads these attributes when it creates the window and the context, so they must all be set
  // before either.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= w.offscreen ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE;
  w.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              options.width, options.height, flags);
  if (!w.window) return fail(std::string("SDL window: ") + SDL_GetError());
  w.context = SDL_GL_CreateContext(w.window);
  if (!w.context) return fail(std::string("OpenGL 3.3 core context: ") + SDL_GetError());
  SDL_GL_MakeCurrent(w.window, w.context);
  // Epoxy reports 3.3 as 33 and needs a current context to ask, hence the MakeCurrent before it.
  if (epoxy_gl_version() < 33) return fail("OpenGL 3.3 is not available");
  // Offscreen frames never wait for a screen refresh, whatever the options say.
  SDL_GL_SetSwapInterval(options.vsync && !w.offscreen ? 1 : 0);

  IMGUI_CHECKVERSION();
  w.imgui = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no layout file dropped into the working folder
  io.LogFilename = nullptr;
  w.font = FindInterfaceFont();
  // A font file that fails to load also clears the path, so it ends in the same fallback as a
  // missing one and fontFile() stays empty.
  if (!w.font.empty() &&
      !io.Fonts->AddFontFromFileTTF(w.font.string().c_str(), options.fontSize, nullptr, kGlyphRanges))
    w.font.clear();
  if (w.font.empty()) {
    Log::Warning("window: no interface font found; Greek and Cyrillic will not show");
    io.Fonts->AddFontDefault();
  }
  // Built now rather than at the first frame, so the glyphs can be asked about at once.
  if (!io.Fonts->Build()) return fail("the interface font atlas could not be built");
  // Sets the whole palette, so it has to come before the single colours changed below.
  ImGui::StyleColorsDark();
  {
    // Controls are opaque: over the bright map or the fog a see-through button loses its caption.
    // The colours are the dark style's as they look over the dark panels.
    ImVec4* colours = ImGui::GetStyle().Colors;
    colours[ImGuiCol_Button] = {0.17f, 0.32f, 0.51f, 1};
    colours[ImGuiCol_FrameBg] = {0.14f, 0.22f, 0.35f, 1};
    colours[ImGuiCol_FrameBgHovered] = {0.17f, 0.32f, 0.51f, 1};
    colours[ImGuiCol_FrameBgActive] = {0.21f, 0.44f, 0.72f, 1};
    // An open list hides what lies under it: a caption there would read as one of its entries.
    colours[ImGuiCol_PopupBg] = {0.08f, 0.08f, 0.08f, 1};
  }
  // Both results are stored before either is checked, so the destructor shuts down exactly the
  // back end that started.
  w.sdlBackend = ImGui_ImplSDL2_InitForOpenGL(w.window, w.context);
  w.glBackend = ImGui_ImplOpenGL3_Init("#version 330 core");
  if (!w.sdlBackend || !w.glBackend) return fail("Dear ImGui back ends did not start");

  // Comes after the context is current, since Initialize builds shaders.
  self->owned_renderer_ = std::make_unique<Renderer>();
  if (!self->owned_renderer_->Initialize()) return fail(self->owned_renderer_->lastError());
  if (options.qualityFromRenderer) {
    const std::string renderer = self->rendererName();
    QualitySettings::SetQualityLevel(StartingQualityLevel(renderer, QualitySettings::GetQualityLevel()));
    Log::Info("window: " + renderer + ", starting at quality " + QualitySettings::levelName());
  }
  return self;
}

// Takes things down in the reverse order of Open. The GL objects of the renderer and of ImGui need
// a live context to be freed, and ImGui's back ends need its context, so each goes before what it
// depends on.
Window::~Window() {
  Impl& w = *impl_;
  // Another window's context may be current by now, and the deletions below act on whichever one
  // is.
  if (w.context) SDL_GL_MakeCurrent(w.window, w.context);
  owned_renderer_.reset();
  if (w.glBackend) ImGui_ImplOpenGL3_Shutdown();
  if (w.sdlBackend) ImGui_ImplSDL2_Shutdown();
  if (w.imgui) ImGui::DestroyContext(w.imgui);
  if (w.context) SDL_GL_DeleteContext(w.context);
  if (w.window) SDL_DestroyWindow(w.window);
  if (w.sdlVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

namespace {

// Pixels for GL, or screen coordinates for the interface and input (they differ on high-DPI screens).
std::pair<int, int> SizeOf(SDL_Window* window, bool pixels) {
  // On a screen scaled by two, a window of 1280 × 720 coordinates has 2560 × 1440 pixels.
  int w = 0, h = 0;
  if (pixels)
    SDL_GL_GetDrawableSize(window, &w, &h);
  else
    SDL_GetWindowSize(window, &w, &h);
  return {w, h};
}

}  // namespace

int Window::width() const { return SizeOf(impl_->window, true).first; }
int Window::height() const { return SizeOf(impl_->window, true).second; }
int Window::logicalWidth() const { return SizeOf(impl_->window, false).first; }
int Window::logicalHeight() const { return SizeOf(impl_->window, false).second; }

bool Window::offscreen() const { return impl_->offscreen; }

// Zero means the density is unknown, so callers must not divide by it unchecked. If the window's
// display cannot be told, the first display is asked.
float Window::displayDpi() const {
  const int display = SDL_GetWindowDisplayIndex(impl_->window);
  float dpi = 0;
  if (SDL_GetDisplayDPI(display < 0 ? 0 : display, &dpi, nullptr, nullptr) != 0 || dpi <= 0) return 0;
  return dpi;
}

// Searches inside the string because drivers add details after the name, as in "llvmpipe (LLVM
// ...)". Upper and lower case count.
bool IsSoftwareRenderer(std::string_view renderer) {
  for (const std::string_view name : {"llvmpipe", "softpipe", "swrast"})
    if (renderer.find(name) != std::string_view::npos) return true;
  return false;
}

int StartingQualityLevel(std::string_view renderer, int current) {
  return IsSoftwareRenderer(renderer) ? 0 : current;
}

// GL gives null when no context is current; the empty name returned then counts as a hardware
// renderer and leaves the quality level alone.
std::string Window::rendererName() const {
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return name ? name : "";
}
Renderer& Window::renderer() { return *owned_renderer_; }
const std::filesystem::path& Window::fontFile() const { return impl_->font; }
// Asks the first font in the atlas, the one Open loaded. The size check comes before the cast,
// which would otherwise cut U+1F600 down to U+F600 and ask about another character. The lookup
// without fallback matters too: the ordinary one returns a replacement glyph for a missing
// character.
bool Window::HasGlyph(char32_t character) const {
  ImFont* font = ImGui::GetIO().Fonts->Fonts.empty() ? nullptr : ImGui::GetIO().Fonts->Fonts[0];
  // ImGui 1.86 keeps characters in 16 bits.
  if (!font || character > 0xFFFF) return false;
  return font->FindGlyphNoFallback(static_cast<ImWchar>(character)) != nullptr;
}

void Window::SetEventListener(EventListener listener) { impl_->listener = std::move(listener); }

bool Window::PollEvents() {
  std::vector<SDL_Event>& pending = impl_->pending;
  SDL_Event polled;
  while (SDL_PollEvent(&polled)) pending.push_back(polled);
  std::vector<KeyboardStep> steps;
  steps.reserve(pending.size());
  for (const SDL_Event& event : pending) steps.push_back(StepOf(event));
  // The number of events from the front that may be handled now. The rest keep their order and go
  // ahead of newer ones at the next call.
  const size_t taken = EventsForThisFrame(steps);
  for (size_t i = 0; i < taken; ++i) {
    // Refers into `pending`, so a listener must not call PollEvents itself.
    const SDL_Event& event = pending[i];
    ImGui_ImplSDL2_ProcessEvent(&event);
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
      // The modifiers as they were with this key, not as they are now that the events are read.
      ImGuiIO& io = ImGui::GetIO();
      const Uint16 mod = event.key.keysym.mod;
      io.KeyShift = (mod & KMOD_SHIFT) != 0;
      io.KeyCtrl = (mod & KMOD_CTRL) != 0;
      io.KeyAlt = (mod & KMOD_ALT) != 0;
      io.KeySuper = (mod & KMOD_GUI) != 0;
    }
    if (event.type == SDL_QUIT ||
        (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE &&
         event.window.windowID == SDL_GetWindowID(impl_->window)))
      impl_->quit = true;
    // The quit request is noted above this line, so closing works without a listener.
    if (!impl_->listener) continue;
    // ImGui settles this in NewFrame, so it reflects the last interface built, not the event just
    // passed on.
    const bool overUi = ImGui::GetIO().WantCaptureMouse;
    if (const auto pointer = ToPointerEvent(event))
      impl_->listener({WindowEvent::Kind::Pointer, *pointer}, overUi);
    if (const auto key = GameKeyOf(event)) {
      WindowEvent keyEvent{WindowEvent::Kind::Key, {}};
      keyEvent.key = *key;
      keyEvent.keyDown = event.type == SDL_KEYDOWN;
      impl_->listener(keyEvent, overUi);
    }
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_MINIMIZED)
      impl_->listener({WindowEvent::Kind::Minimised, {}}, overUi);
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_RESTORED)
      impl_->listener({WindowEvent::Kind::Restored, {}}, overUi);
  }
  pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(taken));
  // The list is taken out before it is walked, so a listener may post further keys; they wait for
  // the next call. Posted keys arrive after the platform's events and before posted mouse events,
  // in whatever order the two kinds were posted.
  for (const auto& [key, down] : std::exchange(impl_->postedKeys, {})) {
    WindowEvent keyEvent{WindowEvent::Kind::Key, {}};
    keyEvent.key = key;
    keyEvent.keyDown = down;
    if (impl_->listener) impl_->listener(keyEvent, ImGui::GetIO().WantCaptureMouse);
  }
  for (const PointerEvent& pointer : std::exchange(impl_->posted, {})) {
    impl_->postedMouse = ImVec2(pointer.position.x, pointer.position.y);
    // Moves and wheel turns leave the button as it was, which keeps it held through a posted drag.
    if (pointer.kind == PointerEvent::Kind::MouseDown || pointer.kind == PointerEvent::Kind::MouseUp)
      impl_->postedDown = pointer.kind == PointerEvent::Kind::MouseDown;
    if (impl_->listener)
      impl_->listener({WindowEvent::Kind::Pointer, pointer}, ImGui::GetIO().WantCaptureMouse);
  }
  return !impl_->quit;
}

// Finger and pointer-left events are dropped without notice. The others reach the listener at the
// next PollEvents.
void Window::PostMouseEvent(const PointerEvent& pointer) {
  using Kind = PointerEvent::Kind;
  if (pointer.kind == Kind::MouseMove || pointer.kind == Kind::MouseDown || pointer.kind == Kind::MouseUp ||
      pointer.kind == Kind::Wheel)
    impl_->posted.push_back(pointer);
}

// Goes straight to the listener: ImGui does not see the key, and a focused text field does not
// hold it back as it would a real press.
void Window::PostKeyEvent(KeyCode key, bool down) { impl_->postedKeys.emplace_back(key, down); }

// Puts a key press, the text and a key release on SDL's own queue for each character, so the
// typing takes the same path as a real keyboard's, including the spreading over frames. "A"
// becomes the A key with Shift held, the text "A", and the release.
void Window::PostTyping(std::string_view text) {
  const Uint32 window = SDL_GetWindowID(impl_->window);
  // Steps by whole characters: "é" is the bytes C3 A9, and A9 has the 10xxxxxx form of a
  // continuation byte, so both travel in one text event.
  for (size_t at = 0; at < text.size();) {
    // One UTF-8 character.
    size_t length = 1;
    while (at + length < text.size() && (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80) ++length;
    const std::string_view character = text.substr(at, length);
    at += length;
    SDL_Event key{};
    key.key.windowID = window;
    const unsigned char first = static_cast<unsigned char>(character[0]);
    const bool ascii = length == 1 && first < 0x80;
    // Characters beyond ASCII are sent with an unknown key; the text event alone carries them.
    key.key.keysym.scancode =
        ascii ? SDL_GetScancodeFromKey(static_cast<SDL_Keycode>(std::tolower(first))) : SDL_SCANCODE_UNKNOWN;
    key.key.keysym.sym = ascii ? static_cast<SDL_Keycode>(std::tolower(first)) : SDLK_UNKNOWN;
    key.key.keysym.mod = ascii && std::isupper(first) ? KMOD_LSHIFT : KMOD_NONE;
    key.type = SDL_KEYDOWN;
    key.key.state = SDL_PRESSED;
    SDL_PushEvent(&key);
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    typed.text.windowID = window;
    // One byte of the zeroed buffer is always left, so the text stays terminated even after a long
    // run of continuation bytes.
    character.copy(typed.text.text, std::min(character.size(), sizeof typed.text.text - 1));
    SDL_PushEvent(&typed);
    key.type = SDL_KEYUP;
    key.key.state = SDL_RELEASED;
    SDL_PushEvent(&key);
  }
}

void Window::BeginInterface() {
  // A frame that was neither read nor presented is dropped here, since its draw function would
  // find the new frame's data.
  impl_->undrawn = {};
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  // Placed between the two calls on purpose: SDL's back end has just written the platform's mouse,
  // and NewFrame is about to read it.
  if (impl_->postedMouse) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = *impl_->postedMouse;
    io.MouseDown[0] = impl_->postedDown;
  }
  ImGui::NewFrame();
}

// ImGui::Render only builds the draw lists; GL work starts in DrawInterface, now or when the frame
// is read.
void Window::EndInterface() {
  ImGui::Render();
  if (!impl_->drawOnlyFramesRead) DrawInterface();
}

// Uses the draw data of the last ImGui::Render, valid until the next NewFrame, so a stored draw
// function can call this later in the same frame.
void Window::DrawInterface() {
  glViewport(0, 0, width(), height());
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

bool Window::drawsOnlyFramesRead() const { return impl_->drawOnlyFramesRead; }

// Holds a single function; a second call replaces the first. What it captures must stay alive
// until the frame is read, presented or followed by BeginInterface.
void Window::DrawWhenRead(std::function<void()> draw) { impl_->undrawn = std::move(draw); }

void Window::Finish() { glFinish(); }

// When only read frames are drawn there is nothing to swap, and a frame nobody read is thrown away
// undrawn.
void Window::Present() {
  if (impl_->drawOnlyFramesRead) {
    impl_->undrawn = {};
    return;
  }
  SDL_GL_SwapWindow(impl_->window);
}

// Call it before Present, because the back buffer's content is undefined after a swap.
Image Window::ReadPixels() {
  // Taken out before it runs, so a second read of the same frame copies the picture without
  // drawing it again.
  if (auto draw = std::exchange(impl_->undrawn, {})) draw();
  Image image(width(), height());
  if (image.empty()) return image;
  glFinish();
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
  FlipRows(image);  // GL hands rows from the bottom
  // The frame is opaque whatever alpha the blending left behind.
  for (size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
  return image;
}

}  // namespace tarnwick::engine::window
