/*
 * Carries events from the game rules over to the scene, so the rules can change units, cities and
 * diplomacy without knowing how they are drawn. Install registers one object as the receiver, and
 * most calls are then passed on to the world, the panels or the diplomacy interface. Panels and
 * diplomacy interface may be absent, in which case their calls do nothing. The hooks for removal,
 * upgrade and change of owner do work of their own: they destroy or recolour models and clear the
 * pointers that the world and the battle still hold.
 */
#include "scene/SceneHooks.h"

#include <algorithm>

#include "engine/Mesh.h"
#include "engine/Scene.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "scene/Battle.h"
#include "scene/CameraHelper.h"
#include "scene/HexWorld.h"
#include "scene/WorldBuilder.h"
#include "scene/WorldSources.h"

namespace tarnwick::vardo {

using namespace shared::game;
using shared::hex::HexData;

// All four places keep a plain pointer to this object, so it has to live until Uninstall has run
// or others have taken its place.
void WorldSceneHooks::Install() {
  world_.SetSceneHooks(this);
  SetRulesHooks(this);
  SetDiplomacyHooks(this);
  Global::hooks = this;
}

// Each place is cleared only if it still holds this object. If the hooks of a newer world were
// installed in the meantime, taking down the old ones leaves the new ones working.
void WorldSceneHooks::Uninstall() {
  if (world_.sceneHooks() == this) world_.SetSceneHooks(nullptr);
  // The cast gives the address of the interface part of this object, which is what the registered
  // reference refers to.
  if (&RulesHooks() == static_cast<IRulesHooks*>(this)) SetRulesHooks(nullptr);
  if (&DiplomacyHooks() == static_cast<IDiplomacyHooks*>(this)) SetDiplomacyHooks(nullptr);
  if (Global::hooks == this) Global::hooks = nullptr;
}

void WorldSceneHooks::PlaceResource(HexData& hex) { world_.PlaceResource(&hex); }

void WorldSceneHooks::PlaceTerrainImprovement(HexData& hex) {
  if (hex.terrainImprovement)
    world_.PlaceTerrainImprovement(hex.worldPosition, hex.terrainImprovement->type, true);
}

void WorldSceneHooks::ClearForestToPlain(HexData& hex) { world_.ClearForestToPlain(&hex); }

void WorldSceneHooks::SetMapVisibility(int x, int y, shared::hex::HexVisibility visibility, int radius) {
  world_.SetMapVisibility(x, y, visibility, radius);
}

void WorldSceneHooks::SetMapVisibilityForParty(int x, int y, bool visible, int radius, Player* player) {
  world_.SetMapVisibilityForParty(x, y, visible, radius, player);
}

void WorldSceneHooks::UpdateCityBorders(City* city) { world_.UpdateCityBorders(city); }
void WorldSceneHooks::UpdateCitySize(City* city) { world_.UpdateCitySize(city); }
void WorldSceneHooks::UpdateCityObject(City* city, int oldSize, int newSize, bool force) {
  world_.UpdateCityObject(city, oldSize, newSize, force);
}
void WorldSceneHooks::UpdateAllCitiesObject(Player* player) { world_.UpdateAllCitiesObject(player); }
void WorldSceneHooks::UpdateResources() { world_.UpdateResources(); }
void WorldSceneHooks::PlayUnitAnimation(Unit* unit, UnitActionEnum action, Unit* targetUnit,
                                        City* targetCity) {
  Battle::Of(world_).PlayUnitAnimation(unit, action, targetUnit, targetCity);
}

void WorldSceneHooks::HideUnitActionPanel(bool selector, bool unitInfo, bool hexTarget, bool hexZone,
                                          bool unitPath) {
  world_.HideUnitActionPanel(selector, unitInfo, hexTarget, hexZone, unitPath);
}
void WorldSceneHooks::HideUnitInfo() {
  if (world_.events) world_.events->UnitInfoHidden();
}
void WorldSceneHooks::GoToNextUnitWithoutAction() { world_.GoToNextUnitWithoutAction(); }
void WorldSceneHooks::ShowUIResources() { world_.builder().ShowUIResources(); }
void WorldSceneHooks::HideUIResources() { world_.builder().HideUIResources(); }

// The panels are looked up on every call, so an interface attached or dropped later is respected.
// The result may be null and callers have to test it.
shared::game::IRulesHooks* WorldSceneHooks::Panels() const { return world_.sceneInterface; }

void WorldSceneHooks::CityNameChanged(City* city) {
  if (auto* p = Panels()) p->CityNameChanged(city);
}
void WorldSceneHooks::CityDefenseChanged(City* city) {
  if (auto* p = Panels()) p->CityDefenseChanged(city);
}
void WorldSceneHooks::CityHealthChanged(City* city) {
  if (auto* p = Panels()) p->CityHealthChanged(city);
}
void WorldSceneHooks::CityInfoChanged(City* city) {
  if (auto* p = Panels()) p->CityInfoChanged(city);
}
void WorldSceneHooks::UnitInfoChanged(Unit* unit) {
  if (auto* p = Panels()) p->UnitInfoChanged(unit);
}
void WorldSceneHooks::PlayerMet(Player* user, Player* other) {
  if (auto* p = Panels()) p->PlayerMet(user, other);
}
void WorldSceneHooks::PlayerInfoChanged(Player* player) {
  if (auto* p = Panels()) p->PlayerInfoChanged(player);
}

void WorldSceneHooks::UnitPlaced(Unit* unit, bool) {
  // The objects, and the panels' rows with them.
  world_.PlaceUnitFromUnit(unit);
}

// Removes every trace of a unit from the scene; the unit itself is not freed here. The panels are
// told first, while its objects still exist. The walkers, the two lists and the battle hold plain
// pointers, so an entry left behind could be used after the unit is gone.
void WorldSceneHooks::UnitRemoved(Unit* unit) {
  if (!unit) return;
  if (auto* p = Panels()) p->UnitRemoved(unit);
  if (unit->mainObject) world_.scene().Destroy(unit->mainObject);
  // All three pointers are cleared together, because later code such as UnitOwnerChanged tests
  // them to learn whether there is a model to work on.
  unit->mainObject = unit->sceneObject = unit->unitSymbolObject = nullptr;
  world_.walkers.Forget(unit);
  std::erase(world_.lstUnitsNoAction, unit);
  std::erase(world_._attackedUnits, unit);
  // The battle is asked to forget the unit only if the world has that component.
  if (auto* battle = world_.gameObject().GetComponent<Battle>()) battle->Forget(unit);
}

// Expects unit->owner to be the new owner already and not null, since the symbol and the colour
// are taken from it. A unit without a symbol object or a type returns early, after the panels have
// been told, and its model is not recoloured.
void WorldSceneHooks::UnitOwnerChanged(Unit* unit, Player* previous) {
  if (auto* p = Panels()) p->UnitOwnerChanged(unit, previous);
  if (!unit || !unit->unitSymbolObject || !unit->type) return;
  if (auto* r = unit->unitSymbolObject->GetComponent<engine::MeshRenderer>())
    r->SetMaterial(world_.SymbolMaterial(unit->owner, unit->type->symbol));
  if (unit->sceneObject)
    for (auto* r : unit->sceneObject->GetComponentsInChildren<engine::MeshRenderer>(true))
      if (auto m = r->material())
        m->SetColor(engine::Color(unit->owner->color.r, unit->owner->color.g, unit->owner->color.b,
                                  unit->owner->color.a));
}

// A unit that has no model is left without one; the upgrade only replaces what is already shown.
void WorldSceneHooks::UnitUpgraded(Unit* unit) {
  // The new type's model replaces the old one.
  if (!unit || !unit->mainObject) return;
  world_.scene().Destroy(unit->mainObject);
  unit->mainObject = unit->sceneObject = unit->unitSymbolObject = nullptr;
  // The hex's stack keeps its order, and a unit carried aboard stays off the hex's list.
  HexData* hex = unit->unitHexData;
  // Whether the unit is on the hex's list must be noted before PlaceUnitFromUnit, which can put it
  // there. For a carried unit this is false, and the entry is taken off again below.
  const bool listed = hex && std::find(hex->units.begin(), hex->units.end(), unit) != hex->units.end();
  world_.PlaceUnitFromUnit(unit);
  if (hex && !listed) hex->RemoveUnit(unit);
}

// Sets the model straight onto the unit's hex and keeps its present height, so only the ground
// position changes.
void WorldSceneHooks::UnitMoved(Unit* unit) {
  if (unit && unit->mainObject)
    unit->mainObject->transform().SetPosition(
        world_.HexToPixel3(unit->position, unit->mainObject->transform().position().y));
}

// Takes a city out of the scene in the same order as a unit: panels first, then objects, then the
// pointers that others keep to it.
void WorldSceneHooks::CityRemoved(City* city) {
  if (!city) return;
  if (auto* p = Panels()) p->CityRemoved(city);
  // Spies placed in a city that is gone are free again, not lost pointing at it.
  for (auto& [ownerId, spies] : city->spies)
    for (const auto& spy : spies) {
      // A spy who now belongs to another city is not touched. The rest go back to their owner with
      // no action and no turns counted; one without an owner is only dropped from the list.
      if (!spy || spy->city != city) continue;
      spy->city = nullptr;
      spy->action = SpyActionEnum::Nothing;
      spy->nbTurns = 0;
      if (spy->owner) spy->owner->freeSpies.push_back(spy);
    }
  // Cleared after the loop, since the loop is still walking these lists. Freed spies live on
  // through their owner's freeSpies.
  city->spies.clear();
  if (city->cityObject) world_.scene().Destroy(city->cityObject);
  city->cityObject = city->houseObject = city->shieldObject = nullptr;
  // A pending question about razing this city would otherwise keep pointing at it.
  if (world_.cityToRaze == city) world_.cityToRaze = nullptr;
  if (auto* battle = world_.gameObject().GetComponent<Battle>()) battle->Forget(city);
}

// The borders are redrawn before the panels hear of the change, so they react to a map that
// already shows the new owner.
void WorldSceneHooks::CityOwnerChanged(City* city, Player* previous) {
  if (city) world_.UpdateCityBorders(city);
  if (auto* p = Panels()) p->CityOwnerChanged(city, previous);
}

void WorldSceneHooks::PlaceCityShield(City* city) { world_.PlaceCityShield(city); }
void WorldSceneHooks::HideFogOfWar() { world_.HideFogOfWar(); }

void WorldSceneHooks::BarbarianVillageCaptured(City* city, Player* newOwner) {
  if (city) world_.PayVillageReward(city->position, newOwner);
}

void WorldSceneHooks::UpdateBigMap(HexData* hex) {
  if (hex && world_.events) world_.events->BigMapChanged({hex});
}

void WorldSceneHooks::DeleteUnit(Unit* unit, bool fromNet) { world_.DeleteUnit(unit, fromNet); }

void WorldSceneHooks::InitDiplomacy(Player* player1, Player* player2) {
  if (auto* d = world_.diplomacyInterface) d->InitDiplomacy(player1, player2);
}
void WorldSceneHooks::InitDiplomacy(PlayersDiplomacyProposition& prop) {
  if (auto* d = world_.diplomacyInterface) d->InitDiplomacy(prop);
}
void WorldSceneHooks::ShowDiplomacyPanel() {
  if (auto* d = world_.diplomacyInterface) d->ShowDiplomacyPanel();
}
void WorldSceneHooks::HideDiplomacyPanel() {
  if (auto* d = world_.diplomacyInterface) d->HideDiplomacyPanel();
}
void WorldSceneHooks::RefuseProposition() {
  if (auto* d = world_.diplomacyInterface) d->RefuseProposition();
}
// A carried unit's model goes back aboard as it lets go.
void WorldSceneHooks::ClearSelectedUnit() { world_.UnSelectUnit(); }
void WorldSceneHooks::AddCommercial(CommercialExchange* comm) {
  if (auto* d = world_.diplomacyInterface) d->AddCommercial(comm);
}
// Without a diplomacy interface nothing is on show, so the answer is false.
bool WorldSceneHooks::ShowsCommInfo(const CommercialExchange* comm) {
  auto* d = world_.diplomacyInterface;
  return d && d->ShowsCommInfo(comm);
}
void WorldSceneHooks::UpdateCommInfo(CommercialExchange* comm) {
  if (auto* d = world_.diplomacyInterface) d->UpdateCommInfo(comm);
}
void WorldSceneHooks::DestroyCommInfo(CommercialExchange* comm) {
  if (auto* d = world_.diplomacyInterface) d->DestroyCommInfo(comm);
}

// With no error reporting installed the log is dropped here.
void WorldSceneHooks::SendErrorLog(const ErrorLogAPI& errorLog) {
  if (ErrorReports* reports = Sources().errorReports) reports->Send(errorLog);
}

bool WorldSceneHooks::GameCrashed() { return world_.bGameCrashed; }

void WorldSceneHooks::SaveCrashedGame() {
  if (GameWriters* writers = Sources().writers) writers->SaveCrashedGame(world_);
}

void WorldSceneHooks::ClearSceneInstances() {
  // The instance is cleared only if it is this world, so one that has already taken over stays in
  // place.
  if (HexWorld::instance == &world_) HexWorld::instance = nullptr;
  CameraHelper::instance = nullptr;
}

}  // namespace tarnwick::vardo
