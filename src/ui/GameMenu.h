#pragma once
// The game's own menu: a button over the world that opens a small page to go on playing, save
// the game or change the settings, give a donation or leave the game for the main menu.
#include <functional>

#include "engine/GameObject.h"
#include "engine/UI.h"
#include "model/Global.h"

namespace tarnwick::vardo {
class HexWorld;
struct WorldUiGame;
}

namespace tarnwick::shared::ui {

class UISettingsHelper;
class WorldInterface;
class SoundManager;

class GameMenu : public engine::Component {
 public:
  vardo::WorldUiGame* game = nullptr;
  engine::ui::Button* btnMenu = nullptr;
  engine::GameObject* panMenu = nullptr;
  engine::ui::Button* btnDonate = nullptr;
  // The settings and save panel, opened from the page.
  UISettingsHelper* uiSettings = nullptr;
  // Opens the donation store; the Donate button shows only when it is set.
  std::function<void()> onDonate;

  // The page opens for the user's own action: the game waits in the settings state meanwhile.
  void Open();
  void Resume();
  // The panel takes the page's place; closing it goes back to the game.
  void ShowUISettings();
  void CloseUISettings();
  void Donate();
  // Leaves the game for the main menu (the world's own way out).
  void QuitToMainMenu();
  // The button shows over the map of a running game, and can be pressed while no turn is ending.
  void Update() override;

 private:
  vardo::Global::GameStateEnum previous_ = vardo::Global::GameStateEnum::World;
};

// Adds the menu button, top right of a 1280 x 720 screen, and its hidden page to the world's scene;
// with the world's interface, the settings and save panel too (its boxes are the interface's).
GameMenu* AddGameMenu(engine::Scene& scene, vardo::HexWorld& world, WorldInterface* ui = nullptr,
                      SoundManager* soundManager = nullptr);

}  // namespace tarnwick::shared::ui
