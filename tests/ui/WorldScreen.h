#pragma once
// The world screen's interface over a small game: a world that never runs its start-up, with the
// scene's hooks, and the panels built on it; the user is "Ada".
#include <memory>

#include "SmallGame.h"
#include "engine/Scene.h"
#include "scene/HexWorld.h"
#include "ui/SceneWorldUi.h"

namespace tarnwick::vardo::testing {

template <typename Ui = shared::ui::SceneWorldUi>
struct WorldScreen {
  SmallGame game;
  engine::Scene scene;
  vardo::HexWorld* world = scene.CreateGameObject("World")->AddComponent<vardo::HexWorld>();
  std::unique_ptr<Ui> ui;
  Player* user = game.AddPlayer("Ada", {0.2f, 0.4f, 1, 1}, PlayerControlEnum::Human, true);

  WorldScreen() {
    world->InstallHooks();
    ui = std::make_unique<Ui>(scene, *world);
  }
  ~WorldScreen() {
    ui.reset();
    shared::game::SetRulesHooks(nullptr);
  }
};

}  // namespace tarnwick::vardo::testing
