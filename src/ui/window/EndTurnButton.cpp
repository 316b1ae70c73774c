/*
 * Provides a plain end-of-turn button and turn label for a world without the game's bar.
 * AddEndTurnButton builds the objects and fills the component; Start then removes both controls if
 * the scene has a WorldHud, or else connects the button to DoEndOfTurn. Update keeps visibility,
 * pressability and the turn text current, and without a world the component stays idle.
 */
#include "ui/window/EndTurnButton.h"

#include <string>

#include "engine/Scene.h"
#include "model/Global.h"
#include "scene/WorldUiScene.h"
#include "turn/LocalTurn.h"
#include "turn/TurnText.h"
#include "ui/WorldHud.h"

namespace tarnwick::vardo::window {

void EndTurnControls::Start() {
  if (!world) return;
  if (game->Host().scene().FindObjectOfType<shared::ui::WorldHud>(true)) {
    // The bar has the button and the turn: the plain ones go.
    if (button) gameObject().scene().Destroy(&button->gameObject());
    if (turnLabel) gameObject().scene().Destroy(&turnLabel->gameObject());
    // The pointers are cleared because the code below and Update take a non-null pointer to mean
    // the control still exists.
    button = nullptr;
    turnLabel = nullptr;
  }
  if (button)
    button->onClick.AddListener([this] {
      if (world) shared::game::DoEndOfTurn(*world);
    });
}

void EndTurnControls::Update() {
  if (!world) return;
  // Only world is tested above, so whoever sets world must set game as well, as AddEndTurnButton
  // does.
  const bool playing = game->Initialized() && Session().userPlayer;
  if (button) {
    button->SetActive(playing);
    button->interactable = playing && !shared::game::EndOfTurnRefused(*world);
  }
  if (turnLabel) {
    turnLabel->SetActive(playing);
    turnLabel->text = shared::ui::WorldHud::TurnText(Session().turnNumber);
  }
}

EndTurnControls* AddEndTurnButton(engine::Scene& scene, HexWorld* world) {
  engine::GameObject* root = scene.CreateGameObject("EndTurnCanvas");
  root->AddComponent<engine::ui::Canvas>()->layer = engine::ui::Layer::Hud;
  engine::GameObject* buttonObject = scene.CreateGameObject("EndTurnButton", &root->transform());
  auto* button = buttonObject->AddComponent<engine::ui::Button>();
  // The same place and size as the bar's own button: the right edge is at 1260 and the bottom at
  // 700, which leaves 20 free on a 1280 x 720 screen.
  button->anchoredPosition = {1080, 650};
  button->size = {180, 50};
  engine::GameObject* textObject = scene.CreateGameObject("Text", &buttonObject->transform());
  auto* text = textObject->AddComponent<engine::ui::Label>();
  text->size = button->size;
  text->text = shared::game::Translate("EndOfTurn");
  text->fontSize = 20;
  engine::GameObject* turnObject = scene.CreateGameObject("TurnNumber", &root->transform());
  auto* turn = turnObject->AddComponent<engine::ui::Label>();
  // The label ends at 640, 10 above the button.
  turn->anchoredPosition = {1080, 610};
  turn->size = {180, 30};
  turn->fontSize = 20;
  auto* controls = root->AddComponent<EndTurnControls>();
  // Start and Update read these fields, so they must be filled before the scene starts the
  // component.
  controls->world = world;
  if (world) controls->game = &WorldUiOf(*world);
  controls->button = button;
  controls->turnLabel = turn;
  return controls;
}

}  // namespace tarnwick::vardo::window
