#pragma once
// The game-state half of the world's unit and city operations (placing, moving, upgrading,
// handing over and removing); what they show goes through the hooks.
#include <memory>

#include "model/GameEnums.h"
#include "model/HexPoint.h"

namespace tarnwick::shared::game {

class Unit;
class City;
class Player;

class WorldRules {
 public:
  // A new unit of the type for the player at pt, with the bonuses of its origin city.
  static Unit* PlaceUnit(UnitTypeEnum type, hex::HexPoint pt, Player* player, City* origin, bool init);
  static void MoveUnit(Unit* unit, hex::HexPoint pt);
  static void UpgradeUnit(Unit* unit, UnitTypeEnum upgradeUnit, bool fromNet);
  static void SetUnitOwner(Unit* unit, Player* player, bool fromNet);
  static void SetCityOwner(City* city, Player* player, bool fromNet);
  static void DestroyCity(City* city, bool fromNet);
  // The reward of a civilization with BonusUnitKilled for a unit its unit killed: 25 gold to
  // the owner, 1 culture to the killer's home city. Whether it was paid.
  static bool RewardKill(const Unit* killer);
  // Each city's turn in list order; cities left at size 0 or less are destroyed.
  static void DoCitiesActions(Player* player);
  // The owner's shared pointer of a unit or city; empty when its owner does not list it.
  static std::shared_ptr<Unit> Shared(Unit* unit);
  static std::shared_ptr<City> Shared(City* city);
};

// Whether a player, unit or city is still in the game; found by identity, so a pointer to a
// record that has left is never followed.
bool InGame(const Player* player);
bool InGame(const Unit* unit);
bool InGame(const City* city);

}  // namespace tarnwick::shared::game
