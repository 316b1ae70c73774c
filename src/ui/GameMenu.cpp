/*
 * Holds the game in its settings state while the menu page or the settings panel is up, and puts
 * back the state that was there before. That state lives in one field shared by both views, so it
 * is saved only when neither is open yet: going from page to panel must not overwrite it with
 * Settings. AddGameMenu builds the widgets once and wires the buttons to the component. After that
 * the clicks drive the changes of view, and Update derives the corner button from the game state.
 */
#include "ui/GameMenu.h"

#include "engine/Scene.h"
#include "model/Global.h"
#include "scene/WorldUiScene.h"
#include "ui/UISettingsHelper.h"
#include "ui/UiBuild.h"
#include "ui/WorldInterface.h"

namespace tarnwick::shared::ui {

using vardo::Global;
using vardo::Session;

void GameMenu::Open() {
  if (!panMenu || panMenu->activeSelf()) return;
  // With the panel up the state is already Settings. Opening the page now would save that as the
  // state to return to, and the game would never leave it.
  if (uiSettings && uiSettings->gameObject().activeSelf()) return;
  previous_ = Session().gameState;
  Session().gameState = Global::GameStateEnum::Settings;
  // Tested at each opening, so onDonate may be set or cleared after the menu is built.
  if (btnDonate) btnDonate->SetActive(static_cast<bool>(onDonate));
  panMenu->SetActive(true);
}

void GameMenu::Resume() {
  if (!panMenu || !panMenu->activeSelf()) return;
  panMenu->SetActive(false);
  Session().gameState = previous_;
}

void GameMenu::ShowUISettings() {
  if (!uiSettings || uiSettings->gameObject().activeSelf()) return;
  // With the page open, previous_ already holds the state from before Open. It is saved here only
  // when the panel is opened directly.
  if (!panMenu || !panMenu->activeSelf()) previous_ = Session().gameState;
  if (panMenu) panMenu->SetActive(false);
  uiSettings->gameObject().SetActive(true);
  uiSettings->Init();
  // An online party's game is kept by the party server: there is nothing to save here.
  if (uiSettings->buttonSaveGame)
    uiSettings->buttonSaveGame->gameObject().SetActive(Session().netGameLocation != net::NetGameLocationEnum::Wan);
  Session().gameState = Global::GameStateEnum::Settings;
}

void GameMenu::CloseUISettings() {
  if (!uiSettings || !uiSettings->gameObject().activeSelf()) return;
  uiSettings->gameObject().SetActive(false);
  // Closing the panel goes straight back to the game; the page is not shown again.
  Session().gameState = previous_;
}

void GameMenu::Donate() {
  // The page closes and the game state is restored before the callback runs, so whatever it opens
  // starts from the state of play.
  Resume();
  if (onDonate) onDonate();
}

void GameMenu::QuitToMainMenu() {
  // The state stays Settings here, unlike in Resume, because the game is being left.
  if (panMenu) panMenu->SetActive(false);
  if (game) game->QuitGame();
}

void GameMenu::Update() {
  if (!btnMenu || !game) return;
  const bool playing = game->Initialized() && Session().userPlayer;
  // Screens over the map (a city's tabs) have the corner the button stands in.
  const Global::GameStateEnum state = Session().gameState;
  const bool onMap = state == Global::GameStateEnum::World || state == Global::GameStateEnum::UnitSelected ||
                     state == Global::GameStateEnum::Battle;
  // The Settings state is not among the map states, so the button also hides while the page or the
  // panel is up.
  btnMenu->SetActive(playing && onMap);
  btnMenu->interactable = playing && !game->EndingTurn();
}

GameMenu* AddGameMenu(engine::Scene& scene, vardo::HexWorld& world, WorldInterface* ui,
                      SoundManager* soundManager) {
  constexpr glm::vec2 kScreen{1280, 720}, kPage{360, 366}, kButton{280, 50};
  // Over the world's panels, under its message and question boxes.
  engine::GameObject& canvas = build::AddCanvas(scene, "GameMenuCanvas", 15)->gameObject();
  auto* menu = canvas.AddComponent<GameMenu>();
  menu->game = &vardo::WorldUiOf(world);
  // A left edge at 1280 - 132 = 1148 and a width of 120 leave a margin of 12 on the right, the
  // same as at the top.
  menu->btnMenu =
      build::AddButton(canvas, "btnGameMenu", {kScreen.x - 132, 12}, {120, 40}, build::Tr("Menu"));
  menu->btnMenu->onClick.AddListener([menu] { menu->Open(); });

  auto* page = build::Add<engine::ui::Image>(canvas, "panGameMenu", (kScreen - kPage) * 0.5f, kPage);
  page->color = build::kPanelColor;
  menu->panMenu = &page->gameObject();
  build::AddLabel(*menu->panMenu, "panGameMenuTitle", {40, 16}, {kPage.x - 80, 36}, 24, build::kTitleColor)
      ->text = build::Tr("Menu");
  // Centres the buttons: (360 - 280) / 2 = 40. Their tops are 66 apart, which leaves gaps of 16.
  const float x = (kPage.x - kButton.x) * 0.5f;
  build::AddButton(*menu->panMenu, "btnResume", {x, 70}, kButton, build::Tr("Resume"))
      ->onClick.AddListener([menu] { menu->Resume(); });
  auto* settings =
      build::AddButton(*menu->panMenu, "btnGameSettings", {x, 136}, kButton, build::Tr("Save and settings"));
  settings->onClick.AddListener([menu] { menu->ShowUISettings(); });
  // The panel borrows the interface's message and input boxes, so without an interface there is no
  // panel and its button is hidden.
  if (ui) {
    menu->uiSettings = UISettingsHelper::Create(canvas);
    menu->uiSettings->world = &world;
    menu->uiSettings->messageBox = ui->messageBoxHelper;
    menu->uiSettings->inputBox = ui->inputBoxHelper;
    menu->uiSettings->soundManager = soundManager;
    menu->uiSettings->close = [menu] { menu->CloseUISettings(); };
  } else {
    settings->SetActive(false);
  }
  menu->btnDonate = build::AddButton(*menu->panMenu, "btnGameDonate", {x, 202}, kButton, build::Tr("Donate"));
  menu->btnDonate->onClick.AddListener([menu] { menu->Donate(); });
  build::AddButton(*menu->panMenu, "btnQuitToMainMenu", {x, 268}, kButton, build::Tr("Quit to main menu"))
      ->onClick.AddListener([menu] { menu->QuitToMainMenu(); });
  // The page must start hidden, since Open does nothing while it is active.
  menu->panMenu->SetActive(false);
  engine::ui::SetLayer(menu->btnMenu->gameObject(), engine::ui::Layer::Hud);
  engine::ui::SetLayer(*menu->panMenu, engine::ui::Layer::Modal,
                       engine::ui::Find<engine::ui::Button>(*menu->panMenu, "btnResume"));
  if (menu->uiSettings)
    engine::ui::SetLayer(menu->uiSettings->gameObject(), engine::ui::Layer::Modal,
                         engine::ui::Find<engine::ui::Button>(menu->uiSettings->gameObject(), "btnCloseSettings"));
  return menu;
}

}  // namespace tarnwick::shared::ui
