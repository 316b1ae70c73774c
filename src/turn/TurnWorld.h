#pragma once
// What the computer players' turn asks of the world: the moves, fights, cities and improvements
// it makes, what it shows and what it sends. The defaults change the game state only (through
// the rules), so a computer turn runs on a bare world; the world scene overrides the display
// and network calls with its own.
#include <memory>
#include <string>
#include <vector>

#include "engine/Task.h"
#include "model/GameEnums.h"
#include "model/GameRecords.h"
#include "model/HexData.h"
#include "model/HexPoint.h"
#include "rules/SpyResult.h"

namespace tarnwick::shared::game {

class Unit;
class City;
class Player;
struct PlayersDiplomacyProposition;

// A notification the turn raises for the user (the interface shows it).
struct TurnNotification {
  NotificationTypeEnum type = NotificationTypeEnum::None;
  Unit* unit = nullptr;
  City* city = nullptr;
  Player* fromPlayer = nullptr;
  Player* toPlayer = nullptr;
  std::string message;
  TechnologyTypeEnum techStolen = TechnologyTypeEnum::None;
};

struct ITurnWorld {
  virtual ~ITurnWorld() = default;

  // Game state.
  // One step onto a neighbour; nothing without move points. The default steps at once.
  virtual void MoveUnitToHex(Unit* unit, hex::HexData* hex, bool fastMovement);
  virtual bool IsMoving(Unit*) { return false; }
  // A walk of the user's unit along a path (its own hex left out), or a road laid along it.
  // The default steps at once while the move points last.
  virtual void WalkUnit(Unit* unit, const std::vector<hex::HexData*>& path, bool road);
  // A carried unit follows its carrier.
  virtual void MoveUnit(Unit* unit, hex::HexPoint position);
  // Removes the unit and what it carries from the game.
  virtual void DeleteUnit(Unit* unit, Unit* withUnit, bool fromNet);
  virtual void UpgradeUnit(Unit* unit, UnitTypeEnum upgradeUnit, bool fromNet);
  virtual void SetCityOwner(City* city, Player* player, bool fromNet);
  virtual City* PlaceCity(hex::HexPoint pt, CivilizationAgeEnum age, int citySize, const std::string& name,
                          Player* owner);
  virtual void PlaceTerrainImprovement(hex::HexData* hex, TerrainImprovementTypeEnum type);
  virtual void PlaceUrbanImprovement(hex::HexData* hex, UrbanImprovementTypeEnum type);
  // The units attacked since the user's turn began (each once).
  virtual std::vector<Unit*>& AttackedUnits() { return attackedUnits_; }

  // Display; nothing by default.
  virtual bool ShowEnemyActions() const { return false; }
  virtual bool UnitsAnimated() const { return false; }
  virtual void PlayUnitAnimation(Unit*, UnitActionEnum, Unit* /*targetUnit*/, City* /*targetCity*/) {}
  virtual bool UnitIsPlaying(Unit*) { return false; }
  virtual bool WeaponsInFlight() { return false; }
  virtual void PlayAirBombarde(Unit*, hex::HexData*) {}
  virtual bool AirStrikePlaying() { return false; }
  virtual void LookAt(const hex::HexPoint&) {}
  virtual void RotateUnit(Unit*, hex::HexData* /*toward*/) {}
  virtual void ShowLandForm(Unit*, bool /*land*/) {}
  // A unit that fell in a fight the user saw, just before it is removed.
  virtual void ShowFall(Unit*) {}
  virtual void SetUnitModelVisible(Unit*, bool) {}
  virtual void ShowWaitingMessage(const std::string&) {}
  virtual void Notify(const TurnNotification&) {}
  // The diplomacy window for an offer to the user (a game of computers only refuses at once).
  virtual void ShowDiplomacy(PlayersDiplomacyProposition& prop);
  virtual bool DiplomacyWindowOpen() { return false; }

  // Network sends (network games only); nothing by default.
  virtual void InitBattle(Unit*, Unit*, City*, UnitActionEnum) {}
  virtual void SendUpdateUnit(Unit*) {}
  virtual void SendUpdateCity(City*) {}
  virtual void SendSpyResult(const SpyResult&) {}
  // The spies of `spiesOwner` in the city.
  virtual void SendSetCitySpy(City*, const Player* /*spiesOwner*/) {}
  // Sends an offer to a human of another device; the answer clears waitingOnLanDiplomacy.
  virtual void SendDiplomacyProposition(PlayersDiplomacyProposition&) {}
  virtual void UpdatePlayerInParty(Player*) {}
  virtual void EndOfTurn(Player*) {}

  bool waitingOnLanDiplomacy = false;
  // A computer player of this device waits for a human's answer to its trade proposition.
  bool waitingOnLanTrade = false;
  // Set by the victory check: the game is over and no turn starts again.
  bool gameOver = false;
  // The user's units and cities computer units went for in this local turn, each once; held
  // until the turn's notifications are made, so a destroyed unit can still be reported.
  std::vector<std::shared_ptr<Unit>> unitsNotifications;
  std::vector<std::shared_ptr<City>> citiesNotifications;
  // The spy results the party reported since the user's last turn began; his next turn's
  // notifications tell of them.
  std::vector<SpyResult> lastSpyResults;

 protected:
  // Drops what the turn keeps about a unit that leaves the game: plans, targets, the list of
  // attacked units.
  void ForgetUnit(Unit* unit);

 private:
  std::vector<Unit*> attackedUnits_;
};

// Drops a unit or city that leaves the game from every plan and target that names it.
void ForgetUnitInPlans(Unit* unit);
void ForgetCityInPlans(City* city);

// The installed world, or the state-only one.
ITurnWorld& TurnWorld();
void SetTurnWorld(ITurnWorld* world);

// Bounds, in seconds of scene time, of the turn's waits: a walk or an air strike that never
// reports its end, and an offer that is never answered, must not stall the game.
inline constexpr double kMoveWaitSeconds = 10.0;
inline constexpr double kStrikeWaitSeconds = 10.0;
inline constexpr double kPlaybackWaitSeconds = 2.0;
inline constexpr double kDiplomacyWaitSeconds = 300.0;

// Between two steps of the turn's work that the user does not watch: on in the same frame while
// it has had less than this much real time, so that unseen moves cost no frames of their own
// while the waiting message is still drawn several times a second.
inline constexpr double kTurnSecondsPerFrame = 0.03;
inline engine::BudgetAwaiter TurnStep() { return engine::NextFrameIfBusy(kTurnSecondsPerFrame); }

}  // namespace tarnwick::shared::game
