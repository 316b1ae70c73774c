#include "app/window/GameWindow.h"

#include <memory>

#include "app/NewWorld.h"
#include "devtools/TestScenes.h"
#include "devtools/WorldDebugPanel.h"
#include "editor/HexMapEditor.h"
#include "engine/Analytics.h"
#include "menu/DonationStore.h"
#include "menu/MainMenu.h"
#include "model/Global.h"
#include "scene/HexWorld.h"
#include "ui/GameMenu.h"
#include "ui/SceneWorldUi.h"
#include "ui/UiBuild.h"
#include "ui/window/WorldScene.h"

namespace tarnwick::vardo::app {

namespace {
// The deep sea seen past the ocean plane's edge.
constexpr glm::vec4 kSeaColour{0.06f, 0.16f, 0.26f, 1.0f};

// The developers' toggle of a performance test, under the hack page's own toggles.
void AddTestPerformancesToggle(shared::ui::UIMainMenu& menu) {
  if (!menu.panHackMode) return;
  namespace build = shared::ui::build;
  auto* toggle =
      build::Add<engine::ui::Toggle>(*menu.panHackMode, "toggleTestPerformances", {30, 260}, {30, 30});
  toggle->onValueChanged.AddListener([&menu](bool on) { menu.SetTestPerformances(on); });
  build::AddLabel(*menu.panHackMode, "toggleTestPerformancesKey", {70, 260}, {400, 30}, 18)->text =
      "Performance test (developers)";
}
}  // namespace

std::optional<ShellScene> WorldScene(const WorldOptions& options, engine::window::Window& window,
                                     bool failureEndsRun, bool developer) {
  if (!PrepareNewWorld(options)) return std::nullopt;
  struct State {
    State(int cells, int screenWidth) : templates(window::WorldExtentOfCells(cells), screenWidth) {}
    window::WorldTemplates templates;
    window::WorldSceneObjects objects;
  };
  auto state = std::make_shared<State>(Session().worldParam->worldWidth, window.logicalWidth());
  ShellScene scene;
  scene.build = [state, seed = options.seed, coastPieces = options.coastPieces, failureEndsRun,
                 developer](engine::Scene& into) {
    state->objects = window::BuildWorldScene(into, state->templates, seed);
    // The panels come before the first frame: the start of the game fills their rows.
    HexWorld& world = *state->objects.world;
    // The world starts building on its first frame: its coasts are chosen before that.
    world.generateBeach = !coastPieces;
    // A damaged saved game or map chosen in the menu sends the player back there with the reason,
    // instead of closing the game.
    if (!failureEndsRun)
      world.GenerationFailed.AddListener([&into](const std::string& why) {
        shared::ui::UIMainMenu::pendingMessage = why;
        Session().customMapSelected.reset();
        Session().savedGameToLoad.clear();
        Session().netFileGame.reset();
        into.LoadScene(Global::mainMenuScene);
      });
    auto* ui = shared::ui::SceneWorldUi::Install(world);
    // The game's menu saves the game, holds the settings and leads back to the main menu and to
    // the donation store.
    auto* menu = shared::ui::AddGameMenu(into, world, ui, ui->soundManager);
    auto* store = shared::ui::BuildDonationStore(*ui->panelCanvas, ui->messageBoxHelper);
    store->canOpen = [&world] { return !world.isEndOfTurn; };
    menu->onDonate = [store] { store->ShowStore(); };
    if (developer && ui->panelCanvas) vardo::devtools::InstallWorldDebugPanel(world, *ui->panelCanvas);
  };
  scene.ready = [state] {
    const HexWorld* world = state->objects.world;
    return world && (world->isInitialized || world->generationFailed);
  };
  scene.failure = [state, failureEndsRun]() -> std::string {
    const HexWorld* world = state->objects.world;
    if (!failureEndsRun || !world || !world->generationFailed) return {};
    return "the world could not be generated: " + world->generationError;
  };
  scene.clearColour = kSeaColour;
  return scene;
}

int RunGameWindow(const Options& options, int width, int height) {
  // The user's games report their usage to the local log.
  engine::Analytics::SetLogFile(engine::Analytics::DefaultLogFile());
  WindowRun run;
  run.width = width;
  run.height = height;
  run.screenshot = options.screenshot;
  // World options or a screenshot go straight to a world; otherwise the game opens on the menu.
  const WorldOptions& w = options.world;
  const bool worldAsked = options.screenshot || w.cells || w.extraLarge || w.large || w.medium || w.small ||
                          w.seed || w.randomBiome;
  run.firstScene = options.testScene ? *options.testScene : worldAsked ? "World" : "MainMenu";
  run.scenes = [&](engine::window::Window& window) {
    return GameScenes(options.world, window, worldAsked, options.developer);
  };
  return RunWindow(run);
}

std::optional<SceneTable> GameScenes(const WorldOptions& options, engine::window::Window& window,
                                     bool worldFailureEndsRun, bool developer) {
  auto world = WorldScene(options, window, worldFailureEndsRun, developer);
  if (!world) return std::nullopt;
  SceneTable table;
  table.emplace("World", std::move(*world));
  ShellScene menu;
  menu.build = [developer](engine::Scene& into) {
    shared::ui::UIMainMenu* built = menu::BuildMainMenu(into);
    if (developer && built) AddTestPerformancesToggle(*built);
  };
  table.emplace("MainMenu", std::move(menu));
  ShellScene editor;
  editor.build = [](engine::Scene& into) { shared::hex::BuildMapEditor(into); };
  table.emplace("MapEditor", std::move(editor));
  if (developer)
    for (const auto& test : vardo::devtools::TestScenes()) {
      ShellScene scene;
      scene.build = test.build;
      table.emplace(test.name, std::move(scene));
    }
  return table;
}

}  // namespace tarnwick::vardo::app
