#pragma once
// A game that the world scene starts itself in an offscreen window, with the real interface over
// it, as the program runs it, shown through the window tests' rig.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "HexSearch.h"
#include "WindowFixture.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "model/HexData.h"
#include "scene/HexWorld.h"
#include "ui/SceneWorldUi.h"
#include "ui/window/WorldScene.h"

namespace tarnwick::vardo::testing {

namespace win = engine::window;
namespace eui = engine::ui;
using shared::game::GameData;
using shared::hex::HexPoint;
using UIInputBox = shared::ui::UIInputBoxHelper;

inline bool Shown(const engine::Component* c) { return c && c->gameObject().activeInHierarchy(); }

// The data, texts and civilizations a game needs.
inline void PrepareGameData() {
  if (!GameData::instance) GameData::CreateInstance();
  Global::LoadTranslations();
  // The computer players take their civilizations from the cities' names.
  if (Global::civilizations.empty()) Global::LoadCitiesName();
}

// The game's data, and a small world of one island with the given computer players and no
// barbarians.
inline void PrepareSmallWorld(int computers, bool fogOfWar) {
  PrepareGameData();
  auto param = std::make_unique<shared::hex::HexWorldParam>(false);
  param->worldWidth = param->worldHeight = 8;
  param->numExtraBigIslands = param->numBigIslands = param->numSmallIslands = 0;
  param->numMedIslands = 1;
  param->nbAI = computers;
  param->useFogOfWar = fogOfWar;
  param->withBarbarians = false;
  Session().worldParam = std::move(param);
}

class Running : public WindowRig {
 public:
  // Everybody knows everybody from the start: the players' list has its rows at once.
  explicit Running(win::Window& w) : Running(w, 11u, [] { PrepareSmallWorld(2, false); }) {}
  // The world of a seed and of the parameters that `prepare` leaves in the session, from turn 1.
  Running(win::Window& w, uint32_t seed, const std::function<void()>& prepare)
      : WindowRig(w), templates(vardo::window::WorldExtentOfCells(8), w.logicalWidth()) {
    prepare();
    Session().players.clear();
    Session().turnNumber = 1;
    engine::Screen::SetSize(w.logicalWidth(), w.logicalHeight());
    scene = std::make_unique<engine::Scene>();
    Show(*scene);
    objects = vardo::window::BuildWorldScene(*scene, templates, seed);
    ui = shared::ui::SceneWorldUi::Install(*objects.world);
  }
  ~Running() {
    scene.reset();
    Session().players.clear();
    Session().userPlayer = nullptr;
    Session().turnNumber = 1;
  }

  // Waits for the start of the game's name prompt and answers it in the question box.
  bool StartAs(const std::string& name, int waitFrames = 5000) {
    HexWorld& world = *objects.world;
    UIInputBox& box = *ui->inputBoxHelper;
    scene->RunUntil([&] { return Shown(box.inputField) || world.generationFailed; }, waitFrames);
    if (!Shown(box.inputField)) return false;
    Click(*box.inputField);
    box.inputField->SetText(name);
    Click(*box.btnOk);
    return Session().userPlayer != nullptr;
  }

  void LookAt(HexPoint place) {
    objects.cameraHelper->SetEnabled(false);
    const glm::vec3 at = objects.world->HexToPixel3(place);
    objects.camera->transform().SetPosition(at + glm::vec3(0, 180, -150));
    objects.camera->transform().LookAt(at + glm::vec3(0, 0, 25));
  }

  vardo::window::WorldTemplates templates;
  std::unique_ptr<engine::Scene> scene;
  vardo::window::WorldSceneObjects objects;
  shared::ui::SceneWorldUi* ui = nullptr;
};

}  // namespace tarnwick::vardo::testing
