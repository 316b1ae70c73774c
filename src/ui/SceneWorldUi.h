#pragma once
// The interface panels over a running world scene: the world calls they make go to the scene
// and its camera, and the scene's news (players, units, cities, refreshes) reaches their rows.
#include <vector>

#include "rules/DiplomacyHooks.h"
#include "scene/SceneInterface.h"
#include "scene/WorldEvents.h"
#include "turn/TurnDisplay.h"
#include "ui/HexTooltipHelper.h"
#include "ui/PartyWidgets.h"
#include "ui/SoundManager.h"
#include "ui/TutorialHelper.h"
#include "ui/UIDiplomacyHelper.h"
#include "ui/UITradeHelper.h"
#include "ui/UnitActionPanel.h"
#include "ui/UnitPanels.h"
#include "ui/WorldAdvertisements.h"
#include "ui/WorldHud.h"
#include "ui/WorldInterface.h"
#include "ui/WorldSaveHooks.h"

namespace tarnwick::vardo {
class HexWorld;
struct WorldUiScene;
}

namespace tarnwick::shared::ui {

namespace eui = engine::ui;

class SceneWorldUi : public WorldInterface,
                     public vardo::ISceneInterface,
                     public game::ITurnDisplay,
                     public game::IDiplomacyHooks,
                     public vardo::WorldEvents {
 public:
  // Builds the panels into the world's scene and makes them the world's interface, its message
  // box and its question box. The world must outlive this (the holder below sees to it).
  SceneWorldUi(engine::Scene& scene, vardo::HexWorld& world);
  ~SceneWorldUi() override;

  // Installs one for the world, owned by a component of the world's object.
  static SceneWorldUi* Install(vardo::HexWorld& world);
  vardo::HexWorld& world() const { return world_; }

 private:
  void SetLayers();

 public:

  // World calls.
  void SelectCity(game::City* city) override;
  void SelectUnitAndSeeIt(game::Unit* unit) override;
  void QuitGame() override;
  // The bar's research button, and the turn after a finished research.
  void OpenTechnologyUI() override { hud->OpenTechnologyUI(); }

  // The resource bar, the end-of-turn button and the panels' switches; the hex tooltip.
  WorldHud* hud = nullptr;
  HexTooltipHelper* hexTooltip = nullptr;
  // The world's music and the battles' effects.
  SoundManager* soundManager = nullptr;
  // Rewarded videos (never ready on this platform) and the donation hooks.
  std::unique_ptr<WorldAdvertisements> advertisements;
  // A network party's turn timer, messages to all and connection indicator.
  PartyWidgets party;

  // The screen's switches of the three lists: each closes the other two and toggles its own;
  // nothing while a turn is ending.
  void SwitchUIPlayers();
  void SwitchUITroops();
  void SwitchUICities();
  eui::Button* btnPlayers = nullptr;
  eui::Button* btnTroops = nullptr;
  eui::Button* btnCities = nullptr;
  // Opens the research panel.
  eui::Button* btnTechnology = nullptr;
  // Shows and hides the map.
  eui::Button* btnMiniMap = nullptr;
  // The unit panels and the combat preview.
  UnitPanels unitPanels;
  // The selected unit's orders, one button each (the world's selection drives it).
  UnitActionPanel* unitActionPanel = nullptr;
  // The scripted tutorial over this world; it starts when given its steps (InitTutorial).
  CameraTutorialHelper* tutorial = nullptr;

  // Diplomacy and trade: the proposition panel, the relations board, the trade dialog and the
  // board of trade routes, with the durations a route may be set up for.
  UIDiplomacyHelper* uiDiplomacyHelper = nullptr;
  UIDiplomacyBoardHelper* diplomacyBoard = nullptr;
  UITradeHelper* uiTrade = nullptr;
  UICommBoardHelper* uiCommBoardHelper = nullptr;
  eui::Button* btnTradeRoutes = nullptr;
  std::vector<int> tradeTurns{10, 20, 30, 50};
  void ShowDiplomacy(game::Player* user, game::Player* other) override;
  void ShowDiplomacyBoard() override;
  bool DiplomacyWindowOpen() const override;
  void InitDiplomacy(game::Player* player1, game::Player* player2) override;
  void InitDiplomacy(game::PlayersDiplomacyProposition& prop) override;
  void ShowDiplomacyPanel() override;
  void HideDiplomacyPanel() override;
  void RefuseProposition() override;
  void AddCommercial(game::CommercialExchange* comm) override;
  bool ShowsCommInfo(const game::CommercialExchange* comm) override;
  void UpdateCommInfo(game::CommercialExchange* comm) override;
  void DestroyCommInfo(game::CommercialExchange* comm) override;

  // The scene's news.
  void CityNameChanged(game::City* city) override;
  void CityDefenseChanged(game::City* city) override { rows_.CityDefenseChanged(city); }
  void CityHealthChanged(game::City* city) override { rows_.CityHealthChanged(city); }
  void CityInfoChanged(game::City* city) override { rows_.CityInfoChanged(city); }
  void UnitInfoChanged(game::Unit* unit) override { rows_.UnitInfoChanged(unit); }
  void PlayerInfoChanged(game::Player* player) override { rows_.PlayerInfoChanged(player); }
  void PlayerMet(game::Player* user, game::Player* other) override;
  void PlayerAdded(game::Player* player) override;
  void UnitPlaced(game::Unit* unit, bool init) override;
  void UnitRemoved(game::Unit* unit) override;
  void UnitOwnerChanged(game::Unit* unit, game::Player* previous) override;
  void CityPlaced(game::City* city) override;
  void CitySizeChanged(game::City* city) override;
  void CityRemoved(game::City* city) override;
  void CityOwnerChanged(game::City* city, game::Player* previous) override;
  void Notify(game::NotificationTypeEnum type, game::Unit* unit, game::City* city, game::Player* from,
              game::Player* to, const std::string& message, game::TechnologyTypeEnum techStolen) override;
  void Withdraw(game::NotificationTypeEnum type) override;
  // A network party's boxes and dialogs, and the user's answers to the party (SceneWorldNet.cpp).
  void ShowPartyMessage(const std::string& text, float seconds, bool blocking,
                        std::function<void()> end) override;
  void HidePartyMessage() override;
  void AskParty(const std::string& text, std::function<void()> yes, std::function<void()> no) override;
  void UpdateWholeBigMap() override;
  void ShowTradeFromNet(std::shared_ptr<game::CommercialExchange> comm) override;
  void SetCitySpy(game::City* city) override;
  void SendDiplomacyProposition(game::PlayersDiplomacyProposition& prop) override;
  void SendResponseForDiplomacyProposition(bool accept, game::PlayersDiplomacyProposition& prop) override;
  void SendTradeProposition(game::CommercialExchange& comm) override;
  void SendResponseForTradeProposition(bool accept, game::CommercialExchange& comm) override;

  // What the turn shows between turns.
  void ShowWaitingMessage(const std::string& text) override { hud->ShowWaitingMessage(text); }
  void HideWaitingMessage() override { hud->HideWaitingMessage(); }
  void UpdateResources() override { hud->UpdateResources(); }
  void SendPlayerStatistics() override;
  void ShowNotificationWindow() override;
  void HideNotificationWindow() override;
  void ClearNotificationWindow() override;
  bool MessageBoxOpen() override;
  void ShowEndGame(const game::VictoryOutcome& outcome) override;
  // An advisor's hint: over its object of the world, else around its interface element or the
  // middle of the screen.
  bool ShowAdvisorEvent(const game::AdvisorEventType& e, const game::Advisor& advisor) override;
  bool AdvisorTooltipOpen() override { return uiTooltip2D->shown() || uiTooltip3D->shown(); }
  // An advisor's hint by name goes to the world's queue of hints.
  void ShowAdvisorEvent(game::AdvisorTypeEnum advisor, std::string_view key, bool replay) override;

 private:
  // The tutorial's view of this world.
  void BindTutorial();
  // The world's requests (SceneWorldEvents.cpp; the crash questions in SceneWorldCrash.cpp).
  void UnitInfoRequested(game::Unit* unit) override;
  void UnitInfoHidden() override;
  void StackedUnitsRequested(hex::HexData& hex) override;
  void ImprovementsRequested(game::Unit* unit) override;
  void UpgradeRequested(game::Unit* unit) override;
  void TradeRequested(game::Unit* unit, const std::vector<game::City*>& cities) override;
  void CombatRequested(game::Unit* attacker, game::Unit* defender, game::City* city,
                       game::UnitActionEnum action, hex::HexData* hex) override;
  void DiplomacyRequested(game::Player* user, game::Player* other) override;
  void AdvisorEventRaised(game::AdvisorTypeEnum advisor, const std::string& name) override;
  void CityScreenRequested(game::City* city) override;
  void CityScreenCloseRequested() override;
  void MessageRequested(const std::string& text, float seconds) override;
  void NameRequested(const std::string& message, const std::string& defaultText) override;
  void ErrorReportAsked(const std::string& message) override;
  void CrashSavedNotice(const std::string& message) override;
  void BigMapChanged(const std::vector<hex::HexData*>& hexes) override;
  void HexTooltipRequested(float screenX, float screenY, hex::HexData& hex) override;
  void TooltipHidden() override;
  // The world's side of the city screen.
  struct CityWorld : ICityScreenWorld {
    explicit CityWorld(SceneWorldUi& ui) : ui_(ui) {}
    void CityScreenClosed(game::City* city) override;
    bool TakeFirstCityScreenClose() override;
    void RazeCityConfirmed(game::City* city) override;
    SceneWorldUi& ui_;
  };
  void OpenCityScreen(game::City* city);
  void Switch(engine::GameObject& list);
  CityWorld cityWorld_{*this};
  bool notificationWindowsWasOpenened_ = false;
  bool miniMapButtonWasShown_ = true;
  // The world, held unopened for the turn and saves functions; its parts for the rest.
  vardo::HexWorld& world_;
  vardo::WorldUiScene& worldUi_;
  InterfaceRulesHooks rows_;
  engine::ObjectRef<engine::AudioSource> moveSound_;
  // What the saved games write of the strip and the flags, and restore into them.
  std::unique_ptr<WorldSaveHooks> saveHooks_;
};

}  // namespace tarnwick::shared::ui
