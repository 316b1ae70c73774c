#pragma once
// The game's own scenes in an offscreen window with a player at it, and a small world started
// from there the way the program starts one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/window/GameWindow.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/UI.h"
#include "engine/window/Window.h"
#include "menu/MainMenu.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "model/HexWorldParam.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "saves/WorldLoader.h"
#include "scene/HexWorld.h"
#include "ui/SceneWorldUi.h"
#include "ui/UIUnitPanel.h"

#include "WindowPlayer.h"

namespace app_test {

using namespace tarnwick;
using vardo::Global;
using vardo::Session;

inline glm::vec2 Centre(const eui::Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

// The game's scenes in an offscreen window, and a player at it.
class Rig {
 public:
  // A world of seed 11 unless other world options are given.
  static vardo::app::WorldOptions Seeded(uint32_t seed = 11u) {
    vardo::app::WorldOptions options;
    options.seed = seed;
    return options;
  }
  explicit Rig(std::string prefix, vardo::app::WorldOptions options = Seeded()) {
    std::string error;
    window = OpenTestWindow(error);
    if (!window) return;
    data = std::filesystem::temp_directory_path() / ("vardo-layers-" + std::to_string(getpid()));
    std::filesystem::create_directories(data);
    Global::InitPaths(data);
    engine::Screen::SetSize(window->logicalWidth(), window->logicalHeight());
    saves::RegisterWorldLoaders();
    auto table = vardo::app::GameScenes(options, *window);
    if (!table) return;
    for (const auto& [name, shell] : *table) engine::Scene::RegisterScene(name, shell.build);
    scene = std::make_unique<engine::Scene>();
    player = std::make_unique<app_test::Player>(*window, *scene, std::move(prefix));
  }
  ~Rig() {
    player.reset();
    scene.reset();
    for (const char* name : {"MainMenu", "World"}) engine::Scene::UnregisterScene(name);
    Session().worldParam.reset();
    Session().players.clear();
    Session().userPlayer = nullptr;
    tarnwick::shared::ui::UIMainMenu::current = nullptr;
    Session().gameState = Global::GameStateEnum::Nothing;
    if (!data.empty()) std::filesystem::remove_all(data);
  }

  // Whether the window and the game's scenes are there; without an OpenGL 3.3 context the test
  // is skipped.
  bool Opened() {
    if (!window) {
      [] { GTEST_SKIP() << "no OpenGL 3.3 context"; }();
      return false;
    }
    EXPECT_TRUE(scene) << "the game's scenes were not made";
    return scene != nullptr;
  }
  // StartGame in an opened rig; null when the test is skipped or has failed.
  vardo::HexWorld* Started(bool fogOfWar = false,
                           shared::hex::HexWorldParam::FogOfWarEnum fogStyle =
                               shared::hex::HexWorldParam::FogOfWarEnum::AnimatedCloud) {
    if (!Opened()) return nullptr;
    vardo::HexWorld* world = StartGame(fogOfWar, fogStyle);
    EXPECT_NE(world, nullptr) << "the game did not start";
    return world;
  }

  // What a test of a started game works with.
  struct Game {
    vardo::HexWorld* world;
    shared::ui::SceneWorldUi& ui;
    app_test::Player& player;
  };
  // Started, with the game's interface and the player; none when the test is skipped or has failed.
  std::optional<Game> Play() {
    vardo::HexWorld* world = Started();
    if (!world) return std::nullopt;
    return Game{world, ui(*world), *player};
  }

  // The menu's main page, loaded and drawn; null (a failure) when it did not come up.
  shared::ui::UIMainMenu* MainMenu() {
    scene->LoadScene("MainMenu");
    player->Frame();
    EXPECT_NE(shared::ui::UIMainMenu::current, nullptr) << "the main menu did not come up";
    return shared::ui::UIMainMenu::current;
  }

  // A small world of one island with two computer players, named and ready to play.
  vardo::HexWorld* StartGame(bool fogOfWar = false,
                             shared::hex::HexWorldParam::FogOfWarEnum fogStyle =
                                 shared::hex::HexWorldParam::FogOfWarEnum::AnimatedCloud) {
    if (!shared::game::GameData::instance) shared::game::GameData::CreateInstance();
    Global::LoadTranslations();
    if (Global::civilizations.empty()) Global::LoadCitiesName();
    auto param = std::make_unique<shared::hex::HexWorldParam>(false);
    param->worldWidth = param->worldHeight = 8;
    param->numExtraBigIslands = param->numBigIslands = param->numSmallIslands = 0;
    param->numMedIslands = 1;
    param->nbAI = 2;
    param->useFogOfWar = fogOfWar;
    param->fogOfWar = fogStyle;
    param->withBarbarians = false;
    param->language = language;
    Session().worldParam = std::move(param);
    scene->LoadScene("World");
    auto* world = scene->FindObjectOfType<vardo::HexWorld>();
    if (!world || !scene->RunUntil([&] { return world->isInitialized || world->generationFailed; }, 20000))
      return nullptr;
    player->Frame();
    player->Click("btnOk");  // the name the game proposes
    return Session().userPlayer ? world : nullptr;
  }

  shared::ui::SceneWorldUi& ui(vardo::HexWorld& world) {
    return *dynamic_cast<shared::ui::SceneWorldUi*>(world.sceneInterface);
  }

  // Clicks on the unit's hex until it is the one selected: each click takes the next of the stack.
  void SelectOnTheMap(vardo::HexWorld& world, shared::game::Unit& unit) {
    const size_t stack = unit.unitHexData ? unit.unitHexData->units.size() : 1;
    for (size_t i = 0; i < stack && world.selection().unitSelected != &unit; ++i)
      player->ClickWorld(world.HexToPixel3(unit.position));
  }

  // A key pressed and let go, through the window's own events.
  void Key(engine::KeyCode key) {
    for (bool down : {true, false}) {
      window->PostKeyEvent(key, down);
      player->Frame();
    }
    player->Frame();
  }

  // The interface's language in the game StartGame starts.
  std::string language = "en";
  std::unique_ptr<win::Window> window;
  std::filesystem::path data;
  std::unique_ptr<engine::Scene> scene;
  std::unique_ptr<app_test::Player> player;
};

inline eui::Widget* ShownNamed(engine::Scene& scene, std::string_view name) {
  for (auto* w : scene.FindObjectsOfType<eui::Widget>())
    if (w->gameObject().name() == name) return w;
  return nullptr;
}

// The window that takes the pointer at a point given from the top left.
inline const engine::GameObject* TakerAt(engine::Scene& scene, glm::vec2 at) {
  return eui::TopmostAt(scene, {at.x, static_cast<float>(engine::Screen::height()) - at.y}).gameObject;
}

inline shared::game::Unit* UserUnit(shared::game::UnitTypeEnum type) {
  for (const auto& u : Session().userPlayer->units)
    if (u->type->type == type) return u.get();
  return nullptr;
}

}  // namespace app_test
