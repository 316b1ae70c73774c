/*
 * Walks one unit's model along a path of hexes and brings the rules' record of its position up to
 * date when the walk ends. A local order goes through CutPath, which trims it to what move points
 * and hostile hexes allow, while a received one is checked hex by hex; both then meet in
 * StartWalk, which starts the Walk coroutine. Walk glides the model frame by frame and finishes in
 * Arrive at the last hex or in StopAt before it. The unit is taken off its hex when the walk
 * starts and added to one again at the end. isMoving turns away a second order meanwhile, and the
 * world's unitIsMoving tells the scene that a walk is running.
 */
#include "scene/UnitController.h"

#include <algorithm>

#include "engine/Scene.h"
#include "engine/Time.h"
#include "model/Global.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/RulesMath.h"
#include "rules/Unit.h"
#include "rules/WorldRules.h"
#include "scene/CameraHelper.h"
#include "scene/HexWorld.h"
#include "scene/UnitNet.h"

namespace tarnwick::shared::game {

using hex::BiomeEnum;
using hex::HexData;
using hex::HexPoint;
using hex::HexVisibility;
using vardo::Global;
using vardo::Session;
using State = Global::GameStateEnum;

namespace {

bool IsWater(const HexData* h) { return h && (h->biome == BiomeEnum::Ocean || h->biome == BiomeEnum::Lake); }
bool IsAir(const Unit& u) { return u.type && u.type->dimension == UnitDimensionEnum::Air; }
// A missing player is nobody's ally, so in the hostility tests below a foreign city or unit
// without an owner counts as hostile.
bool IsAlly(const Player* a, const Player* b) {
  return a && b && a->GetDiplomacy(b) == DiplomacyTypeEnum::Ally;
}
bool AtWar(const Player* a, const Player* b) {
  return a && b && a->GetDiplomacy(b) == DiplomacyTypeEnum::War;
}
// Null on either side gives false; a received walk for a unit whose own hex is not found is
// therefore refused at its first step.
bool IsNeighbour(const HexData* a, const HexData* b) {
  return a && b && std::find(a->neighbors.begin(), a->neighbors.end(), b) != a->neighbors.end();
}
// A carrier with room for the unit.
bool HasRoom(const Unit& carrier, const Unit& unit, bool byKind) {
  // Room means the same owner, another unit than itself, and a free place: a carrier with capacity
  // 2 and two units aboard has none.
  if (carrier.owner != unit.owner || &carrier == &unit || carrier.transportCapacity <= 0 ||
      static_cast<int>(carrier.transportedUnits.size()) >= carrier.transportCapacity)
    return false;
  // Without byKind, or when either type is missing, a free place is enough. Aircraft ask by kind,
  // land units going to sea do not.
  if (!byKind || !carrier.type || !unit.type) return true;
  const auto& dims = carrier.type->transportUnitDimensions;
  const auto& types = carrier.type->transportUnitTypes;
  // A carrier that lists the Air dimension takes a unit of any type; otherwise the unit's own type
  // has to be listed.
  return std::find(dims.begin(), dims.end(), UnitDimensionEnum::Air) != dims.end() ||
         std::find(types.begin(), types.end(), unit.type->type) != types.end();
}

}  // namespace

// Dereferences the scene's instance unchecked, so code that may run after the scene has gone must
// test the instance first, as Alive and OnDestroy do.
vardo::HexWorld& UnitController::world() const { return *vardo::HexWorld::instance; }

// The raw pointer is used for the work and the weak link for noticing deletion; Alive compares the
// two, so they have to be set together.
void UnitController::Attach(Unit* u, vardo::HexWorld& w) {
  unit = u;
  alive_ = WorldRules::Shared(u);
  world_ = &w;
}

// The raw pointer can outlast the unit, so hit points are read only through the locked link. A
// unit at 0 hit points already counts as gone, even while its record still exists.
bool UnitController::Alive() const {
  auto u = alive_.lock();
  return u && u.get() == unit && u->currentHitPoints() > 0 && vardo::HexWorld::instance;
}

void UnitController::OnDestroy() {
  // The walk dies with the model; the scene must not wait for it.
  if (isMoving && vardo::HexWorld::instance) vardo::HexWorld::instance->unitIsMoving = false;
  isMoving = false;
  // The world's table links units to their controllers, so it must drop this one before the
  // component disappears.
  if (vardo::HexWorld* w = world_.get()) w->walkers.Forget(unit, this);
}

// This is more than a query: it takes the move points for the steps it returns, so calling it
// twice for one order charges the unit twice.
UnitController::Cut UnitController::CutPath(const std::vector<HexData*>& hexes) {
  Cut cut;
  if (!unit || !unit->type) return cut;
  // Aircraft keep the whole path and pay nothing here; Transport sets their points to 0 on arrival
  // unless they carry units themselves.
  if (IsAir(*unit)) {
    cut.path = hexes;
    return cut;
  }
  if (unit->transportedInUnit) {
    // A carried unit only disembarks, one hex, with all its points.
    if (unit->currentMovePoints <= 0 || hexes.empty()) return cut;
    HexData* f = hexes.front();
    // An enemy city with units or hit points left cannot be landed in: the cargo's model is hidden
    // again, and the empty cut means no walk starts.
    if (f->city && AtWar(unit->owner, f->city->owner) && (!f->units.empty() || f->city->hp() > 0)) {
      if (unit->mainObject) unit->mainObject->SetActive(false);
      return cut;
    }
    cut.path = {f};
    unit->currentMovePoints = 0;
    return cut;
  }
  HexData* at = world().GetHexData(unit->position);
  const bool ignore = unit->HasAbility(UnitAbilityTypeEnum::IgnoreTerrainCost);
  for (HexData* h : hexes) {
    // Points are tested before a step and not against its cost, so a unit with 1 point left may
    // still take a step costing 2 and end at -1. A hostile hex beyond the last affordable step is
    // not noticed, because the loop ends first.
    if (unit->currentMovePoints <= 0) break;
    // An empty hostile city at 0 hit points does not stop the path, and Arrive hands it over if
    // the walk ends there. A unit that ignores terrain cost is stopped by it even at 0.
    if (h->units.empty() && h->city && h->city->owner != unit->owner &&
        !IsAlly(unit->owner, h->city->owner) && (ignore || h->city->hp() > 0)) {
      cut.hostileHex = h;
      cut.targetCity = h->city;
      break;
    }
    // The first unit's owner stands for the whole hex, while the target is the defender that
    // GetBestDefendingUnit picks against this unit.
    if (!h->units.empty() && h->units.front()->owner != unit->owner &&
        !IsAlly(unit->owner, h->units.front()->owner)) {
      cut.hostileHex = h;
      cut.targetUnit = h->GetBestDefendingUnit(unit);
      break;
    }
    if (at) unit->currentMovePoints -= world().StepCost(*unit, *at, *h, false);
    cut.path.push_back(h);
    at = h;
  }
  return cut;
}

// A hostile hex on the way leads to a combat request, and the steps in front of it are still
// walked. With nothing left after the cut no walk starts, since StartWalk reads the first hex of
// its path.
void UnitController::MoveUnitToHex(const std::vector<HexData*>& hexes) {
  if (!unit || isMoving) return;
  unitPath = hexes;
  Cut cut = CutPath(hexes);
  if (cut.hostileHex) {
    unit->currentAction(UnitActionEnum::Nothing);
    // A melee value wins over a ranged one; a unit with neither gets None and asks for no combat.
    const UnitActionEnum action = unit->attack > 0         ? UnitActionEnum::Attack
                                  : unit->rangedAttack > 0 ? UnitActionEnum::Bombarde
                                                           : UnitActionEnum::None;
    if (!world().isEndOfTurn && action != UnitActionEnum::None && world().events)
      world().events->CombatRequested(unit, cut.targetUnit, cut.targetUnit ? nullptr : cut.targetCity, action,
                                      cut.hostileHex);
  }
  if (!cut.path.empty()) StartWalk(std::move(cut.path), false);
}

// Called with the hex a step is heading for, so the view opens as the model sets off and not when
// it gets there.
void UnitController::Reveal(HexPoint around) {
  vardo::HexWorld& w = world();
  if (unit->owner == Session().userPlayer)
    w.SetMapVisibility(around.x, around.y, HexVisibility::Visible, unit->distanceVisibility);
  // The party's saved games keep each player's view: a walk adds to it like any other reveal.
  if (IsNetworkGame() && unit->owner)
    w.SetMapVisibilityForParty(around.x, around.y, true, unit->distanceVisibility, unit->owner);
}

void UnitController::Play(UnitActionEnum action) {
  if (vardo::HexWorld::instance && world().sceneHooks())
    world().sceneHooks()->PlayUnitAnimation(unit, action, nullptr, nullptr);
}

// Needs a path with at least one hex. From here until Arrive or StopAt the unit is off the hex it
// started from.
void UnitController::StartWalk(std::vector<HexData*> path, bool fromNet) {
  vardo::HexWorld& w = world();
  if (HexData* here = w.GetHexData(unit->position)) {
    here->RemoveUnit(unit);
    RulesHooks().UpdateBigMap(here);
  }
  // If the unit still remembers a hex after being taken off the one at its position, it is removed
  // there too, so that it does not stay listed behind its model.
  if (unit->unitHexData) unit->unitHexData->RemoveUnit(unit);
  unitPath = std::move(path);
  unitMovingNextIndexPath = 0;
  const float height = unit->mainObject ? unit->mainObject->transform().position().y : 0.0f;
  unitDestPos = w.HexToPixel3(unitPath.front()->worldPosition, height);
  Reveal(unitPath.front()->worldPosition);
  w.RotateUnit(unit, vardo::HexWorld::GetAngleBetweenHex(w.GetHexData(unit->position), unitPath.front()));
  if (w.worldParam->isUnitsAnimated) Play(UnitActionEnum::Move);
  // Both flags go up before the coroutine starts, because Walk only loops while isMoving is true.
  isMoving = true;
  w.unitIsMoving = true;
  // Boarding hid the cargo's model, so it has to be shown again before it walks off.
  if (unit->transportedInUnit && unit->mainObject) unit->mainObject->SetActive(true);
  StartCoroutine(Walk(fromNet));
}

bool UnitController::Glide() {
  // A unit without a model is at once at its destination, so its walk still runs through every hex
  // and its rules.
  if (!unit->mainObject) return true;
  engine::Transform& t = unit->mainObject->transform();
  const vardo::HexWorld& w = world();
  const float speed = IsAir(*unit) ? w._flyingUnitMovingSpeed : w._unitMovingSpeed;
  const glm::vec3 from = t.position();
  const glm::vec3 to = unitDestPos;
  const float step = speed * engine::Time::deltaTime();
  const float d = glm::distance(from, to);
  // The last stretch lands exactly on the target, which is what makes the equality test below
  // reliable. With speed 2 and a frame of 0.1 s the step is 0.2: at distance 0.5 the model covers
  // 40 percent of the way, at 0.1 it snaps. A distance of 0 also takes the first branch, so there
  // is no division by zero.
  t.SetPosition(d <= step ? to : from + (to - from) * (step / d));
  if (unit->sceneObject && unit->sceneObject != unit->mainObject)
    unit->sceneObject->transform().SetLocalPosition({});
  return t.position() == to;
}

// Changes diplomacy as it searches: a player found as Unknown becomes None, so the same player is
// not reported again by a later call.
Player* UnitController::FirstContact(HexData* around, bool fromNet, bool all) {
  Player* first = nullptr;
  Player* owner = unit->owner;
  if (!owner) return nullptr;
  for (HexData* h : world().GetHexDataInRadius(around->worldPosition, unit->distanceVisibility)) {
    Player* other = nullptr;
    // In owned territory only the territory's owner is considered; foreign units standing there
    // are not looked at.
    if (h->territory)
      other = h->territory->owner;
    else if (!h->units.empty())
      other = h->units.front()->owner;
    if (!other || other == owner || owner->GetDiplomacy(other) != DiplomacyTypeEnum::Unknown) continue;
    owner->SetDiplomacy(other, DiplomacyTypeEnum::None, fromNet);
    if (!first) first = other;
    // With `all` set the search goes on and makes every unknown player in range known, but still
    // returns only the first.
    if (!all) break;
  }
  return first;
}

// Ends a walk on a hex other than through Arrive: no boarding, no selection and no city changing
// hands. A received walk is not sent out again.
void UnitController::StopAt(HexData* hex, bool fromNet, const std::vector<HexPoint>& moved) {
  isMoving = false;
  WorldRules::MoveUnit(unit, hex->worldPosition);
  hex->AddUnit(unit);
  if (!fromNet) vardo::SendMoveUnit(unit, moved);
}

engine::Task UnitController::Walk(bool fromNet) {
  // The lock is kept across the frame waits until the coroutine ends. It is recursive because
  // MoveUnitToHexFromNet may still hold it on the same thread when it starts the walk.
  std::unique_lock<std::recursive_mutex> hold(lockMove);
  vardo::HexWorld& w = world();
  // The camera follows computer players' units only, and under fog of war only when the first hex
  // is visible to the user.
  if (!fromNet && unit->owner && unit->owner->IsComputer() &&
      (!w.worldParam->useFogOfWar || unitPath.front()->visibility == HexVisibility::Visible) &&
      w._camHelper && unit->mainObject)
    w._camHelper->MovePositionToObject(unit->mainObject);
  std::vector<HexPoint> moved{unitPath.front()->worldPosition};
  // Starts as the hex the unit left, so a unit that dies before finishing its first step is put
  // back there.
  HexData* reached = w.GetHexData(unit->position);
  while (isMoving) {
    // Tested after every frame wait and before Glide, which dereferences the unit. A unit killed
    // meanwhile may still have its record, and only then is it put on a hex again.
    if (!Alive()) {
      // The unit died or left the game on the way: it ends where it last stood, if still there.
      isMoving = false;
      if (auto u = alive_.lock(); u && u.get() == unit && reached) StopAt(reached, fromNet, moved);
      break;
    }
    if (!Glide()) {
      co_await engine::NextFrame();
      continue;
    }
    HexData* h = unitPath[static_cast<size_t>(unitMovingNextIndexPath)];
    reached = h;
    // For a path of three hexes the indices 0 and 1 go on to the next step, and index 2 gives 3 >=
    // 3 and arrives.
    if (unitMovingNextIndexPath + 1 >= static_cast<int>(unitPath.size())) {
      Arrive(h, fromNet, moved);
      break;
    }
    RulesHooks().UpdateBigMap(h);
    if (!fromNet) {
      // Aircraft make everyone in range known and fly on; other units stop at this hex and lose
      // their order. Received walks skip this and the war check below, and follow the hexes they
      // were sent.
      if (Player* met = FirstContact(h, fromNet, IsAir(*unit)); met && !IsAir(*unit)) {
        StopAt(h, fromNet, moved);
        if (w.worldParam->isUnitsAnimated) Play(UnitActionEnum::None);
        unit->currentAction(UnitActionEnum::None);
        unit->improvement = TerrainImprovementTypeEnum::None;
        unit->urbanImprovement = UrbanImprovementTypeEnum::None;
        if (unit->owner == Session().userPlayer && w.events)
          w.events->DiplomacyRequested(Session().userPlayer, met);
        else
          Session().gameState = State::World;
        break;
      }
    }
    HexData* e = unitPath[static_cast<size_t>(++unitMovingNextIndexPath)];
    // Looks one hex ahead: when the next hex is the goal and now belongs to an enemy at war, the
    // walk ends here instead of entering it. A city's owner is taken before that of the units in
    // it.
    if (!fromNet && unit->targetPosition && *unit->targetPosition == e->worldPosition) {
      const Player* other =
          e->city ? e->city->owner : (!e->units.empty() ? e->units.front()->owner : nullptr);
      if (AtWar(unit->owner, other)) {
        unit->currentAction(UnitActionEnum::None);
        if (w.worldParam->isUnitsAnimated) Play(UnitActionEnum::None);
        Session().gameState = State::World;
        StopAt(h, fromNet, moved);
        break;
      }
    }
    const float height = unit->mainObject ? unit->mainObject->transform().position().y : 0.0f;
    unitDestPos = w.HexToPixel3(e->worldPosition, height);
    Reveal(e->worldPosition);
    w.RotateUnit(unit, vardo::HexWorld::GetAngleBetweenHex(h, e));
    moved.push_back(e->worldPosition);
    // Even a very fast unit, or one without a model, takes no more than one hex per frame.
    co_await engine::NextFrame();
  }
  isMoving = false;
  // Arrive and StopAt clear isMoving but not the world's flag, so each way out of the loop has to
  // come through here. The instance is tested because the scene may have gone during a wait.
  if (vardo::HexWorld::instance) vardo::HexWorld::instance->unitIsMoving = false;
}

void UnitController::Arrive(HexData* a, bool fromNet, const std::vector<HexPoint>& moved) {
  vardo::HexWorld& w = world();
  WorldRules::MoveUnit(unit, a->worldPosition);
  if (!fromNet) vardo::SendMoveUnit(unit, moved);
  // The unit must be listed on the hex before Transport runs, since boarding a carrier takes it
  // off that list again.
  a->AddUnit(unit);
  // A received walk ends at rest whatever the settings say.
  if (fromNet || w.worldParam->isUnitsAnimated) Play(UnitActionEnum::None);
  // A received walk boards or lands and continues its road work, then returns before contact,
  // selection and the change of a city's owner.
  if (fromNet) {
    Session().gameState = State::World;
    isMoving = false;
    Transport(a);
    if (unit->currentAction() == UnitActionEnum::RoadTo) RoadStep(a);
    RulesHooks().UpdateBigMap(a);
    return;
  }
  if (Session().gameState == State::Battle) {
    if (a->city)
      w.SelectCity(a->city);
    else if (!(IsAir(*unit) && unit->transportedInUnit))
      w.GoToNextUnitWithoutAction();
  } else {
    Session().gameState = State::World;
  }
  Transport(a);
  bool talking = false;
  if (!IsAir(*unit)) {
    if (Player* met = FirstContact(a, fromNet, false)) {
      if (unit->owner == Session().userPlayer && w.events) {
        // The walk is marked as over before the event goes out, so its handler finds the unit at
        // rest.
        isMoving = false;
        talking = true;
        w.events->DiplomacyRequested(Session().userPlayer, met);
      } else {
        Session().gameState = State::World;
      }
    }
  }
  if (!w.isEndOfTurn) {
    // The diplomacy window that first contact opened keeps the selection away.
    const bool worker = unit->type && (unit->type->type == UnitTypeEnum::Worker ||
                                       unit->type->type == UnitTypeEnum::WorkBoat);
    // If the user picked another unit during the walk, that selection is left alone.
    if (!talking && (!w.selection().unitSelected || w.selection().unitSelected == unit)) {
      if (unit->currentAction() == UnitActionEnum::RoadTo)
        RoadStep(a);
      else if (unit->owner == Session().userPlayer && (unit->currentMovePoints > 0 || worker))
        w.SelectUnit(unit);
      else
        w.HideUnitPath();
    }
  } else if (unit->currentAction() == UnitActionEnum::RoadTo) {
    RoadStep(a);
  }
  RulesHooks().UpdateBigMap(a);
  if (a->city && a->city->owner != unit->owner && !IsAlly(unit->owner, a->city->owner))
    w.SetCityOwner(a->city, unit->owner, fromNet);
  isMoving = false;
}

// Settles who carries whom after a move. Both sides of the link, the carrier's list and the unit's
// transportedInUnit, are changed together, and a carried unit is not listed on the hex.
void UnitController::Transport(HexData* a) {
  if (!unit->type) return;
  const UnitDimensionEnum dim = unit->type->dimension;
  if (dim == UnitDimensionEnum::Naval || dim == UnitDimensionEnum::Air) {
    // A loaded ship or aircraft only brings its cargo along to the new hex; the aircraft steps
    // below are skipped, including the loss of its points.
    if (!unit->transportedUnits.empty()) {
      for (Unit* carried : unit->transportedUnits) world().MoveUnit(carried, a->worldPosition);
      return;
    }
    if (dim != UnitDimensionEnum::Air) return;
    if (Unit* carrier = unit->transportedInUnit) {
      if (carrier->mainObject) carrier->mainObject->SetActive(true);
      std::erase(carrier->transportedUnits, unit);
      unit->transportedInUnit = nullptr;
    }
    if (!a->city)
      for (Unit* c : std::vector<Unit*>(a->units))
        if (HasRoom(*c, *unit, true)) {
          c->transportedUnits.push_back(unit);
          unit->transportedInUnit = c;
          if (unit->mainObject) unit->mainObject->SetActive(false);
          a->RemoveUnit(unit);
          break;
        }
    unit->currentMovePoints = 0;
    return;
  }
  // On land, cargo leaves its carrier; a unit that crossed the water as a boat by itself becomes a
  // land unit again.
  if (!IsWater(a)) {
    if (Unit* carrier = unit->transportedInUnit) {
      std::erase(carrier->transportedUnits, unit);
      unit->transportedInUnit = nullptr;
    } else if (world().IsBoat(*unit)) {
      world().ChangeNavalUnitToLandUnit(unit);
    }
    return;
  }
  for (Unit* c : std::vector<Unit*>(a->units))
    if (HasRoom(*c, *unit, false)) {
      c->transportedUnits.push_back(unit);
      unit->transportedInUnit = c;
      if (unit->mainObject) unit->mainObject->SetActive(false);
      a->RemoveUnit(unit);
      break;
    }
  // With no carrier to take it, a land unit at sea turns into a boat, unless it already is one.
  if (!unit->transportedInUnit && !world().IsBoat(*unit)) world().ChangeLandUnitToNavalUnit(unit);
}

// Continues a road order where a walk ended. A hex that already has the wanted level ends the
// order only if it is the goal; otherwise RoadTo stays set. A hex without it starts the building
// count.
void UnitController::RoadStep(HexData* a) {
  const UrbanImprovementTypeEnum level = unit->urbanImprovement;
  if (a->urbanImprovement && a->urbanImprovement->type == level) {
    if (unit->targetPosition && *unit->targetPosition == a->worldPosition) {
      unit->currentAction(UnitActionEnum::None);
      unit->improvement = TerrainImprovementTypeEnum::None;
      unit->urbanImprovement = UrbanImprovementTypeEnum::None;
    }
    return;
  }
  if (world().worldParam->isUnitsAnimated)
    world().sceneHooks()->PlayUnitAnimation(unit, UnitActionEnum::Improve, nullptr, nullptr);
  unit->turnsForEndingAction = vardo::HexWorld::ImprovementTurns(unit->owner, true);
}

void UnitController::RoadToHex(const std::vector<HexData*>& hexes) {
  if (!unit || isMoving) return;
  unitPath = hexes;
  // An empty path cancels the road order.
  if (hexes.empty()) {
    unit->currentAction(UnitActionEnum::None);
    unit->improvement = TerrainImprovementTypeEnum::None;
    unit->urbanImprovement = UrbanImprovementTypeEnum::None;
    return;
  }
  unit->targetPosition = hexes.back()->worldPosition;
  unit->currentAction(UnitActionEnum::RoadTo);
  const bool rail = unit->owner && std::any_of(unit->owner->terrainImprovements.begin(),
                                               unit->owner->terrainImprovements.end(), [](const auto& t) {
                                                 return t && t->type == TerrainImprovementTypeEnum::Railroads;
                                               });
  // Both fields are set to the same level; urbanImprovement is the one that RoadStep and the test
  // below compare with the hex.
  unit->urbanImprovement = rail ? UrbanImprovementTypeEnum::Railroads : UrbanImprovementTypeEnum::Roads;
  unit->improvement = rail ? TerrainImprovementTypeEnum::Railroads : TerrainImprovementTypeEnum::Roads;
  HexData* here = world().GetHexData(unit->position);
  if (here && here->urbanImprovement && here->urbanImprovement->type == unit->urbanImprovement) {
    // Along the finished road.
    std::vector<HexData*> cut;
    HexData* at = here;
    for (HexData* h : hexes) {
      if (unit->currentMovePoints <= 0) break;
      const bool hostileCity = h->units.empty() && h->city && h->city->owner != unit->owner &&
                               !IsAlly(unit->owner, h->city->owner) && h->city->hp() > 0;
      const bool hostileUnits = !h->units.empty() && h->units.front()->owner != unit->owner &&
                                !IsAlly(unit->owner, h->units.front()->owner);
      // Unlike MoveUnitToHex this asks for no combat: the order is dropped and the steps already
      // collected are still walked.
      if (hostileCity || hostileUnits) {
        unit->currentAction(UnitActionEnum::Nothing);
        break;
      }
      float cost = 0;
      if (unit->type && unit->type->dimension == UnitDimensionEnum::Land)
        cost = static_cast<float>(vardo::HexWorld::GetLandCostFromBiome(h->biome));
      else if (unit->type && unit->type->dimension == UnitDimensionEnum::Naval)
        cost = 1;
      // Roads divide the biome's cost: with a ratio of 2, a cost of 3 becomes 1.5.
      if (h->urbanImprovement && h->urbanImprovement->type == UrbanImprovementTypeEnum::Roads)
        cost /= world().roadRatio;
      if (h->urbanImprovement && h->urbanImprovement->type == UrbanImprovementTypeEnum::Railroads)
        cost /= world().railRoadRatio;
      unit->currentMovePoints -= cost;
      cut.push_back(h);
      at = h;
      // The first hex lacking the wanted level is still stepped on, so that RoadStep can start
      // building there. With roads on the first two hexes and none on the third, the walk covers
      // all three if the points last.
      if (!h->urbanImprovement || h->urbanImprovement->type != unit->urbanImprovement) break;
    }
    (void)at;
    if (!cut.empty()) StartWalk(std::move(cut), false);
    return;
  }
  // A count already running is kept, so giving the order again does not restart the work.
  if (unit->turnsForEndingAction <= 0) {
    if (world().worldParam->isUnitsAnimated)
      world().sceneHooks()->PlayUnitAnimation(unit, UnitActionEnum::Improve, nullptr, nullptr);
    unit->turnsForEndingAction = vardo::HexWorld::ImprovementTurns(unit->owner, true);
  }
}

// Everything is checked before anything changes, so a refused walk leaves the unit as it was. An
// accepted one goes to StartWalk without CutPath: it is walked as sent and takes no move points
// here.
bool UnitController::MoveUnitToHexFromNet(const std::vector<HexPoint>& pts, const Player* sender) {
  vardo::HexWorld& w = world();
  auto refuse = [&](const std::string& why) {
    Global::WriteLog("received walk refused: " + why);
    return false;
  };
  // Has to come first, because the checks after it read the unit.
  if (!Alive()) return refuse("the unit is not in the game");
  if (!sender || unit->owner != sender) return refuse("the unit is not the sender's");
  if (pts.empty()) return refuse("no hex");
  if (isMoving) return refuse("the unit is walking");
  std::vector<HexData*> path;
  HexData* prev = w.GetHexData(unit->position);
  for (const HexPoint& p : pts) {
    HexData* h = w.GetHexData(p);
    if (!h) return refuse("a hex outside the world");
    // The first point may repeat the start; every other step goes to a neighbour.
    if (h == prev && path.empty()) continue;
    if (!IsNeighbour(prev, h)) return refuse("steps that are not neighbours");
    path.push_back(h);
    prev = h;
  }
  if (path.empty()) return refuse("no step");
  std::unique_lock<std::recursive_mutex> hold(lockMove);
  unit->targetPosition = path.back()->worldPosition;
  StartWalk(std::move(path), true);
  return true;
}

void UnitController::ShowStep(const glm::vec3& from, float seconds) {
  if (!unit || !unit->mainObject || seconds <= 0.0f) return;
  engine::Transform& t = unit->mainObject->transform();
  const glm::vec3 to = t.position();
  // Two running glides would both set the model's position in each frame.
  if (showingStep()) StopCoroutine(showTask_);
  t.SetPosition(from);
  showTask_ = StartCoroutine(ShowStepTask(from, to, seconds));
}

// 0 means no glide was ever started; the id of a finished one stays set, so the scene is asked
// whether it still runs.
bool UnitController::showingStep() const { return showTask_ != 0 && scene().tasks().IsRunning(showTask_); }

engine::Task UnitController::ShowStepTask(glm::vec3 from, glm::vec3 to, float seconds) {
  for (float elapsed = 0.0f;;) {
    co_await engine::NextFrame();
    // The unit or its model may have gone during the wait, so both are tested again in each frame.
    if (!Alive() || !unit->mainObject) co_return;
    elapsed += engine::Time::deltaTime();
    // Capped at 1 so that a long frame does not overshoot: with 0.5 s and frames of 0.2 s, k is
    // 0.4, 0.8 and then 1 instead of 1.2.
    const float k = std::min(1.0f, elapsed / seconds);
    unit->mainObject->transform().SetPosition(from + (to - from) * k);
    if (unit->sceneObject && unit->sceneObject != unit->mainObject)
      unit->sceneObject->transform().SetLocalPosition({});
    if (k >= 1.0f) co_return;
  }
}

}  // namespace tarnwick::shared::game
