/*
 * Carries out one unit's standing order per call, as a coroutine that picks the work by the unit's
 * current action. Resting and defending only change counters, while moves find a path and hand it
 * to Walk, which suspends frame by frame until the unit stops or time runs out. Progress lives on
 * the unit between turns: its action, target, improvement and remaining turns. An order that is
 * finished or can't go on usually sets the action back to None. Changes to the world and
 * animations go through TurnWorld().
 */
#include "turn/StandingOrders.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "engine/Time.h"
#include "model/HexPathFinder.h"
#include "model/HexWorld.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "rules/WorldRules.h"
#include "turn/ComputerPlayer.h"
#include "turn/TurnWorld.h"

namespace tarnwick::shared::game {

using engine::NextFrame;
using engine::Task;
using hex::HexData;
using hex::pathfinding::HexPathFinder;
using A = UnitActionEnum;
using T = TerrainImprovementTypeEnum;

namespace {

HexData* HexAt(const hex::HexPoint& p) {
  return hex::HexWorld::instance ? hex::HexWorld::instance->GetHexData(p) : nullptr;
}
HexData* HexOf(Unit* unit) { return unit->unitHexData ? unit->unitHexData : HexAt(unit->position); }
// Also false without a target, so callers that care test for a missing target separately.
bool OnTarget(const Unit* u) { return u->targetPosition && *u->targetPosition == u->position; }

void Animate(Unit* unit, A animation) {
  if (TurnWorld().UnitsAnimated()) TurnWorld().PlayUnitAnimation(unit, animation, nullptr, nullptr);
}

// Walks the path (the unit's own hex left out) and waits, bounded, while the unit moves.
Task Walk(Unit* unit, std::vector<HexData*> path, bool road = false) {
  ITurnWorld& w = TurnWorld();
  w.LookAt(unit->position);
  w.WalkUnit(unit, path, road);
  // Waiting ends at this deadline even if the unit is still moving, so a caller that needs the
  // arrival must compare positions afterwards.
  const double end = engine::Time::timeAsDouble() + kMoveWaitSeconds;
  while (w.IsMoving(unit) && engine::Time::timeAsDouble() < end) co_await NextFrame();
}

// Codes 6 and 7 of a worker's improvement stand for the road and the railroad.
void PlaceImprovement(HexData* hex, T code) {
  ITurnWorld& w = TurnWorld();
  if (code == T::Roads)
    w.PlaceUrbanImprovement(hex, UrbanImprovementTypeEnum::Roads);
  else if (code == T::Railroads)
    w.PlaceUrbanImprovement(hex, UrbanImprovementTypeEnum::Railroads);
  else
    w.PlaceTerrainImprovement(hex, code);
  // Runs after the placement, so that the territory's numbers take in the new improvement.
  if (hex && hex->territory) hex->territory->UpdateNumbers();
}

// The improvement under way is done: placed, the unit is free again; a work boat is used up.
// True when the unit left the game.
bool FinishImprovement(Unit* unit) {
  // Must come before the unit's improvement is cleared below, since it says what to place.
  PlaceImprovement(HexOf(unit), unit->improvement);
  unit->currentAction(A::None);
  unit->improvement = T::None;
  Animate(unit, A::Nothing);
  if (unit->type && unit->type->type == UnitTypeEnum::WorkBoat) {
    TurnWorld().DeleteUnit(unit, nullptr, false);
    return true;
  }
  return false;
}

// Starts the improvement SelectBestImprovement picks and leaves the unit unchanged when there is
// none. The count of 8 is first lowered on a later turn, so the work ends on the eighth turn after
// this one.
bool StartImprovement(Player& owner, Unit* unit, HexData* hex) {
  const T code = SelectBestImprovement(owner, hex);
  if (code == T::None) return false;
  unit->turnsForEndingAction = 8;
  Animate(unit, A::Improve);
  unit->improvement = code;
  return true;
}

// Another unit on the hex with an improving order is enough, even if it has not started work
// there.
bool Busy(const HexData* hex, const Unit* worker) {
  return std::any_of(hex->units.begin(), hex->units.end(), [worker](const Unit* u) {
    return u != worker && (u->currentAction() == A::Improve || u->currentAction() == A::AutoImprove);
  });
}

// No value means there is no path; an empty list means there is nothing to walk, as when the unit
// already stands on the hex. Callers treat both as unreachable.
std::optional<std::vector<HexData*>> LandPath(Unit* unit, HexData* to) {
  HexData* from = HexOf(unit);
  if (!from || !to) return std::nullopt;
  auto path = HexPathFinder::FindLandPath(from, to, unit);
  if (!path) return std::nullopt;
  std::vector<HexData*> steps = path->GetPath();
  if (!steps.empty() && steps.front() == from) steps.erase(steps.begin());
  return steps;
}

// Callers pass the turns counted before this one, so the first turn of a rest heals nothing and
// the second does.
void Heal(Unit* unit, int count) {
  if (count > 0) unit->HealItSelf();
}

// Continues with the current target as long as it is still worth improving, otherwise picks a new
// one. Each way out except removal adds the unit to autoImproveUnits, which later workers check
// for targets already taken.
Task AutoImprove(Player& owner, Unit* unit, std::vector<Unit*>& autoImproveUnits, bool& removed) {
  HexData* target = unit->targetPosition ? HexAt(*unit->targetPosition) : nullptr;
  // The target is dropped if a city now stands there, another worker is on it or it has been
  // improved in the meantime.
  const bool good = target && !target->city && !Busy(target, unit) && !target->terrainImprovement;
  if (good) {
    if (unit->position == target->worldPosition) {
      if (unit->improvement != T::None) {
        if (--unit->turnsForEndingAction < 1) {
          unit->targetPosition.reset();
          // Read beforehand because FinishImprovement deletes a work boat. Other workers are set
          // to None by it and get their automatic order back below.
          const bool boat = unit->type && unit->type->type == UnitTypeEnum::WorkBoat;
          removed = FinishImprovement(unit);
          // The worker goes on choosing its work.
          if (!boat) unit->currentAction(A::AutoImprove);
        }
      } else if (!StartImprovement(owner, unit, HexOf(unit))) {
        unit->targetPosition.reset();
      }
    } else if (auto path = LandPath(unit, target); path && !path->empty()) {
      co_await Walk(unit, std::move(*path));
      // A worker that arrives this turn starts at once; one still on the way keeps its target and
      // goes on next turn.
      if (unit->position == target->worldPosition) StartImprovement(owner, unit, target);
    } else {
      unit->targetPosition.reset();
    }
    if (!removed) autoImproveUnits.push_back(unit);
    co_return;
  }
  unit->targetPosition.reset();
  std::vector<HexData*> candidates;
  // Hexes around the unit's origin are listed first and so are preferred to those around its
  // present position.
  if (unit->origin) candidates = GetPlacesToImprove(owner, unit->origin->position, unit->position, 5);
  for (HexData* h : GetPlacesToImprove(owner, unit->position, unit->position, 5)) candidates.push_back(h);
  if (candidates.empty()) {
    // The order ends only when there are no candidates. If there are some but none can be used
    // now, the action stays and the search is repeated next turn.
    unit->currentAction(A::None);
    autoImproveUnits.push_back(unit);
    co_return;
  }
  for (HexData* h : candidates) {
    if (!h || Busy(h, unit)) continue;
    if (h->worldPosition == unit->position) {
      if (StartImprovement(owner, unit, h)) {
        unit->targetPosition = h->worldPosition;
        break;
      }
      continue;
    }
    // Compares with workers handled earlier this turn. This unit is added only at the end, so it
    // never meets its own target.
    const bool taken = std::any_of(autoImproveUnits.begin(), autoImproveUnits.end(), [h](const Unit* o) {
      return o->targetPosition && *o->targetPosition == h->worldPosition;
    });
    if (taken) continue;
    auto path = LandPath(unit, h);
    if (!path || path->empty()) continue;
    unit->targetPosition = h->worldPosition;
    co_await Walk(unit, std::move(*path));
    if (unit->position == h->worldPosition) StartImprovement(owner, unit, h);
    break;
  }
  autoImproveUnits.push_back(unit);
}

// Alternates between two steps: on a hex that already has the wanted road the unit walks on, on
// any other it counts down and then builds.
Task RoadTo(Player& owner, Unit* unit) {
  HexData* here = HexOf(unit);
  if (here && here->urbanImprovement && here->urbanImprovement->type == unit->urbanImprovement) {
    if (auto path = GetUnitPath(owner, unit); path && !path->empty()) {
      co_await Walk(unit, std::move(*path), true);
    } else {
      unit->currentAction(A::None);
      unit->urbanImprovement = UrbanImprovementTypeEnum::None;
      unit->improvement = T::None;
    }
    co_return;
  }
  if (--unit->turnsForEndingAction > 0) co_return;
  if (unit->improvement == T::Roads || unit->improvement == T::Railroads)
    PlaceImprovement(here, unit->improvement);
  // On the target the order is complete. Elsewhere it is kept, and the road just placed lets the
  // unit walk on next turn.
  if (OnTarget(unit)) {
    unit->currentAction(A::None);
    unit->improvement = T::None;
    unit->urbanImprovement = UrbanImprovementTypeEnum::None;
  }
  Animate(unit, A::Nothing);
}

// Keeps heading for its target while that hex is not visible, and looks for a new one once it is
// seen, reached or cut off.
Task Explore(Player& owner, Unit* unit) {
  if (unit->targetPosition && !OnTarget(unit)) {
    HexData* target = HexAt(*unit->targetPosition);
    if (target && target->visibility != hex::HexVisibility::Visible)
      if (auto path = GetUnitPath(owner, unit); path && !path->empty()) {
        co_await Walk(unit, std::move(*path));
        co_return;
      }
  }
  unit->targetPosition.reset();
  // The near range is tried first: with 2 move points the arguments are 1 and 5, and only if
  // nothing is found 5 and 7.
  std::vector<HexData*> candidates = unit->Explore(1, unit->movePoints + 3);
  if (candidates.empty()) candidates = unit->Explore(unit->movePoints + 3, unit->movePoints + 5);
  for (HexData* h : candidates) {
    // GetUnitPath is given no destination, so the target has to be set on the unit first; it is
    // cleared again if no path is found.
    unit->targetPosition = h->worldPosition;
    if (auto path = GetUnitPath(owner, unit); path && !path->empty()) {
      co_await Walk(unit, std::move(*path));
      co_return;
    }
    unit->targetPosition.reset();
  }
  unit->currentAction(A::None);
}

}  // namespace

// Both references are used after suspensions, so the caller's list and flag must live until the
// task has finished.
Task DoStandingOrder(Unit* unit, std::vector<Unit*>& autoImproveUnits, bool& removed) {
  removed = false;
  if (!unit || !unit->owner) co_return;
  std::shared_ptr<Unit> keep = WorldRules::Shared(unit);  // alive until the order is done
  Player& owner = *unit->owner;
  switch (unit->currentAction()) {
    case A::Move:
      // Without move points the order is left alone and resumes on a later turn; with no path it
      // is given up.
      if (!unit->targetPosition || OnTarget(unit)) {
        unit->currentAction(A::None);
      } else if (unit->currentMovePoints > 0.0f) {
        if (auto path = GetUnitPath(owner, unit); path && !path->empty()) {
          co_await Walk(unit, std::move(*path));
          if (OnTarget(unit)) unit->currentAction(A::None);
        } else {
          unit->currentAction(A::None);
        }
      }
      break;
    case A::Nothing:
      Heal(unit, unit->nbTurnDoingNothing);
      ++unit->nbTurnDoingNothing;
      // Unlike Rest, this lasts a single turn, after which the unit needs a new order.
      unit->currentAction(A::None);
      break;
    case A::Rest:
      Heal(unit, unit->nbTurnDoingNothing);
      ++unit->nbTurnDoingNothing;
      break;
    case A::Improve:
      if (--unit->turnsForEndingAction < 1) removed = FinishImprovement(unit);
      unit->nbTurnDoingNothing = 0;
      break;
    case A::Defend:
      Heal(unit, unit->nbTurnDefending);
      ++unit->nbTurnDefending;
      unit->nbTurnDoingNothing = 0;
      break;
    case A::Alert:
      Heal(unit, unit->nbTurnDoingNothing);
      // Alert builds up to at most 2 turns of defending, while Defend has no such limit.
      unit->nbTurnDefending = std::min(2, unit->nbTurnDefending + 1);
      break;
    case A::AutoImprove:
      co_await AutoImprove(owner, unit, autoImproveUnits, removed);
      break;
    case A::RoadTo:
      co_await RoadTo(owner, unit);
      break;
    case A::Explore:
      co_await Explore(owner, unit);
      break;
    default:
      break;
  }
}

}  // namespace tarnwick::shared::game
