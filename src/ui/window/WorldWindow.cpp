/*
 * Turns command-line options into world settings and runs the world either as a live window or as
 * a single offscreen picture. Parsing fills a WorldWindowOptions, and RunWorldWindow publishes its
 * world settings through Global before it opens the window, since the templates and scene are
 * sized from them. A screenshot run steps the scene without painting until the world is ready,
 * paints once and returns before audio or input exist. Otherwise a loop polls events, advances the
 * scene, paints and sleeps until a quit or a failed generation.
 */
#include "ui/window/WorldWindow.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string_view>

#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Paths.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/window/FramePainter.h"
#include "engine/window/MixerAudio.h"
#include "engine/window/PointerInput.h"
#include "engine/window/SdlInput.h"
#include "engine/window/Window.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "ui/window/WorldScene.h"

namespace tarnwick::vardo::window {

namespace win = engine::window;

namespace {

// A world the loop gives up on: far more frames than the largest world takes.
constexpr int kMaxLoadingFrames = 100000;
// The deep sea seen past the ocean plane's edge.
constexpr glm::vec4 kSeaColour{0.06f, 0.16f, 0.26f, 1.0f};

// The whole text must be one decimal number within low and high, both included: "12x" stops at the
// x and is refused, as is empty text. On failure out keeps its old value.
bool ReadInt(std::string_view text, long long low, long long high, long long& out) {
  long long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) return false;
  out = value;
  return true;
}

// Success leaves Global::worldParam set, which RunWorldWindow dereferences without a check. Game
// data that is already loaded is kept.
bool PrepareWorld(const WorldWindowOptions& options) {
  try {
    if (!shared::game::GameData::instance) shared::game::GameData::CreateInstance();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vardo: cannot read the game data: %s\n", e.what());
    return false;
  }
  auto param = std::make_unique<shared::hex::HexWorldParam>(false);
  if (options.cells) param->worldWidth = param->worldHeight = *options.cells;
  if (options.extraLarge) param->numExtraBigIslands = *options.extraLarge;
  if (options.large) param->numBigIslands = *options.large;
  if (options.medium) param->numMedIslands = *options.medium;
  if (options.small) param->numSmallIslands = *options.small;
  Global::worldParam = std::move(param);
  // Earlier choices of a saved, net or custom game are dropped, leaving the parameters just set.
  Global::savedGameToLoad.clear();
  Global::netFileGame.reset();
  Global::customMapSelected.reset();
  return true;
}

}  // namespace

// On success i rests on the option's value, so the caller's own increment moves to the next
// option. A missing value or unknown option leaves i where it was.
bool ParseWorldWindowOption(int argc, char** argv, int& i, WorldWindowOptions& options, std::string& error) {
  const std::string_view arg = argv[i];
  // Doubles as a flag: non-null means an island count, and it points at the field to fill.
  std::optional<int>* count = arg == "--extra-large" ? &options.extraLarge
                              : arg == "--large"     ? &options.large
                              : arg == "--medium"    ? &options.medium
                              : arg == "--small"     ? &options.small
                                                     : nullptr;
  const bool takesValue = count || arg == "--size" || arg == "--seed" || arg == "--screenshot";
  if (!takesValue) {
    error = "unknown option " + std::string(arg);
    return false;
  }
  if (i + 1 >= argc) {
    error = std::string(arg) + " needs a value";
    return false;
  }
  const std::string_view value = argv[++i];
  long long n = 0;
  if (arg == "--screenshot") {
    options.screenshot = std::filesystem::path(value);
  } else if (arg == "--size") {
    // The range alone would let 10 through, so the three sizes are tested as well.
    if (!ReadInt(value, 8, 16, n) || (n != 8 && n != 12 && n != 16)) {
      error = "a world is 8, 12 or 16 cells a side, not " + std::string(value);
      return false;
    }
    options.cells = static_cast<int>(n);
  } else if (arg == "--seed") {
    // The upper bound is the largest 32-bit value, so the cast below loses nothing; 4294967296 is
    // refused.
    if (!ReadInt(value, 0, 0xffffffffLL, n)) {
      error = "bad seed " + std::string(value);
      return false;
    }
    options.seed = static_cast<uint32_t>(n);
  } else {
    if (!ReadInt(value, 0, 10000, n)) {
      error = "bad island count " + std::string(value) + " (0 to 10000)";
      return false;
    }
    *count = static_cast<int>(n);
  }
  return true;
}

int RunWorldWindow(const WorldWindowOptions& options) {
  if (!PrepareWorld(options)) return 1;
  win::WindowOptions windowOptions;
  windowOptions.width = options.width;
  windowOptions.height = options.height;
  windowOptions.offscreen = options.screenshot.has_value();
  std::string error;
  auto window = win::Window::Open(windowOptions, &error);
  if (!window) {
    std::fprintf(stderr, "vardo: cannot open the window: %s\n", error.c_str());
    return 1;
  }
  engine::Screen::SetSize(window->logicalWidth(), window->logicalHeight());
  // Declared before the scene, so it is destroyed after it, as the scene uses these templates.
  WorldTemplates templates(WorldExtentOfCells(Global::worldParam->worldWidth), window->logicalWidth());
  engine::Scene scene;
  const WorldSceneObjects objects = BuildWorldScene(scene, templates, options.seed);
  win::FramePainter painter(*window);
  painter.sceneRenderer().clearColor = kSeaColour;

  if (options.screenshot) {
    // Built at the fixed step without drawing; one frame of the finished world is drawn.
    HexWorld* world = objects.world;
    window->PollEvents();
    const bool done =
        scene.RunUntil([&] { return world->isInitialized || world->generationFailed; }, kMaxLoadingFrames);
    // The wait also ends on a failed generation, so done alone does not mean there is a world to
    // draw.
    if (!done || world->generationFailed) {
      std::fprintf(stderr, "vardo: the world could not be generated: %s\n",
                   world->generationFailed ? world->generationError.c_str() : "it did not finish");
      return 1;
    }
    // Gives components that wait for isInitialized a frame to act before the picture is taken.
    scene.RunFrame();
    painter.Paint(scene);
    if (!win::WritePng(*options.screenshot, window->ReadPixels())) {
      std::fprintf(stderr, "vardo: cannot write %s\n", options.screenshot->string().c_str());
      return 1;
    }
    return 0;
  }

  auto audio = std::make_unique<win::MixerAudio>(engine::ResourcesFolder() / "Sounds");
  // The backend is a raw pointer to an object owned here, so it is detached after the loop, before
  // audio is destroyed.
  engine::Audio::SetBackend(audio.get());
  win::PointerInput input;
  // The listener refers to input and window, so events may be polled only while both exist.
  window->SetEventListener([&](const SDL_Event& event, bool overUi) {
    if (const auto pointer = win::ToPointerEvent(event))
      input.Feed(*pointer, window->logicalWidth(), window->logicalHeight(), overUi);
  });
  using Clock = std::chrono::steady_clock;
  auto previous = Clock::now();
  bool failed = false;
  while (!engine::Application::quitRequested()) {
    if (!window->PollEvents()) {
      engine::Application::Quit();
      break;
    }
    const auto now = Clock::now();
    // At least 1, because the rate is a divisor below.
    const int fps = std::max(engine::Time::targetFrameRate(), 1);
    // A frame that built a large island counts as one ordinary frame of scene time.
    double delta = std::chrono::duration<double>(now - previous).count();
    // At 60 frames a second a gap of 0.4 s becomes about 0.017 s, while 0.2 s passes unchanged.
    // The excess is dropped, not carried into the next frame.
    if (delta > 0.25) delta = 1.0 / fps;
    previous = now;
    engine::Screen::SetSize(window->logicalWidth(), window->logicalHeight());
    scene.RunFrame(delta);
    if (objects.world->generationFailed) {
      std::fprintf(stderr, "vardo: the world could not be generated: %s\n",
                   objects.world->generationError.c_str());
      failed = true;
      break;
    }
    painter.Paint(scene);
    window->Present();
    const double spent = std::chrono::duration<double>(Clock::now() - now).count();
    // At 60 frames a second, 10 ms of work leaves 6.67 ms, cut to a 6 ms sleep.
    if (spent < 1.0 / fps) SDL_Delay(static_cast<Uint32>((1.0 / fps - spent) * 1000));
  }
  engine::Audio::SetBackend(nullptr);
  engine::Input::Reset();
  return failed ? 1 : 0;
}

}  // namespace tarnwick::vardo::window
