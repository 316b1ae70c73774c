// The unit orders other than moves: standing orders, cities, improvements, disbanding and
// deleting, upgrades, trade, exploring, air transport, attack and bombardment targets.
#include <algorithm>

#include "engine/Mesh.h"
#include "engine/Scene.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "model/HexPathFinder.h"
#include "rules/City.h"
#include "rules/ComputerPlayerHooks.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "rules/WorldRules.h"
#include "scene/CameraHelper.h"
#include "scene/HexWorld.h"
#include "scene/UnitController.h"
#include "scene/UnitNet.h"

namespace tarnwick::vardo {

using namespace shared::game;
using shared::hex::HexData;
using shared::hex::HexPoint;
using shared::hex::pathfinding::HexPathFinder;
using State = Global::GameStateEnum;

namespace {

void ClearTargets(Unit* unit) {
  unit->targetPosition.reset();
  unit->targetUnit = nullptr;
  unit->targetCity = nullptr;
}

}  // namespace

// Roads and railroads take 6 turns and other improvements 8. An owner with both buildings saves 3,
// giving 3 and 5; without an owner the base holds.
int HexWorld::ImprovementTurns(const Player* owner, bool road) {
  int turns = road ? 6 : 8;
  if (owner && owner->HasUniqueBuilding(BuildingTypeEnum::WW_Pyramids)) turns -= 2;
  if (owner && owner->HasUniqueBuilding(BuildingTypeEnum::WW_Hagia_Sophia)) turns -= 1;
  return turns;
}

// Closes an order for the selected unit. The unit leaves the waiting list and the selection is
// cleared before the next unit is looked for, so that this one is not offered again.
void HexWorld::FinishOrder(Unit* unit) {
  std::erase(lstUnitsNoAction, unit);
  CheckUnitsNoAction();
  SendUpdateUnit(unit);
  HideUnitActionPanelAll();
  selection_.unitSelected = nullptr;
  Session().gameState = State::World;
  GoToNextUnitWithoutAction();
}

namespace {

// The order is what the unit keeps, the animation only what its model shows: Rest, for example,
// plays Nothing. FinishOrder comes last because it sends the unit, which must already carry its
// new action and no targets.
void Standing(HexWorld& w, UnitActionEnum order, UnitActionEnum animation) {
  Unit* unit = w.selection().unitSelected;
  if (!unit) return;
  unit->currentAction(order);
  if (w.worldParam->isUnitsAnimated) w.sceneHooks()->PlayUnitAnimation(unit, animation, nullptr, nullptr);
  ClearTargets(unit);
  w.FinishOrder(unit);
}

}  // namespace

void HexWorld::UnitAction_Defend() {
  if (selection_.unitActionPanel) selection_.unitActionPanel->Hide();
  Standing(*this, UnitActionEnum::Defend, UnitActionEnum::Defend);
}
void HexWorld::UnitAction_Alert() { Standing(*this, UnitActionEnum::Alert, UnitActionEnum::Alert); }
void HexWorld::UnitAction_Rest() { Standing(*this, UnitActionEnum::Rest, UnitActionEnum::Nothing); }
void HexWorld::UnitAction_Nothing() {
  // Done before Standing, which ends by clearing the selection and moving on to the next unit.
  if (selection_.unitSelected && selection_.unitSelected->transportedInUnit) RestoreTransportedModels();
  Standing(*this, UnitActionEnum::Nothing, UnitActionEnum::Nothing);
}

void HexWorld::UnitAction_AutoImprove() {
  if (selection_.unitSelected) {
    selection_.unitSelected->currentAction(UnitActionEnum::AutoImprove);
    SendUpdateUnit(selection_.unitSelected);
  }
  HideUnitActionPanelAll();
  GoToNextUnitWithoutAction();
}

void HexWorld::UnitAction_Improve() {
  Unit* unit = selection_.unitSelected;
  if (!unit) return;
  HexData* here = GetHexData(unit->position);
  const bool any = here && !here->GetAvailableImprovements(unit->owner).empty();
  if (!any) {
    // The key is itself readable English, so it serves as the message when there is no
    // translation.
    const std::string key = "No Improvement Available";
    ShowMessageBox(translationManager.GetTranslation(key).value_or(key), 2.0f);
  } else if (events) {
    events->ImprovementsRequested(unit);
  }
  HideUnitActionPanelAll();
}

void HexWorld::ConstructImprovement(TerrainImprovementTypeEnum type) {
  Unit* unit = selection_.unitSelected;
  if (unit) {
    if (worldParam->isUnitsAnimated)
      sceneHooks()->PlayUnitAnimation(unit, UnitActionEnum::Improve, nullptr, nullptr);
    // Compared before the new type is stored below. Ordering the improvement the unit is already
    // working on keeps its remaining turns; only a different one starts a new count.
    if (unit->improvement != type)
      unit->turnsForEndingAction =
          ImprovementTurns(Session().userPlayer, type == TerrainImprovementTypeEnum::Roads ||
                                                   type == TerrainImprovementTypeEnum::Railroads);
    unit->currentAction(UnitActionEnum::Improve);
    unit->improvement = type;
    // Sent once the action, the type and the turns are all set, so the message follows the
    // complete order.
    SendUpdateUnit(unit);
    std::erase(lstUnitsNoAction, unit);
    CheckUnitsNoAction();
  }
  HideUnitActionPanelAll();
  selection_.unitSelected = nullptr;
  Session().gameState = State::World;
}

void HexWorld::UnitAction_City() {
  Unit* unit = selection_.unitSelected;
  Player* user = Session().userPlayer;
  if (!unit || !user) return;
  // Copied here because the unit is deleted before the method ends.
  const HexPoint pt = unit->position;
  // A player without an age founds an Ancient city.
  const CivilizationAgeEnum age =
      user->civilizationAge ? user->civilizationAge->age : CivilizationAgeEnum::Ancient;
  City* city = PlaceCity(HexToPixel3(pt), pt, age, 1, ComputerPlayerHooks().GetNewCityName(user), user);
  DeleteUnit(unit, nullptr, false);
  selection_.unitSelected = nullptr;
  if (city) {
    if (_camHelper && city->cityObject) _camHelper->MovePositionToObject(city->cityObject);
    SelectCity(city);
  }
  CheckUnitsNoAction();
}

// Deletes nothing itself: the answer arrives later through one of the two callbacks, and the
// InputBox state holds until then. With nobody to ask, it counts as a no.
void HexWorld::UnitAction_Disband() {
  if (!selection_.unitSelected) return;
  const std::string key = "Are you sure you want to delete this unit ?";
  const std::string text = translationManager.GetTranslation(key).value_or(key);
  if (events) {
    Session().gameState = State::InputBox;
    events->YesNoAsked(
        text, [this] { DeleteUnitConfirmed(); }, [this] { DeleteUnitCanceled(); });
  } else {
    DeleteUnitCanceled();
  }
}

void HexWorld::DeleteUnitConfirmed() {
  // The selection is read anew when the answer comes, so it may be empty by now.
  Unit* unit = selection_.unitSelected;
  if (unit) {
    // Taken off the waiting list while the pointer is still good, since DeleteUnit removes the
    // unit.
    std::erase(lstUnitsNoAction, unit);
    CheckUnitsNoAction();
    DeleteUnit(unit, nullptr, false);
  }
  HideUnitActionPanelAll();
  Session().gameState = State::World;
  selection_.unitSelected = nullptr;
}

void HexWorld::DeleteUnitCanceled() {
  HideUnitActionPanelAll();
  Session().gameState = State::World;
  selection_.unitSelected = nullptr;
}

// Removes a unit in a fixed order: hit points, cargo, reward, message, record. The cargo goes
// through this same method, so it is rewarded and reported unit by unit, and before its carrier.
void HexWorld::DeleteUnit(Unit* unit, Unit* withUnit, bool fromNet) {
  if (!unit) return;
  // Set first so that a walk still running for this unit sees it as dead through
  // UnitController::Alive.
  unit->currentHitPoints(0);
  while (!unit->transportedUnits.empty()) {
    Unit* carried = unit->transportedUnits.front();
    DeleteUnit(carried, withUnit, fromNet);
    // A cargo that would not leave must not hold the loop.
    std::erase(unit->transportedUnits, carried);
  }
  // withUnit is null when nobody killed the unit, as in disbanding, and its owner is read only
  // after RewardKill has answered true.
  if (WorldRules::RewardKill(withUnit) && withUnit->owner == Session().userPlayer) UpdateResources();
  // The message names the unit, so it goes before the record is gone.
  if (!fromNet) SendDeleteUnit(unit);
  DeleteUnit(unit, fromNet);
}

void HexWorld::UpgradeUnit(Unit* unit, UnitTypeEnum upgradeUnit, bool fromNet) {
  if (!unit) return;
  WorldRules::UpgradeUnit(unit, upgradeUnit, fromNet);
  sceneHooks()->PlayUnitAnimation(unit, UnitActionEnum::Nothing, nullptr, nullptr);
}

void HexWorld::UnitAction_Upgrade() {
  if (selection_.unitSelected && events) events->UpgradeRequested(selection_.unitSelected);
}

// Lists the cities a cargo ship or caravan can open a trade route to; other unit types get an
// empty list.
std::vector<City*> HexWorld::TradeCandidates(const Unit& unit) const {
  std::vector<City*> out;
  if (!unit.type) return out;
  HexData* here = GetHexData(unit.position);
  // Null when the unit stands outside a city. Then no city is left out as the starting point or
  // for an existing exchange.
  City* from = here ? here->city.value() : nullptr;
  const Player* user = Session().userPlayer;
  const bool ship = unit.type->type == UnitTypeEnum::CargoShip;
  const bool caravan = unit.type->type == UnitTypeEnum::Caravan;
  if (!here || (!ship && !caravan)) return out;
  const std::vector<City*> cities = ship ? GetAllCoastalCities() : GetAllCitiesFromMap(here->map);
  // The limit is inclusive: for a caravan a path with a Count of 20 is in reach and one of 21 is
  // not.
  const size_t reach = ship ? 30 : 20;
  for (City* c : cities) {
    if (!c || c == from || !c->owner) continue;
    if (c->owner != user) {
      // Cities of unknown players and of enemies at war are left out. Without a user every foreign
      // owner counts as Unknown, so no city qualifies.
      const DiplomacyTypeEnum d = user ? user->GetDiplomacy(c->owner) : DiplomacyTypeEnum::Unknown;
      if (d != DiplomacyTypeEnum::None && d != DiplomacyTypeEnum::Friend && d != DiplomacyTypeEnum::Ally)
        continue;
    }
    if (from && from->GetCommercialExchange(c)) continue;
    HexData* there = GetHexData(c->position);
    // The search runs last, only for cities that have passed the tests above.
    const auto path =
        ship ? HexPathFinder::FindWaterPath(here, there) : HexPathFinder::FindLandPath(here, there);
    if (path && path->Count() <= reach) out.push_back(c);
  }
  return out;
}

void HexWorld::UnitAction_Trade() {
  Unit* unit = selection_.unitSelected;
  if (!unit) return;
  const auto cities = TradeCandidates(*unit);
  if (cities.empty()) {
    const std::string key = "No cities available";
    ShowMessageBox(translationManager.GetTranslation(key).value_or(key), 2.0f);
    HideUnitActionPanelAll();
    // The unit gets no order, but it is taken off the waiting list so that the turn can go on to
    // the next one.
    std::erase(lstUnitsNoAction, unit);
    CheckUnitsNoAction();
    GoToNextUnitWithoutAction();
    return;
  }
  if (events) events->TradeRequested(unit, cities);
  Session().gameState = State::Trade;
}

void HexWorld::UnitAction_Explore() {
  Unit* unit = selection_.unitSelected;
  if (!unit || !unit->owner) return;
  unit->targetPosition.reset();
  // Looks near first and farther out only when that finds nothing: with 2 move points it asks for
  // 1 to 5, then 5 to 7.
  auto candidates = unit->Explore(1, unit->movePoints + 3);
  if (candidates.empty()) candidates = unit->Explore(unit->movePoints + 3, unit->movePoints + 5);
  for (HexData* h : candidates) {
    // GetUnitPath is given no goal, so each candidate is set on the unit before the call and taken
    // back if no path comes out.
    unit->targetPosition = h->worldPosition;
    if (auto path = ComputerPlayerHooks().GetUnitPath(unit->owner, unit); path && !path->empty()) {
      if (worldParam->isUnitsAnimated)
        sceneHooks()->PlayUnitAnimation(unit, UnitActionEnum::Nothing, nullptr, nullptr);
      unit->currentAction(UnitActionEnum::Explore);
      // The goal only proved that exploring leads somewhere; each turn picks its own.
      ClearTargets(unit);
      FinishOrder(unit);
      return;
    }
    unit->targetPosition.reset();
  }
  const std::string key = "Nothing to explore";
  ShowMessageBox(translationManager.GetTranslation(key).value_or(key), 2.0f);
}

// Offers the cities with an airport that belong to the unit's owner or an ally, except the one it
// stands in. The unit does not move yet; LandAirUnit does that once a target is chosen.
void HexWorld::UnitAction_AirTransport() {
  Unit* unit = selection_.unitSelected;
  if (!unit || !unit->owner) return;
  selection_.hexTargets.clear();
  HexData* here = GetHexData(unit->position);
  for (const auto& p : Session().players) {
    if (p.get() != unit->owner && unit->owner->GetDiplomacy(p.get()) != DiplomacyTypeEnum::Ally) continue;
    for (const auto& c : p->cities)
      if (c->HasBuilding(BuildingTypeEnum::Airport) && (!here || here->city != c.get()))
        if (HexData* h = GetHexData(c->position)) selection_.hexTargets.push_back(h);
  }
  if (selection_.hexTargets.empty()) {
    const std::string key = "No city available";
    ShowMessageBox(translationManager.GetTranslation(key).value_or(key), 2.0f);
    return;
  }
  // LandAirUnit reads this to tell an airlift from an ordinary flight.
  selection_._unitActionSelected = UnitActionEnum::AirTransport;
  UpdateHexTarget();
  HideUnitActionPanel(false, false, false, false, false);
  ShowUnitActionPanelCancel();
  selection_.bEmbarkStart = true;
}

// Expects a selected unit and a target hex. An airlift puts the unit there at once and uses up its
// points, while any other landing becomes a walk through the unit's controller.
void HexWorld::LandAirUnit(HexData* target) {
  Unit* unit = selection_.unitSelected;
  HideHexTarget();
  if (selection_.unitActionPanel) selection_.unitActionPanel->Hide();
  if (selection_._unitActionSelected == UnitActionEnum::AirTransport) {
    selection_._unitActionSelected = UnitActionEnum::None;
    unit->currentAction(UnitActionEnum::None);
    // Taken off the old hex before it is added to the new one, so that it is not listed on both.
    if (unit->unitHexData) unit->unitHexData->RemoveUnit(unit);
    unit->currentMovePoints = 0;
    WorldRules::MoveUnit(unit, target->worldPosition);
    target->AddUnit(unit);
    if (_camHelper) _camHelper->MoveToPositionSlowly(HexToPixel3(target->worldPosition), 0.1f);
    SendUpdateUnit(unit);
    selection_.unitSelected = nullptr;
    Session().gameState = State::World;
  } else {
    unit->targetPosition = target->worldPosition;
    const auto path = HexPathFinder::FindPath(GetHexData(unit->position), target);
    if (path && path->Count() >= 1)
      if (UnitController* c = ControllerOf(unit)) c->MoveUnitToHex(path->GetPath());
  }
  selection_.bEmbarkStart = false;
}

// Foreign here means only another owner, whatever the diplomacy. A city counts by itself when no
// units stand in it; otherwise the first unit's owner decides, so a city garrisoned by the unit's
// own side is no target.
std::vector<HexData*> HexWorld::TargetsAround(const Unit& unit, int radius) const {
  std::vector<HexData*> out;
  for (HexData* h : GetHexDataInRadius(unit.position, radius)) {
    const bool foreignUnits = !h->units.empty() && h->units.front()->owner != unit.owner;
    const bool foreignCity = h->units.empty() && h->city && h->city->owner != unit.owner;
    if (foreignUnits || foreignCity) out.push_back(h);
  }
  return out;
}

void HexWorld::UnitAction_Attack() {
  Unit* unit = selection_.unitSelected;
  if (!unit) return;
  selection_.hexTargets = TargetsAround(*unit, 1);
  if (selection_.hexTargets.empty()) {
    HideHexTarget();
    return;
  }
  UpdateHexTarget();
  ShowUnitActionPanelCancel();
  // UnitAction_Cancel recognises a pending attack by this action and clears it again.
  unit->currentAction(UnitActionEnum::Attack);
}

void HexWorld::UnitAction_Bombarde() {
  Unit* unit = selection_.unitSelected;
  if (!unit) return;
  // The zone covers the full range and is drawn before targets are known, so it has to be hidden
  // again below when there are none.
  selection_.bombardeZone = ShowHexZone(unit->position, unit->rangedAttackDistance);
  selection_.hexTargets = TargetsAround(*unit, unit->rangedAttackDistance);
  if (!selection_.hexTargets.empty()) {
    UpdateHexTarget();
    ShowUnitActionPanelCancel();
    unit->currentAction(UnitActionEnum::Bombarde);
    return;
  }
  RestoreTransportedModels();
  HideHexZone();
  HideHexTarget();
  HideUnitActionPanelAll();
  selection_.unitSelected = nullptr;
  Session().gameState = State::World;
  const std::string key = "No Target";
  ShowMessageBox(translationManager.GetTranslation(key).value_or(key), 2.0f);
}

void HexWorld::UnitAction_Ok() {
  HideUnitActionPanelAll();
  // Kept because the calls below may change the selection, while the waiting list still needs this
  // unit.
  Unit* unit = selection_.unitSelected;
  if (selection_._unitActionSelected == UnitActionEnum::RoadTo) {
    UnitAction_RoadToOk();
  } else if (selection_._unitActionSelected == UnitActionEnum::Move) {
    // Confirming a move for cargo makes its carrier's model visible again.
    if (unit && unit->transportedInUnit && unit->transportedInUnit->mainObject)
      unit->transportedInUnit->mainObject->SetActive(true);
    selection_.bMoveStart = false;
    UnitAction_MoveOk();
    HideUnitPath();
  } else {
    // Other actions have nothing to confirm, so the unit stays on the waiting list.
    return;
  }
  if (unit) std::erase(lstUnitsNoAction, unit);
  CheckUnitsNoAction();
}

void HexWorld::UnitAction_Cancel() {
  HideUnitActionPanelAll();
  Unit* unit = selection_.unitSelected;
  // The unit's own action decides what is undone: a pending bombardment or attack is reset to
  // None, anything else is treated as an unfinished move or embarkation.
  const UnitActionEnum a = unit ? unit->currentAction() : UnitActionEnum::None;
  if (a == UnitActionEnum::Bombarde) {
    HideHexZone();
    unit->currentAction(UnitActionEnum::None);
  } else if (a == UnitActionEnum::Attack) {
    HideHexTarget();
    unit->currentAction(UnitActionEnum::None);
  } else {
    selection_.lastHexSelected = nullptr;
    selection_.bMoveStart = selection_.bEmbarkStart = false;
    HideUnitPath();
    HideHexTarget();
  }
  const bool air = unit && unit->type && unit->type->dimension == UnitDimensionEnum::Air;
  // With one-click movement, cancelling a move keeps the unit selected and goes back to its panel
  // instead of dropping the selection.
  if (unit && worldParam->oneClickUnitMovement && selection_._unitActionSelected == UnitActionEnum::Move) {
    // An aircraft gets its panel back only when onlyCancel is set; other units always do in this
    // branch.
    if (!(air && !selection_.onlyCancel)) {
      selection_._unitActionSelected = UnitActionEnum::None;
      if (unit->transportedInUnit)
        ShowTransportedUnitActionPanel();
      else
        ShowUnitActionPanel();
      ShowUnitInfo(unit);
    }
  } else {
    RestoreTransportedModels();
    selection_.unitSelected = nullptr;
    Session().gameState = State::World;
  }
  selection_._unitActionSelected = UnitActionEnum::None;
}

// Draws from hexTargets, so that list has to be filled before the call.
void HexWorld::UpdateHexTarget() {
  ShowHighlight(selection_.hexTargetObject, "HexTarget", {0.9f, 0.2f, 0.15f, 0.5f}, selection_.hexTargets);
}

void HexWorld::ShowHexTarget() {
  if (selection_.hexTargetObject) selection_.hexTargetObject->SetActive(true);
}

// Only switches the highlight off; the hexTargets list keeps its entries.
void HexWorld::HideHexTarget() {
  if (selection_.hexTargetObject) selection_.hexTargetObject->SetActive(false);
}

// Sets the points instead of adding to them, so a debt from the last step is forgotten: a unit at
// -1 with 2 move points starts again at 2. Only the user's own units are refilled here.
void HexWorld::ResetUnitMovement() {
  if (!Session().userPlayer) return;
  for (const auto& u : Session().userPlayer->units) u->currentMovePoints = static_cast<float>(u->movePoints);
}

}  // namespace tarnwick::vardo
