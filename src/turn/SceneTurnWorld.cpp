#include "turn/SceneTurnWorld.h"

#include "rules/Unit.h"
#include "scene/HexWorld.h"
#include "turn/ComputerTurn.h"

namespace tarnwick::shared::game {

namespace {
ITurnWorld* g_installed = nullptr;
}

void SceneTurnWorld::DeleteUnit(Unit* unit, Unit* /*withUnit*/, bool fromNet) {
  if (!unit) return;
  for (Unit* carried : unit->transportedUnits) ForgetUnit(carried);
  ForgetUnit(unit);
  world_.DeleteUnit(unit, fromNet);
}

void SceneTurnWorld::SetCityOwner(City* city, Player* player, bool fromNet) {
  world_.SetCityOwner(city, player, fromNet);
}

City* SceneTurnWorld::PlaceCity(hex::HexPoint pt, CivilizationAgeEnum age, int citySize,
                                const std::string& name, Player* owner) {
  return world_.PlaceCity(world_.HexToPixel3(pt), pt, age, citySize, name, owner);
}

void SceneTurnWorld::PlaceTerrainImprovement(hex::HexData* hex, TerrainImprovementTypeEnum type) {
  if (hex) world_.PlaceTerrainImprovement(hex->worldPosition, type, false);
}

void SceneTurnWorld::PlaceUrbanImprovement(hex::HexData* hex, UrbanImprovementTypeEnum type) {
  if (hex) world_.PlaceUrbanImprovement(hex->worldPosition, type, false);
}

std::vector<Unit*>& SceneTurnWorld::AttackedUnits() { return world_._attackedUnits; }

void SceneTurnWorld::Notify(const TurnNotification& n) {
  if (world_.sceneInterface)
    world_.sceneInterface->Notify(n.type, nullptr, n.city, n.fromPlayer, n.toPlayer, n.message, n.techStolen);
}

bool SceneTurnWorld::ShowEnemyActions() const {
  return world_.worldParam && world_.worldParam->showEnemyActions;
}
bool SceneTurnWorld::UnitsAnimated() const { return world_.worldParam && world_.worldParam->isUnitsAnimated; }

void SceneTurnWorld::Install() {
  SetTurnWorld(this);
  g_installed = this;
  ComputerPlayerRules::Install();
}

void SceneTurnWorld::Uninstall() {
  if (g_installed != this) return;
  SetTurnWorld(nullptr);
  g_installed = nullptr;
}

}  // namespace tarnwick::shared::game
