#pragma once
// The world scene's answers to the lower layers: the model's scene hooks, the rules' and
// diplomacy's hooks and the process-wide hooks, all forwarded to the running HexWorld.
#include "model/Global.h"
#include "model/HexWorld.h"
#include "rules/DiplomacyHooks.h"
#include "rules/RulesHooks.h"

namespace tarnwick::vardo {

class HexWorld;

class WorldSceneHooks : public shared::hex::IWorldSceneHooks,
                        public shared::game::IRulesHooks,
                        public shared::game::IDiplomacyHooks,
                        public IGlobalHooks {
 public:
  explicit WorldSceneHooks(HexWorld& world) : world_(world) {}
  // Makes these the hooks every layer calls; Uninstall gives them back, when they are still ours.
  void Install();
  void Uninstall();

  // The model's scene hooks.
  void PlaceResource(shared::hex::HexData& hex) override;
  void PlaceTerrainImprovement(shared::hex::HexData& hex) override;
  void ClearForestToPlain(shared::hex::HexData& hex) override;
  void SetMapVisibility(int x, int y, shared::hex::HexVisibility visibility, int radius) override;
  void SetMapVisibilityForParty(int x, int y, bool visible, int radius,
                                shared::game::Player* player) override;
  void UpdateCityBorders(shared::game::City* city) override;
  void UpdateCitySize(shared::game::City* city) override;
  void UpdateCityObject(shared::game::City* city, int oldSize, int newSize, bool force) override;
  void UpdateAllCitiesObject(shared::game::Player* player) override;
  void UpdateResources() override;
  void PlayUnitAnimation(shared::game::Unit* unit, shared::game::UnitActionEnum action,
                         shared::game::Unit* targetUnit, shared::game::City* targetCity) override;
  // The selection's panels, and the resource icons over the map.
  void HideUnitActionPanel(bool selector, bool unitInfo, bool hexTarget, bool hexZone, bool unitPath) override;
  void HideUnitInfo() override;
  void GoToNextUnitWithoutAction() override;
  void ShowUIResources() override;
  void HideUIResources() override;

  // The rules' hooks; the interface's refreshes go on to the scene's panels, when there are any.
  void CityNameChanged(shared::game::City* city) override;
  void CityDefenseChanged(shared::game::City* city) override;
  void CityHealthChanged(shared::game::City* city) override;
  void CityInfoChanged(shared::game::City* city) override;
  void UnitInfoChanged(shared::game::Unit* unit) override;
  void PlayerMet(shared::game::Player* user, shared::game::Player* other) override;
  void PlayerInfoChanged(shared::game::Player* player) override;
  void UnitPlaced(shared::game::Unit* unit, bool init) override;
  void UnitRemoved(shared::game::Unit* unit) override;
  void UnitOwnerChanged(shared::game::Unit* unit, shared::game::Player* previous) override;
  void UnitUpgraded(shared::game::Unit* unit) override;
  void UnitMoved(shared::game::Unit* unit) override;
  void CityRemoved(shared::game::City* city) override;
  void CityOwnerChanged(shared::game::City* city, shared::game::Player* previous) override;
  void PlaceCityShield(shared::game::City* city) override;
  void HideFogOfWar() override;
  void BarbarianVillageCaptured(shared::game::City* city, shared::game::Player* newOwner) override;
  void UpdateBigMap(shared::hex::HexData* hex) override;
  // The rules' network sends go to the game client (WorldNetSends.cpp).
  void SendUpdateCity(shared::game::City* city) override;
  void SendCreateUnit(shared::game::Unit* unit) override;
  void SendUpdateUnit(shared::game::Unit* unit, shared::game::Player* previousOwner) override;
  void SendDeleteCity(shared::game::City* city) override;
  void SendNotification(shared::game::NotificationTypeEnum type, shared::game::Player* from,
                        shared::game::City* city, int cityId, int unitId, shared::hex::HexPoint position,
                        shared::game::BuildingTypeEnum building) override;
  void SendUpdateDiplomacy(shared::game::Player* from, shared::game::Player* to,
                           shared::game::DiplomacyTypeEnum diplomacy) override;

  // Diplomacy: a used-up trading unit leaves the map.
  void DeleteUnit(shared::game::Unit* unit, bool fromNet) override;
  // The diplomacy screen and the trade board go on to the panels, when there are any.
  void InitDiplomacy(shared::game::Player* player1, shared::game::Player* player2) override;
  void InitDiplomacy(shared::game::PlayersDiplomacyProposition& prop) override;
  void ShowDiplomacyPanel() override;
  void HideDiplomacyPanel() override;
  void RefuseProposition() override;
  void ClearSelectedUnit() override;
  void AddCommercial(shared::game::CommercialExchange* comm) override;
  bool ShowsCommInfo(const shared::game::CommercialExchange* comm) override;
  void UpdateCommInfo(shared::game::CommercialExchange* comm) override;
  void DestroyCommInfo(shared::game::CommercialExchange* comm) override;

  // Process-wide.
  void SendErrorLog(const ErrorLogAPI& errorLog) override;
  bool GameCrashed() override;
  void SaveCrashedGame() override;
  void ClearSceneInstances() override;

 private:
  shared::game::IRulesHooks* Panels() const;
  HexWorld& world_;
};

}  // namespace tarnwick::vardo
