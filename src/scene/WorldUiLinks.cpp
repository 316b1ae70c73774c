// The world scene's side of the in-game interface's commands and links.
#include "model/Global.h"
#include "rules/Unit.h"
#include "scene/Battle.h"
#include "scene/HexWorld.h"
#include "scene/WorldBuilder.h"

namespace tarnwick::vardo {

WorldUiCommands* WorldUiCommands::Running() { return HexWorld::instance; }
WorldUiMap* WorldUiMap::Running() { return HexWorld::instance; }
WorldUiGame* WorldUiGame::Running() { return HexWorld::instance; }
WorldUiScene& WorldUiOf(HexWorld& world) { return world; }
WorldUiDebug& WorldUiDebugOf(HexWorld& world) { return world; }
WorldUiSetUp& WorldUiSetUpOf(HexWorld& world) { return world; }
HexWorld& AddWorldScene(engine::GameObject& object) { return *object.AddComponent<HexWorld>(); }

void HexWorld::UpgradeUserUnit(shared::game::Unit* unit, shared::game::UnitTypeEnum upgrade) {
  if (unit->owner == Session().userPlayer) UpdateResources();
  UpgradeUnit(unit, upgrade, false);
  HideUnitActionPanelAll();
  selection_.unitSelected = nullptr;
}

void HexWorld::RazeCity(shared::game::City* city) {
  cityToRaze = city;
  RazeCityConfirmed();
}

bool HexWorld::TakeFirstCityConstructed() {
  if (firstCityConstructed) return false;
  firstCityConstructed = true;
  return true;
}

void HexWorld::Fight(shared::game::Unit* attacker, shared::game::Unit* defender, shared::game::City* city,
                     shared::hex::HexData* targetHex, shared::game::UnitActionEnum action) {
  vardo::Fight(*this, attacker, defender, city, targetHex, action);
}

Battle& HexWorld::battle() { return Battle::Of(*this); }

void HexWorld::UpdateCameraBounds() { builder().UpdateCameraMinMax(); }
engine::GameObject* HexWorld::Water() { return builder()._waterObj; }
void HexWorld::ShowUIResources() { builder().ShowUIResources(); }
void HexWorld::HideUIResources() { builder().HideUIResources(); }
bool HexWorld::UIResourcesShown() const { return builder().showUIResources; }

void HexWorld::ReleasePanels(const ISceneInterface* panels, const shared::game::IDiplomacyHooks* diplomacy,
                             const IPartyTime* time, const WorldEvents* e, const IUnitActionPanel* panel) {
  if (panels && sceneInterface == panels) sceneInterface = nullptr;
  if (diplomacy && diplomacyInterface == diplomacy) diplomacyInterface = nullptr;
  if (time && partyTime == time) partyTime = nullptr;
  if (e && events == e) events = nullptr;
  if (panel && selection_.unitActionPanel == panel) selection_.unitActionPanel = nullptr;
}

}  // namespace tarnwick::vardo
