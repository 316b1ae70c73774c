#pragma once
// The head-up display of the world screen: the gold, research and turn bar, the end-of-turn
// button, the waiting message and the switches of the panels with the game states they set.
#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/UI.h"
#include "model/Global.h"
#include "ui/UIInputBoxHelper.h"

namespace tarnwick::shared::game {
class Player;
}

namespace tarnwick::vardo {
class HexWorld;
struct WorldUiGame;
}

namespace tarnwick::shared::ui {

class WorldInterface;

class WorldHud : public engine::Component {
 public:
  using GameStateEnum = vardo::Global::GameStateEnum;

  // Builds the bar and the button on the canvas, over the world's panels.
  static WorldHud* Create(engine::GameObject& canvas, vardo::HexWorld& world, WorldInterface& panels);

  // The resource bar's texts: "120 (+5)", "120 (-3)"; "Writing (4)"; "TURN : 12".
  static std::string GoldText(int gold, int goldPerTurn);
  // Empty when nothing is being researched.
  static std::string SearchText(game::Player& player);
  static std::string TurnText(int turn);

  engine::ui::Widget* bar = nullptr;
  engine::ui::Label* txtGold = nullptr;
  engine::ui::Label* txtSearch = nullptr;
  engine::ui::Label* txtTurn = nullptr;
  engine::ui::Button* btnSearch = nullptr;  // opens the technology panel
  engine::ui::Button* btnEndTurn = nullptr;
  engine::ui::Button* btnResources = nullptr;  // shows or hides the resource icons
  engine::ui::Button* btnScore = nullptr;
  // Rewrites the bar from the user player.
  void UpdateResources();

  // The waiting message; isWaitingOn is true exactly while it is shown through these.
  bool isWaitingOn = false;
  void ShowWaitingMessage(const std::string& message);
  void HideWaitingMessage();

  // Panels that other screens provide; each may be missing.
  engine::GameObject* commercialObject = nullptr;
  engine::GameObject* uiSettingsObject = nullptr;
  engine::GameObject* technologyUIObject = nullptr;
  engine::GameObject* miniMapObject = nullptr;
  std::function<void()> settingsInit;     // fills the settings panel
  std::function<void()> technologyInit;   // fills the technology panel for the user
  std::function<void()> miniMapShowHide;  // toggles the big map

  // Switches; a guarded one does nothing while a turn is ending.
  void SwitchUICommercial();  // guarded
  void HideUICommBoard();
  void SwitchMiniMap();
  void SwitchNotificationWindow();  // guarded
  void ShowNotificationWindow();
  void HideNotificationWindow();
  void ClearNotificationWindow();
  void ShowScoreBoard(const std::string& title);
  // Settings: the state before them is kept and given back on closing.
  void ShowUISettings();
  void CloseUISettings();
  void OpenTechnologyUI();  // guarded
  void CloseTechnologyUI();
  void ShowUIResources();
  void HideUIResources();
  void SwitchUIResources();
  void ShowMessageBox(const std::string& message, float timeToDisplay);
  // The question box with no actions; the callers attach theirs. The state goes to InputBox and
  // the box gives the current one back when answered.
  void ShowInputBox(const std::string& message, bool withInputField, UIInputBoxHelper::InputBoxTypeEnum type,
                    const std::string& placeHolder, const std::string& inputFieldDefault);
  GameStateEnum oldGameState = GameStateEnum::Nothing;
  bool firstTimeChooseTech = false;
  // The running game's side of the world; none before Create.
  vardo::WorldUiGame* game() const { return game_; }

  // Follows the user's numbers and the turn; the button takes a press only when a request
  // would be taken.
  void Update() override;

 private:
  bool EndingTurn() const;
  // The world, held unopened for the turn functions; its game side for the rest.
  vardo::HexWorld* world_ = nullptr;
  vardo::WorldUiGame* game_ = nullptr;
  WorldInterface* panels_ = nullptr;
};

}  // namespace tarnwick::shared::ui
