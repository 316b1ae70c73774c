/*
 * Plays the turn of a computer player or of the barbarians. EndOfTurn_AI_New runs the steps in a
 * fixed order: bookkeeping, diplomacy, review of attack plans, the units one by one, then city
 * production and spies. For a unit, a short loop looks at its current action and hands it to the
 * matching pass. The passes talk to each other through the unit's action, targets and movement
 * points, and zero movement points end its turn. Since tasks wait for frames in between, stored
 * units and cities are checked again before use.
 */
#include "turn/ComputerTurn.h"

#include <algorithm>

#include "engine/PlatformRandom.h"
#include "engine/Time.h"
#include "model/Global.h"
#include "model/HexPathFinder.h"
#include "model/HexWorld.h"
#include "rules/City.h"
#include "rules/Diplomacy.h"
#include "rules/Player.h"
#include "rules/RulesMath.h"
#include "rules/Tactical.h"
#include "rules/Unit.h"
#include "rules/WorldRules.h"
#include "turn/ComputerPlayer.h"
#include "turn/Reachability.h"
#include "turn/TurnText.h"
#include "turn/TurnWorld.h"

namespace tarnwick::shared::game {

using engine::NextFrame;
using engine::Task;
using hex::BiomeEnum;
using hex::HexData;
using hex::HexPoint;
using hex::pathfinding::HexPathFinder;
using vardo::Global;
using vardo::Session;
using A = UnitActionEnum;

namespace {

hex::HexWorld* World() { return hex::HexWorld::instance; }
// Null when there is no world, so callers test the result.
HexData* HexAt(const HexPoint& p) { return World() ? World()->GetHexData(p) : nullptr; }
// Without a world the list is empty and loops over it do nothing.
std::vector<HexData*> Radius(const HexPoint& p, int r) {
  return World() ? World()->GetHexDataInRadius(p, r) : std::vector<HexData*>{};
}

bool IsOcean(const HexData* h) { return h && h->biome == BiomeEnum::Ocean; }
bool IsUsers(const Player* p) { return p && p == Session().userPlayer; }
// Decides whether an action is played out before the user, with camera and waiting, or carried out
// at once.
bool Shown(const HexData* h) {
  return h && h->visibility == hex::HexVisibility::Visible && TurnWorld().ShowEnemyActions();
}
// False for a unit without a target position.
bool OnTarget(const Unit* u) { return u->targetPosition && *u->targetPosition == u->position; }
// The actions MovePass handles. Walk goes on only while the unit has one of them, so switching the
// action to Attack or None during a walk also stops it.
bool Moving(A a) { return a == A::Move || a == A::Defend || a == A::GoForEmbark || a == A::GoForDesembark; }
bool Civil(UnitTypeEnum t) {
  return t == UnitTypeEnum::Settler || t == UnitTypeEnum::Worker || t == UnitTypeEnum::WorkBoat ||
         t == UnitTypeEnum::Caravan || t == UnitTypeEnum::CargoShip;
}
// The player counts as his own ally, which keeps his own cities and units from stopping a walk.
bool Ally(const Player& owner, const Player* other) {
  return other == &owner || owner.GetDiplomacy(other) == DiplomacyTypeEnum::Ally;
}
bool HasRoom(const Unit* ship) {
  return ship->transportCapacity > static_cast<int>(ship->transportedUnits.size());
}
// Land units need a hex without water and ships one with it. Other dimensions get false
// everywhere, so aircraft do not advance onto a hex they have cleared.
bool CanStand(const Unit* u, const HexData* h) {
  const UnitDimensionEnum d = DimensionOf(u);
  return (d == UnitDimensionEnum::Land && !IsWater(h)) || (d == UnitDimensionEnum::Naval && IsWater(h));
}

// Waits a frame at a time while the condition holds, at most `seconds` of scene time.
Task WaitWhile(std::function<bool()> condition, double seconds) {
  // The deadline is fixed once, before the first wait, so a condition that stays true holds up the
  // turn for a limited time only.
  const double end = engine::Time::timeAsDouble() + seconds;
  while (condition() && engine::Time::timeAsDouble() < end) co_await NextFrame();
}

// A single-hex move: shown and waited for when the user watches the unit's hex, else made at once
// without a frame of its own.
Task Step(Unit* unit, HexData* hex) {
  // Read before the move, because the unit's hex changes with it and the wait below must follow
  // the same decision.
  const bool shown = Shown(unit->unitHexData);
  if (shown) TurnWorld().LookAt(hex->worldPosition);
  TurnWorld().MoveUnitToHex(unit, hex, !shown);
  // The wait is bounded, so the unit may not have arrived when the step returns. Callers compare
  // unitHexData with the wanted hex before relying on the move.
  if (shown) co_await WaitWhile([unit] { return TurnWorld().IsMoving(unit); }, kMoveWaitSeconds);
}

// Keeps two cases apart: nullopt means that no path exists, while a list can exist and still
// become empty once its end is cut off.
std::optional<std::vector<HexData*>> ToList(const hex::pathfinding::PathPtr& path) {
  if (!path) return std::nullopt;
  return path->GetPath();
}

// A ship's way to the coast nearest `toward`, cut before its first hex that is not Ocean.
std::optional<std::vector<HexData*>> ShipToCoast(Unit* ship, HexData* toward, bool dropFirst = false) {
  if (!ship->unitHexData || !toward) return std::nullopt;
  auto path = ToList(HexPathFinder::FindWaterPathToNearestCoast(ship->unitHexData, toward, ship));
  if (!path) return std::nullopt;
  // The path begins at the ship's own hex. For a ship lying in a city that hex is not Ocean, and
  // the cut below would leave nothing unless it is removed first.
  if (dropFirst && !path->empty()) path->erase(path->begin());
  hex::HexWorld::UpdateWaterPathToNearestCoast(*path);
  return path;
}

// A land unit's way to the coast nearest `toward`, cut before its first Ocean hex.
std::optional<std::vector<HexData*>> LandToCoast(Unit* unit, HexData* toward, bool cut = true) {
  if (!unit->unitHexData || !toward) return std::nullopt;
  auto path = ToList(HexPathFinder::FindLandPathToNearestCoast(unit->unitHexData, toward, unit));
  // Without the cut the caller gets the full path, from which MovePass takes the second entry as
  // the next step.
  if (path && cut) hex::HexWorld::UpdateLandPathToNearestCoast(*path);
  return path;
}

// Takes the unit out of its plan and its strength out of the plan's total. The unit keeps its
// action and targets, and the plan stays in the player's list even if it has no unit left.
void LeavePlan(Unit* unit) {
  Tactical* tac = unit->tactical;
  if (!tac) return;
  tac->currentPower -= Strength(*unit);
  tac->units.erase(std::remove(tac->units.begin(), tac->units.end(), unit), tac->units.end());
  unit->tactical = nullptr;
}

// Needs a unit that belongs to a plan. While the plan is still on Sentry the unit stands watch
// again; otherwise it takes the action passed in. If the plan has no target, the unit's old
// position is kept.
void TakePlanTargets(Unit* unit, A otherwise) {
  Tactical* tac = unit->tactical;
  unit->targetCity = tac->targetCity;
  unit->targetUnit = tac->targetUnit;
  if (tac->targetCity)
    unit->targetPosition = tac->targetCity->position;
  else if (tac->targetUnit)
    unit->targetPosition = tac->targetUnit->position;
  unit->currentAction(tac->action == A::Sentry ? A::Sentry : otherwise);
}

// Links ship and passenger in both directions, hides the passenger and takes it off its hex. It
// does not look at the capacity, so the caller must have found room first; MovePass undoes the
// links when the unit lands.
void Board(Unit* unit, Unit* ship) {
  ship->transportedUnits.push_back(unit);
  unit->transportedInUnit = ship;
  TurnWorld().SetUnitModelVisible(unit, false);
  if (unit->unitHexData) unit->unitHexData->RemoveUnit(unit);
}

// Takes the first fitting ship in the hex's order, and null tells the caller that boarding is
// impossible there.
Unit* ShipWithRoom(const Player& owner, const HexData* h) {
  for (Unit* u : h->units)
    if (u->owner == &owner && DimensionOf(u) == UnitDimensionEnum::Naval && HasRoom(u)) return u;
  return nullptr;
}

constexpr int kSeaSiteSearches = 8;

// A boarded settler's destination on another island, found hex by hex from 10 to 25 away.
void SettlerDestinationAtSea(Player& owner, Unit* settler, Unit* ship) {
  // The first hex around the settler that is not Ocean tells which land it is leaving. Sites on
  // the same map object are skipped below, so that it does not sail back to where it started.
  const hex::HexMap* home = nullptr;
  for (HexData* h : Radius(settler->position, 1))
    if (!IsOcean(h)) {
      home = h->map;
      break;
    }
  int searches = 0;
  for (HexData* h : World()->GetHexDataInRadius(settler->position, 10, 25)) {
    // Leaves out sea, the settler's own land and hexes that already belong to a territory.
    if (IsOcean(h) || h->map == home || h->territory) continue;
    HexData* site = FindBestPlaceForSettler(owner, h->worldPosition, 1, true, nullptr);
    if (!site) continue;
    // Each try is a search over the sea: a few are enough, the settler sails on next turn.
    if (++searches > kSeaSiteSearches) return;
    auto path = ShipToCoast(ship, site, true);
    if (!path || path->empty()) continue;
    // The settler aims at the site on land while the ship aims at the last Ocean hex before it.
    // MovePass passes the landing order on once the ship is there.
    settler->targetPosition = site->worldPosition;
    ship->currentAction(A::GoForDesembark);
    ship->targetPosition = path->back()->worldPosition;
    return;
  }
}

// A carried settler's destination chosen over the hexes 10 to 25 away; false when none is reachable.
bool SettlerDestinationFromPort(Player& owner, Unit* settler, Unit* ship, bool dropFirst) {
  // Chooses one best site over the whole ring instead of trying hex after hex. Both units are
  // changed only after a site and a path to it are found, so on false the caller can choose
  // another action for them.
  std::vector<HexData*> hexes = World()->GetHexDataInRadius(ship->position, 10, 25);
  HexData* here = ship->unitHexData;
  HexData* site = FindBestPlaceForSettler(owner, here, hexes, true, nullptr, true);
  std::optional<std::vector<HexData*>> path;
  if (site) {
    path = ShipToCoast(ship, site, dropFirst);
    if (!path || path->empty()) {
      // If no ship path leads to the first site, a second search is made with that site passed
      // along. There is no third try.
      site = FindBestPlaceForSettler(owner, here, hexes, true, site, true);
      path = site ? ShipToCoast(ship, site, dropFirst) : std::nullopt;
    }
  }
  if (!site || !path || path->empty()) return false;
  settler->targetPosition = site->worldPosition;
  ship->currentAction(A::GoForDesembark);
  ship->targetPosition = path->back()->worldPosition;
  return true;
}

// Finds a settler a way across the sea: the nearest idle transport is sent to meet it, or, if
// there is none, a coastal city nearby is made to build a ship.
void SeaPassage(Player& owner, Unit* settler) {
  Unit* ship = nullptr;
  int best = 0;
  for (const auto& u : owner.units) {
    if (DimensionOf(u.get()) != UnitDimensionEnum::Naval || u->transportCapacity <= 0) continue;
    const A a = u->currentAction();
    // A ship that is fighting, defending or already carrying out a passage is not called away.
    if (a == A::Attack || a == A::Bombarde || a == A::Defend || a == A::GoForEmbark || a == A::GoForDesembark)
      continue;
    const int d = u->position.DistanceTo(settler->position);
    // The first ship is taken without comparison, so best needs no special start value. At equal
    // distance the earlier ship stays.
    if (!ship || d < best) {
      ship = u.get();
      best = d;
    }
  }
  if (ship) {
    auto water = ShipToCoast(ship, settler->unitHexData);
    auto land = LandToCoast(settler, ship->unitHexData);
    // Both ways are worked out before an order is given, so either both units set off or neither
    // does. A transport whose way fails still ends the search, without trying the cities.
    if (water && !water->empty() && land && !land->empty()) {
      ship->currentAction(A::GoForEmbark);
      ship->targetPosition = water->back()->worldPosition;
      // Settler and ship name each other as target. BoardingPass relies on this to recognise its
      // partner when they meet.
      ship->targetUnit = settler;
      settler->currentAction(A::GoForEmbark);
      settler->targetPosition = land->back()->worldPosition;
      settler->targetUnit = ship;
    }
    return;
  }
  for (HexData* h : Radius(settler->position, 10)) {
    City* city = h->city;
    if (!city || city->owner != &owner || city->distanceToOcean != 1 || city->isAttacked) continue;
    // The city must lie on the same map object as the settler, which has to walk there.
    if (!settler->unitHexData || h->map != settler->unitHexData->map) continue;
    // A city at work on a building unique in the civilization or the world is not interrupted.
    if (city->constructType() == ui::ConstructTypeEnum::Building && city->buildingInConstruction &&
        (city->buildingInConstruction->isUniqueInCivilization ||
         city->buildingInConstruction->isUniqueInWorld))
      continue;
    auto buildsNaval = [&] {
      return city->constructType() == ui::ConstructTypeEnum::Unit && city->unitInConstruction &&
             city->unitInConstruction->dimension == UnitDimensionEnum::Naval;
    };
    // The request may start nothing when no naval type suits the city. The construction is
    // therefore looked at again before the settler is sent, and the next city is tried if it
    // failed.
    if (!buildsNaval()) ConstructMostEquilibratedUnit(owner, city, UnitDimensionEnum::Naval);
    if (buildsNaval()) {
      settler->targetCity = city;
      settler->targetPosition = city->position;
      settler->currentAction(A::GoForEmbark);
      return;
    }
  }
}

// The user's units and cities a computer unit goes for, each once a turn, for the turn's
// notifications; a network party reports its battles by their own messages.
void NoteAttackOnUser(Unit* defender) {
  // A missing defender, one that is not the user's, or a network game ends it here.
  if (!defender || !IsUsers(defender->owner) || IsNetworkGame()) return;
  // The list holds shared pointers, so a unit destroyed in the fight stays readable while it is
  // listed.
  auto& list = TurnWorld().unitsNotifications;
  if (std::none_of(list.begin(), list.end(), [&](const auto& u) { return u.get() == defender; }))
    if (auto keep = WorldRules::Shared(defender)) list.push_back(std::move(keep));
}
void NoteAttackOnUser(City* city) {
  if (!city || !IsUsers(city->owner) || IsNetworkGame()) return;
  auto& list = TurnWorld().citiesNotifications;
  if (std::none_of(list.begin(), list.end(), [&](const auto& c) { return c.get() == city; }))
    if (auto keep = WorldRules::Shared(city)) list.push_back(std::move(keep));
}

// Adds a unit once. The list holds raw pointers, and UnitRemoved takes a unit out of it when it
// leaves the game.
void AddAttacked(Unit* defender) {
  auto& list = TurnWorld().AttackedUnits();
  if (std::find(list.begin(), list.end(), defender) == list.end()) list.push_back(defender);
}

// Shows a fight whose result has already been worked out, so it changes no hit points. Both units
// turn towards each other even when animations are off.
Task Playback(Unit* unit, Unit* defender, A attackerAnim, A defenderAnim) {
  ITurnWorld& w = TurnWorld();
  if (defender) {
    w.RotateUnit(unit, defender->unitHexData);
    w.RotateUnit(defender, unit->unitHexData);
  }
  if (!w.UnitsAnimated()) co_return;
  // A land unit fighting from a water hex is shown in its land form for the length of the
  // playback, and changed back after it.
  const bool landAtSea = DimensionOf(unit) == UnitDimensionEnum::Land && IsWater(unit->unitHexData);
  if (landAtSea) w.ShowLandForm(unit, true);
  w.PlayUnitAnimation(unit, attackerAnim, defender, nullptr);
  if (defender) w.PlayUnitAnimation(defender, defenderAnim, unit, nullptr);
  co_await NextFrame();
  const double end = engine::Time::timeAsDouble() + kPlaybackWaitSeconds;
  // The weapons in flight end the playback too, but never wait past the bound.
  while ((w.WeaponsInFlight() || w.UnitIsPlaying(unit)) && engine::Time::timeAsDouble() < end)
    co_await NextFrame();
  if (landAtSea) w.ShowLandForm(unit, false);
  // An attacker that bombarded a unit does not have its animation reset here. The defender goes
  // back to its defending pose if that is its current action, otherwise to none.
  if (attackerAnim != A::Bombarde || !defender) w.PlayUnitAnimation(unit, A::None, nullptr, nullptr);
  if (defender)
    w.PlayUnitAnimation(defender, defender->currentAction() == A::Defend ? A::Defend : A::None, nullptr,
                        nullptr);
}

// After a fight against a unit; a fight played on the map shows the fallen unit's death.
Task Outcome(Player& owner, Unit* unit, Unit* defender, bool ranged, bool shown) {
  ITurnWorld& w = TurnWorld();
  // The damage has been subtracted by the caller, so hit points at or below zero mean a fallen
  // unit.
  bool attackerDead = unit->currentHitPoints() <= 0;
  bool defenderDead = defender->currentHitPoints() <= 0;
  // The other devices of a party hear the wounds of those who live through the fight.
  if (!attackerDead && !defenderDead) {
    // With both sides alive the attacker has used up its turn.
    unit->currentMovePoints = 0.0f;
    if (IsNetworkGame()) {
      w.SendUpdateUnit(unit);
      w.SendUpdateUnit(defender);
    }
    co_return;
  }
  if (attackerDead && defenderDead) {
    const int a = unit->currentHitPoints(), d = defender->currentHitPoints();
    // Two units that would both fall leave one survivor, the one with more hit points: at -3
    // against -1 the attacker loses and the defender is set to 1. Equal values are settled by
    // AttackerWinsOnEqualHitPoints.
    const bool attackerLoses = a < d || (a == d && !AttackerWinsOnEqualHitPoints());
    if (attackerLoses) {
      // The attacker keeps its hit points at or below zero, which makes the loop in
      // EndOfTurn_AI_Unit delete it after this pass.
      defender->currentHitPoints(1);
      if (IsNetworkGame()) w.SendUpdateUnit(defender);
      if (shown) w.ShowFall(unit);
      co_return;
    }
    // The attacker survives with 1 hit point, and the code goes on to remove the defender as after
    // a plain victory.
    unit->currentHitPoints(1);
    if (IsNetworkGame()) w.SendUpdateUnit(unit);
    attackerDead = false;
  }
  if (attackerDead) {
    // Removed by its own turn's loop, right after this fight.
    if (shown) w.ShowFall(unit);
    if (IsNetworkGame()) w.SendUpdateUnit(defender);
    co_return;
  }
  // The hex is noted before the deletion, because the defender must not be read afterwards.
  HexData* hex = defender->unitHexData;
  if (shown) w.ShowFall(defender);
  w.DeleteUnit(defender, unit, false);
  // A melee winner moves into the hex if no further unit holds it. A ranged one stays where it is.
  if (!ranged && hex && hex->units.empty()) {
    if (hex->city) {
      // Beating the last defender takes the city only when the city itself has no hit points left.
      // With some left, the unit stays outside.
      if (hex->city->hp() <= 0 && hex->city->owner != &owner) {
        City* city = hex->city;
        co_await Step(unit, hex);
        // Ownership changes only after the unit has really arrived, since the step can be refused
        // or run out of time.
        if (unit->unitHexData == hex) w.SetCityOwner(city, &owner, false);
      }
    } else if (CanStand(unit, hex)) {
      co_await Step(unit, hex);
    }
  }
  // Units of a plan return to the plan's target, and the others look for something new to do.
  if (unit->tactical)
    TakePlanTargets(unit, ranged ? A::Bombarde : A::Attack);
  else
    UnitChooseNextAction(owner, unit);
  if (!ranged) unit->currentMovePoints = 0.0f;
}

// Attacks a city whose hex holds no defender; MleePass calls it from the neighbouring hex. The
// battle is announced to a network party before the damage is worked out.
Task AttackCityPass(Player& owner, Unit* unit, City* city) {
  ITurnWorld& w = TurnWorld();
  if (IsNetworkGame()) w.InitBattle(unit, nullptr, city, A::Attack);
  const bool usersCity = IsUsers(city->owner);
  if (Shown(city->cityHexData) || usersCity) w.LookAt(city->position);
  if (Shown(unit->unitHexData) || usersCity) {
    w.RotateUnit(unit, city->cityHexData);
    if (w.UnitsAnimated()) {
      w.PlayUnitAnimation(unit, A::Attack, nullptr, city);
      co_await NextFrame();
      const double end = engine::Time::timeAsDouble() + kPlaybackWaitSeconds;
      while ((w.WeaponsInFlight() || w.UnitIsPlaying(unit)) && engine::Time::timeAsDouble() < end)
        co_await NextFrame();
      w.PlayUnitAnimation(unit, A::None, nullptr, nullptr);
    }
  }
  const CombatInfo info = unit->AttackCity(city, A::Attack);
  // AttackCity returns the damage to both sides, and it is applied here.
  unit->currentHitPoints(unit->currentHitPoints() - info.damageToAttacker);
  city->hp(city->hp() - info.damageToDefender);
  if (city->hp() < 1) {
    // The stored value is set to 0 instead of a negative one. If the step into the hex fails, the
    // city stays at 0 with its old owner.
    city->hp(0);
    co_await Step(unit, city->cityHexData);
    if (unit->unitHexData == city->cityHexData) w.SetCityOwner(city, &owner, false);
    unit->currentAction(A::Nothing);
    unit->currentMovePoints = 0.0f;
  } else {
    unit->currentMovePoints = 0.0f;
    // The other devices get the new hit points of a city that held out. A captured city goes
    // through SetCityOwner instead.
    if (IsNetworkGame()) w.SendUpdateCity(city);
  }
  if (IsNetworkGame()) w.SendUpdateUnit(unit);
}

// The defender of a target city's hex, or none.
Unit* CityDefender(City* city, Unit* attacker) {
  // Null means either no city or an empty one, so callers test the city pointer as well to tell
  // the two apart.
  if (!city || !city->cityHexData || city->cityHexData->units.empty()) return nullptr;
  return city->cityHexData->GetBestDefendingUnit(attacker);
}

// The city must be found in the game before its owner may be read.
bool CityHeldByOther(const Player& owner, const City* city) {
  return CityInGame(city) && city->owner != &owner;
}

// One attempt at a close attack. An adjacent target is fought, a farther one turns the action into
// Move or leads to a new choice, and a vanished one is dropped. The loop in EndOfTurn_AI_Unit then
// acts on the new action if movement points remain.
Task MeleePass(Player& owner, Unit* unit) {
  // A missing position is filled from the target, the city first. With no target at all, None
  // makes the main loop pick a new action.
  if (!unit->targetPosition) {
    if (unit->targetCity)
      unit->targetPosition = unit->targetCity->position;
    else if (unit->targetUnit)
      unit->targetPosition = unit->targetUnit->position;
    else {
      unit->currentAction(A::None);
      co_return;
    }
  }
  City* city = unit->targetCity;
  Unit* defender = CityDefender(city, unit);
  // An undefended city is attacked itself. If it is gone or belongs to this player by now, the
  // targets are cleared.
  if (city && !defender) {
    if (CityHeldByOther(owner, city)) {
      NoteAttackOnUser(city);
      if (unit->position.DistanceTo(city->position) == 1) {
        co_await AttackCityPass(owner, unit, city);
      } else {
        unit->currentAction(A::Move);
        unit->targetPosition = city->position;
      }
    } else {
      unit->currentAction(A::None);
      unit->targetCity = nullptr;
      unit->targetUnit = nullptr;
      unit->targetPosition.reset();
    }
    co_return;
  }
  // The garrison of the target city comes first, and the unit's own target counts only when there
  // is none.
  if (!defender) defender = unit->targetUnit;
  if (!defender || !UnitInGame(defender)) {
    unit->currentAction(A::None);
    co_return;
  }
  const int d = unit->position.DistanceTo(defender->position);
  if (d == 1) {
    ITurnWorld& w = TurnWorld();
    // The hex is defended by its best unit against this attacker, which may be another one than
    // the target chosen earlier.
    if (defender->unitHexData)
      if (Unit* best = defender->unitHexData->GetBestDefendingUnit(unit)) defender = best;
    if (IsNetworkGame()) w.InitBattle(unit, defender, nullptr, A::Attack);
    const CombatInfo info = unit->AttackUnit(defender, A::Attack);
    AddAttacked(defender);
    unit->currentHitPoints(unit->currentHitPoints() - info.damageToAttacker);
    defender->currentHitPoints(defender->currentHitPoints() - info.damageToDefender);
    NoteAttackOnUser(defender);
    const bool usersUnit = IsUsers(defender->owner);
    if (Shown(defender->unitHexData) || usersUnit) w.LookAt(defender->position);
    const bool shown = Shown(unit->unitHexData) || usersUnit;
    if (shown) co_await Playback(unit, defender, A::Attack, A::Attack);
    co_await Outcome(owner, unit, defender, false, shown);
  } else if (d >= 2 * unit->movePoints) {
    if (unit->tactical)
      TakePlanTargets(unit, A::Attack);
    else
      UnitChooseNextAction(owner, unit);
  } else {
    Unit* toward = unit->targetUnit ? unit->targetUnit : defender;
    unit->currentAction(A::Move);
    unit->targetPosition = toward->position;
  }
}

// The ranged counterpart of MeleePass, with the weapon's range in place of adjacency. A shot uses
// up the movement points, and the unit does not move into the target's hex.
Task RangedPass(Player& owner, Unit* unit) {
  ITurnWorld& w = TurnWorld();
  if (!unit->targetPosition) {
    unit->targetCity = nullptr;
    unit->targetUnit = nullptr;
    unit->currentAction(A::None);
    co_return;
  }
  City* city = unit->targetCity;
  Unit* defender = CityDefender(city, unit);
  // Taken from the stored position rather than from the target unit. The choice of the actual
  // defender further down looks at this hex.
  HexData* targetHex = HexAt(*unit->targetPosition);
  const UnitTypeEnum kind = KindOf(unit);
  if (kind == UnitTypeEnum::NuclearMissile || kind == UnitTypeEnum::AtomicBomb) {
    w.LookAt(city ? city->position : (defender ? defender->position : *unit->targetPosition));
    co_await NextFrame();
    w.PlayAirBombarde(unit, targetHex);
    co_await WaitWhile([] { return TurnWorld().AirStrikePlaying(); }, kStrikeWaitSeconds);
    // These two weapons are used up by the strike: zero hit points make the main loop delete the
    // unit once the pass ends.
    unit->currentHitPoints(0);
    co_return;
  }
  const int range = unit->rangedAttackDistance;
  if (city && !defender) {
    // The city has left the game or already belongs to this player, so there is nothing left to
    // fire at.
    if (!CityHeldByOther(owner, city)) {
      unit->targetCity = nullptr;
      unit->targetUnit = nullptr;
      unit->targetPosition.reset();
      unit->currentAction(A::None);
      co_return;
    }
    if (unit->position.DistanceTo(city->position) > range) {
      unit->currentAction(A::Move);
      unit->targetPosition = city->position;
      co_return;
    }
    NoteAttackOnUser(city);
    if (IsNetworkGame()) w.InitBattle(unit, nullptr, city, A::Bombarde);
    unit->currentMovePoints = 0.0f;
    const CombatInfo info = unit->AttackCity(city, A::Bombarde);
    unit->currentHitPoints(unit->currentHitPoints() - info.damageToAttacker);
    city->hp(city->hp() - info.damageToDefender);
    const bool usersCity = IsUsers(city->owner);
    if (Shown(city->cityHexData) || usersCity) w.LookAt(city->position);
    if (DimensionOf(unit) != UnitDimensionEnum::Air && (Shown(city->cityHexData) || usersCity)) {
      w.RotateUnit(unit, city->cityHexData);
      if (w.UnitsAnimated()) {
        w.PlayUnitAnimation(unit, A::Bombarde, nullptr, city);
        co_await WaitWhile(
            [unit] { return TurnWorld().WeaponsInFlight() || TurnWorld().UnitIsPlaying(unit); },
            kPlaybackWaitSeconds);
      }
    }
    if (city->hp() < 1) {
      city->hp(0);  // a ranged attack never takes a city
      // A city at zero offers nothing more to a ranged unit, so it looks for another task. Taking
      // the city is left to units that can enter it.
      UnitChooseNextAction(owner, unit);
    }
    if (IsNetworkGame()) w.SendUpdateCity(city);
    co_return;
  }
  if (!defender) defender = unit->targetUnit;
  if (!defender || !UnitInGame(defender)) {
    unit->currentAction(A::None);
    co_return;
  }
  const int d = unit->position.DistanceTo(defender->position);
  if (d > range) {
    // A target just out of range is followed: with range 2 and 2 movement points, distances 3 to 5
    // are pursued. From 6 on, the unit returns to its plan's target or chooses again.
    if (d < range + 2 * unit->movePoints) {
      unit->currentAction(A::Move);
      unit->targetPosition = defender->position;
    } else if (unit->tactical) {
      TakePlanTargets(unit, A::Bombarde);
    } else {
      UnitChooseNextAction(owner, unit);
    }
    co_return;
  }
  // Without movement points the shot is not made.
  if (unit->currentMovePoints <= 0.0f) co_return;
  NoteAttackOnUser(defender);
  const bool shown = Shown(defender->unitHexData) || IsUsers(defender->owner);
  if (shown) {
    w.LookAt(defender->position);
    co_await NextFrame();
    // Aircraft show their strike before the damage is worked out, and the exchange itself is
    // played after it.
    if (DimensionOf(unit) == UnitDimensionEnum::Air) {
      w.PlayAirBombarde(unit, defender->unitHexData);
      co_await WaitWhile([] { return TurnWorld().AirStrikePlaying(); }, kStrikeWaitSeconds);
    }
  }
  unit->currentMovePoints = 0.0f;
  // As in melee, the best defender on the target hex takes the hit in place of the unit aimed at.
  if (targetHex && !targetHex->units.empty())
    if (Unit* best = targetHex->GetBestDefendingUnit(unit)) defender = best;
  const CombatInfo info = unit->AttackUnit(defender, A::Bombarde);
  if (IsNetworkGame()) w.InitBattle(unit, defender, nullptr, A::Bombarde);
  AddAttacked(defender);
  unit->currentHitPoints(unit->currentHitPoints() - info.damageToAttacker);
  defender->currentHitPoints(defender->currentHitPoints() - info.damageToDefender);
  if (shown) {
    w.LookAt(defender->position);
    co_await NextFrame();
    co_await Playback(unit, defender, A::Bombarde, A::Defend);
  }
  // The ranged flag keeps the winner where it stands.
  co_await Outcome(owner, unit, defender, true, shown);
}

// Settles the unit's action once a walk has ended for whatever reason. A unit on its target
// without a plan acts at once, one come to embark waits for its partner, and a plan's unit keeps
// the action it has.
void AfterWalk(Player& owner, Unit* unit) {
  const bool land = DimensionOf(unit) == UnitDimensionEnum::Land;
  if (OnTarget(unit)) {
    if (land && unit->currentAction() == A::GoForDesembark) {
      unit->currentAction(A::None);
      DoUnitAction(owner, unit);
    } else if (unit->currentAction() == A::GoForEmbark) {
      unit->currentAction(A::WaitOnUnit);
      unit->currentMovePoints = 0.0f;
    } else if (!unit->tactical) {
      unit->currentAction(A::None);
      DoUnitAction(owner, unit);
    }
  } else if (land && unit->currentAction() == A::GoForDesembark) {
    // The unit is ashore but not yet at its goal. Dropping the landing action lets it choose an
    // ordinary one on land.
    unit->currentAction(A::None);
  }
}

// First contact and targets that come into reach; true when the walk must stop.
bool LookAround(Player& owner, Unit* unit) {
  const bool melee = unit->rangedAttack < 1;
  // Meeting another player's territory or city changes the relation from Unknown to None, which is
  // what lets diplomacy begin with him.
  for (HexData* h : Radius(unit->position, unit->distanceVisibility)) {
    if (h->territory && h->territory->owner != &owner &&
        owner.GetDiplomacy(h->territory->owner) == DiplomacyTypeEnum::Unknown)
      owner.SetDiplomacy(h->territory->owner, DiplomacyTypeEnum::None, false);
    if (!h->units.empty()) {
      // On an occupied hex only the unit's own target matters, and only while the unit is on the
      // Move. A city under those units is not considered here.
      if (h->units.front()->owner == &owner || unit->currentAction() != A::Move || !unit->targetUnit)
        continue;
      Unit* target = unit->targetUnit;
      if (std::find(h->units.begin(), h->units.end(), target) == h->units.end()) continue;
      const int d = unit->position.DistanceTo(target->position);
      // Melee units need a neighbouring target, ranged ones a target within range. Switching the
      // action stops the walk with movement points left, so the main loop can go on to the attack
      // in the same turn.
      if ((melee && d == 1) || (!melee && d <= unit->rangedAttackDistance)) {
        unit->currentAction(melee ? A::Attack : A::Bombarde);
        unit->targetPosition = target->position;
        return true;
      }
    } else if (h->city) {
      // A city that is not the target serves for first contact only.
      if (h->city != unit->targetCity) {
        if (h->city->owner != &owner && owner.GetDiplomacy(h->city->owner) == DiplomacyTypeEnum::Unknown)
          owner.SetDiplomacy(h->city->owner, DiplomacyTypeEnum::None, false);
      } else if (unit->currentAction() == A::Move) {
        const int d = unit->position.DistanceTo(h->city->position);
        if ((melee && d == 1) || (!melee && d <= unit->rangedAttackDistance)) {
          unit->currentAction(melee ? A::Attack : A::Bombarde);
          unit->targetPosition = h->city->position;
          return true;
        }
      }
    }
  }
  return false;
}

// Takes the path one hex at a time while the action is a moving one and movement points remain.
// Whatever ends the loop, AfterWalk runs. The path is held by value, so it lasts across the waits.
Task Walk(Player& owner, Unit* unit, std::vector<HexData*> path) {
  ITurnWorld& w = TurnWorld();
  for (size_t up = 0; up < path.size() && Moving(unit->currentAction()) && unit->currentMovePoints > 0.0f;
       ++up) {
    HexData* hex = path[up];
    // The target hex is judged before it is entered. A plan's unit halts in front of it and takes
    // the plan's action, and others halt before a city or units that are neither their own nor an
    // ally's.
    if (unit->targetPosition && hex->worldPosition == *unit->targetPosition) {
      if (unit->tactical) {
        unit->currentAction(unit->tactical->action);
        break;
      }
      const bool foreignCity = hex->city && !Ally(owner, hex->city->owner);
      const bool foreignUnits = !hex->units.empty() && !Ally(owner, hex->units.front()->owner);
      if (foreignCity || foreignUnits) {
        unit->currentAction(A::None);
        break;
      }
    }
    co_await Step(unit, hex);
    if (unit->unitHexData != hex) break;  // the step was refused or never ended
    // Passengers are not on the map themselves, so their position is carried along with the
    // ship's.
    for (Unit* carried : unit->transportedUnits) w.MoveUnit(carried, hex->worldPosition);
    if (DimensionOf(unit) == UnitDimensionEnum::Land) {
      // Going ashore ends the unit's movement for the turn. Resetting the counters keeps a settler
      // that has just landed from asking for another sea passage.
      if (unit->currentAction() == A::GoForDesembark) {
        unit->currentMovePoints = 0.0f;
        unit->nbTurnDoingNothing = 0;
        unit->nbTimesFindingNoPlace = 0;
      } else if (IsWater(hex)) {
        // Stepping onto a water hex where an own ship has room is what boards the unit. A settler
        // is given its overseas destination at that moment.
        if (Unit* ship = ShipWithRoom(owner, hex)) {
          Board(unit, ship);
          if (KindOf(unit) == UnitTypeEnum::Settler) SettlerDestinationAtSea(owner, unit, ship);
          unit->currentAction(A::None);
          unit->currentMovePoints = 0.0f;
          break;
        }
      }
    }
    if (LookAround(owner, unit)) break;
  }
  AfterWalk(owner, unit);
}

// Handles the four moving actions: resting units heal, units at their target get their next
// action, and the rest look for a path and walk it. Any of these may change the action, so it is
// read again before the path is chosen.
Task MovePass(Player& owner, Unit* unit) {
  const A action = unit->currentAction();
  const UnitDimensionEnum dim = DimensionOf(unit);
  if (action == A::Defend && OnTarget(unit)) {
    // Defending on the spot heals 2 hit points a turn. At 9 of 10 the sum 11 exceeds the maximum,
    // so the unit is set to 10 and looks for a new task; at 8 of 10 it reaches exactly 10 and
    // rests one more turn.
    const int hp = unit->currentHitPoints() + 2;
    if (hp > unit->hitPoints()) {
      unit->currentHitPoints(unit->hitPoints());
      if (!unit->targetCity) UnitChooseNextAction(owner, unit);
    } else {
      unit->currentHitPoints(hp);
      unit->currentMovePoints = 0.0f;
    }
    co_return;
  }
  if (dim == UnitDimensionEnum::Naval && action == A::GoForEmbark) {
    if (Unit* passenger = unit->targetUnit) {
      // The meeting point is worked out anew each time, because the passenger may have moved
      // since.
      auto path = ShipToCoast(unit, passenger->unitHexData);
      if (!path || path->empty()) {
        // Without a way to the passenger both sides are freed, so that neither waits for the
        // other.
        passenger->currentAction(A::Nothing);
        unit->targetUnit = nullptr;
        unit->targetPosition.reset();
        unit->currentAction(A::Nothing);
        co_return;
      }
      unit->targetPosition = path->back()->worldPosition;
      // A fallen passenger cancels the trip. The cleared position then sends the ship to None just
      // below.
      if (passenger->currentHitPoints() < 1) {
        unit->targetPosition.reset();
        unit->targetCity = nullptr;
        unit->targetUnit = nullptr;
      }
    } else if (HexData* h = unit->unitHexData; h && h->city && h->city->owner == &owner) {
      const auto& u = h->city->unitInConstruction;
      // A ship with no passenger in an own city has the city build a naval unit, unless one is
      // already in construction.
      if (!(h->city->constructType() == ui::ConstructTypeEnum::Unit && u &&
            u->dimension == UnitDimensionEnum::Naval))
        ConstructMostEquilibratedUnit(owner, h->city, UnitDimensionEnum::Naval);
    }
  }
  if (!unit->targetPosition) {
    unit->currentAction(A::None);
    co_return;
  }
  if (OnTarget(unit)) {
    // At the meeting point the ship waits. A land unit waits only if a coast path to the other
    // side exists.
    if (unit->currentAction() == A::GoForEmbark) {
      if (dim == UnitDimensionEnum::Naval) {
        unit->currentAction(A::WaitOnUnit);
        unit->currentMovePoints = 0.0f;
      } else {
        HexData* toward = unit->targetUnit ? unit->targetUnit->unitHexData : HexAt(*unit->targetPosition);
        if (LandToCoast(unit, toward, false)) unit->currentAction(A::WaitOnUnit);
      }
    } else if (unit->currentAction() == A::GoForDesembark) {
      if (!unit->transportedUnits.empty()) {
        // The ship has arrived, and its land passengers take over the landing order. They go
        // ashore in their own turns, which StartOfTurn allows once the carrier is on its target.
        for (Unit* c : unit->transportedUnits)
          if (DimensionOf(c) == UnitDimensionEnum::Land) c->currentAction(A::GoForDesembark);
        unit->currentMovePoints = 0.0f;
      } else {
        unit->currentAction(A::Nothing);
        unit->targetPosition.reset();
      }
    } else if (!unit->tactical) {
      unit->currentAction(A::None);
      DoUnitAction(owner, unit);
    } else {
      unit->currentAction(unit->tactical->action);
    }
    co_return;
  }
  if (unit->currentMovePoints <= 0.0f) co_return;
  std::optional<std::vector<HexData*>> path;
  const A now = unit->currentAction();
  HexData* target = HexAt(*unit->targetPosition);
  if (dim == UnitDimensionEnum::Land && now == A::GoForDesembark) {
    if (Unit* carrier = unit->transportedInUnit) {
      // The path starts at the carrier's hex, so its second entry is the first hex of the landing.
      // A single step is enough, as Walk ends movement after it.
      auto water = ToList(HexPathFinder::FindWaterPathToNearestCoast(carrier->unitHexData, target, carrier));
      if (water && water->size() >= 2) {
        // The passenger is taken off the ship only once a hex to step on is known; otherwise it
        // stays aboard.
        carrier->transportedUnits.erase(
            std::remove(carrier->transportedUnits.begin(), carrier->transportedUnits.end(), unit),
            carrier->transportedUnits.end());
        unit->transportedInUnit = nullptr;
        TurnWorld().SetUnitModelVisible(unit, true);
        path = std::vector<HexData*>{(*water)[1]};
      }
    } else {
      unit->currentAction(A::Nothing);
    }
  } else if (dim == UnitDimensionEnum::Land && now == A::GoForEmbark) {
    // Only the next hex is walked, and the rest of the way is searched again on the following
    // pass.
    auto land = LandToCoast(unit, target, false);
    if (land && land->size() >= 2) path = std::vector<HexData*>{(*land)[1]};
  } else {
    path = GetUnitPath(owner, unit);
  }
  if (path && !path->empty()) {
    if (Shown(unit->unitHexData)) TurnWorld().LookAt(unit->position);
    co_await Walk(owner, unit, std::move(*path));
    co_return;
  }
  if (unit->tactical) {
    // A unit that cannot reach its place is of no use to the plan, and its strength is taken off
    // so the plan's total stays true.
    LeavePlan(unit);
  } else {
    UnitChooseNextAction(owner, unit);
    // If the newly chosen action is a move without a path as well, the unit gives up for this turn
    // instead of trying the same thing in the next pass.
    if (Moving(unit->currentAction()) && !GetUnitPath(owner, unit)) {
      unit->currentAction(A::Nothing);
      unit->currentMovePoints = 0.0f;
    }
  }
}

// Brings a waiting unit and its ship together. For a land unit it tries in turn the partner it was
// promised, a ship in its own city and a waiting ship beside it; for a ship with a settler aboard
// it picks the destination.
void BoardingPass(Player& owner, Unit* unit) {
  if (DimensionOf(unit) == UnitDimensionEnum::Land) {
    if (Unit* ship = unit->targetUnit) {
      for (HexData* h : Radius(unit->position, 1)) {
        if (!IsOcean(h) || std::find(h->units.begin(), h->units.end(), ship) == h->units.end()) continue;
        // With the partner alongside, the unit embarks onto the ship's hex. If the ship has filled
        // up meanwhile, both are released from the appointment.
        if (HasRoom(ship)) {
          unit->currentAction(A::GoForEmbark);
          unit->targetPosition = ship->position;
        } else {
          unit->targetUnit = nullptr;
          ship->targetUnit = nullptr;
          unit->currentAction(A::None);
          ship->currentAction(A::None);
        }
        return;
      }
      // Both are waiting but not side by side, so the ship is sent to the coast nearer to the
      // unit. If it has no way there, both give up.
      if (ship->currentAction() == A::WaitOnUnit) {
        auto path = ShipToCoast(ship, unit->unitHexData);
        if (path && !path->empty()) {
          ship->currentAction(A::GoForEmbark);
          ship->targetPosition = path->back()->worldPosition;
        } else {
          unit->currentAction(A::Nothing);
          ship->currentAction(A::Nothing);
        }
      }
      return;
    }
    HexData* here = unit->unitHexData;
    if (here && here->city && here->city->owner == &owner) {
      // In an own city no coast path is needed, since the ship lies on the same hex. A settler
      // then gets its destination at once, and its turn ends whether or not one is found.
      if (Unit* ship = ShipWithRoom(owner, here)) {
        Board(unit, ship);
        unit->currentMovePoints = 0.0f;
        unit->currentAction(A::Nothing);
        if (KindOf(unit) == UnitTypeEnum::Settler && !SettlerDestinationFromPort(owner, unit, ship, true))
          unit->currentAction(A::Nothing);
        return;
      }
    }
    for (HexData* h : Radius(unit->position, 1)) {
      if (!IsOcean(h)) continue;
      for (Unit* s : h->units)
        if (s->owner == &owner && s->currentAction() == A::WaitOnUnit && HasRoom(s)) {
          // A waiting ship next to the unit is adopted as partner, and the next pass moves the
          // unit aboard.
          unit->targetUnit = s;
          unit->currentAction(A::GoForEmbark);
          unit->targetPosition = s->position;
          return;
        }
    }
    unit->currentMovePoints = 0.0f;
    return;
  }
  if (DimensionOf(unit) == UnitDimensionEnum::Naval) {
    Unit* settler = unit->targetUnit;
    // The ship goes on waiting unless its target is a settler that is already on board.
    if (!settler || KindOf(settler) != UnitTypeEnum::Settler ||
        std::find(unit->transportedUnits.begin(), unit->transportedUnits.end(), settler) ==
            unit->transportedUnits.end())
      return;
    if (!SettlerDestinationFromPort(owner, settler, unit, false)) unit->currentAction(A::Nothing);
  }
}

// Keeps a plan's unit on watch until something of a player at war comes near. Only declared wars
// count, so gathering next to a future target does not start a fight.
void SentryPass(Player& owner, Unit* unit) {
  if (!unit->tactical) {
    UnitChooseNextAction(owner, unit);
    return;
  }
  const bool melee = unit->rangedAttackDistance < 1;
  // Melee units look 2 hexes around them, ranged ones as far as they can shoot.
  const auto hexes = Radius(unit->position, melee ? 2 : unit->rangedAttackDistance);
  auto atWar = [&](const Player* p) { return owner.GetDiplomacy(p) == DiplomacyTypeEnum::War; };
  for (size_t i = 1; i < hexes.size(); ++i) {
    HexData* h = hexes[i];
    // An empty city is attacked directly. An occupied one falls to the test below, which aims at
    // its best defender.
    if (h->units.empty() && h->city && atWar(h->city->owner)) {
      unit->currentAction(melee ? A::Attack : A::Bombarde);
      unit->targetCity = h->city;
      unit->targetPosition = h->city->position;
      break;
    }
    if (!h->units.empty() && atWar(h->units.front()->owner)) {
      if (Unit* d = h->GetBestDefendingUnit(unit)) {
        unit->currentAction(melee ? A::Attack : A::Bombarde);
        unit->targetUnit = d;
        unit->targetPosition = d->position;
        break;
      }
    }
  }
  // Nothing to fight was found, and the watch ends the unit's turn.
  if (unit->currentAction() == A::Sentry) unit->currentMovePoints = 0.0f;
}

// Steps 1 to 7 of a unit's turn; false when the unit's turn is over already.
bool StartOfTurn(Player& owner, Unit* unit) {
  ITurnWorld& w = TurnWorld();
  // A passenger does nothing until its ship has reached the ship's own target.
  if (Unit* carrier = unit->transportedInUnit)
    if (!OnTarget(carrier)) return false;
  // The target may have left the game or moved since last turn. While embarking or landing the
  // position is a place on the coast and not the partner's hex, so it is not overwritten.
  if (unit->targetUnit) {
    if (!UnitInGame(unit->targetUnit))
      unit->targetUnit = nullptr;
    else if (unit->currentAction() != A::GoForEmbark && unit->currentAction() != A::GoForDesembark)
      unit->targetPosition = unit->targetUnit->position;
  }
  if (unit->targetCity && !CityInGame(unit->targetCity)) unit->targetCity = nullptr;
  const UnitTypeEnum kind = KindOf(unit);
  const A a = unit->currentAction();
  // Fighting units without a plan choose their target anew each turn rather than hold on to last
  // turn's. Units busy with boarding keep theirs, because the other side counts on it.
  if (!Civil(kind) && !unit->tactical && (unit->targetCity || unit->targetUnit) && a != A::GoForEmbark &&
      a != A::GoForDesembark && a != A::WaitOnUnit) {
    unit->targetCity = nullptr;
    unit->targetUnit = nullptr;
    unit->targetPosition.reset();
    UnitChooseNextAction(owner, unit);
  }
  // After more than three failed searches for a place the settler stops wandering, and the Nothing
  // step below can look for a sea passage.
  if (kind == UnitTypeEnum::Settler && unit->currentAction() == A::Move && unit->nbTimesFindingNoPlace > 3)
    unit->currentAction(A::Nothing);
  if (owner.control == PlayerControlEnum::Barbarian) {
    HexData* here = unit->unitHexData;
    // A barbarian alone in its own city stays as guard and is not sent against neighbours.
    const bool guard = here && here->city && here->city->owner == &owner && here->units.size() < 2;
    if (!guard)
      for (HexData* h : Radius(unit->position, 2))
        if (!h->units.empty() && h->units.front()->owner != &owner) {
          unit->currentAction(unit->rangedAttack >= 1 ? A::Bombarde : A::Attack);
          unit->targetPosition = h->worldPosition;
          unit->targetUnit = h->units.front();
        }
    if (unit->currentAction() == A::None || unit->currentAction() == A::Nothing)
      unit->currentMovePoints = 0.0f;
  }
  if (unit->currentAction() == A::Improve) {
    unit->nbTurnDoingNothing = 0;
    // The count drops by one each turn, and the improvement is placed on the turn it reaches zero.
    if (--unit->turnsForEndingAction <= 0) {
      HexData* hex = unit->unitHexData;
      const TerrainImprovementTypeEnum imp = unit->improvement;
      if (imp == TerrainImprovementTypeEnum::Roads)
        w.PlaceUrbanImprovement(hex, UrbanImprovementTypeEnum::Roads);
      else if (imp == TerrainImprovementTypeEnum::Railroads)
        w.PlaceUrbanImprovement(hex, UrbanImprovementTypeEnum::Railroads);
      else
        w.PlaceTerrainImprovement(hex, imp);
      unit->currentAction(A::None);
      unit->improvement = TerrainImprovementTypeEnum::None;
      if (w.UnitsAnimated()) w.PlayUnitAnimation(unit, A::None, nullptr, nullptr);
      if (hex && hex->territory) hex->territory->UpdateNumbers();
      // A WorkBoat is used up by its improvement. False stops the caller from going on with the
      // deleted unit.
      if (kind == UnitTypeEnum::WorkBoat) {
        w.DeleteUnit(unit, nullptr, false);
        return false;
      }
    }
  }
  if (unit->currentAction() == A::Nothing) {
    // Nothing is counted and then turned into None, so the unit gets a new chance each turn. From
    // the fourth idle turn on, a settler tries to leave by sea.
    ++unit->nbTurnDoingNothing;
    unit->currentAction(A::None);
    if ((unit->nbTurnDoingNothing > 3 || unit->nbTimesFindingNoPlace > 3) && kind == UnitTypeEnum::Settler)
      SeaPassage(owner, unit);
  }
  if (unit->currentAction() == A::None) UnitChooseNextAction(owner, unit);
  return true;
}

}  // namespace

Task EndOfTurn_AI_Unit(Unit* unit) {
  // A local turn plays the units one after another in the same frame unless one waits.
  if (IsNetworkGame()) co_await NextFrame();
  if (!unit || !unit->owner) co_return;
  Player& owner = *unit->owner;
  // Waiting tasks and fights may take the unit out of the game while this task still reads it.
  std::shared_ptr<Unit> keep = WorldRules::Shared(unit);  // alive until the task ends
  if (!StartOfTurn(owner, unit)) co_return;
  // At most five passes are made. Some passes leave action and movement points unchanged, as when
  // waiting for a ship, and the bound ends those.
  for (int loop = 0; unit->currentMovePoints > 0.0f;) {
    switch (unit->currentAction()) {
      case A::Move:
      case A::Defend:
      case A::GoForEmbark:
      case A::GoForDesembark:
        co_await MovePass(owner, unit);
        break;
      case A::Nothing:
      case A::Improve:
        unit->currentMovePoints = 0.0f;
        break;
      case A::Attack:
        co_await MeleePass(owner, unit);
        break;
      case A::Bombarde:
        co_await RangedPass(owner, unit);
        break;
      case A::None:
        // DoUnitAction gets the first say. If it leaves the unit at None a new action is chosen,
        // to be carried out in the next pass.
        DoUnitAction(owner, unit);
        if (unit->currentAction() == A::Nothing)
          unit->currentMovePoints = 0.0f;
        else if (unit->currentAction() == A::None)
          UnitChooseNextAction(owner, unit);
        break;
      case A::WaitOnUnit:
        BoardingPass(owner, unit);
        break;
      case A::Sentry:
        SentryPass(owner, unit);
        break;
      default:
        break;
    }
    // One place removes the units that fell as attackers and the weapons spent in a strike. The
    // passes themselves only lower the hit points.
    if (unit->currentHitPoints() <= 0) {
      TurnWorld().DeleteUnit(unit, nullptr, false);
      co_return;
    }
    if (++loop > 4) break;
    co_await TurnStep();
  }
  // Within the turn zero means finished, so the points are filled up again here for the next one.
  unit->currentMovePoints = static_cast<float>(unit->movePoints);
  if (unit->currentAction() == A::Defend && (!unit->targetPosition || OnTarget(unit))) {
    TurnWorld().PlayUnitAnimation(unit, A::Defend, nullptr, nullptr);
    ++unit->nbTurnDefending;
  }
}

namespace {

// Separates a real offer from an empty one. A point value of 1 is not enough on either side, while
// a treaty on the first side counts by itself.
bool OffersSomething(const PlayersDiplomacyProposition& prop) {
  return (prop.player1 && (prop.player1->point > 1 || prop.player1->treaty)) ||
         (prop.player2 && prop.player2->point > 1);
}

}  // namespace

// Approaches the other players in turn, with a window for the user, an instant answer from another
// computer player and a message for a human elsewhere. After each talk a war without a plan gets
// one.
Task EndOfTurn_AI_Diplomacy(Player* player) {
  if (!player || player->control != PlayerControlEnum::IA) co_return;
  ITurnWorld& w = TurnWorld();
  // The copy keeps the loop valid if the session's list changes during the waits.
  const std::vector<std::shared_ptr<Player>> players = Session().players;
  for (const auto& other : players) {
    Player* otherPlayer = other.get();
    PlayerDiplomacy* dipl = player->GetPlayerDiplomacy(otherPlayer);
    if (!dipl) continue;
    if (!Session().hackWar && otherPlayer != player && otherPlayer->control != PlayerControlEnum::Barbarian &&
        dipl->diplomacy != DiplomacyTypeEnum::Unknown) {
      if (otherPlayer == Session().userPlayer) {
        if (auto prop = DiplomacyAnalyse(*player, *otherPlayer)) {
          if (OffersSomething(*prop)) {
            w.ShowDiplomacy(*prop);
            co_await WaitWhile([&w] { return w.DiplomacyWindowOpen(); }, kDiplomacyWaitSeconds);
          } else {
            // An empty offer is not shown, but the turn is noted as the last contact.
            dipl->lastCommunication = Session().turnNumber;
          }
        }
      } else if (otherPlayer->control == PlayerControlEnum::IA) {
        if (auto prop = DiplomacyAnalyse(*player, *otherPlayer)) {
          if (OffersSomething(*prop)) {
            const DiplomacyPropositionResult res = ReceiveDiplomacyProposition(*otherPlayer, *prop);
            if (res.result) WorldDiplomacy::AcceptDiplomacyProposition(*prop, res);
            dipl->lastCommunication = Session().turnNumber;
            dipl->lastProposition = prop;
            // Counts how often the same answer has been repeated. This has to happen before the
            // last result is overwritten on the next line.
            dipl->nbSame = res.result == dipl->lastPropositionResult.result ? dipl->nbSame + 1 : 0;
            dipl->lastPropositionResult = res;
            if (!res.result) {
              // When refusals keep repeating, a player ahead in total or army power prepares an
              // attack.
              if (dipl->nbSame > 2 && (player->GetPower() > otherPlayer->GetPower() ||
                                       player->GetArmyPower() > otherPlayer->GetArmyPower()))
                PrepareAttack(*player, otherPlayer, 20);
              // A refusal also costs a friendship, which falls back to None.
              if (dipl->diplomacy == DiplomacyTypeEnum::Friend)
                player->SetDiplomacy(otherPlayer, DiplomacyTypeEnum::None, false);
            }
          } else {
            dipl->lastCommunication = Session().turnNumber;
          }
        }
      } else if (otherPlayer->control == PlayerControlEnum::Human) {
        if (auto prop = DiplomacyAnalyse(*player, *otherPlayer)) {
          // The treaty offered, or the present relation if no treaty is part of the offer.
          const DiplomacyTypeEnum atStake =
              prop->player1 && prop->player1->treaty ? *prop->player1->treaty : dipl->diplomacy;
          if (atStake != DiplomacyTypeEnum::War) {
            // The flag is raised before the message goes out, so that an answer clearing it cannot
            // be overwritten.
            w.waitingOnLanDiplomacy = true;
            w.SendDiplomacyProposition(*prop);
            co_await WaitWhile([&w] { return w.waitingOnLanDiplomacy; }, kDiplomacyWaitSeconds);
            // An offer never answered counts as refused.
            w.waitingOnLanDiplomacy = false;
          }
        }
      }
    }
    // The relation is looked at after the talks, which may have changed it. One plan against the
    // enemy is enough to keep another from being opened.
    if (dipl->diplomacy == DiplomacyTypeEnum::War) {
      const bool planned =
          std::any_of(player->tacticals.begin(), player->tacticals.end(), [&](const auto& t) {
            return (t->targetCity && t->targetCity->owner == otherPlayer) ||
                   (t->targetUnit && t->targetUnit->owner == otherPlayer);
          });
      if (!planned) PrepareAttack(*player, otherPlayer, 20);
    }
  }
  co_await TurnStep();
}

namespace {
// The cities where the player's spies stand.
std::vector<City*> SpiedCities(const Player& player) {
  std::vector<City*> cities;
  for (const auto& spy : player.spies)
    if (spy && spy->city && std::find(cities.begin(), cities.end(), spy->city) == cities.end())
      cities.push_back(spy->city);
  return cities;
}
}  // namespace

// The order matters: diplomacy may open or call for plans, the review of plans gives the units
// their orders, and the units then act on them. Cities choose last, when it is clear which of them
// need something new.
Task EndOfTurn_AI_New(Player* player) {
  co_await TurnStep();
  if (!player) co_return;
  ITurnWorld& w = TurnWorld();
  // The other devices of a party learn where the computer's spies stand, as they learn a human's:
  // they take a sabotage only from a city where its spies work.
  std::vector<City*> spied = SpiedCities(*player);
  w.ShowWaitingMessage(PlayingText(*player));
  co_await TurnStep();
  // The scope is a local of the task, so it lasts until the whole turn is over.
  ReachabilityScope reach(World());
  player->DoEndOfTurn();
  co_await TurnStep();
  co_await EndOfTurn_AI_Diplomacy(player);
  co_await TurnStep();
  CheckTacticals(*player);
  co_await TurnStep();
  for (size_t i = 0; i < player->units.size();) {
    // Holds the unit while its task runs, so that the comparison below is still made against a
    // living object.
    std::shared_ptr<Unit> unit = player->units[i];
    co_await EndOfTurn_AI_Unit(unit.get());
    // A unit that left the list has been replaced at this index by the next one.
    if (i < player->units.size() && player->units[i] == unit) ++i;
  }
  // Barbarians neither choose constructions nor use spies.
  if (player->control != PlayerControlEnum::Barbarian) {
    ChooseCitiesConstruction(*player);
    co_await TurnStep();
    CheckSpiesAction(*player);
    co_await TurnStep();
  }
  if (IsNetworkGame()) {
    // Cities spied on before and after the turn are merged, so that a city the spies have left is
    // announced too.
    for (City* city : SpiedCities(*player))
      if (std::find(spied.begin(), spied.end(), city) == spied.end()) spied.push_back(city);
    // A city noted at the start may have left the game during the turn.
    for (City* city : spied)
      if (CityInGame(city)) w.SendSetCitySpy(city, player);
  }
  w.UpdatePlayerInParty(player);
  // Comes last, after the units, cities and spy messages of this player are done.
  w.EndOfTurn(player);
}

// The prefix game:: selects the free function; without it the name would find this class's own
// member. A missing player or city makes the call do nothing.
void ComputerPlayerRules::ConstructMostEquilibratedUnit(Player* player, City* city,
                                                        UnitDimensionEnum dimension) {
  if (player && city) game::ConstructMostEquilibratedUnit(*player, city, dimension);
}
void ComputerPlayerRules::PlaceSpies(Player* player) {
  if (player) game::PlaceSpies(*player);
}
void ComputerPlayerRules::ChooseSpiesStrategy(Player* player) {
  if (player) game::ChooseSpiesStrategy(*player);
}
void ComputerPlayerRules::CancelTactic(Player* player, Tactical* tac) {
  if (player) game::CancelTactic(*player, tac);
}

bool ComputerPlayerRules::SettlerCanBuild(Player* player, hex::HexPoint pt) {
  return player && game::SettlerCanBuild(*player, pt);
}
// Without a player the answer is nullopt, the same as for a unit with no path.
std::optional<std::vector<hex::HexData*>> ComputerPlayerRules::GetUnitPath(Player* player, Unit* unit) {
  if (!player) return std::nullopt;
  return game::GetUnitPath(*player, unit);
}
std::string ComputerPlayerRules::GetNewCityName(const Player* player) {
  return player ? game::GetNewCityName(*player) : std::string();
}

// Must be told when a unit leaves the game, because plans and the list of attacked units hold raw
// pointers to it.
void ComputerPlayerRules::UnitRemoved(Unit* unit) {
  ForgetUnitInPlans(unit);
  std::erase(TurnWorld().AttackedUnits(), unit);
}

void ComputerPlayerRules::CityRemoved(City* city) { ForgetCityInPlans(city); }

// The static object lives to the end of the program, as the registered pointer requires. A second
// call registers the same object again.
void ComputerPlayerRules::Install() {
  static ComputerPlayerRules rules;
  SetComputerPlayerHooks(&rules);
}

}  // namespace tarnwick::shared::game
