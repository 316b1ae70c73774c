// Move and road orders, the path shown on the map, single steps and the placing of units.
#include <algorithm>

#include "engine/Math.h"
#include "engine/Mesh.h"
#include "engine/Scene.h"
#include "model/Global.h"
#include "model/HexPathFinder.h"
#include "net/client/VardoClient.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/PlayerDiplomacy.h"
#include "rules/Unit.h"
#include "rules/WorldRules.h"
#include "scene/HexWorld.h"
#include "scene/UnitController.h"
#include "scene/UnitNet.h"

namespace tarnwick::vardo {

using namespace shared::game;
using shared::hex::BiomeEnum;
using shared::hex::HexData;
using shared::hex::HexPoint;
using shared::hex::HexVisibility;
using shared::hex::pathfinding::HexPathFinder;
using State = Global::GameStateEnum;

namespace {

// Lakes count as water just like the ocean, so a land unit entering either takes the boat model
// and pays the crossing cost.
bool IsWater(const HexData& hex) { return hex.biome == BiomeEnum::Ocean || hex.biome == BiomeEnum::Lake; }
// False for a unit without a type, so the model swaps at the end of MoveUnitToHex skip such units.
bool IsLand(const Unit& unit) { return unit.type && unit.type->dimension == UnitDimensionEnum::Land; }

}  // namespace

// Works out the price of entering `to` from `from`, picked by the unit's dimension and then
// lowered by a road or railroad on `to`. A unit without a type, or one neither naval nor land,
// pays 0. With singleStep the shoreline has no price of its own: a land unit pays the biome cost
// of the hex entered, or 1 when it ignores terrain.
float HexWorld::StepCost(const Unit& unit, const HexData& from, const HexData& to, bool singleStep) const {
  if (!unit.type) return 0.0f;
  float cost = 0.0f;
  switch (unit.type->dimension) {
    case UnitDimensionEnum::Naval:
      cost = 1.0f;
      break;
    case UnitDimensionEnum::Land: {
      const bool ignore = unit.HasAbility(UnitAbilityTypeEnum::IgnoreTerrainCost);
      // True when exactly one of the two hexes is water, so embarking and landing both count. On a
      // path that step costs 10 even for a unit that ignores terrain cost, while water to water
      // costs 1.
      const bool crossing = IsWater(from) != IsWater(to);
      if (singleStep)
        cost = ignore ? 1.0f : static_cast<float>(GetLandCostFromBiome(to.biome));
      else if (crossing)
        cost = 10.0f;
      else if (IsWater(to))
        cost = 1.0f;
      else
        cost = ignore ? 1.0f : static_cast<float>(GetLandCostFromBiome(to.biome));
      break;
    }
    default:
      return 0.0f;
  }
  if (to.urbanImprovement) {
    // Only the hex entered matters, not the one left. With a roadRatio of 2, a step costing 3
    // comes to 1.5, and a crossing onto a road hex to 5. The test for a ratio above 0 keeps the
    // division valid.
    if (to.urbanImprovement->type == UrbanImprovementTypeEnum::Roads && roadRatio > 0) cost /= roadRatio;
    if (to.urbanImprovement->type == UrbanImprovementTypeEnum::Railroads && railRoadRatio > 0)
      cost /= railRoadRatio;
  }
  return cost;
}

// Starts a move order. An air unit gets a set of landing hexes to pick from, and other units go
// into bMoveStart, where a path is chosen later. When an air unit has nowhere to land, the outcome
// depends on oneClickUnitMovement and onlyCancel: the unit is deselected with a message, only the
// message appears, or the unit's action panel comes back.
void HexWorld::UnitAction_Move() {
  Unit* unit = selection_.unitSelected;
  if (!unit) return;
  if (unit->type && unit->type->dimension == UnitDimensionEnum::Air) {
    selection_.hexTargets.clear();
    // The cast drops the fraction of the move points: an air unit with 3.5 points left looks for
    // landing places within radius 3.
    selection_.bombardeZone = GetHexDataInRadius(unit->position, static_cast<int>(unit->currentMovePoints));
    for (size_t i = 1; i < selection_.bombardeZone.size(); ++i) {
      HexData* h = selection_.bombardeZone[i];
      bool landing = false;
      // On a city hex only the city's owner decides, the same player or an ally. Units standing in
      // that city are not looked at as carriers.
      if (h->city) {
        landing = h->city->owner == unit->owner ||
                  (unit->owner && unit->owner->GetDiplomacy(h->city->owner) == DiplomacyTypeEnum::Ally);
      } else {
        for (Unit* c : h->units) {
          // A carrier must belong to the same player and have room: with a transportCapacity of 2
          // and two units aboard it is passed over. Its type must also accept the unit, either by
          // dimension or by unit type.
          if (c->owner != unit->owner || !c->type || c->transportCapacity <= 0 ||
              static_cast<int>(c->transportedUnits.size()) >= c->transportCapacity)
            continue;
          const auto& dims = c->type->transportUnitDimensions;
          const auto& types = c->type->transportUnitTypes;
          if (std::find(dims.begin(), dims.end(), unit->type->dimension) != dims.end() ||
              std::find(types.begin(), types.end(), unit->type->type) != types.end())
            landing = true;
        }
      }
      if (landing) selection_.hexTargets.push_back(h);
    }
    if (!selection_.hexTargets.empty()) {
      UpdateHexTarget();
      HideUnitActionPanel(false, false, false, false, false);
      ShowUnitActionPanelCancel();
      // Marks that a target hex is being picked for landing. LandAirUnit and UnitAction_Cancel
      // reset it.
      selection_.bEmbarkStart = true;
      return;
    }
    const std::string key = "No Transport Available";
    const std::string text = translationManager.GetTranslation(key).value_or(key);
    if (!worldParam->oneClickUnitMovement) {
      RestoreTransportedModels();
      HideUnitActionPanelAll();
      selection_.unitSelected = nullptr;
      Session().gameState = State::World;
      ShowMessageBox(text, 2.0f);
    } else if (selection_.onlyCancel) {
      ShowMessageBox(text, 2.0f);
    } else {
      ShowUnitActionPanel();
    }
    return;
  }
  selection_.bMoveStart = true;
  HideUnitActionPanel(false, false, true, true, false);
  if (worldParam->oneClickUnitMovement) {
    ShowUnitActionPanelCancel();
    if (!selection_._unitPath.empty()) UpdateUnitPath();
  }
}

void HexWorld::UnitAction_RoadTo() {
  // Set before any path exists: UnitAction_Move_GeneratePath leaves RoadTo in place, and
  // UnitAction_Ok reads it to build a road instead of walking.
  selection_._unitActionSelected = UnitActionEnum::RoadTo;
  HideUnitActionPanel(false, false, true, true, true);
  ShowUnitActionPanelCancel();
}

// Tells whether entering the hex needs a declaration of war first. Unowned land, the unit's own
// land and land of a player already at war never do. With open borders, a friend's field gives
// false, but the hex of that friend's city still gives true, because the city test comes before
// the border test.
bool HexWorld::NeedsWarQuestion(const Unit& unit, const HexData& hex) const {
  const City* territory = hex.territory;
  if (!territory || !territory->owner || territory->owner == unit.owner || !unit.owner) return false;
  const PlayerDiplomacy* d = unit.owner->GetPlayerDiplomacy(territory->owner);
  // No diplomacy record between the two counts as None, which is not war, so the question can
  // still arise.
  const DiplomacyTypeEnum relation = d ? d->diplomacy : DiplomacyTypeEnum::None;
  if (relation == DiplomacyTypeEnum::War) return false;
  if (hex.city) return hex.city->owner && hex.city->owner->control != PlayerControlEnum::Barbarian;
  return !(d && d->openBorders);
}

// Declares war on the owner of the hex's territory and then plans the move there, so that the path
// is searched under the new relation.
void HexWorld::DeclareWarConfirmed() {
  Unit* unit = selection_.unitSelected;
  HexData* hex = selection_.hexSelectedForWar;
  if (unit && unit->owner && hex && hex->territory && hex->territory->owner)
    unit->owner->SetDiplomacy(hex->territory->owner, DiplomacyTypeEnum::War, false);
  // Has to come before the path is generated, because UnitAction_Move_GeneratePath sets the state
  // to World when no unit is selected, and that result must stand.
  Session().gameState = State::UnitSelected;
  if (hex) UnitAction_Move_GeneratePath(hex->worldPosition);
  selection_.bMoveStart = false;
  selection_.hexSelectedForWar = nullptr;
}

void HexWorld::DeclareWarCanceled() {
  selection_.bMoveStart = false;
  HideUnitActionPanelAll();
  Session().gameState = State::World;
  selection_.unitSelected = nullptr;
  selection_.hexSelectedForWar = nullptr;
}

// Finds a path for the selected unit, keeps it in _unitPath for the confirming click or Ok, and
// shows it with the Ok and Cancel buttons. Nothing moves here. The finder depends on the
// dimension, and units that are neither land nor naval get no path.
void HexWorld::UnitAction_Move_GeneratePath(HexPoint destination) {
  Unit* unit = selection_.unitSelected;
  if (!unit) {
    selection_.lastHexSelected = nullptr;
    selection_.bMoveStart = false;
    Session().gameState = State::World;
    HideUnitPath();
    return;
  }
  HexData* start = GetHexData(unit->position);
  HexData* goal = GetHexData(destination);
  shared::hex::pathfinding::PathPtr path;
  if (!unit->type) return;
  if (unit->type->dimension == UnitDimensionEnum::Land)
    path = HexPathFinder::FindLandPath(start, goal, unit);
  else if (unit->type->dimension == UnitDimensionEnum::Naval)
    path = HexPathFinder::FindWaterPath(start, goal, unit);
  else {
    selection_.lastHexSelected = nullptr;
    return;
  }
  std::vector<HexData*> hexes = path ? path->GetPath() : std::vector<HexData*>{};
  // A path of one hex is only the starting place, so it holds no step to take.
  if (hexes.size() < 2) {
    // A second click then asks again instead of confirming.
    selection_.lastHexSelected = nullptr;
    return;
  }
  // The first hex is the start and is dropped, so _unitPath holds steps only: a path A, B, C is
  // stored as B, C.
  selection_._unitPath.assign(hexes.begin() + 1, hexes.end());
  UpdateUnitPath();
  // A pending road order survives here. Otherwise UnitAction_Ok would turn it into a plain walk.
  if (selection_._unitActionSelected != UnitActionEnum::RoadTo)
    selection_._unitActionSelected = UnitActionEnum::Move;
  HideUnitActionPanel(false, false, false, false, false);
  ShowUnitActionPanelOkCancel();
  if (worldParam->oneClickUnitMovement) {
    ShowUnitInfo(unit);
    ShowUnitPath();
  }
}

// Carries out the planned walk, at once through FastMove or frame by frame through the unit's
// controller, and then takes the unit off the list of those waiting for orders.
void HexWorld::UnitAction_MoveOk() {
  Unit* unit = selection_.unitSelected;
  if (!unit) return;
  unit->currentAction(UnitActionEnum::Move);
  if (!selection_._unitPath.empty()) {
    // Set before the move starts, because FastMove compares each hex with targetPosition to stop
    // short of an enemy at the goal.
    unit->targetPosition = selection_._unitPath.back()->worldPosition;
    if (selection_.bFastUnitMovement)
      FastMove(unit, selection_._unitPath);
    else if (UnitController* c = ControllerOf(unit))
      c->MoveUnitToHex(selection_._unitPath);
  }
  // The last step may cost more than what is left, since a step needs only some points above 0.
  // With 1 point left and a step costing 3 the balance is -2, brought back to 0 here.
  if (unit->currentMovePoints < 0) unit->currentMovePoints = 0;
  // The carrier's model is made active again now that its passenger has its order.
  if (unit->transportedInUnit && unit->transportedInUnit->mainObject)
    unit->transportedInUnit->mainObject->SetActive(true);
  std::erase(lstUnitsNoAction, unit);
  CheckUnitsNoAction();
  selection_.lastHexSelected = nullptr;
  selection_.bMoveStart = false;
  Session().gameState = State::World;
}

void HexWorld::UnitAction_RoadToOk() {
  Unit* unit = selection_.unitSelected;
  if (!unit) return;
  if (UnitController* c = ControllerOf(unit)) c->RoadToHex(selection_._unitPath);
  std::erase(lstUnitsNoAction, unit);
  CheckUnitsNoAction();
  selection_.lastHexSelected = nullptr;
  Session().gameState = State::World;
  // Sent last, so that the message goes out after RoadToHex has dealt with the order.
  SendUpdateUnit(unit);
}

// Walks the whole path in one call, paying and sending each step through MoveUnit, until the
// points run out or an enemy holds the goal. The unit is off its hex's list during the walk and is
// put on the list of the last hex reached, so the hexes passed never list it.
void HexWorld::FastMove(Unit* unit, const std::vector<HexData*>& path) {
  if (unit->unitHexData) unit->unitHexData->RemoveUnit(unit);
  HexData* at = GetHexData(unit->position);
  for (HexData* h : path) {
    if (unit->currentMovePoints <= 0) break;
    // Only the goal hex is checked for an enemy. A city's owner counts before the first unit
    // standing there, and at war the unit stops one hex short with the order Nothing.
    if (unit->targetPosition && *unit->targetPosition == h->worldPosition && unit->owner) {
      const Player* other =
          h->city ? h->city->owner : (!h->units.empty() ? h->units.front()->owner : nullptr);
      if (other && unit->owner->GetDiplomacy(other) == DiplomacyTypeEnum::War) {
        unit->currentAction(UnitActionEnum::Nothing);
        break;
      }
    }
    // Paid from the hex just left, so `at` must follow every step. A unit with 2 points facing
    // steps of 1, 3 and 1 goes to 1, then to -2, and stops before the third.
    unit->currentMovePoints -= StepCost(*unit, *at, *h, false);
    RotateUnit(unit, GetAngleBetweenHex(at, h));
    MoveUnit(unit, h->worldPosition);
    if (unit->owner == Session().userPlayer)
      SetMapVisibility(h->worldPosition.x, h->worldPosition.y, HexVisibility::Visible,
                       unit->distanceVisibility);
    at = h;
  }
  if (at) at->AddUnit(unit);
}

// Shows a set of hexes as one coloured mesh. The object is made on the first call and kept through
// the reference, so name and colour count only then, and later calls just replace the mesh and
// make it visible again.
void HexWorld::ShowHighlight(engine::GameObject*& object, const char* name, engine::Color color,
                             const std::vector<HexData*>& hexes) {
  if (!object) {
    object = scene().CreateGameObject(name, &transform());
    object->AddComponent<engine::MeshFilter>();
    auto material = std::make_shared<engine::Material>("UnlitTransparent");
    material->SetColor(color);
    object->AddComponent<engine::MeshRenderer>()->SetMaterial(material);
  }
  object->GetComponent<engine::MeshFilter>()->mesh = BuildHexTargetMesh(hexes);
  object->SetActive(true);
}

void HexWorld::UpdateUnitPath() {
  ShowHighlight(selection_.unitPathObject, "UnitPath", {1.0f, 0.85f, 0.2f, 0.55f}, selection_._unitPath);
}

void HexWorld::ShowUnitPath() {
  if (selection_.unitPathObject) selection_.unitPathObject->SetActive(true);
}

void HexWorld::HideUnitPath() {
  if (selection_.unitPathObject) selection_.unitPathObject->SetActive(false);
}

// Builds one flat mesh for all the hexes, with six corners and four triangles each. Corners are
// not shared between neighbours, so each hex carries the whole texture. An empty list gives an
// empty mesh.
std::shared_ptr<engine::Mesh> HexWorld::BuildHexTargetMesh(const std::vector<HexData*>& hexes) const {
  std::vector<glm::vec3> vertices, normals;
  std::vector<glm::vec2> uv;
  std::vector<int> triangles;
  const float s = _tile_s, sm = _tile_s_med, wm = _tile_w_med;
  for (size_t i = 0; i < hexes.size(); ++i) {
    const glm::vec3 c = HexToPixel3(hexes[i]->worldPosition);
    // Index of the hex's first corner: the third hex, i = 2, starts at vertex 12.
    const int b = static_cast<int>(6 * i);
    const glm::vec2 at[6] = {{c.x, c.z + s}, {c.x + wm, c.z + sm}, {c.x + wm, c.z - sm},
                             {c.x, c.z - s}, {c.x - wm, c.z - sm}, {c.x - wm, c.z + sm}};
    const glm::vec2 tex[6] = {{0.5f, 1}, {1, 0.75f}, {1, 0.25f}, {0.5f, 0}, {0, 0.25f}, {0, 0.75f}};
    for (int k = 0; k < 6; ++k) {
      vertices.push_back({at[k].x, 0.1f, at[k].y});
      normals.push_back({0, 1, 0});
      uv.push_back(tex[k]);
    }
    // The corners run from the top, clockwise as seen with x to the right and z up. The four
    // triangles keep that same winding, so they all face the same way, and together they cover the
    // hexagon without overlap.
    for (int t : {0, 1, 2, 0, 2, 5, 5, 2, 3, 5, 3, 4}) triangles.push_back(b + t);
  }
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->SetVertices(std::move(vertices));
  mesh->SetNormals(std::move(normals));
  mesh->SetUV(std::move(uv));
  mesh->SetTriangles(std::move(triangles));
  return mesh;
}

// Takes a single step to `direction`, which the caller must have checked: neither distance nor
// terrain is tested. With animation on, the controller gets a path of one hex and does the rest.
// Otherwise the step is made here, followed by visibility, first contacts, attack orders for a
// computer player's target, and the change between land and boat model.
void HexWorld::MoveUnitToHex(Unit* unit, HexData* direction, bool fastMovement) {
  if (!unit || !direction || unit->currentMovePoints <= 0) return;
  if (worldParam->isUnitsAnimated && !fastMovement) {
    selection_.unitSelectedForAnimation = unit;
    if (UnitController* c = ControllerOf(unit)) c->MoveUnitToHex({direction});
    return;
  }
  HexData* from = GetHexData(unit->position);
  if (unit->unitHexData) unit->unitHexData->RemoveUnit(unit);
  if (from) unit->currentMovePoints -= StepCost(*unit, *from, *direction, true);
  RotateUnit(unit, GetAngleBetweenHex(from, direction));
  MoveUnit(unit, direction->worldPosition);
  const HexPoint pt = direction->worldPosition;
  if (unit->owner == Session().userPlayer)
    SetMapVisibility(pt.x, pt.y, HexVisibility::Visible, unit->distanceVisibility);
  // A party is set only for this device's own record of its user.
  const shared::net::VardoClient* client = shared::net::VardoClient::current;
  if (unit->owner && client && client->PartyOf(*unit->owner))
    SetMapVisibilityForParty(pt.x, pt.y, true, unit->distanceVisibility, unit->owner);
  // First contact: only the relation Unknown becomes None, so an existing war or alliance is left
  // alone. It reads unit->owner without a test, so the loop below leaves early for a unit without
  // an owner.
  auto meet = [&](Player* other) {
    if (other && other != unit->owner && unit->owner->GetDiplomacy(other) == DiplomacyTypeEnum::Unknown)
      unit->owner->SetDiplomacy(other, DiplomacyTypeEnum::None, false);
  };
  for (HexData* h : GetHexDataInRadius(pt, unit->distanceVisibility)) {
    if (!unit->owner) break;
    // A hex without units can still bring a meeting, through the owner of its territory.
    if (h->units.empty()) {
      if (h->territory) meet(h->territory->owner);
      continue;
    }
    Player* other = h->units.front()->owner;
    if (other == unit->owner) continue;
    if (unit->owner == Session().userPlayer) {
      meet(other);
    } else if (unit->targetUnit) {
      if (std::find(h->units.begin(), h->units.end(), unit->targetUnit) != h->units.end()) {
        const int d = unit->position.DistanceTo(unit->targetUnit->position);
        // Once the target is within reach, the order is set for the attack to follow. A unit
        // without ranged attack needs distance 1, and one with rangedAttackDistance 2 gets
        // Bombarde at distance 1 or 2.
        if (unit->rangedAttack <= 0 && d == 1) unit->currentAction(UnitActionEnum::Attack);
        if (unit->rangedAttack > 0 && d <= unit->rangedAttackDistance)
          unit->currentAction(UnitActionEnum::Bombarde);
      }
    } else if (unit->targetCity) {
      if (h->city == unit->targetCity) {
        const int d = unit->position.DistanceTo(unit->targetCity->position);
        if (unit->rangedAttack <= 0 && d == 1) unit->currentAction(UnitActionEnum::Attack);
        if (unit->rangedAttack > 0 && d <= unit->rangedAttackDistance)
          unit->currentAction(UnitActionEnum::Bombarde);
      }
    } else {
      meet(other);
    }
  }
  direction->AddUnit(unit);
  if (IsLand(*unit)) {
    // The model's name tells which form the unit has now, so a step from water to water or from
    // land to land swaps nothing.
    if (!IsWater(*direction) && IsBoat(*unit)) ChangeNavalUnitToLandUnit(unit);
    if (IsWater(*direction) && !IsBoat(*unit)) ChangeLandUnitToNavalUnit(unit);
  }
}

void HexWorld::MoveUnit(Unit* unit, HexPoint pt) {
  if (!unit) return;
  // The rules place the unit first, and only then is the step sent. A carried unit's own move is
  // not sent.
  WorldRules::MoveUnit(unit, pt);
  // The computer players' moves too, from the device that plays them.
  if (PlayedHere(*unit) && !unit->transportedInUnit) SendMoveUnit(unit, {pt});
}

// Stores the heading even for a unit without a model, then turns the model around the vertical
// axis only. The model's resting rotation is added, so a base of 90 and an angle of 60 give 150.
void HexWorld::RotateUnit(Unit* unit, float angle) {
  if (!unit) return;
  unit->angle = angle;
  if (!unit->sceneObject || !unit->type) return;
  // The steps above turn the unit before they move it, so this is the hex being left. It matches
  // the model still shown, which is swapped only after the move.
  const HexData* at = GetHexData(unit->position);
  const bool afloat = unit->type->dimension == UnitDimensionEnum::Land && at && IsWater(*at);
  glm::vec3 euler = engine::EulerAngles(unit->sceneObject->transform().localRotation());
  euler.y = (afloat ? landNavalRotation.y : unit->type->baseRotation.y) + angle;
  unit->sceneObject->transform().SetLocalRotation(engine::Euler(euler));
}

// The name of the model object is the only record of the boat form, so both Change methods must
// set it. A unit without a model is never a boat.
bool HexWorld::IsBoat(const Unit& unit) const {
  return unit.sceneObject && unit.sceneObject->name() == "LandNaval";
}

// Replaces the land model with the boat and keeps the heading, by taking off the land model's base
// rotation and adding the boat's. A model at 150 with a base of 90 heads 60, so a boat with a base
// of 180 is turned to 240.
void HexWorld::ChangeLandUnitToNavalUnit(Unit* unit) {
  if (!unit || !unit->sceneObject || !unit->mainObject || !unit->type) return;
  if (landNavalModel.empty() || !engine::Prefabs::Exists(landNavalModel)) {
    // Without a boat the unit keeps its own model, which still counts as the boat.
    unit->sceneObject->SetName("LandNaval");
    return;
  }
  const float h = engine::EulerAngles(unit->sceneObject->transform().localRotation()).y;
  engine::GameObject* boat = NewUnitModel(*unit, *unit->mainObject, landNavalModel, "LandNaval", 1.0f);
  boat->SetName("LandNaval");
  boat->transform().SetLocalRotation(engine::Euler(
      {landNavalRotation.x, landNavalRotation.y + h - unit->type->baseRotation.y, landNavalRotation.z}));
  // The old model goes only after its rotation has been read, and sceneObject is pointed at the
  // new one straight away, so nothing is left holding the destroyed object.
  scene().DestroyImmediate(unit->sceneObject);
  unit->sceneObject = boat;
}

// The reverse of ChangeLandUnitToNavalUnit: a boat at 240 with a base of 180 heads 60, and a land
// base of 90 gives 150 again.
void HexWorld::ChangeNavalUnitToLandUnit(Unit* unit) {
  if (!unit || !unit->sceneObject || !unit->mainObject || !unit->type) return;
  const UnitType& type = *unit->type;
  if (landNavalModel.empty() || !engine::Prefabs::Exists(landNavalModel)) {
    // Giving back the type's name is enough to make IsBoat false, as the model itself was never
    // changed.
    unit->sceneObject->SetName(type.name);
    return;
  }
  const float h = engine::EulerAngles(unit->sceneObject->transform().localRotation()).y;
  engine::GameObject* model = NewUnitModel(*unit, *unit->mainObject, type.unitObject(), type.name, type.scale);
  model->transform().SetLocalRotation(
      engine::Euler({type.baseRotation.x, h - landNavalRotation.y + type.baseRotation.y, type.baseRotation.z}));
  scene().DestroyImmediate(unit->sceneObject);
  unit->sceneObject = model;
}

// Gives the unit's controller, made on first use and kept in walkers, so one unit does not get a
// second. A unit without a main object gets a bare Walker object to carry it. The result is null
// only for a null unit.
UnitController* HexWorld::ControllerOf(Unit* unit) {
  if (!unit) return nullptr;
  if (UnitController* c = walkers.Find(unit)) return c;
  engine::GameObject* host = unit->mainObject;
  if (!host) host = scene().CreateGameObject("Walker", &transform());
  auto* c = host->AddComponent<UnitController>();
  c->Attach(unit, *this);
  walkers.Set(unit, c);
  return c;
}

}  // namespace tarnwick::vardo
