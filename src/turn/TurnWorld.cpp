/*
 * Applies the turn's requests to the game state alone, through the rules, so that a turn can run
 * without a scene. TurnWorld() gives callers the installed world or, failing that, a static
 * default. Units, cities and plans refer to each other by raw pointers, so a removal first clears
 * what names the unit and gives up the owner's share last.
 */
#include "turn/TurnWorld.h"

#include <algorithm>

#include "model/GameData.h"
#include "model/Global.h"
#include "model/HexPathFinder.h"
#include "model/HexWorld.h"
#include "rules/City.h"
#include "rules/Diplomacy.h"
#include "rules/Player.h"
#include "rules/RulesHooks.h"
#include "rules/Tactical.h"
#include "rules/Unit.h"
#include "rules/WorldRules.h"

namespace tarnwick::shared::game {

namespace {

// Always present, so TurnWorld() can return a reference even when nothing is installed.
ITurnWorld g_stateOnly;
ITurnWorld* g_world = nullptr;

// Removes every equal entry. The value must not be a reference into the list itself, since the
// elements shift while they are compared.
template <class T>
void Erase(std::vector<T>& list, const T& value) {
  list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

}  // namespace

ITurnWorld& TurnWorld() { return g_world ? *g_world : g_stateOnly; }
void SetTurnWorld(ITurnWorld* world) { g_world = world; }

// Any move points above zero are enough for a step: a unit with 0.5 left and a cost of 2 still
// moves and ends at 0, not at -1.5.
void ITurnWorld::MoveUnitToHex(Unit* unit, hex::HexData* hex, bool /*fastMovement*/) {
  if (!unit || !hex || unit->currentMovePoints <= 0.0f) return;
  const UnitDimensionEnum dim = unit->type ? unit->type->dimension : UnitDimensionEnum::Land;
  float cost = 1.0f;
  // Only a land unit entering a hex that is neither ocean nor lake pays the land distance; other
  // steps cost 1. The distance needs the old hex, so it is worked out before the unit leaves it.
  if (dim == UnitDimensionEnum::Land && hex->biome != hex::BiomeEnum::Ocean &&
      hex->biome != hex::BiomeEnum::Lake)
    cost = static_cast<float>(hex::pathfinding::HexPathFinder::land_distance(unit->unitHexData, hex));
  unit->currentMovePoints = std::max(0.0f, unit->currentMovePoints - cost);
  if (unit->unitHexData) unit->unitHexData->RemoveUnit(unit);
  // A carried unit is not listed on the hexes its carrier crosses.
  if (!unit->transportedInUnit) hex->AddUnit(unit);
  WorldRules::MoveUnit(unit, hex->worldPosition);
}

// MoveUnitToHex is virtual, so a scene turn that falls back to this walk runs its own override;
// passing true for fastMovement keeps those steps from gliding.
void ITurnWorld::WalkUnit(Unit* unit, const std::vector<hex::HexData*>& path, bool road) {
  for (hex::HexData* hex : path) {
    if (!unit || unit->currentMovePoints <= 0.0f) break;
    MoveUnitToHex(unit, hex, true);
    // A step that did not arrive ends the walk, so no road is laid on a hex the unit never
    // reached.
    if (unit->unitHexData != hex) break;
    if (road && unit->urbanImprovement != UrbanImprovementTypeEnum::None)
      PlaceUrbanImprovement(hex, unit->urbanImprovement);
  }
}

void ITurnWorld::MoveUnit(Unit* unit, hex::HexPoint position) { WorldRules::MoveUnit(unit, position); }

void ForgetUnitInPlans(Unit* unit) {
  if (!unit) return;
  // The unit's own plan is cut in both directions before the search through the plans of all
  // players.
  if (Tactical* tac = unit->tactical) {
    Erase(tac->units, unit);
    unit->tactical = nullptr;
  }
  // Units and plans of any player may aim at it, or list it after a capture.
  for (const auto& p : vardo::Session().players) {
    for (const auto& u : p->units)
      if (u->targetUnit == unit) u->targetUnit = nullptr;
    for (const auto& tac : p->tacticals) {
      if (tac->targetUnit == unit) tac->targetUnit = nullptr;
      Erase(tac->units, unit);
    }
  }
}

// A plan can name a city twice, as its target and as its construction in progress, and both are
// cleared.
void ForgetCityInPlans(City* city) {
  if (!city) return;
  for (const auto& p : vardo::Session().players) {
    for (const auto& u : p->units)
      if (u->targetCity == city) u->targetCity = nullptr;
    for (const auto& tac : p->tacticals) {
      if (tac->targetCity == city) tac->targetCity = nullptr;
      if (tac->constructionInProgress == city) tac->constructionInProgress = nullptr;
    }
  }
}

// AttackedUnits is virtual, so this cleans the scene's list when a scene turn is running.
void ITurnWorld::ForgetUnit(Unit* unit) {
  ForgetUnitInPlans(unit);
  Erase(AttackedUnits(), unit);
}

void ITurnWorld::DeleteUnit(Unit* unit, Unit* withUnit, bool /*fromNet*/) {
  if (!unit) return;
  std::shared_ptr<Unit> keep = WorldRules::Shared(unit);  // alive until this call returns
  // Works on a copy while units are removed. Clearing transportedInUnit first keeps the nested
  // call from editing this carrier's list, which is emptied below.
  for (Unit* carried : std::vector<Unit*>(unit->transportedUnits)) {
    carried->transportedInUnit = nullptr;
    DeleteUnit(carried, withUnit, true);
  }
  // Reached once for each unit removed, carried ones included: a carrier with two units aboard
  // makes three calls with the same withUnit.
  WorldRules::RewardKill(withUnit);
  unit->transportedUnits.clear();
  if (unit->transportedInUnit) Erase(unit->transportedInUnit->transportedUnits, unit);
  unit->transportedInUnit = nullptr;
  if (unit->unitHexData) unit->unitHexData->RemoveUnit(unit);
  if (unit->origin) Erase(unit->origin->units, unit);
  ForgetUnit(unit);
  // The hook runs while the owner still lists the unit.
  RulesHooks().UnitRemoved(unit);
  // Comes last because it may drop the owner's share; keep is both the value searched for and what
  // holds the unit until the return.
  if (unit->owner && keep) Erase(unit->owner->units, keep);
}

void ITurnWorld::UpgradeUnit(Unit* unit, UnitTypeEnum upgradeUnit, bool fromNet) {
  WorldRules::UpgradeUnit(unit, upgradeUnit, fromNet);
}

void ITurnWorld::SetCityOwner(City* city, Player* player, bool fromNet) {
  WorldRules::SetCityOwner(city, player, fromNet);
}

// The age is not used here. The new city is given only those hexes within radius 1 that have no
// territory yet, so neighbours keep theirs. Null comes back without a world or an owner.
City* ITurnWorld::PlaceCity(hex::HexPoint pt, CivilizationAgeEnum /*age*/, int citySize,
                            const std::string& name, Player* owner) {
  hex::HexWorld* world = hex::HexWorld::instance;
  if (!world || !owner) return nullptr;
  std::vector<hex::HexPoint> pts;
  for (hex::HexData* h : world->GetHexDataInRadius(pt, 1))
    if (!h->territory) pts.push_back(h->worldPosition);
  auto city = std::make_shared<City>(name, owner, citySize, pt, nullptr, pts, nullptr);
  owner->AddCity(city);
  return city.get();
}

void ITurnWorld::PlaceTerrainImprovement(hex::HexData* hex, TerrainImprovementTypeEnum type) {
  if (!hex) return;
  // The resource on the hex can change which improvement results, and the hex is updated before
  // the scene hook sees it.
  hex->terrainImprovement = hex::HexWorld::GetTerrainImprovementTypeWithResource(type, hex->resourceType);
  if (hex::HexWorld* world = hex::HexWorld::instance) world->sceneHooks()->PlaceTerrainImprovement(*hex);
}

// The improvement is looked up in the game data, so nothing happens until that is loaded.
void ITurnWorld::PlaceUrbanImprovement(hex::HexData* hex, UrbanImprovementTypeEnum type) {
  if (!hex || !GameData::instance) return;
  hex->SetUrbanImprovement(GameData::instance->GetUrbanImprovement(type));
}

void ITurnWorld::ShowDiplomacy(PlayersDiplomacyProposition& prop) { WorldDiplomacy::ShowDiplomacy(prop); }

}  // namespace tarnwick::shared::game
