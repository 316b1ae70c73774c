// A computer unit's next order, its arrival, city sites and land improvements.
#include <algorithm>

#include "engine/PlatformRandom.h"
#include "model/GameData.h"
#include "model/HexWorld.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/Tactical.h"
#include "rules/Unit.h"
#include "turn/ComputerPlayer.h"
#include "turn/Reachability.h"
#include "turn/TurnWorld.h"

namespace tarnwick::shared::game {

using engine::PlatformRandom;
using hex::BiomeEnum;
using hex::HexData;
using hex::HexPoint;

namespace {

hex::HexWorld* World() { return hex::HexWorld::instance; }

// Without a world the list is empty, so loops over it simply do nothing. Callers that skip or
// erase entry 0 rely on the centre hex coming first.
std::vector<HexData*> Radius(const HexPoint& p, int r) {
  return World() ? World()->GetHexDataInRadius(p, r) : std::vector<HexData*>{};
}

// Integer division, so a ratio below one adds nothing to a score: Quot(50, 20) is 2, Quot(15, 20)
// is 0. A zero divisor also gives 0 instead of crashing.
int Quot(int a, int b) { return b == 0 ? 0 : a / b; }
// Distances below 1 count as 1, so a target on the unit's own hex scores like an adjacent one and
// nothing is divided by zero.
float Over(float value, int d) { return value / static_cast<float>(d < 1 ? 1 : d); }
// Uses the current hit points, not the maximum, so a damaged unit weighs less in every strength
// ratio built on this sum.
int SumOf(const Unit* u) { return u->attack + u->defense + u->rangedAttack + u->currentHitPoints(); }

bool IsOcean(const HexData* h) { return h->biome == BiomeEnum::Ocean; }
bool IsMountain(const HexData* h) { return h->biome == BiomeEnum::Mountain; }

// Unlike a bare Nothing order, this also takes the remaining move points.
void SetNothing(Unit* unit) {
  unit->currentAction(UnitActionEnum::Nothing);
  unit->currentMovePoints = 0.0f;
}

// Accepts a null hex and compares owners by address, so each player must exist as a single object.
bool OwnCity(const Player& self, const HexData* h) { return h && h->city && h->city->owner == &self; }
bool InOwnTerritory(const Player& self, const HexData* h) {
  return h && h->territory && h->territory->owner == &self;
}

bool KnowsImprovement(const Player& self, TerrainImprovementTypeEnum type) {
  return std::any_of(self.terrainImprovements.begin(), self.terrainImprovements.end(),
                     [&](const auto& t) { return t && t->type == type; });
}

// A resource the player knows how to improve.
bool ResourceImprovable(const Player& self, ResourceTypeEnum res) {
  // Missing game data or an unlisted resource counts as not improvable. One known improvement out
  // of the resource's list is enough.
  auto resource = GameData::instance ? GameData::instance->GetResourceFromResourceType(res) : nullptr;
  if (!resource) return false;
  return std::any_of(resource->improvements.begin(), resource->improvements.end(),
                     [&](const ResourceImprovement& ri) { return KnowsImprovement(self, ri.improvement); });
}

// A naval unit in its owner's city where another unit of the owner waits to board.
bool PortWithPassenger(const Player& self, const Unit* unit) {
  const HexData* h = unit->unitHexData;
  if (!OwnCity(self, h)) return false;
  return std::any_of(h->units.begin(), h->units.end(), [&](const Unit* u) {
    return u != unit && u->owner == &self && u->currentAction() == UnitActionEnum::WaitOnUnit;
  });
}

// Returns the first match in the hex's unit order, or null when nobody there was attacked; callers
// then add no defence candidate.
Unit* FirstAttacked(const HexData* h) {
  for (Unit* u : h->units)
    if (u->lastTurnAttacked) return u;
  return nullptr;
}

// The radius is drawn anew on each call, so exploring units get near and far choices. The first
// entry, the unit's own hex, goes so that it cannot be drawn as a destination.
std::vector<HexData*> ExploreList(const Unit* unit) {
  std::vector<HexData*> list = Radius(unit->position, PlatformRandom::Range(5, 20));
  if (!list.empty()) list.erase(list.begin());
  return list;
}

// Takes the list by value because failed draws are erased from it. There are at most five draws,
// and the loop does not stop at a success: a later reachable hex replaces the earlier target, so
// the last good draw decides.
void Explore(Unit* unit, std::vector<HexData*> list) {
  const bool land = DimensionOf(unit) == UnitDimensionEnum::Land;
  for (int draw = 0; draw < 5 && !list.empty(); ++draw) {
    // The result is used as an index, so the upper bound of Range has to be exclusive.
    const size_t i = static_cast<size_t>(PlatformRandom::Range(0, static_cast<int>(list.size())));
    HexData* h = list[i];
    if (land) {
      // The terrain tests come first, so the path search runs only for hexes a land unit could
      // stand on.
      if (IsWater(h) || IsMountain(h) || !LandPath(unit->unitHexData, h, unit)) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        unit->currentAction(UnitActionEnum::Move);
        unit->targetPosition = h->worldPosition;
      }
    } else {
      // A ship may head for water or a city of its own owner. Any other owner's city is refused,
      // whatever the diplomacy between the two.
      if (IsMountain(h) || (h->city && h->city->owner != unit->owner)) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      } else if (IsWater(h) || h->city) {
        // Dry land without a city reaches neither branch: it stays in the list and merely uses up
        // one of the five draws.
        if (WaterPath(unit->unitHexData, h, unit)) {
          unit->currentAction(UnitActionEnum::Move);
          unit->targetPosition = h->worldPosition;
        } else {
          list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        }
      }
    }
  }
  // When no draw gave a reachable hex the unit gets an explicit Nothing, so it does not keep the
  // None it came in with.
  if (unit->currentAction() != UnitActionEnum::Move) unit->currentAction(UnitActionEnum::Nothing);
}

// A cost below 1 is treated as no upgrade being available. In war the player needs one and a half
// times the cost, in peace twice: an upgrade costing 100 goes ahead with 150 gold in war but needs
// 200 in peace.
void Upgrade(Player& self, Unit* unit) {
  const int cost = unit->CanUpgrade();
  auto upgrade = [&] {
    // The computer pays for its upgrades as the user does.
    self.gold -= cost;
    TurnWorld().UpgradeUnit(unit, unit->type->upgradeUnit, false);
  };
  if (self.isAtWar) {
    if (cost >= 1 && static_cast<float>(cost) * 1.5f <= static_cast<float>(self.gold)) {
      upgrade();
      if (unit->tactical) RecalculatePower(*unit->tactical);
    }
  } else if (cost >= 1) {
    if (self.gold >= 2 * cost) upgrade();
    if (unit->tactical) RecalculatePower(*unit->tactical);
  }
}

// Gives a barbarian unit one of three behaviours: the last unit in its own city stays as garrison,
// a unit whose origin city stands empty goes back to it, and any other wanders within 3 hexes.
void Barbarian(Player& /*self*/, Unit* unit) {
  HexData* hex = unit->unitHexData;
  if (!hex) {
    SetNothing(unit);
    return;
  }
  std::vector<HexData*> candidates;
  if (hex->city && hex->city->owner == unit->owner) {
    // A count of 1 is this unit itself, so leaving would empty the city.
    if (hex->units.size() <= 1) {
      SetNothing(unit);
      return;
    }
    // World() is used unchecked here because UnitChooseNextAction returns before this call when
    // there is no world.
    candidates = World()->GetHexDataInRadius(hex->worldPosition, 3, 8);
  } else if (unit->origin && unit->origin->cityHexData && unit->origin->cityHexData->units.empty()) {
    // With one candidate, all the attempts below try the same hex, and the unit stays put if no
    // path leads home.
    candidates = {unit->origin->cityHexData};
  } else {
    candidates = World()->GetHexDataInRadius(hex->worldPosition, 3, 8);
  }
  // Set before a target is known; SetNothing at the end takes it back if all attempts fail.
  unit->currentAction(UnitActionEnum::Move);
  // Failed candidates are not removed, so the three attempts may draw the same hex more than once.
  for (int attempt = 0; attempt < 3 && !candidates.empty(); ++attempt) {
    HexData* c =
        candidates[static_cast<size_t>(PlatformRandom::Range(0, static_cast<int>(candidates.size())))];
    auto path = LandPath(hex, c, unit);
    // A path of one hex holds only the starting point and would give no step to walk.
    if (path && path->Count() > 1) {
      unit->targetPosition = c->worldPosition;
      return;
    }
  }
  SetNothing(unit);
}

// Collects what the unit could attack or defend, scored by the UnitDecision factories, and leaves
// the choice to Military. The order of adding matters there: among equal scores the candidate
// added last wins.
void Candidates(Player& self, Unit* unit, std::vector<UnitDecision>& out) {
  // A missing owner is never at war, so unowned hexes and cities produce no attack.
  auto atWar = [&](const Player* p) { return p && self.GetDiplomacy(p) == DiplomacyTypeEnum::War; };
  HexData* here = unit->unitHexData;
  // Land attacks are limited to targets whose hex belongs to the same map object as the unit's own
  // hex.
  const hex::HexMap* island = here ? here->map : nullptr;
  auto add = [&](UnitDecision d) { out.push_back(std::move(d)); };
  auto bestDefender = [&](HexData* h) { return h->GetBestDefendingUnit(unit); };
  const int range = unit->rangedAttackDistance;
  switch (DimensionOf(unit)) {
    case UnitDimensionEnum::Land: {
      const auto hexes = Radius(unit->position, 10);
      // Index 0 is the unit's own hex, so the unit never becomes a candidate for itself here;
      // DefendItSelf covers that case.
      for (size_t i = 1; i < hexes.size(); ++i) {
        HexData* h = hexes[i];
        if (!IsOcean(h) && !h->units.empty()) {
          // The owner of the first unit stands for the whole stack. A hex with units is judged by
          // them alone, so the city branch below sees only cities with no unit on them.
          const Player* first = h->units.front()->owner;
          if (first == unit->owner) {
            if (Unit* hurt = FirstAttacked(h)) add(UnitDecision::DefendUnit(unit, hurt));
          } else if (atWar(first) && h->map == island) {
            if (Unit* d = bestDefender(h)) add(UnitDecision::AttackUnit(unit, d));
          }
        } else if (!IsOcean(h) && h->city) {
          if (h->city->owner == unit->owner) {
            if (h->city->isAttacked) add(UnitDecision::DefendCity(unit, h->city));
          } else if (atWar(h->city->owner) && h->map == island) {
            add(UnitDecision::AttackCity(unit, h->city));
          }
        } else if (IsOcean(h) && unit->rangedAttack >= 1 && !h->units.empty() &&
                   atWar(h->units.front()->owner)) {
          // A land unit with a ranged attack can hit a ship only from dry ground, so some
          // non-ocean hex must lie within its range of the ship. Whether the unit can walk there
          // is not tested.
          const auto around = Radius(h->units.front()->position, range);
          if (std::any_of(around.begin(), around.end(), [](const HexData* a) { return !IsOcean(a); }))
            if (Unit* d = bestDefender(h)) add(UnitDecision::AttackUnit(unit, d));
        }
      }
      break;
    }
    case UnitDimensionEnum::Naval: {
      const auto hexes = Radius(unit->position, 10);
      for (size_t i = 1; i < hexes.size(); ++i) {
        HexData* h = hexes[i];
        if (!IsOcean(h) && !h->units.empty()) {
          if (!atWar(h->units.front()->owner)) continue;
          bool reach = false;
          // A ship fires from the ocean. With range 2 or more, any ocean hex within that range of
          // the target will do; with a shorter range the ocean must touch the target's hex.
          if (range >= 2) {
            const auto around = Radius(h->worldPosition, range);
            // The offset skips the target's own hex. It is 0 for an empty list, since stepping
            // past the end would be undefined.
            reach = std::any_of(around.begin() + (around.empty() ? 0 : 1), around.end(), IsOcean);
          } else {
            reach = std::any_of(h->neighbors.begin(), h->neighbors.end(),
                                [](const HexData* n) { return n && IsOcean(n); });
          }
          if (reach)
            if (Unit* d = bestDefender(h)) add(UnitDecision::AttackUnit(unit, d));
        } else if (!IsOcean(h) && h->city) {
          if (!atWar(h->city->owner)) continue;
          const int toOcean = h->city->distanceToOcean;
          // A ship with range 3 may pick a city 2 hexes from the ocean; a ship with range 1 may
          // pick only one at distance 1.
          if ((range >= 2 && toOcean <= range) || (range < 2 && toOcean == 1))
            add(UnitDecision::AttackCity(unit, h->city));
        } else if (IsOcean(h) && !h->units.empty()) {
          const Player* first = h->units.front()->owner;
          if (atWar(first)) {
            if (Unit* d = bestDefender(h)) add(UnitDecision::AttackUnit(unit, d));
          } else if (first == unit->owner || self.GetDiplomacy(first) == DiplomacyTypeEnum::Ally) {
            if (Unit* hurt = FirstAttacked(h)) add(UnitDecision::DefendUnit(unit, hurt));
          }
        }
      }
      break;
    }
    case UnitDimensionEnum::Air: {
      // The search radius is the attack range itself, so what an air unit finds already lies
      // within range and needs no approach.
      const auto hexes = Radius(unit->position, range);
      const UnitTypeEnum kind = KindOf(unit);
      const bool nuclear = kind == UnitTypeEnum::AtomicBomb || kind == UnitTypeEnum::NuclearMissile;
      for (size_t i = 1; i < hexes.size(); ++i) {
        HexData* h = hexes[i];
        if (!h->units.empty()) {
          if (!atWar(h->units.front()->owner)) continue;
          // Nuclear weapons are kept for cities: an enemy stack in the open is passed over, and in
          // a garrisoned city the city is targeted, not its defender.
          if (nuclear) {
            if (h->city) add(UnitDecision::AttackCity(unit, h->city));
          } else if (Unit* d = bestDefender(h)) {
            add(UnitDecision::AttackUnit(unit, d));
          }
        } else if (h->city && h->city->owner != unit->owner && atWar(h->city->owner)) {
          add(UnitDecision::AttackCity(unit, h->city));
        }
      }
      break;
    }
    case UnitDimensionEnum::None:
      break;
  }
}

// Orders a fighting unit in fixed steps: upgrade if affordable, then in peace explore or wait, and
// in war take the best scored candidate. Expects a unit whose old order and targets
// UnitChooseNextAction has just cleared.
void Military(Player& self, Unit* unit) {
  Upgrade(self, unit);
  const UnitDimensionEnum dim = DimensionOf(unit);
  if (!self.isAtWar) {
    if (dim == UnitDimensionEnum::Air) {
      unit->currentAction(UnitActionEnum::Nothing);
    } else if (dim == UnitDimensionEnum::None) {
      // keeps None
    } else if (dim == UnitDimensionEnum::Naval && PortWithPassenger(self, unit)) {
      // Holding the ship with no move points keeps it in port for the unit that waits to board.
      unit->currentAction(UnitActionEnum::WaitOnUnit);
      unit->currentMovePoints = 0.0f;
    } else {
      Explore(unit, ExploreList(unit));
    }
    return;
  }
  std::vector<UnitDecision> candidates;
  // Below a fifth of its hit points the unit may choose to protect itself: with a maximum of 100
  // this starts at 19. It is only one candidate with score 1, so an adjacent enemy, worth at least
  // 3, still wins, while an evenly matched one 5 hexes away, worth 4/5, loses.
  if (static_cast<float>(unit->hitPoints()) * 0.2f > static_cast<float>(unit->currentHitPoints()))
    candidates.push_back(UnitDecision::DefendItSelf(unit));
  if (dim == UnitDimensionEnum::Naval) {
    // Boarding comes before any fight, so the ship leaves here without looking at targets.
    if (PortWithPassenger(self, unit)) {
      unit->currentAction(UnitActionEnum::WaitOnUnit);
      unit->currentMovePoints = 0.0f;
      return;
    }
    unit->currentAction(UnitActionEnum::Nothing);
  }
  Candidates(self, unit, candidates);
  if (candidates.empty()) {
    // In war only land units explore when nothing is in sight; ships and aircraft stay where they
    // are.
    if (dim != UnitDimensionEnum::Land)
      unit->currentAction(UnitActionEnum::Nothing);
    else
      Explore(unit, ExploreList(unit));
    return;
  }
  // Ascending order puts the best score at the back. The sort is stable, so equal scores keep
  // their order of adding and the result can be repeated.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const UnitDecision& a, const UnitDecision& b) { return a.point < b.point; });
  const UnitDecision& best = candidates.back();
  unit->targetPosition = best.targetPosition;
  unit->targetUnit = best.targetUnit;
  unit->targetCity = best.targetCity;
  switch (best.action) {
    case UnitActionEnum::Defend:
      unit->currentAction(UnitActionEnum::Defend);
      // The count of defending turns restarts only when the unit must go elsewhere; one that
      // defends its own position keeps what it has built up.
      if (best.targetPosition && *best.targetPosition != unit->position) unit->nbTurnDefending = 0;
      break;
    case UnitActionEnum::Bombarde:
      // Out of range the order becomes Move, while the target fields set above stay, so the unit
      // approaches what it means to bombard.
      unit->currentAction(best.distance <= unit->rangedAttackDistance ? UnitActionEnum::Bombarde
                                                                      : UnitActionEnum::Move);
      break;
    default:
      // Melee needs an adjacent target, so at distance 2 or more the unit moves closer first.
      unit->currentAction(best.distance == 1 ? UnitActionEnum::Attack : UnitActionEnum::Move);
      break;
  }
}

HexData* SettlerPlacement(Player& self, Unit* unit) {
  HexData* place = FindBestPlaceForSettler(self, unit->position, 10, false, nullptr);
  // The search can answer with the hex the settler stands on. If no city may be built there, a
  // move to it would lead nowhere, so the search runs again with that hex excluded.
  if (place && place->worldPosition == unit->position && !SettlerCanBuild(self, place->worldPosition))
    place = FindBestPlaceForSettler(self, unit->position, 10, false, place);
  if (!place) place = FindBestPlaceForSettler(self, unit->position, 10, true, nullptr);
  return place;
}

// A null place is the normal answer for a failed search. In that case targetPosition is left as it
// was, so a caller that needs it empty must clear it beforehand.
void MoveOrNothing(Unit* unit, HexData* place) {
  if (place) {
    unit->currentAction(UnitActionEnum::Move);
    unit->targetPosition = place->worldPosition;
  } else {
    unit->currentAction(UnitActionEnum::Nothing);
  }
}

// Another worker (or work boat) of the owner is already at work on the hex.
bool Busy(const Unit* unit, UnitTypeEnum kind) {
  // The hex is not checked here; DoUnitAction has already returned for a unit without one.
  const HexData* h = unit->unitHexData;
  if (h->units.size() <= 1) return false;
  return std::any_of(h->units.begin(), h->units.end(), [&](const Unit* u) {
    return u != unit && KindOf(u) == kind && u->owner == unit->owner &&
           u->currentAction() == UnitActionEnum::Improve;
  });
}

}  // namespace

// Lakes count as water for paths, settling and improvements, but not for IsOcean, which decides
// coasts and where ships can fire from.
bool IsWater(const HexData* hex) {
  return hex && (hex->biome == BiomeEnum::Ocean || hex->biome == BiomeEnum::Lake);
}
// A null or untyped unit yields None, so switches on the kind take their default branch instead of
// failing.
UnitTypeEnum KindOf(const Unit* unit) { return unit && unit->type ? unit->type->type : UnitTypeEnum::None; }
UnitDimensionEnum DimensionOf(const Unit* unit) {
  return unit && unit->type ? unit->type->dimension : UnitDimensionEnum::None;
}

namespace {

// Exactly one of the two targets must be given: without a unit the city is dereferenced. The
// distance is the plain one between positions, not a path length, and the score is left to the
// calling factory.
UnitDecision Toward(Unit* from, UnitActionEnum action, Unit* toUnit, City* toCity) {
  UnitDecision d;
  d.unit = from;
  d.action = action;
  d.targetUnit = toUnit;
  d.targetCity = toCity;
  d.targetPosition = toUnit ? toUnit->position : toCity->position;
  d.distance = from->position.DistanceTo(*d.targetPosition);
  return d;
}

// Any ranged attack value makes the unit bombard, even if its melee attack is higher.
UnitActionEnum AttackKind(const Unit* from) {
  return from->rangedAttack > 0 ? UnitActionEnum::Bombarde : UnitActionEnum::Attack;
}

}  // namespace

// A base of 3 plus the whole-number strength ratio, divided by distance. An attacker with a sum of
// 60 against 25 at distance 2 scores (3 + 2) / 2 = 2.5.
UnitDecision UnitDecision::AttackUnit(Unit* from, Unit* to) {
  UnitDecision d = Toward(from, AttackKind(from), to, nullptr);
  d.point = Over(static_cast<float>(3 + Quot(SumOf(from), SumOf(to))), d.distance);
  // The estimate is stored with the decision but does not enter the score.
  d.info = from->EstimateAttackToUnit(to, d.action);
  return d;
}

// The city's strength counts double and the base is only 2, so cities are harder to justify than
// units. A sum of 60 against defense 10 and 20 hit points gives 60 / 60 = 1, thus 3 when adjacent.
UnitDecision UnitDecision::AttackCity(Unit* from, City* city) {
  UnitDecision d = Toward(from, AttackKind(from), nullptr, city);
  d.point = Over(static_cast<float>(2 + Quot(SumOf(from), 2 * (city->defense() + city->hp()))), d.distance);
  d.info = from->EstimateAttackToCity(city, d.action);
  return d;
}

UnitDecision UnitDecision::DefendUnit(Unit* from, Unit* to) {
  UnitDecision d = Toward(from, UnitActionEnum::Defend, to, nullptr);
  d.point = Over(static_cast<float>(4 + Quot(to->currentHitPoints(), to->hitPoints())), d.distance);
  return d;
}

// The base values rank the choices at equal distance before any ratio is added: 5 for a city in
// need, 4 for a unit in need, 3 for attacking a unit, 2 for attacking a city.
UnitDecision UnitDecision::DefendCity(Unit* from, City* city) {
  UnitDecision d = Toward(from, UnitActionEnum::Defend, nullptr, city);
  // Quot would return 0 for a city with no hit points and so remove its bonus just when it is
  // largest. With hpMax 100, defense 20 and 30 hit points an adjacent city scores 5 + 4 = 9; with
  // none left it scores 125.
  const int hp = city->hp() == 0 ? 1 : city->hp();
  d.point = Over(static_cast<float>(5 + Quot(city->hpMax() + city->defense(), hp)), d.distance);
  return d;
}

UnitDecision UnitDecision::DefendItSelf(Unit* from) {
  UnitDecision d = Toward(from, UnitActionEnum::Defend, from, nullptr);
  // A fixed score, because the distance to itself is 0 and there is no opponent to compare with.
  d.point = 1.0f;
  return d;
}

// Chooses an order but carries nothing out. Civilian kinds search for a place to go, while kinds
// not named in the switch are treated as fighting units.
void UnitChooseNextAction(Player& self, Unit* unit) {
  if (!unit) return;
  // The old order goes before the world check, so a unit without a world ends with None and no
  // stale target.
  unit->currentAction(UnitActionEnum::None);
  unit->targetUnit = nullptr;
  unit->targetPosition.reset();
  unit->targetCity = nullptr;
  if (!World()) return;
  // Tested before the kind, so a barbarian settler or worker behaves like any other barbarian
  // unit.
  if (self.control == PlayerControlEnum::Barbarian) {
    Barbarian(self, unit);
    return;
  }
  switch (KindOf(unit)) {
    case UnitTypeEnum::Settler:
      MoveOrNothing(unit, SettlerPlacement(self, unit));
      // Counts every search, whether it found a place or not; DoUnitAction sets it back to 0 once
      // a worker starts improving.
      ++unit->nbTimesFindingNoPlace;
      return;
    case UnitTypeEnum::Worker: {
      // The search is centred on the worker's origin city when it has one, which keeps it near
      // home. Its current position is passed along so that this hex is not offered again.
      const HexPoint p = unit->origin ? unit->origin->position : unit->position;
      MoveOrNothing(unit, FindBestPlaceToImprove(self, p, unit->position, 5));
      ++unit->nbTimesFindingNoPlace;
      return;
    }
    case UnitTypeEnum::WorkBoat:
      MoveOrNothing(unit, FindNearestPlaceToImproveWater(self, unit, unit->position, 5));
      ++unit->nbTimesFindingNoPlace;
      return;
    case UnitTypeEnum::Caravan:
    case UnitTypeEnum::CargoShip:
      unit->currentAction(UnitActionEnum::Nothing);
      return;
    default:
      Military(self, unit);
      return;
  }
}

// Carries out the work of a settler, worker or work boat on the hex where it stands, and looks for
// a new destination if nothing can be done there. Other kinds are left untouched.
void DoUnitAction(Player& self, Unit* unit) {
  if (!unit || !unit->unitHexData) return;
  HexData* hex = unit->unitHexData;
  switch (KindOf(unit)) {
    case UnitTypeEnum::Settler: {
      // A neighbouring hex held by another player blocks the founding unless the two are at war.
      // SettlerCanBuild does not test this, so both conditions are needed.
      bool peacefulNeighbour = false;
      for (const HexData* n : hex->neighbors)
        if (n && n->territory && n->territory->owner != &self &&
            self.GetDiplomacy(n->territory->owner) != DiplomacyTypeEnum::War)
          peacefulNeighbour = true;
      if (SettlerCanBuild(self, unit->position) && !peacefulNeighbour) {
        // The city is founded while the settler still stands there, and its first construction is
        // chosen at once. Then the settler is used up by setting its hit points to 0.
        if (City* city = SettlerBuildCity(self, unit)) ChooseCityConstruction(self, city);
        unit->currentHitPoints(0);
      } else {
        MoveOrNothing(unit, SettlerPlacement(self, unit));
        ++unit->nbTimesFindingNoPlace;
      }
      return;
    }
    case UnitTypeEnum::Worker: {
      if (InOwnTerritory(self, hex)) {
        auto available = hex->GetAvailableImprovements(&self);
        if (!available.empty()) {
          // Two workers on one hex would do the same job, so the later one is sent elsewhere.
          if (Busy(unit, UnitTypeEnum::Worker)) {
            UnitChooseNextAction(self, unit);
          } else {
            WorkerImproveHex(self, unit, SelectBestImprovement(self, hex, available));
            unit->nbTimesFindingNoPlace = 0;
          }
          return;
        }
      }
      UnitChooseNextAction(self, unit);
      ++unit->nbTimesFindingNoPlace;
      return;
    }
    case UnitTypeEnum::WorkBoat: {
      if (!InOwnTerritory(self, hex)) {
        UnitChooseNextAction(self, unit);
        return;
      }
      // A work boat improves only resources, so plain water in its own territory sends it on.
      if (hex->resourceType != ResourceTypeEnum::None) {
        auto available = hex->GetAvailableImprovements(&self);
        if (!available.empty()) {
          if (Busy(unit, UnitTypeEnum::WorkBoat))
            UnitChooseNextAction(self, unit);
          else
            WorkerImproveHex(self, unit, available.front()->type);
          return;
        }
      }
      UnitChooseNextAction(self, unit);
      ++unit->nbTimesFindingNoPlace;
      return;
    }
    default:
      return;
  }
}

// An empty optional means there is no order, no hex or no route, and is also the answer for air
// units. An empty list means a route exists but has no steps left.
std::optional<std::vector<HexData*>> GetUnitPath(Player& /*self*/, Unit* unit) {
  if (!unit || !unit->targetPosition || !World()) return std::nullopt;
  HexData* target = World()->GetHexData(*unit->targetPosition);
  if (!target || !unit->unitHexData) return std::nullopt;
  hex::pathfinding::PathPtr path;
  switch (DimensionOf(unit)) {
    case UnitDimensionEnum::Land:
      path = LandPath(unit->unitHexData, target, unit);
      break;
    case UnitDimensionEnum::Naval:
      path = WaterPath(unit->unitHexData, target, unit);
      break;
    default:
      return std::nullopt;
  }
  if (!path) return std::nullopt;
  std::vector<HexData*> hexes = path->GetPath();
  // The path begins with the hex the unit already stands on, which is not a step.
  if (!hexes.empty()) hexes.erase(hexes.begin());
  return hexes;
}

// Refuses the player's own territory, water, mountains and any spot with a city within 2 hexes.
// Foreign territory is not refused here.
bool SettlerCanBuild(Player& self, HexPoint pt) {
  HexData* hex = World() ? World()->GetHexData(pt) : nullptr;
  if (!hex) return false;
  if (InOwnTerritory(self, hex)) return false;
  if (IsWater(hex) || IsMountain(hex)) return false;
  // The placement search is stricter and wants no city within 3 hexes, so a settler may be allowed
  // to build where the search would not send it.
  for (const HexData* h : Radius(pt, 2))
    if (h->city) return false;
  return true;
}

HexData* FindBestPlaceForSettler(Player& self, HexPoint pt, int radius, bool onCoast, HexData* notThere) {
  HexData* current = World() ? World()->GetHexData(pt) : nullptr;
  std::vector<HexData*> hexes = Radius(pt, radius);
  // After the reversal the centre hex comes last. The scans below keep their last match, so this
  // favours the settler's own position.
  std::reverse(hexes.begin(), hexes.end());
  return FindBestPlaceForSettler(self, current, hexes, onCoast, notThere, false);
}

// Filters the caller's list in place, then picks a site, preferring one with a resource within 3
// hexes. Returns null when nothing is left. The same-map test is skipped with anyMap or without a
// current position.
HexData* FindBestPlaceForSettler(Player& self, HexData* currentPosition, std::vector<HexData*>& hexes,
                                 bool onCoast, HexData* notThere, bool anyMap) {
  std::vector<HexData*> kept;
  for (HexData* h : hexes) {
    if (IsWater(h) || IsMountain(h)) continue;
    if (!anyMap && currentPosition && h->map != currentPosition->map) continue;
    if (h == notThere) continue;
    if (onCoast && !std::any_of(h->neighbors.begin(), h->neighbors.end(),
                                [](const HexData* n) { return n && IsOcean(n); }))
      continue;
    kept.push_back(h);
  }
  hexes = std::move(kept);
  // R takes hexes with a resource on any remaining biome, G the green ones without. Bare desert or
  // tundra goes into neither but stays in hexes for the last random draw.
  std::vector<HexData*> R, G;
  for (HexData* h : hexes) {
    if (h->resourceType != ResourceTypeEnum::None)
      R.push_back(h);
    else if (h->biome == BiomeEnum::Plain || h->biome == BiomeEnum::Grassland ||
             h->biome == BiomeEnum::Forest || h->biome == BiomeEnum::Jungle)
      G.push_back(h);
  }
  // A site is refused if a city lies within 3 hexes, or territory of the player or of anyone he is
  // not at war with. Enemy territory alone is acceptable.
  auto rejected = [&](HexData* h) {
    for (const HexData* n : Radius(h->worldPosition, 3)) {
      if (n->city) return true;
      if (n->territory &&
          (n->territory->owner == &self || self.GetDiplomacy(n->territory->owner) != DiplomacyTypeEnum::War))
        return true;
    }
    return false;
  };
  // The final fallback draws from hexes, so a site refused while scanning G has to leave that list
  // too.
  auto dropFromHexes = [&](HexData* h) {
    hexes.erase(std::remove(hexes.begin(), hexes.end(), h), hexes.end());
  };
  auto randomOf = [](const std::vector<HexData*>& list) -> HexData* {
    if (list.empty()) return nullptr;
    return list[static_cast<size_t>(PlatformRandom::Range(0, static_cast<int>(list.size())))];
  };
  auto pruneAll = [&] {
    std::vector<HexData*> keep;
    for (HexData* h : hexes)
      if (!rejected(h)) keep.push_back(h);
    hexes = std::move(keep);
  };
  // Counts resource hexes within 3 of the site, the site itself included. Its callers only ask
  // whether there is at least one.
  auto countR = [&](const HexData* h) {
    int n = 0;
    for (const HexData* x : Radius(h->worldPosition, 3))
      if (std::find(R.begin(), R.end(), x) != R.end()) ++n;
    return n;
  };
  if (R.empty() && G.empty()) {
    pruneAll();
    return randomOf(hexes);
  }
  if (R.empty()) {
    std::vector<HexData*> keepG;
    for (HexData* h : G) {
      if (rejected(h))
        dropFromHexes(h);
      else
        keepG.push_back(h);
    }
    G = std::move(keepG);
    if (!G.empty()) return randomOf(G);
    return randomOf(hexes);
  }
  // With no green hex available, the city may stand on the resource itself or on any other
  // remaining hex near one.
  if (G.empty()) {
    HexData* result = nullptr;
    std::vector<HexData*> keep;
    for (HexData* h : hexes) {
      if (rejected(h)) continue;
      keep.push_back(h);
      if (countR(h) > 0) result = h;
    }
    hexes = std::move(keep);
    return result ? result : randomOf(hexes);
  }
  // With both kinds present only green hexes are scanned, which leaves the resource hex itself
  // free. The fallbacks are a random green site, then any hex left.
  HexData* result = nullptr;
  std::vector<HexData*> keepG;
  for (HexData* h : G) {
    if (rejected(h)) {
      dropFromHexes(h);
      continue;
    }
    keepG.push_back(h);
    if (countR(h) > 0) result = h;
  }
  G = std::move(keepG);
  if (result) return result;
  if (!G.empty()) return randomOf(G);
  return randomOf(hexes);
}

std::string GetNewCityName(const Player& self) {
  if (!self.civilization) return "New City";
  const auto& names = self.civilization->cities;
  if (names.empty()) return "";
  // Only this player's own cities are compared, so two players may use the same name.
  auto taken = [&](const std::string& name) {
    return std::any_of(self.cities.begin(), self.cities.end(),
                       [&](const auto& c) { return c->name() == name; });
  };
  for (const auto& n : names)
    if (!taken(n)) return n;
  for (const auto& n : names)
    if (!taken(n + " New")) return n + " New";
  // Every name and its " New" form are taken: number them, so no two cities share a name.
  for (int k = 2; k < 2 + static_cast<int>(self.cities.size()) + 1; ++k)
    for (const auto& n : names) {
      // The loop tries one number more than the player has cities, so at least one candidate must
      // be free. If "A" and "A New" are taken and "A" is the only name, the next city is "A New
      // 2".
      std::string candidate = n + " New " + std::to_string(k);
      if (!taken(candidate)) return candidate;
    }
  return names.back() + " New";
}

// Looks for a hex in three grades: known resources, then plain and grassland, then rougher land.
// Hexes with a city, an improvement or a foreign owner are left out, as is the worker's own. A
// resource hex the player cannot improve falls into no grade.
HexData* FindBestPlaceToImprove(Player& self, HexPoint pt, HexPoint workerPlace, int radius) {
  std::vector<HexData*> R, P, O;
  for (HexData* h : Radius(pt, radius)) {
    if (h->city || !InOwnTerritory(self, h) || h->terrainImprovement || h->worldPosition == workerPlace)
      continue;
    if (h->resourceType == ResourceTypeEnum::None) {
      if (h->biome == BiomeEnum::Plain || h->biome == BiomeEnum::Grassland)
        P.push_back(h);
      else if (h->biome == BiomeEnum::Forest || h->biome == BiomeEnum::Jungle ||
               h->biome == BiomeEnum::Desert || h->biome == BiomeEnum::Tundra)
        O.push_back(h);
    } else if (!IsWater(h) && ResourceImprovable(self, h->resourceType)) {
      R.push_back(h);
    }
  }
  // Takes a random hex of the best grade that is not empty, which spreads several workers out.
  for (const auto* list : {&R, &P, &O})
    if (!list->empty())
      return (*list)[static_cast<size_t>(PlatformRandom::Range(0, static_cast<int>(list->size())))];
  return nullptr;
}

// Returns the first suitable hex in the order Radius gives, so nearness depends on that order. The
// path search is the costliest test and runs last.
HexData* FindNearestPlaceToImproveWater(Player& self, Unit* unit, HexPoint pt, int radius) {
  for (HexData* h : Radius(pt, radius)) {
    if (!IsWater(h) || !InOwnTerritory(self, h) || h->terrainImprovement) continue;
    if (h->resourceType == ResourceTypeEnum::None || !ResourceImprovable(self, h->resourceType)) continue;
    if (WaterPath(unit->unitHexData, h, unit)) return h;
  }
  return nullptr;
}

// Returns every candidate in order of preference instead of drawing one. Desert and tundra rank
// with plain and grassland here, while FindBestPlaceToImprove puts them with the forests.
std::vector<HexData*> GetPlacesToImprove(Player& self, HexPoint pt, HexPoint workerPlace, int radius) {
  std::vector<HexData*> R, A, B;
  for (HexData* h : Radius(pt, radius)) {
    if (h->city || !InOwnTerritory(self, h) || h->terrainImprovement || h->worldPosition == workerPlace)
      continue;
    // A worker of this player already busy on the hex excludes it, unless he is laying roads or
    // railroads, which leave room for another improvement.
    const bool worked = std::any_of(h->units.begin(), h->units.end(), [&](const Unit* u) {
      const UnitActionEnum a = u->currentAction();
      return KindOf(u) == UnitTypeEnum::Worker && u->owner == &self &&
             (a == UnitActionEnum::Improve || a == UnitActionEnum::AutoImprove) &&
             u->improvement != TerrainImprovementTypeEnum::Roads &&
             u->improvement != TerrainImprovementTypeEnum::Railroads;
    });
    if (worked) continue;
    if (h->resourceType != ResourceTypeEnum::None) {
      if (!IsWater(h) && ResourceImprovable(self, h->resourceType)) R.push_back(h);
    } else if (h->biome == BiomeEnum::Plain || h->biome == BiomeEnum::Grassland ||
               h->biome == BiomeEnum::Desert || h->biome == BiomeEnum::Tundra) {
      A.push_back(h);
    } else if (h->biome == BiomeEnum::Forest || h->biome == BiomeEnum::Jungle) {
      B.push_back(h);
    }
  }
  // Appending keeps the ranking: resources, then open land, then forest and jungle.
  R.insert(R.end(), A.begin(), A.end());
  R.insert(R.end(), B.begin(), B.end());
  return R;
}

TerrainImprovementTypeEnum SelectBestImprovement(Player& self, HexData* hex) {
  if (!hex) return TerrainImprovementTypeEnum::None;
  if (hex->resourceType != ResourceTypeEnum::None) {
    TerrainImprovementTypeEnum first = TerrainImprovementTypeEnum::None;
    if (hex->resourceType == ResourceTypeEnum::Oil) {
      first = TerrainImprovementTypeEnum::Oil_well;
    } else {
      auto resource =
          GameData::instance ? GameData::instance->GetResourceFromResourceType(hex->resourceType) : nullptr;
      if (!resource || resource->improvements.empty()) return TerrainImprovementTypeEnum::None;
      first = resource->improvements.front().improvement;
    }
    // Only the resource's first listed improvement is considered. If the player does not know it,
    // the answer is None even when a later one is known.
    return KnowsImprovement(self, first) ? first : TerrainImprovementTypeEnum::None;
  }
  auto available = hex->GetAvailableImprovements(&self);
  if (available.size() > 1) return SelectBestImprovement(self, hex, available);
  if (available.size() == 1) return available.front()->type;
  return TerrainImprovementTypeEnum::None;
}

TerrainImprovementTypeEnum SelectBestImprovement(
    Player& self, HexData* hex, const std::vector<std::shared_ptr<TerrainImprovementType>>& list) {
  if (list.empty()) return TerrainImprovementTypeEnum::None;
  // Shortages count only for territory of this player; elsewhere both stay false and the total
  // yield decides. Gold 5 with maintenance 5 leaves 0, which is below 1 and therefore short.
  bool foodShort = false, goldShort = false;
  if (hex && hex->territory && hex->territory->owner == &self) {
    foodShort = hex->territory->food < 1;
    goldShort = hex->territory->gold - hex->territory->goldMaintenance < 1;
  }
  const TerrainImprovementType* best = list.front().get();
  // The comparisons are strict, so on a tie the improvement listed earlier stays.
  for (size_t i = 1; i < list.size(); ++i) {
    const TerrainImprovementType* c = list[i].get();
    if (foodShort) {
      // Food comes first, but not at the price of gold when that is short too. Against a best of
      // food 1 and gold 2, a candidate with food 2 and gold 1 wins only if gold is sufficient.
      if (c->food > best->food && !(goldShort && c->gold < best->gold)) best = c;
    } else if (goldShort) {
      if (c->gold > best->gold) best = c;
    } else if (c->food + c->production + c->gold + c->search >
               best->food + best->production + best->gold + best->search) {
      best = c;
    }
  }
  return best->type;
}

void WorkerImproveHex(Player& self, Unit* unit, TerrainImprovementTypeEnum imp) {
  unit->currentAction(UnitActionEnum::Improve);
  unit->improvement = imp;
  int turns =
      (imp == TerrainImprovementTypeEnum::Roads || imp == TerrainImprovementTypeEnum::Railroads) ? 6 : 8;
  // Both wonders add up, so a road can drop from 6 turns to 3 and any other improvement from 8 to
  // 5.
  if (self.HasUniqueBuilding(BuildingTypeEnum::WW_Pyramids)) turns -= 2;
  if (self.HasUniqueBuilding(BuildingTypeEnum::WW_Hagia_Sophia)) turns -= 1;
  unit->turnsForEndingAction = turns;
  if (TurnWorld().UnitsAnimated())
    TurnWorld().PlayUnitAnimation(unit, UnitActionEnum::Improve, nullptr, nullptr);
}

// Returns null when no city could be placed, and the follow-up steps are then skipped. A player
// without an age founds his city as Ancient.
City* SettlerBuildCity(Player& self, Unit* unit) {
  const CivilizationAgeEnum age =
      self.civilizationAge ? self.civilizationAge->age : CivilizationAgeEnum::Ancient;
  City* city = TurnWorld().PlaceCity(unit->position, age, 1, GetNewCityName(self), &self);
  if (city) Reachability::CityPlaced(city->cityHexData);
  if (city) city->UpdateNumbers();
  return city;
}

}  // namespace tarnwick::shared::game
