#pragma once
// What the in-game panels ask of the world scene: open a screen, move the camera, hide a list,
// send a change to the party. The world screen installs its own; by default nothing happens,
// so the panels run headless on the rules objects alone.
#include <string_view>

#include "model/GameEnums.h"
#include "model/HexPoint.h"
#include "model/SceneHandles.h"

namespace tarnwick::shared::game {
struct PlayersDiplomacyProposition;
}

namespace tarnwick::shared::ui {

class UIMessageBoxHelper;
class UIInputBoxHelper;
class UISpyHelper;
class UIPlayersHelper;
class UIScoreHelper;
class UITroopsHelper;
class UICitiesHelper;
class CityBanners;

struct IWorldUi {
  virtual ~IWorldUi() = default;

  // Screens.
  virtual void SelectCity(game::City*) {}
  virtual void SelectUnitAndSeeIt(game::Unit*) {}
  virtual void GoToNextUnitWithoutAction() {}
  virtual void OpenTechnologyUI() {}
  virtual void ShowDiplomacy(game::Player* /*user*/, game::Player* /*other*/) {}
  virtual void ShowDiplomacyBoard() {}
  virtual void ShowAdvisorEvent(game::AdvisorTypeEnum, std::string_view /*key*/, bool /*force*/) {}
  virtual void QuitGame() {}
  // The camera glides toward the world position of a hex at height 0.
  virtual void MoveCameraSlowly(hex::HexPoint, float /*speed*/) {}

  // The world screen's lists.
  virtual void HideUIPlayers() {}
  virtual void HideUITroops() {}
  virtual void HideUICities() {}

  // The user's spies in a city, to the other devices of a network game.
  virtual void SetCitySpy(game::City*) {}
  // Propositions and their answers, to the other devices of a network game (the game client's
  // commands); nothing until there is a client.
  virtual void SendDiplomacyProposition(game::PlayersDiplomacyProposition&) {}
  virtual void SendResponseForDiplomacyProposition(bool /*accept*/, game::PlayersDiplomacyProposition&) {}
  virtual void SendTradeProposition(game::CommercialExchange&) {}
  virtual void SendResponseForTradeProposition(bool /*accept*/, game::CommercialExchange&) {}
  // Whether a proposition is on the screen (a computer player waits for the answer).
  virtual bool DiplomacyWindowOpen() const { return false; }

  // The scene's shared panels (any may be missing).
  UIMessageBoxHelper* messageBoxHelper = nullptr;
  UIInputBoxHelper* inputBoxHelper = nullptr;
  UISpyHelper* spyHelper = nullptr;
  UIPlayersHelper* uiPlayersHelper = nullptr;
  UIScoreHelper* uiScoreHelper = nullptr;
  UITroopsHelper* uiTroopsHelper = nullptr;
  UICitiesHelper* uiCitiesHelper = nullptr;
  CityBanners* cityBanners = nullptr;
  // The advisor's spy event has been shown in this game (kept in saved games).
  bool firstTimePlaceSpy = false;
};

// The installed world calls, or the do-nothing ones.
IWorldUi& WorldUi();
void SetWorldUi(IWorldUi* world);

}  // namespace tarnwick::shared::ui
