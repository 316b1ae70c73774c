#pragma once
// The computer turn on the running world scene: units, cities and improvements are placed,
// changed and removed through the scene's own operations, so they get their models.
#include <functional>

#include "turn/TurnWorld.h"

namespace tarnwick::vardo {
class HexWorld;
struct TurnWorldMessages;
struct TurnWorldObjects;
}  // namespace tarnwick::vardo

namespace tarnwick::shared::game {

class SceneTurnWorld : public ITurnWorld {
 public:
  explicit SceneTurnWorld(vardo::HexWorld& world);

  void DeleteUnit(Unit* unit, Unit* withUnit, bool fromNet) override;
  // The user's walks go through the unit's walker, so they are seen and waited for.
  void WalkUnit(Unit* unit, const std::vector<hex::HexData*>& path, bool road) override;
  // A move the turn shows glides the unit's model from its old hex; the rules are the same for
  // shown and unseen moves. The shown moves of one end of turn play for a bounded time, after
  // which the rest are made at once.
  void MoveUnitToHex(Unit* unit, hex::HexData* hex, bool fastMovement) override;
  bool IsMoving(Unit* unit) override;
  void LookAt(const hex::HexPoint& pt) override;
  void ShowWaitingMessage(const std::string& text) override;
  void SetCityOwner(City* city, Player* player, bool fromNet) override;
  City* PlaceCity(hex::HexPoint pt, CivilizationAgeEnum age, int citySize, const std::string& name,
                  Player* owner) override;
  void PlaceTerrainImprovement(hex::HexData* hex, TerrainImprovementTypeEnum type) override;
  void PlaceUrbanImprovement(hex::HexData* hex, UrbanImprovementTypeEnum type) override;
  std::vector<Unit*>& AttackedUnits() override;
  bool ShowEnemyActions() const override;
  bool UnitsAnimated() const override;
  // The computer's fights play through the scene's battle: animations, weapons, air strikes.
  void PlayUnitAnimation(Unit* unit, UnitActionEnum action, Unit* targetUnit, City* targetCity) override;
  bool UnitIsPlaying(Unit* unit) override;
  bool WeaponsInFlight() override;
  void PlayAirBombarde(Unit* unit, hex::HexData* destHex) override;
  bool AirStrikePlaying() override;
  void RotateUnit(Unit* unit, hex::HexData* toward) override;
  // Its model plays its death where it stood; the turn goes on meanwhile.
  void ShowFall(Unit* unit) override;
  // The user's events go to the notification strip, when the scene has one.
  void Notify(const TurnNotification& notification) override;
  bool DiplomacyWindowOpen() override { return diplomacyWindowOpen && diplomacyWindowOpen(); }
  // The network sends go to the game client of a network game (NetPartySends.cpp).
  void InitBattle(Unit* unit, Unit* targetUnit, City* targetCity, UnitActionEnum action) override;
  void SendUpdateUnit(Unit* unit) override;
  void SendUpdateCity(City* city) override;
  void SendSpyResult(const SpyResult& result) override;
  void SendSetCitySpy(City* city, const Player* spiesOwner) override;
  void SendDiplomacyProposition(PlayersDiplomacyProposition& prop) override;
  void UpdatePlayerInParty(Player* player) override;
  void EndOfTurn(Player* player) override;

  // Whether the diplomacy window is open; the interface registers it.
  std::function<bool()> diplomacyWindowOpen;

  // Makes a world's turn the one the computer players use, with their rules' hooks; Uninstall
  // gives the state-only world back when this one is still installed.
  void Install();
  void Uninstall();

  // Installs a turn for the world, owned by a component of the world's object and given back
  // when it goes, and makes it the world's end of turn. Every game start (new, loaded, network)
  // builds its world scene through this.
  static SceneTurnWorld* Attach(vardo::HexWorld& world);

 private:
  // The scene, for its battle; its map objects and panels.
  vardo::HexWorld& world_;
  vardo::TurnWorldObjects& objects_;
  vardo::TurnWorldMessages& messages_;
  int shownTurn_ = -1;
  double shownSeconds_ = 0;
};

}  // namespace tarnwick::shared::game
