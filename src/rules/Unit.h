/*
 * Keeps one unit's live state, mostly as public fields that the rules write directly; hit points
 * and the current order sit behind setters because changing them has side effects. The links to
 * owner, cities, targets and carrier are raw pointers that own nothing: the shared_ptr that keeps
 * a unit alive is in its player's unit list. Code that changes one end of a link must therefore
 * keep the other end in step.
 */
#pragma once
// One military or civil unit: identity, owner, position, strength, order and transport links.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/GameRecords.h"
#include "model/HexData.h"
#include "model/HexPoint.h"
#include "model/SceneHandles.h"
#include "rules/CombatInfo.h"

namespace tarnwick::shared::game {

using hex::HexData;
using hex::HexPoint;

class Player;
class City;
class Tactical;

class Unit {
 public:
  // A new unit with a fresh id.
  Unit(std::string name, Player* player, HexPoint position, std::shared_ptr<UnitType> unitType, City* origin);
  // A unit read from the network keeps its id.
  Unit(std::string name, Player* player, HexPoint position, std::shared_ptr<UnitType> unitType, City* origin,
       int id);
  // Hexes, cities and carriers refer to a unit by its address, so a copy would share the id yet
  // stand in none of their lists.
  Unit(const Unit&) = delete;
  Unit& operator=(const Unit&) = delete;

  // Properties: setting refreshes the troop-panel row.
  int hitPoints() const { return _hitPoints; }
  void hitPoints(int value);
  // The strength left, while hitPoints() is the full strength; UpgradeUnit copies that one into
  // this one to heal the unit.
  int currentHitPoints() const { return _currentHitPoints; }
  void currentHitPoints(int value);
  UnitActionEnum currentAction() const { return _currentAction; }
  void currentAction(UnitActionEnum value);  // entering Defend restarts the fortify count

  std::string name;
  Player* owner = nullptr;
  HexPoint position;
  engine::GameObject* sceneObject = nullptr;
  engine::GameObject* mainObject = nullptr;
  engine::GameObject* unitSymbolObject = nullptr;
  // The unit's own figures with bonuses included. UpgradeUnit treats their difference from the
  // type's figures as the bonus to carry over.
  int attack = 0;
  int defense = 0;
  int movePoints = 0;
  float currentMovePoints = 0.0f;
  int distanceVisibility = 0;
  int rangedAttack = 0;
  int rangedAttackDistance = 0;
  std::shared_ptr<UnitType> type;
  int turnsForEndingAction = 0;
  TerrainImprovementTypeEnum improvement = TerrainImprovementTypeEnum::None;
  std::optional<HexPoint> targetPosition;
  Unit* targetUnit = nullptr;
  City* targetCity = nullptr;
  float angle = 0.0f;
  City* origin = nullptr;
  bool lastTurnAttacked = false;
  int nbTurnDoingNothing = 0;
  int transportCapacity = 0;
  // Must agree with the cargo's transportedInUnit: SetUnitOwner follows this list to hand over the
  // cargo, while UnitValues records only the carrier's id.
  std::vector<Unit*> transportedUnits;
  Unit* transportedInUnit = nullptr;
  int id = 0;
  int nbTurnDefending = 0;
  // The hex at position, set together with it by MoveUnit; null when there is no world.
  HexData* unitHexData = nullptr;
  Tactical* tactical = nullptr;
  int nbTimesFindingNoPlace = 0;
  UrbanImprovementTypeEnum urbanImprovement = UrbanImprovementTypeEnum::None;

  int GetUnitPoints() const { return attack + rangedAttack; }
  void HealItSelf();
  float CalculateAttackAgainstUnit(const Unit* defendingUnit, int baseAttack) const;
  float CalculateDefenseAgainstUnit(const Unit* attackingUnit) const;
  float CalculateAttackAgainstCity(const City* defendingCity, int baseAttack) const;
  CombatInfo EstimateAttackToUnit(const Unit* unit, UnitActionEnum action) const;
  CombatInfo EstimateAttackToCity(const City* city, UnitActionEnum action) const;
  CombatInfo AttackUnit(Unit* unit, UnitActionEnum action) const;
  CombatInfo AttackCity(City* city, UnitActionEnum action) const;
  std::vector<HexData*> Explore(int minDistance, int maxDistance) const;
  int CanUpgrade() const;
  void UpdateFromUnit(const Unit& u);

  bool HasAbility(UnitAbilityTypeEnum ability) const;

 private:
  void InitFromType(std::string name_, Player* player, HexPoint position_, std::shared_ptr<UnitType> unitType,
                    City* origin_);
  // Land units at sea fight with half their value, never below 1.
  float WithWaterPenalty(int value) const;

  int _hitPoints = 0;
  int _currentHitPoints = 0;
  UnitActionEnum _currentAction = UnitActionEnum::None;
};

}  // namespace tarnwick::shared::game
