#include "app/window/FrameLoop.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Paths.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/window/FramePainter.h"
#include "engine/window/MixerAudio.h"
#include "engine/window/PointerInput.h"

namespace tarnwick::vardo::app {

namespace win = engine::window;

namespace {

// A scene the loop gives up on for a screenshot: far more frames than the largest world takes.
constexpr int kMaxLoadingFrames = 100000;

// The named scenes are known to the engine while the loop runs, and forgotten after it.
class Registration {
 public:
  explicit Registration(const SceneTable& table) : table_(table) {
    for (const auto& [name, scene] : table_) engine::Scene::RegisterScene(name, scene.build);
  }
  ~Registration() {
    for (const auto& [name, scene] : table_) engine::Scene::UnregisterScene(name);
  }

 private:
  const SceneTable& table_;
};

// The failure of the scene now loaded, if it has one.
std::string FailureOf(const SceneTable& table, const engine::Scene& scene) {
  const auto it = table.find(scene.activeSceneName());
  return it != table.end() && it->second.failure ? it->second.failure() : std::string();
}

}  // namespace

int RunWindow(const WindowRun& run) {
  win::WindowOptions windowOptions;
  windowOptions.width = run.width;
  windowOptions.height = run.height;
  windowOptions.offscreen = run.screenshot.has_value();
  // A picture is drawn at the level it always was; a played game starts where the GPU can keep up.
  windowOptions.qualityFromRenderer = !run.screenshot.has_value();
  std::string error;
  auto window = win::Window::Open(windowOptions, &error);
  if (!window) {
    std::fprintf(stderr, "vardo: cannot open the window: %s\n", error.c_str());
    return 1;
  }
  engine::Screen::SetSize(window->logicalWidth(), window->logicalHeight());
  if (const float dpi = window->displayDpi(); dpi > 0) engine::Screen::SetDpi(dpi);

  // Made before the scene, so their template scenes outlive it.
  const std::optional<SceneTable> table = run.scenes ? run.scenes(*window) : SceneTable{};
  if (!table) return 1;
  if (!table->contains(run.firstScene)) {
    std::fprintf(stderr, "vardo: there is no scene named %s\n", run.firstScene.c_str());
    return 1;
  }
  const Registration registration(*table);
  engine::Scene scene;
  win::FramePainter painter(*window);
  // One frame for a screenshot needs no sound.
  std::unique_ptr<win::MixerAudio> audio;
  if (!run.screenshot) {
    audio = std::make_unique<win::MixerAudio>(engine::ResourcesFolder() / "Sounds");
    engine::Audio::SetBackend(audio.get());
  }
  struct Cleanup {
    ~Cleanup() {
      engine::Audio::SetBackend(nullptr);
      engine::Input::Reset();
    }
  } cleanup;

  win::PointerInput input;
  bool paused = false;
  window->SetEventListener([&](const win::WindowEvent& event, bool overUi) {
    using Kind = win::WindowEvent::Kind;
    if (event.kind == Kind::Pointer) {
      input.Feed(event.pointer, window->logicalWidth(), window->logicalHeight(), overUi);
      return;
    }
    if (event.kind == Kind::Key) {
      engine::Input::SetKey(event.key, event.keyDown);
      return;
    }
    // A minimised window is a game sent to the background.
    const bool minimised = event.kind == Kind::Minimised;
    if (minimised != paused) {
      paused = minimised;
      engine::Application::onPause().Invoke(paused);
    }
  });

  scene.LoadScene(run.firstScene);
  auto paint = [&] {
    const auto it = table->find(scene.activeSceneName());
    if (it != table->end()) painter.sceneRenderer().clearColor = it->second.clearColour;
    painter.Paint(scene);
  };
  auto fail = [](const std::string& why) {
    std::fprintf(stderr, "vardo: %s\n", why.c_str());
    return 1;
  };

  if (run.screenshot) {
    // Loaded at the fixed step without drawing; one frame of the ready scene is drawn.
    window->PollEvents();
    const ShellScene& first = table->find(run.firstScene)->second;
    const bool ready =
        scene.RunUntil([&] { return !FailureOf(*table, scene).empty() || !first.ready || first.ready(); },
                       kMaxLoadingFrames);
    if (std::string why = FailureOf(*table, scene); !why.empty()) return fail(why);
    if (!ready) return fail("the " + run.firstScene + " scene did not finish loading");
    engine::Screen::SetSize(window->logicalWidth(), window->logicalHeight());
    scene.RunFrame();
    paint();
    if (!win::WritePng(*run.screenshot, window->ReadPixels()))
      return fail("cannot write " + run.screenshot->string());
    return 0;
  }

  using Clock = std::chrono::steady_clock;
  auto previous = Clock::now();
  while (!engine::Application::quitRequested()) {
    // Closing the window quits the way the game itself does, so quit listeners still run.
    if (!window->PollEvents()) {
      engine::Application::Quit();
      break;
    }
    const auto now = Clock::now();
    const int fps = std::max(engine::Time::targetFrameRate(), 1);
    // A long stall (a dragged window, a frame that built a large island) counts as one
    // ordinary frame of scene time.
    double delta = std::chrono::duration<double>(now - previous).count();
    if (delta > 0.25) delta = 1.0 / fps;
    previous = now;
    engine::Screen::SetSize(window->logicalWidth(), window->logicalHeight());
    scene.RunFrame(delta);
    if (std::string why = FailureOf(*table, scene); !why.empty()) return fail(why);
    paint();
    window->Present();
    // Without vertical sync the loop would spin; hold it to the target frame rate.
    const double spent = std::chrono::duration<double>(Clock::now() - now).count();
    if (spent < 1.0 / fps) std::this_thread::sleep_for(std::chrono::duration<double>(1.0 / fps - spent));
  }
  return 0;
}

}  // namespace tarnwick::vardo::app
