// Clicks on the map, the selection of units and cities, and the unit action panel.
#include <algorithm>
#include <map>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "rules/City.h"
#include "rules/ComputerPlayerHooks.h"
#include "rules/Player.h"
#include "rules/PlayerDiplomacy.h"
#include "rules/Unit.h"
#include "scene/CameraHelper.h"
#include "scene/HexWorld.h"

namespace tarnwick::vardo {

using namespace shared::game;
using shared::hex::BiomeEnum;
using shared::hex::HexData;
using shared::hex::HexPoint;
using State = Global::GameStateEnum;

namespace {

bool IsWater(const HexData* hex) {
  return hex && (hex->biome == BiomeEnum::Ocean || hex->biome == BiomeEnum::Lake);
}

// Compares pointers, so the list and the hex must both come from the same grid.
bool Contains(const std::vector<HexData*>& hexes, const HexData* hex) {
  return std::find(hexes.begin(), hexes.end(), hex) != hexes.end();
}

// A hex an attack could aim at: a foreign stack, or a foreign city without units.
bool HoldsForeign(const HexData* hex, const Player* owner) {
  if (!hex) return false;
  // The front unit answers for the whole stack, and a city is looked at only when no unit stands
  // on the hex.
  if (!hex->units.empty()) return hex->units.front()->owner != owner;
  return hex->city && hex->city->owner != owner;
}

bool IsAlly(const Player* a, const Player* b) {
  return a && b && a->GetDiplomacy(b) == DiplomacyTypeEnum::Ally;
}

}  // namespace

// Routes a click by game state and, with a unit selected, by the order being prepared: road,
// attack or bombardment, no order, embarkation, then move. Each branch returns, so the later ones
// rely on the earlier cases being ruled out; moving a branch changes what a click means.
bool HexWorld::ClickAt(HexPoint pt) {
  HexData* hex = GetHexData(pt);
  if (isEndOfTurn || !hex) return false;
  const State state = Session().gameState;
  if (state == State::World) {
    if (unitIsMoving || hex->units.empty()) return false;
    if (hex->units.front()->owner == Session().userPlayer) return SelectUnit(hex);
    // A foreign stack is only shown: its best defender gets the information and the selector,
    // while the selected unit and the game state stay as they are.
    if (Unit* best = hex->GetBestDefendingUnit(nullptr)) {
      ShowUnitInfo(best);
      if (best->mainObject) ShowSelector(best->mainObject->transform().position());
    }
    return true;
  }
  if (state == State::InCity) return true;
  if (state != State::UnitSelected || !selection_.unitSelected) return false;
  Unit* unit = selection_.unitSelected;
  // Returns true so that a branch can return it directly. The path stays drawn after a confirmed
  // road or move (false) and is hidden when one-click movement found none (true).
  auto endOfSelection = [&](bool hidePath) {
    HideUnitActionPanel(true, true, true, true, hidePath);
    selection_.unitSelected = nullptr;
    Session().gameState = State::World;
    return true;
  };

  // A road takes two clicks: the first on a hex plots the path, the second on the same hex
  // confirms it. A click on a different hex plots again, and one on the unit's own hex is ignored.
  if (selection_._unitActionSelected == UnitActionEnum::RoadTo) {
    if (hex == unit->unitHexData || hex->worldPosition == unit->position) return false;
    if (hex != selection_.lastHexSelected) {
      selection_.lastHexSelected = hex;
      UnitAction_Move_GeneratePath(hex->worldPosition);
      if (!selection_._unitPath.empty()) selection_.lastHexSelected = hex;
      return false;
    }
    UnitAction_RoadToOk();
    return endOfSelection(false);
  }
  const UnitActionEnum action = unit->currentAction();
  if (!selection_.bMoveStart && !selection_.bEmbarkStart &&
      (action == UnitActionEnum::Attack || action == UnitActionEnum::Bombarde)) {
    // A click outside the listed targets changes nothing, so the attack goes on waiting for a
    // valid one.
    if (!Contains(selection_.hexTargets, hex)) return false;
    selection_.targetBattleCity = hex->city;
    selection_.targetBattleUnit = hex->GetBestDefendingUnit(unit);
    // A defending unit goes before the city: for a garrisoned city the listener gets the unit and
    // a null city, while targetBattleCity still holds the city. The city is passed only when
    // nobody defends it.
    if (events)
      events->CombatRequested(unit, selection_.targetBattleUnit,
                              selection_.targetBattleUnit ? nullptr : selection_.targetBattleCity, action,
                              hex);
    HideUnitActionPanelAll();
    return true;
  }
  // No order is being prepared here. An empty hex leaves the selection alone, the user's own stack
  // is selected or cycled, and a foreign stack ends the selection and shows its best defender.
  if (!selection_.bMoveStart && !selection_.bEmbarkStart) {
    if (hex->units.empty()) return false;
    RestoreTransportedModels();
    if (hex->units.front()->owner == Session().userPlayer) return SelectUnit(hex);
    HideUnitActionPanelAll();
    selection_.unitSelected = nullptr;
    Session().gameState = State::World;
    if (Unit* best = hex->GetBestDefendingUnit(nullptr)) {
      ShowUnitInfo(best);
      if (best->mainObject) ShowSelector(best->mainObject->transform().position());
    }
    return false;
  }
  if (selection_.bEmbarkStart) {
    // A click off the targets is used up without effect, and the embarkation stays open.
    if (!Contains(selection_.hexTargets, hex)) return true;
    LandAirUnit(hex);
    return true;
  }
  // A unit without move points left has no destination to choose: a click on another of the
  // user's units selects that one instead of plotting a path it cannot walk.
  if (unit->currentMovePoints <= 0 && hex->worldPosition != unit->position && !hex->units.empty() &&
      hex->units.front()->owner == Session().userPlayer) {
    // The old unit's move is closed first, so its destination is not carried over to the unit
    // selected next.
    selection_.bMoveStart = false;
    selection_.lastHexSelected = nullptr;
    RestoreTransportedModels();
    return SelectUnit(hex);
  }
  // Choosing a move destination.
  if (hex == selection_.lastHexSelected) {
    // The second click on the same hex confirms the path that the first one plotted.
    UnitAction_MoveOk();
    return endOfSelection(false);
  }
  selection_.lastHexSelected = hex;
  if (hex->worldPosition == unit->position) {
    // A click on the unit's own hex drops the destination. With one-click movement it also goes on
    // to the next unit of the stack.
    selection_.lastHexSelected = nullptr;
    if (worldParam->oneClickUnitMovement) SelectUnit(hex);
    return true;
  }
  if (NeedsWarQuestion(*unit, *hex)) {
    // The hex is kept for the answer, which may come after this call has returned; no path is
    // plotted by this click. Without a listener nobody can agree, so the question counts as
    // refused.
    selection_.hexSelectedForWar = hex;
    const std::string key = "Are you sure you want to declare war ?";
    // The English sentence is itself the translation key, so it can be shown as it is when no
    // translation is found.
    const std::string text = translationManager.GetTranslation(key).value_or(key);
    if (events)
      events->YesNoAsked(
          text, [this] { DeclareWarConfirmed(); }, [this] { DeclareWarCanceled(); });
    else
      DeclareWarCanceled();
    return true;
  }
  UnitAction_Move_GeneratePath(hex->worldPosition);
  // With two-click movement the plotted path now waits for its confirming click. With one-click
  // movement a path found is ordered at once, and an empty one ends the selection.
  if (!worldParam->oneClickUnitMovement) return true;
  if (!selection_._unitPath.empty()) {
    UnitAction_MoveOk();
    return endOfSelection(false);
  }
  return endOfSelection(true);
}

// While a passenger is selected its model is shown in place of its carrier's; this swaps them
// back. It finds both through unitSelected, so it has to run before that is changed or cleared.
void HexWorld::RestoreTransportedModels() {
  if (!selection_.unitSelected || !selection_.unitSelected->transportedInUnit) return;
  if (selection_.unitSelected->mainObject) selection_.unitSelected->mainObject->SetActive(false);
  if (Unit* carrier = selection_.unitSelected->transportedInUnit; carrier->mainObject)
    carrier->mainObject->SetActive(true);
}

// A null or empty hex ends the selection and returns false. This overload does not restore a
// passenger's carrier itself.
bool HexWorld::SelectUnit(HexData* hex) {
  selection_._unitActionSelected = UnitActionEnum::None;
  if (!hex || hex->units.empty()) {
    selection_.unitSelected = nullptr;
    Session().gameState = State::World;
    HideUnitActionPanelAll();
    return false;
  }
  // Repeated clicks cycle through the stack.
  Unit* next = WorldSelection::NextInStack(hex->units, selection_.unitSelected);
  const UnitActionEnum a = next->currentAction();
  // These orders have their path looked up as well; for Move, TakeSelection does so whatever is
  // passed here.
  TakeSelection(next, a == UnitActionEnum::Defend || a == UnitActionEnum::GoForEmbark ||
                          a == UnitActionEnum::GoForDesembark || a == UnitActionEnum::Sentry);
  return true;
}

// The shared end of both SelectUnit overloads; the unit must not be null. Another player's unit is
// shown without the action panel, and the game state is left unchanged.
void HexWorld::TakeSelection(Unit* unit, bool pathToo) {
  selection_.unitSelected = unit;
  if (unit->owner != Session().userPlayer) {
    HideUnitActionPanelAll();
    ShowUnitInfo(unit);
    return;
  }
  ShowUnitActionPanel();
  Session().gameState = State::UnitSelected;
  // Cleared before the lookup, which may return nothing, so that the previous unit's path is never
  // drawn for this one.
  selection_._unitPath.clear();
  if (pathToo || unit->currentAction() == UnitActionEnum::Move)
    if (auto path = ComputerPlayerHooks().GetUnitPath(unit->owner, unit)) selection_._unitPath = *path;
  if (selection_._unitPath.empty())
    HideUnitPath();
  else
    UpdateUnitPath();
  ShowUnitInfo(unit);
  if (worldParam->oneClickUnitMovement) {
    // With one-click movement, selecting a unit starts its move order, without the Move button
    // being pressed.
    UnitAction_Move();
    selection_._unitActionSelected = UnitActionEnum::Move;
  }
}

// Takes exactly the unit given, without cycling through its stack. Null resets the chosen action
// and the passenger models but leaves unitSelected as it was.
void HexWorld::SelectUnit(Unit* unit) {
  selection_._unitActionSelected = UnitActionEnum::None;
  RestoreTransportedModels();
  if (!unit) return;
  if (unit->transportedInUnit) {
    SelectTransportedUnit(unit);
    return;
  }
  TakeSelection(unit, false);
}

void HexWorld::SelectUnitAndSeeIt(Unit* unit) {
  SelectUnit(unit);
  // The camera travels only to passengers and to the user's own units; others are selected without
  // moving the view.
  if (unit && _camHelper && unit->sceneObject &&
      (unit->transportedInUnit || unit->owner == Session().userPlayer))
    _camHelper->MovePositionToObjectSlowly(unit->sceneObject, 0.3f);
}

void HexWorld::SelectTransportedUnit(Unit* unit) {
  HideUnitActionPanelAll();
  selection_.unitSelected = unit;
  if (!unit) return;
  // The carrier's model makes way for the passenger's, so the map shows which of the two is
  // selected.
  if (unit->transportedInUnit && unit->transportedInUnit->mainObject)
    unit->transportedInUnit->mainObject->SetActive(false);
  if (unit->mainObject) unit->mainObject->SetActive(true);
  ShowTransportedUnitActionPanel();
  ShowUnitInfo(unit);
  Session().gameState = State::UnitSelected;
  if (worldParam->oneClickUnitMovement) {
    // Ends a move still open from the unit selected before, ahead of starting this one's.
    selection_.bMoveStart = false;
    UnitAction_Move();
    selection_._unitActionSelected = UnitActionEnum::Move;
  }
}

void HexWorld::UnSelectUnit() {
  // Goes first, while unitSelected still names the passenger whose carrier must reappear.
  RestoreTransportedModels();
  HideUnitActionPanelAll();
  selection_.bMoveStart = selection_.bEmbarkStart = selection_.bBombardeStart = false;
  selection_.unitSelected = nullptr;
  selection_._unitActionSelected = UnitActionEnum::None;
  Session().gameState = State::World;
}

// An action passes three tests in turn: the unit's type lists it, the move points cover its cost,
// and the place or the player allows it. Actions without a rule of their own need only have a
// button.
bool HexWorld::IsActionOffered(const Unit& unit, UnitActionEnum action) const {
  if (!unit.type) return false;
  const auto& actions = unit.type->actions;
  if (std::find(actions.begin(), actions.end(), action) == actions.end()) return false;
  // A cost of 2 refuses a unit with 1 point left. A cost of 0, or an action without a data row,
  // refuses nobody.
  if (auto row = GameData::instance ? GameData::instance->GetUnitAction(action) : nullptr)
    if (row->moveCost > 0 && unit.currentMovePoints < static_cast<float>(row->moveCost)) return false;
  HexData* here = GetHexData(unit.position);
  switch (action) {
    case UnitActionEnum::City:
      return unit.owner && ComputerPlayerHooks().SettlerCanBuild(unit.owner, unit.position);
    case UnitActionEnum::Attack:
      // One foreign neighbour is enough. Only adjacent hexes count, and they are judged by owner,
      // not by diplomacy.
      if (!here) return false;
      for (HexData* n : here->neighbors)
        if (HoldsForeign(n, unit.owner)) return true;
      return false;
    // Asks only whether the next type exists and is available to the owner. Where the unit stands
    // is left to IsUpgradeEnabled, which governs whether the button can be pressed.
    case UnitActionEnum::Upgrade: {
      if (unit.type->upgradeUnit == UnitTypeEnum::None || !unit.owner) return false;
      const auto& available = unit.owner->availableUnits;
      return std::any_of(available.begin(), available.end(),
                         [&](const auto& t) { return t && t->type == unit.type->upgradeUnit; });
    }
    case UnitActionEnum::RoadTo: {
      const Player* user = Session().userPlayer;
      const bool knowsRoads = user && std::any_of(user->terrainImprovements.begin(),
                                                  user->terrainImprovements.end(), [](const auto& t) {
                                                    return t && t->type == TerrainImprovementTypeEnum::Roads;
                                                  });
      // A land unit whose hex is ocean or lake cannot start a road; units of other dimensions can.
      return knowsRoads && !(unit.type->dimension == UnitDimensionEnum::Land && IsWater(here));
    }
    case UnitActionEnum::AirTransport:
      return here && here->city && here->city->HasBuilding(BuildingTypeEnum::Airport);
    default:
      return WorldSelection::HasButton(action);
  }
}

// Needs the unit to stand in the territory of a city owned by its own player or an ally. A hex in
// no city's territory leaves the button disabled, even though it is shown.
bool HexWorld::IsUpgradeEnabled(const Unit& unit) const {
  const HexData* here = GetHexData(unit.position);
  const City* territory = here ? here->territory.value() : nullptr;
  return territory && (territory->owner == unit.owner || IsAlly(unit.owner, territory->owner));
}

void HexWorld::ShowUnitActionPanel() {
  if (!selection_.unitSelected) return;
  Unit* unit = selection_.unitSelected;
  if (IUnitActionPanel* panel = selection_.unitActionPanel) {
    // The test captures locals by reference, so Layout has to use it before returning and must not
    // keep it. A button whose name does not parse as an action is refused.
    panel->Layout(
        [&](const std::string& name) {
          UnitActionEnum action{};
          return Parse(name, action) && IsActionOffered(*unit, action);
        },
        true);
    panel->SetInteractable("Upgrade", IsUpgradeEnabled(*unit));
  }
  selection_.onlyCancel = false;
  if (unit->mainObject) ShowSelector(unit->mainObject->transform().position());
  ExplainMissingCityAction(*unit);
}

// A settler's City order that is not offered says why, so its absence is no mystery.
void HexWorld::ExplainMissingCityAction(const Unit& unit) {
  if (!events || unit.owner != Session().userPlayer || !unit.type) return;
  const auto& actions = unit.type->actions;
  if (std::find(actions.begin(), actions.end(), UnitActionEnum::City) == actions.end() ||
      IsActionOffered(unit, UnitActionEnum::City))
    return;
  float needed = 0;
  if (auto row = GameData::instance ? GameData::instance->GetUnitAction(UnitActionEnum::City) : nullptr)
    needed = static_cast<float>(row->moveCost);
  // With a cost of 1, a settler with 0 points is told it has no move left, and one with 1 point
  // that the place is unsuitable. Without a data row the cost counts as 0, so the place is named.
  const std::string key = unit.currentMovePoints < needed ? "NoMoveLeftForCity" : "NoCityHere";
  events->MessageRequested(translationManager.GetTranslation(key).value_or(key), 4);
}

void HexWorld::ShowTransportedUnitActionPanel() {
  if (!selection_.unitSelected) return;
  Unit* unit = selection_.unitSelected;
  const bool air = unit->type && unit->type->dimension == UnitDimensionEnum::Air;
  if (IUnitActionPanel* panel = selection_.unitActionPanel)
    panel->Layout(
        [&](const std::string& name) {
          UnitActionEnum action{};
          if (!Parse(name, action)) return false;
          // A passenger is offered fewer actions: Move, Nothing and Disband, with Bombarde for air
          // units. Each must still pass IsActionOffered.
          const bool kept = action == UnitActionEnum::Move || action == UnitActionEnum::Nothing ||
                            action == UnitActionEnum::Disband || (air && action == UnitActionEnum::Bombarde);
          return kept && IsActionOffered(*unit, action);
        },
        false);
  selection_.onlyCancel = false;
  if (unit->mainObject) ShowSelector(unit->mainObject->transform().position());
}

void HexWorld::ShowUnitActionPanelCancel() {
  if (selection_.unitActionPanel) selection_.unitActionPanel->ShowOnly({"Cancel"});
  // Records that Cancel is the sole button on show; the other methods that lay out the panel reset
  // it. It is set even when there is no panel.
  selection_.onlyCancel = true;
}

void HexWorld::ShowUnitActionPanelOkCancel() {
  if (selection_.unitActionPanel) selection_.unitActionPanel->ShowOnly({"Ok", "Cancel"});
  selection_.onlyCancel = false;
}

// Clears only what is on display. The selected unit, the started orders and the game state are
// untouched, so callers reset those themselves.
void HexWorld::HideUnitActionPanel(bool selector, bool unitInfo, bool hexTarget, bool hexZone,
                                   bool unitPath) {
  if (selection_.unitActionPanel) selection_.unitActionPanel->Hide();
  if (selector) HideSelector();
  if (unitInfo && events) events->UnitInfoHidden();
  if (hexTarget) HideHexTarget();
  if (hexZone) HideHexZone();
  if (unitPath) HideUnitPath();
}

void HexWorld::ApplyUnitAction(const std::string& action) {
  if (_camHelper) _camHelper->_newTouch = false;
  // Built once, on the first call. The keys must match the button names letter for letter, and a
  // name not listed does nothing, so a new button needs an entry here.
  static const std::map<std::string, void (HexWorld::*)()> operations = {
      {"Ok", &HexWorld::UnitAction_Ok},
      {"Cancel", &HexWorld::UnitAction_Cancel},
      {"City", &HexWorld::UnitAction_City},
      {"Move", &HexWorld::UnitAction_Move},
      {"Nothing", &HexWorld::UnitAction_Nothing},
      {"Disband", &HexWorld::UnitAction_Disband},
      {"Attack", &HexWorld::UnitAction_Attack},
      {"Rest", &HexWorld::UnitAction_Rest},
      {"Bombarde", &HexWorld::UnitAction_Bombarde},
      {"Improve", &HexWorld::UnitAction_Improve},
      {"Trade", &HexWorld::UnitAction_Trade},
      {"Defend", &HexWorld::UnitAction_Defend},
      {"Alert", &HexWorld::UnitAction_Alert},
      {"AutoImprove", &HexWorld::UnitAction_AutoImprove},
      {"Upgrade", &HexWorld::UnitAction_Upgrade},
      {"Promotion", &HexWorld::UnitAction_Promotion},
      {"RoadTo", &HexWorld::UnitAction_RoadTo},
      {"Explore", &HexWorld::UnitAction_Explore},
      {"AirTransport", &HexWorld::UnitAction_AirTransport},
  };
  if (auto it = operations.find(action); it != operations.end()) (this->*(it->second))();
}

void HexWorld::ShowUnitInfo(Unit* unit) {
  if (!unit) return;
  // An exception from the listener is logged and goes no further, so the click or selection that
  // led here can finish. The first-use hint is then not taken.
  try {
    if (events) events->UnitInfoRequested(unit);
  } catch (const std::exception& e) {
    Global::WriteLog(std::string("unit information: ") + e.what());
    return;
  }
  if (unit->owner != Session().userPlayer || !unit->type) return;
  if (auto hint = selection_.TakeFirstHint(*unit->type);
      hint && hint->advisor != AdvisorTypeEnum::None && events)
    events->AdvisorEventRaised(hint->advisor, hint->event);
}

void HexWorld::ShowSelector(glm::vec3 position) {
  if (!selectorObject) return;
  // Only x and z follow the unit; the height is fixed, so the selector ignores the model's own
  // height.
  selectorObject->transform().SetPosition({position.x, 0.7f, position.z});
  selectorObject->SetActive(true);
}

void HexWorld::HideSelector() {
  if (selectorObject) selectorObject->SetActive(false);
}

void HexWorld::GoToNextUnit() {
  if (Session().gameState == State::Battle || !Session().userPlayer) return;
  const auto& units = Session().userPlayer->units;
  if (units.empty()) return;
  Unit* next = units.front().get();
  if (selection_.unitSelected) {
    // Has to happen here: unitSelected already names the next unit by the time SelectUnit restores
    // models.
    RestoreTransportedModels();
    auto at = std::find_if(units.begin(), units.end(),
                           [&](const auto& u) { return u.get() == selection_.unitSelected; });
    // Follows list order and wraps round: with units A, B and C, B leads to C and C back to A. A
    // selected unit that is not in the user's list also leads to A.
    if (at != units.end() && std::next(at) != units.end()) next = std::next(at)->get();
  }
  selection_.unitSelected = next;
  SelectUnitAndSeeIt(next);
}

void HexWorld::GoToNextUnitWithoutAction() {
  if (Session().gameState == State::Battle) return;
  HideUnitActionPanelAll();
  Player* user = Session().userPlayer;
  if (!user || user->units.empty()) {
    selection_.unitSelected = nullptr;
    Session().gameState = State::World;
    return;
  }
  // Kept aside because the selection is cleared before the search, which still needs to know where
  // to start.
  Unit* selected = selection_.unitSelected;
  if (selected) {
    RestoreTransportedModels();
    selection_.unitSelected = nullptr;
    selection_.lastHexSelected = nullptr;
    selection_.bMoveStart = selection_.bBombardeStart = false;
  }
  Unit* found = WorldSelection::NextWaiting(user->units, selected);
  if (found) {
    SelectUnitAndSeeIt(found);
  } else {
    selection_.unitSelected = nullptr;
    Session().gameState = State::World;
  }
}

void HexWorld::CheckUnitsNoAction() {
  // The notice is withdrawn only when the list is empty; while one unit still waits it stays.
  if (lstUnitsNoAction.empty() && sceneInterface)
    sceneInterface->Withdraw(shared::game::NotificationTypeEnum::UnitNoAction);
}

void HexWorld::GoFirstUnit() {
  Session().gameState = State::World;
  if (!Session().userPlayer) return;
  // Takes the first unit in list order that has no order and is not being carried. When there is
  // none, only the change to the world state remains.
  for (const auto& u : Session().userPlayer->units)
    if (u->currentAction() == UnitActionEnum::None && !u->transportedInUnit) {
      SelectUnitAndSeeIt(u.get());
      return;
    }
}

void HexWorld::SelectCity(City* city) {
  // The computer players' turn keeps the user out of every screen, a banner's or a row's too.
  if (!city || isEndOfTurn) return;
  const Player* user = Session().userPlayer;
  // The user may open their own cities and those of allies; debug mode opens the rest.
  if (city->owner != user && !IsAlly(user, city->owner) && !Global::isDebug) return;
  Session().gameState = State::InCity;
  if (_camHelper && city->cityObject) _camHelper->MovePositionToObject(city->cityObject);
  selection_.citySelected = city;
  RestoreTransportedModels();
  HideUnitActionPanelAll();
  selection_.unitSelected = nullptr;
  if (events) events->CityScreenRequested(city);
}

void HexWorld::GoOutFromCity() {
  // State and selection are reset before the listener is told, so its handler already finds the
  // game back on the map.
  Session().gameState = State::World;
  selection_.citySelected = nullptr;
  if (events) events->CityScreenCloseRequested();
}

}  // namespace tarnwick::vardo
