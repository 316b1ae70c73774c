// The developers' aids in an offscreen window: the debug strip over a started game, and each
// development scene driven by its buttons (and the Space key); pictures go under pictures/.
#include <gtest/gtest.h>
#ifdef VARDO_HAS_WINDOW
#include <cstdlib>

#include <functional>
#include <map>
#include <string>

#include "../ui/window/RunningGame.h"
#include "devtools/TestScenes.h"
#include "devtools/TestTasks.h"
#include "devtools/WorldDebugPanel.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "online/GoogleTranslation.h"
#include "online/OnlineSettings.h"
#include "ui/UIDropDownHelper.h"

using namespace tarnwick;
namespace win = engine::window;
namespace eui = engine::ui;

namespace {

// What the world scene's window fixture does: time 0, and the game's set-up put back after.
struct OffscreenRun {
  // Declared first in both tests, so time is reset before a window or scene exists, and the
  // destructor runs after they are gone.
  OffscreenRun() { engine::Time::Reset(); }
  // The session is shared by the whole test program; a later test must not find this one's world
  // settings or game state.
  ~OffscreenRun() {
    vardo::Session().worldParam.reset();
    vardo::Session().gameState = vardo::Global::GameStateEnum::Nothing;
  }
};

eui::Widget* Named(engine::Scene& scene, const std::string& name) {
  // Takes the first widget of that name, or null. Callers put the result through dynamic_cast,
  // which passes null on, so one check covers both a missing widget and one of another type.
  for (auto* w : scene.FindObjectsOfType<eui::Widget>())
    if (w->gameObject().name() == name) return w;
  return nullptr;
}

}  // namespace

// Notes whether each object is active, presses the strip's buttons once, compares, then presses
// each again and expects the noted state back.
TEST(app, DeveloperStripSwitchesWorldLayersAndShowsTheDebugText) {
  const OffscreenRun run;
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  vardo::testing::Running game(*window);
  auto* strip = vardo::devtools::InstallWorldDebugPanel(*game.objects.world, *game.ui->panelCanvas);
  ASSERT_TRUE(game.StartAs("Developer"));
  vardo::HexWorld& world = *game.objects.world;
  game.Shot("devtools-world-strip");

  // A button and the objects it must switch; an entry may be null and is then passed over.
  struct Press {
    eui::Button* button;
    std::vector<engine::GameObject*> objects;
  };
  std::vector<engine::GameObject*> islands;
  for (auto* map : world.maps)
    if (map && map->parent) islands.push_back(&map->parent->gameObject());
  // With no islands the checks on btnWorld would pass without looking at anything.
  ASSERT_FALSE(islands.empty());
  const std::vector<Press> presses = {{strip->btnWater, {world.builder()._waterObj}},
                                      {strip->btnUnits, {world.allUnitsObj}},
                                      {strip->btnCities, {world.allCitiesObj}},
                                      {strip->btnFog, {world._fogObj}},
                                      {strip->btnWorld, islands},
                                      {strip->btnDebugWindow, {&strip->debugHelper->gameObject()}}};
  // The checks compare with this state and not with a fixed on or off, since the debug text starts
  // hidden while the layers start shown.
  std::map<engine::GameObject*, bool> before;
  for (const Press& p : presses)
    for (auto* o : p.objects)
      if (o) before[o] = o->activeSelf();
  // Everything but the islands off, and the debug text on: the last log lines show.
  for (const Press& p : presses)
    if (p.button != strip->btnWorld) game.Click(*p.button);
  // Logged after the debug window was opened and before the frame that refreshes it. The whole
  // text is compared below, so these must be the last two lines logged by then.
  engine::Log::Info("Debug text: the first line");
  engine::Log::Info("Debug text: the second line");
  game.Frame();
  for (const Press& p : presses)
    for (auto* o : p.objects)
      if (o && p.button != strip->btnWorld) {
        EXPECT_NE(o->activeSelf(), before[o]) << o->name();
      }
  EXPECT_EQ(strip->debugHelper->txtDebug->text, "Debug text: the first line\r\nDebug text: the second line");
  game.Shot("devtools-world-layers-off");
  // Pressed apart from the others, so that the picture before it still shows the islands with the
  // other layers gone.
  game.Click(*strip->btnWorld);
  game.Shot("devtools-world-islands-off");
  // A second press of each puts the scene back.
  for (const Press& p : presses) game.Click(*p.button);
  for (const auto& [o, active] : before) EXPECT_EQ(o->activeSelf(), active) << o->name();
}

TEST(app, DevelopmentScenesDrawAndAnswerTheirButtons) {
  const OffscreenRun run;
  std::string error;
  auto window = OpenTestWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 context: " << error;
  engine::Screen::SetSize(window->logicalWidth(), window->logicalHeight());
  std::filesystem::create_directories("pictures");
  win::FramePainter painter(*window);
  // Nothing answers there: the tasks scene shows the refusal, and no test leaves the machine.
  vardo::OnlineSettings& settings = vardo::OnlineSettings::Current();
  // A copy, while settings refers to the shared object; the last line of the test writes the copy
  // back.
  const vardo::OnlineSettings kept = settings;
  settings.translationAddress = "http://127.0.0.1:9";

  // What to do in each scene before its picture, and what its log must then show.
  struct Step {
    std::function<void(engine::Scene&)> act;
    // Empty when the scene's log is not checked.
    std::string logged;
  };
  // Makes a step that presses the named button. Only the pointer is captured, which is enough for
  // string literals, as they live as long as the program.
  auto press = [](const char* name) {
    return [name](engine::Scene& scene) {
      auto* button = dynamic_cast<eui::Button*>(Named(scene, name));
      ASSERT_NE(button, nullptr) << name;
      PressTopmostAt(scene, *button);
    };
  };
  std::map<std::string, Step> steps = {
      {"TestRoads", {press("btnGenerate"), ""}},
      {"TestCityTerritory", {press("btnUpdateTerritory"), ""}},
      {"TestHexGrid", {press("btnGenerateCustom"), ""}},
      {"TestMissile",
       {[](engine::Scene& scene) {
          // The key is down for exactly one frame, as a short tap would be, and the frames after
          // it carry the missile on its way for the picture.
          engine::Input::SetKey(engine::KeyCode::Space, true);
          scene.RunFrame();
          engine::Input::SetKey(engine::KeyCode::Space, false);
          scene.RunFrames(40);  // in flight
        },
        ""}},
      {"Test3Dto2D", {press("btnUpdateUIMove"), ""}},
      {"TestVectors", {press("btnAction"), "Cross:(0.0, -2.0, 0.0)"}},
      {"TestTasks", {press("btnTranslate"), ""}},
  };
  for (const auto& test : vardo::devtools::TestScenes()) {
    SCOPED_TRACE(test.name);
    // A scene added to TestScenes needs an entry in steps. Without this check, operator[] would
    // insert an empty Step, and calling its act would throw std::bad_function_call.
    ASSERT_TRUE(steps.count(test.name)) << "a scene without its step";
    engine::Scene scene;
    test.build(scene);
    auto frame = [&] {
      window->PollEvents();
      scene.RunFrame();
      painter.Paint(scene);
      window->Present();
    };
    frame();
    frame();
    steps[test.name].act(scene);
    frame();
    frame();
    // This frame is written out by hand because the pixels have to be read between Paint and
    // Present; once presented, the drawing buffer need not hold the picture any more.
    scene.RunFrame();
    painter.Paint(scene);
    EXPECT_TRUE(win::WritePng("pictures/devtools-" + test.name + ".png", window->ReadPixels()));
    window->Present();
    auto* log = dynamic_cast<eui::Label*>(Named(scene, "txtLog"));
    ASSERT_NE(log, nullptr);
    if (!steps[test.name].logged.empty()) {
      EXPECT_NE(log->text.find(steps[test.name].logged), std::string::npos) << log->text;
    }
    // The refused connection has to reach the label as status 400 within the few frames run since
    // the press, as there is no further waiting.
    if (test.name == "TestTasks") {
      auto* ticks = dynamic_cast<eui::Label*>(Named(scene, "txtTicks"));
      ASSERT_NE(ticks, nullptr);
      EXPECT_NE(ticks->text.find("status 400"), std::string::npos) << ticks->text;
    }
    auto* fps = dynamic_cast<eui::Label*>(Named(scene, "txtFPS"));
    ASSERT_NE(fps, nullptr);
    EXPECT_NE(fps->text.find(" FPS"), std::string::npos);
  }
  settings = kept;
}
#endif
