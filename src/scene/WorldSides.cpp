#include "scene/WorldSides.h"

#include "engine/Scene.h"
#include "engine/Time.h"
#include "scene/CameraHelper.h"
#include "scene/HexWorld.h"
#include "scene/WorldPlay.h"

namespace tarnwick::vardo {

using namespace shared::game;

TurnWorldMessages& TurnMessagesOf(HexWorld& world) { return world.sides(); }
TurnWorldFlow& TurnFlowOf(HexWorld& world) { return world.sides(); }
const TurnWorldFlow& TurnFlowOf(const HexWorld& world) { return world.sides(); }
TurnWorldObjects& TurnObjectsOf(HexWorld& world) { return world.sides(); }
const TurnWorldObjects& TurnObjectsOf(const HexWorld& world) { return world.sides(); }
SaveWorldState& SaveStateOf(HexWorld& world) { return world.sides(); }
const SaveWorldState& SaveStateOf(const HexWorld& world) { return world.sides(); }
SaveWorldBuild& SaveBuildOf(HexWorld& world) { return world.sides(); }
SaveWorldObjects& SaveObjectsOf(HexWorld& world) { return world.sides(); }

shared::hex::HexWorld& WorldSides::Map() { return world_; }
const shared::hex::HexWorld& WorldSides::Map() const { return world_; }
void WorldSides::ShowMessageBox(const std::string& text, float seconds) {
  world_.ShowMessageBox(text, seconds);
}
bool& WorldSides::FirstSpyCreated() { return world_.firstSpyCreated; }
void WorldSides::PlaceUnitFromUnit(Unit* unit) { world_.PlaceUnitFromUnit(unit); }
void WorldSides::PlaceCityFromCity(City* city) { world_.PlaceCityFromCity(city); }
void WorldSides::PlaceTerrainImprovement(shared::hex::HexPoint pt, TerrainImprovementTypeEnum type,
                                         bool fromNet) {
  world_.PlaceTerrainImprovement(pt, type, fromNet);
}
void WorldSides::PlaceUrbanImprovement(shared::hex::HexPoint pt, UrbanImprovementTypeEnum type,
                                       bool fromNet) {
  world_.PlaceUrbanImprovement(pt, type, fromNet);
}

std::vector<std::shared_ptr<AdvisorEventType>>& WorldSides::AdvisorEvents() { return world_.advisorEvents; }
ISceneInterface* WorldSides::Panels() { return world_.sceneInterface; }
void WorldSides::Run(engine::Task task) { world_.StartCoroutine(std::move(task)); }

bool WorldSides::EndingTurn() const { return world_.isEndOfTurn; }
void WorldSides::SetEndingTurn(bool ending) { world_.isEndOfTurn = ending; }
bool WorldSides::UnitMoving() const { return world_.unitIsMoving; }
IPartyTime* WorldSides::PartyTime() { return world_.partyTime; }
std::vector<Unit*>& WorldSides::IdleUnits() { return world_.lstUnitsNoAction; }
void WorldSides::ResetUnitMovement() { world_.ResetUnitMovement(); }
void WorldSides::GoFirstUnit() { world_.GoFirstUnit(); }
void WorldSides::ForgetPlayer(const Player* player) {
  if (world_.barbarianPlayer == player) world_.barbarianPlayer = nullptr;
}
void WorldSides::RestartComputerClock() { world_.onlyAIStartTime = engine::Time::time(); }
std::optional<glm::vec3> WorldSides::ViewPosition() const {
  if (!world_._camHelper) return std::nullopt;
  return world_._camHelper->transform().position();
}
void WorldSides::QuitGame() { world_.QuitGame(); }
WorldPlay* WorldSides::Play() const { return world_.play; }
void WorldSides::SetPlay(WorldPlay* play) { world_.play = play; }

engine::GameObject& WorldSides::Object() { return world_.gameObject(); }
void WorldSides::DeleteUnit(Unit* unit, Unit* withUnit, bool fromNet) {
  world_.DeleteUnit(unit, withUnit, fromNet);
}
void WorldSides::DestroyCity(City* city, bool fromNet) { world_.DestroyCity(city, fromNet); }
void WorldSides::SetCityOwner(City* city, Player* player, bool fromNet) {
  world_.SetCityOwner(city, player, fromNet);
}
City* WorldSides::PlaceCity(shared::hex::HexPoint pt, CivilizationAgeEnum age, int citySize,
                            const std::string& name, Player* owner) {
  return world_.PlaceCity(world_.HexToPixel3(pt), pt, age, citySize, name, owner);
}
void WorldSides::RotateUnit(Unit* unit, float angle) { world_.RotateUnit(unit, angle); }
UnitController* WorldSides::ControllerOf(Unit* unit) { return world_.ControllerOf(unit); }
UnitController* WorldSides::WalkerOf(const Unit* unit) const { return world_.WalkerOf(unit); }
float WorldSides::StepCost(const Unit& unit, const shared::hex::HexData& from, const shared::hex::HexData& to,
                           bool singleStep) const {
  return world_.StepCost(unit, from, to, singleStep);
}
std::vector<Unit*>& WorldSides::AttackedUnits() { return world_._attackedUnits; }
CameraHelper* WorldSides::Camera() { return world_._camHelper; }
const std::string& WorldSides::UnknownName() const { return world_.strUnknown; }

std::weak_ptr<void> WorldSides::Life() const { return world_.LifeToken(); }
std::optional<glm::vec3> WorldSides::CameraPosition() const {
  if (!world_._camObj) return std::nullopt;
  return world_._camObj->transform().position();
}
WorldSelection& WorldSides::Selection() { return world_.selection(); }
bool& WorldSides::FirstCityConstructed() { return world_.firstCityConstructed; }

WorldBuilder& WorldSides::Builder() { return world_.builder(); }
engine::Transform& WorldSides::Root() { return world_.transform(); }
void WorldSides::SetWorldSize(int cells) { world_.worldWidth = world_.worldHeight = cells; }
void WorldSides::HideEverything() { world_.HideEverything(); }
void WorldSides::StartFogOfWarAhead() { world_.StartFogOfWarAhead(); }
void WorldSides::CreateFogOfWar() { world_.CreateFogOfWar(); }
void WorldSides::SetMapVisibility(const std::vector<shared::hex::HexPoint>& pts,
                                  shared::hex::HexVisibility visibility) {
  world_.SetMapVisibility(pts, visibility);
}
void WorldSides::SetResourceYawByPlace(bool byPlace) { world_.resourceYawByPlace = byPlace; }
LoadingDisplay* WorldSides::Progress() { return world_._progress; }
void WorldSides::DropProgress() {
  if (!world_._progress) return;
  world_.scene().Destroy(&world_._progress->gameObject());
  world_._progress = nullptr;
}
engine::GameObject* WorldSides::CameraObject() { return world_._camObj; }
void WorldSides::SetInitialized() { world_.isInitialized = true; }
void WorldSides::FailWorld(std::string reason) { world_.FailWorld(std::move(reason)); }
void WorldSides::WaitForTheParty() { world_.isEndOfTurn = true; }
void WorldSides::ResumeNetworkParty() { world_.Play().ResumeNetworkParty(world_); }
WorldEvents* WorldSides::Events() { return world_.events; }

void WorldSides::PlaceBarbarianVillageFromCity(City* city) { world_.PlaceBarbarianVillageFromCity(city); }
void WorldSides::SetIdleUnits(std::vector<Unit*> units) { world_.lstUnitsNoAction = std::move(units); }
void WorldSides::UpdateResources() { world_.UpdateResources(); }
int32_t WorldSides::PartyUserId() const { return HexWorld::PartyUserId(); }

}  // namespace tarnwick::vardo
