#pragma once
// The fields of a unit that saved games and network records carry, listed once. The saved
// game's unit line holds them in this order; a network record holds those with an element, in
// the order of their rank; an update from the device that plays the unit takes those marked so.
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "model/GameEnums.h"
#include "model/HexPoint.h"
#include "rules/City.h"
#include "rules/RecordFields.h"
#include "rules/Unit.h"

namespace tarnwick::shared::game {

// A unit as plain values: references are ids, the type is its kind.
struct UnitValues {
  int id = 0;
  HexPoint position;
  float angle = 0;
  int attack = 0;
  UnitActionEnum action = UnitActionEnum::None;
  int currentHitPoints = 0;
  float currentMovePoints = 0;
  int defense = 0;
  int distanceVisibility = 0;
  int hitPoints = 0;
  TerrainImprovementTypeEnum improvement = TerrainImprovementTypeEnum::None;
  bool lastTurnAttacked = false;
  int movePoints = 0;
  std::string name;
  int nbTurnDoingNothing = 0;
  std::optional<int> origin;
  int rangedAttack = 0;
  int rangedAttackDistance = 0;
  std::optional<int> targetCity;
  std::optional<HexPoint> targetPosition;
  std::optional<int> targetUnit;
  int transportCapacity = 0;
  std::optional<int> carrier;
  int turnsForEndingAction = 0;
  UnitTypeEnum type = UnitTypeEnum::None;
  UrbanImprovementTypeEnum urbanImprovement = UrbanImprovementTypeEnum::None;
  bool operator==(const UnitValues&) const = default;
};

using UnitField = RecordField;

// The places of the network record's elements that no field holds.
inline constexpr int kUnitOwnerRank = 11;
inline constexpr int kUnitElementCount = 18;

namespace unit_fields {
inline std::optional<int> IdOf(const City* c) { return c ? std::optional<int>(c->id) : std::nullopt; }
inline std::optional<int> IdOf(const Unit* u) { return u ? std::optional<int>(u->id) : std::nullopt; }
}  // namespace unit_fields

// Calls v(field, value of `values`, getter from a Unit, setter on a Unit or NoSetter) for each
// field; `values` is a UnitValues (or a record made of one), const or not.
template <class Values, class V>
requires std::is_base_of_v<UnitValues, std::remove_const_t<Values>>
void VisitFields(Values& r, V&& v) {
  using F = UnitField;
  using unit_fields::IdOf;
  const NoSetter none;
  v(F{"unit id", "Id", 0}, r.id, [](const Unit& u) { return u.id; },
    [](Unit& u, int x) { u.id = x; });
  v(F{"unit position", "Position", 13}, r.position,
    [](const Unit& u) { return u.position; }, none);
  v(F{"heading"}, r.angle, [](const Unit& u) { return u.angle; }, [](Unit& u, float x) { u.angle = x; });
  v(F{"attack", "Attack", 2, F::kUpdated}, r.attack,
    [](const Unit& u) { return u.attack; }, [](Unit& u, int x) { u.attack = x; });
  v(F{"order", "Action", 14}, r.action, [](const Unit& u) { return u.currentAction(); },
    [](Unit& u, UnitActionEnum x) { u.currentAction(x); });
  v(F{"current hit points", "HP", 6, F::kUpdated}, r.currentHitPoints,
    [](const Unit& u) { return u.currentHitPoints(); }, [](Unit& u, int x) { u.currentHitPoints(x); });
  v(F{"current move points", "MP", 7, F::kUpdated}, r.currentMovePoints,
    [](const Unit& u) { return u.currentMovePoints; }, [](Unit& u, float x) { u.currentMovePoints = x; });
  v(F{"defence", "Defense", 5, F::kUpdated}, r.defense,
    [](const Unit& u) { return u.defense; }, [](Unit& u, int x) { u.defense = x; });
  v(F{"visibility distance", "Visibility", 10, F::kUpdated}, r.distanceVisibility,
    [](const Unit& u) { return u.distanceVisibility; }, [](Unit& u, int x) { u.distanceVisibility = x; });
  v(F{"hit points", "HPMax", 8, F::kUpdated}, r.hitPoints,
    [](const Unit& u) { return u.hitPoints(); }, [](Unit& u, int x) { u.hitPoints(x); });
  v(F{"improvement", "Improvement", 16}, r.improvement,
    [](const Unit& u) { return u.improvement; }, [](Unit& u, TerrainImprovementTypeEnum x) { u.improvement = x; });
  v(F{"attacked last turn"}, r.lastTurnAttacked, [](const Unit& u) { return u.lastTurnAttacked; },
    [](Unit& u, bool x) { u.lastTurnAttacked = x; });
  v(F{"move points", "MPMax", 9, F::kUpdated}, r.movePoints,
    [](const Unit& u) { return u.movePoints; }, [](Unit& u, int x) { u.movePoints = x; });
  v(F{"unit name"}, r.name, [](const Unit& u) { return u.name; }, none);
  v(F{"turns doing nothing"}, r.nbTurnDoingNothing, [](const Unit& u) { return u.nbTurnDoingNothing; },
    [](Unit& u, int x) { u.nbTurnDoingNothing = x; });
  v(F{"origin city", "Origin", 12}, r.origin, [](const Unit& u) { return IdOf(u.origin); },
    none);
  v(F{"ranged attack", "RangedAttack", 3, F::kUpdated}, r.rangedAttack,
    [](const Unit& u) { return u.rangedAttack; }, [](Unit& u, int x) { u.rangedAttack = x; });
  v(F{"ranged attack distance", "RangedAttackDistance", 4, F::kUpdated},
    r.rangedAttackDistance, [](const Unit& u) { return u.rangedAttackDistance; },
    [](Unit& u, int x) { u.rangedAttackDistance = x; });
  v(F{"target city"}, r.targetCity, [](const Unit& u) { return IdOf(u.targetCity); }, none);
  v(F{"target position"}, r.targetPosition, [](const Unit& u) { return u.targetPosition; },
    [](Unit& u, const std::optional<HexPoint>& x) { u.targetPosition = x; });
  v(F{"target unit"}, r.targetUnit, [](const Unit& u) { return IdOf(u.targetUnit); }, none);
  v(F{"transport capacity"}, r.transportCapacity, [](const Unit& u) { return u.transportCapacity; },
    [](Unit& u, int x) { u.transportCapacity = x; });
  v(F{"carrier"}, r.carrier, [](const Unit& u) { return IdOf(u.transportedInUnit); }, none);
  v(F{"turns to end the order", "TurnBeforeEnding", 17}, r.turnsForEndingAction,
    [](const Unit& u) { return u.turnsForEndingAction; }, [](Unit& u, int x) { u.turnsForEndingAction = x; });
  v(F{"unit type", "Type", 1}, r.type,
    [](const Unit& u) { return u.type ? u.type->type : UnitTypeEnum::None; }, none);
  v(F{"urban improvement", "Urban", 15, F::kLineTail}, r.urbanImprovement,
    [](const Unit& u) { return u.urbanImprovement; },
    [](Unit& u, UrbanImprovementTypeEnum x) { u.urbanImprovement = x; });
}

inline UnitValues ValuesOf(const Unit& unit) { return ValuesOf<UnitValues>(unit); }

}  // namespace tarnwick::shared::game
