#pragma once
// The decisions of a computer or barbarian player: its units' next orders, city sites and land
// improvements, its attack plans, what its cities build and where its spies go. Each takes the
// deciding player first; every draw goes through the platform's random source.
#include <optional>
#include <string>
#include <vector>

#include "model/GameEnums.h"
#include "model/GameRecords.h"
#include "model/HexData.h"
#include "model/HexPoint.h"
#include "rules/CombatInfo.h"

namespace tarnwick::shared::game {

class Player;
class Unit;
class City;
class Spy;
class Tactical;

// One candidate order of a unit with its score (higher is better).
struct UnitDecision {
  Unit* unit = nullptr;
  float point = 0.0f;
  UnitActionEnum action = UnitActionEnum::None;
  City* targetCity = nullptr;
  Unit* targetUnit = nullptr;
  std::optional<hex::HexPoint> targetPosition;
  int distance = 0;
  CombatInfo info;

  static UnitDecision AttackUnit(Unit* fromUnit, Unit* toUnit);
  static UnitDecision AttackCity(Unit* fromUnit, City* toCity);
  static UnitDecision DefendUnit(Unit* fromUnit, Unit* toUnit);
  static UnitDecision DefendCity(Unit* fromUnit, City* toCity);
  static UnitDecision DefendItSelf(Unit* fromUnit);
};

// Unit decisions.
void UnitChooseNextAction(Player& self, Unit* unit);
void DoUnitAction(Player& self, Unit* unit);
// The hexes from the unit toward its target position, its own hex left out; none for an air
// unit, without a target or without a path.
std::optional<std::vector<hex::HexData*>> GetUnitPath(Player& self, Unit* unit);
bool SettlerCanBuild(Player& self, hex::HexPoint pt);
hex::HexData* FindBestPlaceForSettler(Player& self, hex::HexPoint pt, int radius, bool onCoast,
                                      hex::HexData* notThere);
hex::HexData* FindBestPlaceForSettler(Player& self, hex::HexData* currentPosition,
                                      std::vector<hex::HexData*>& hexes, bool onCoast, hex::HexData* notThere,
                                      bool anyMap);
std::string GetNewCityName(const Player& self);
hex::HexData* FindBestPlaceToImprove(Player& self, hex::HexPoint pt, hex::HexPoint workerPlace, int radius);
hex::HexData* FindNearestPlaceToImproveWater(Player& self, Unit* unit, hex::HexPoint pt, int radius);
std::vector<hex::HexData*> GetPlacesToImprove(Player& self, hex::HexPoint pt, hex::HexPoint workerPlace,
                                              int radius);
TerrainImprovementTypeEnum SelectBestImprovement(Player& self, hex::HexData* hex);
TerrainImprovementTypeEnum SelectBestImprovement(
    Player& self, hex::HexData* hex, const std::vector<std::shared_ptr<TerrainImprovementType>>& list);
void WorkerImproveHex(Player& self, Unit* unit, TerrainImprovementTypeEnum imp);
City* SettlerBuildCity(Player& self, Unit* unit);

// Attack plans and city production.
void ChooseCitiesConstruction(Player& self);
void ChooseCityConstruction(Player& self, City* city);
void ChooseUnitToConstruct(Player& self, City* city);
void ConstructMostPowerfullUnit(Player& self, City* city, int nbTurns);
void ConstructMostEquilibratedUnit(Player& self, City* city);
void ConstructMostEquilibratedUnit(Player& self, City* city, UnitDimensionEnum dimension);
void CheckTacticals(Player& self);
bool PrepareAttack(Player& self, Player* player, int maxDistance);
bool FindNewTargetForTactical(Player& self, Tactical* tac, int radius);
void CancelTactic(Player& self, Tactical* tac);
// Drops the plan's units and reinforcement city that have left the game, and, given the plan's
// owner, the units another player has taken.
void PruneTactic(Tactical& tac, const Player* owner = nullptr);
void RecalculatePower(Tactical& tac);
// A unit's or a unit type's strength in a plan: the larger of attack and ranged attack.
int Strength(const Unit& unit);

// Spies.
void CheckSpiesAction(Player& player);
void PlaceSpies(Player& self);
// False when the spy found no city.
bool PlaceSpy(Player& self, const std::shared_ptr<Spy>& spy, Player* otherPlayer);
void ChooseSpiesStrategy(Player& self);

// Shared tests.
// Whether a city or unit is still held by a player (plans and targets may outlive them).
bool CityInGame(const City* city);
bool UnitInGame(const Unit* unit);
bool IsWater(const hex::HexData* hex);
UnitTypeEnum KindOf(const Unit* unit);
UnitDimensionEnum DimensionOf(const Unit* unit);

}  // namespace tarnwick::shared::game
