/*
 * Carries out the turn's requests on the live scene by handing them to its map objects, battle,
 * camera and panels, and falls back to the state-only base class for walks without a walker.
 * Attach builds the turn inside a component of the world's object, installs it as the global turn
 * world and makes the component the world's play. That component's OnDestroy takes the same links
 * down again before the turn is freed. Steps shown to the user share one time allowance, counted
 * per turn number.
 */
#include "turn/SceneTurnWorld.h"

#include <memory>

#include "model/Global.h"
#include "model/HexWorld.h"
#include "rules/Unit.h"
#include "scene/Battle.h"
#include "scene/CameraHelper.h"
#include "scene/SceneInterface.h"
#include "scene/TurnWorldFlow.h"
#include "scene/TurnWorldObjects.h"
#include "scene/UnitController.h"
#include "scene/UnitNet.h"
#include "scene/WorldPlay.h"
#include "turn/ComputerTurn.h"
#include "turn/LocalTurn.h"
#include "turn/NetParty.h"
#include "turn/TurnDisplay.h"

namespace tarnwick::shared::game {

namespace {
// The turn installed last. Uninstall compares itself with it, so a turn that goes late does not
// remove its successor.
ITurnWorld* g_installed = nullptr;
// The camera's glide toward what the turn shows.
constexpr float kCameraSpeed = 0.1f;
// A shown step of a computer unit: quick, yet a player can follow it from hex to hex; and how
// long the shown steps of one end of turn may hold it altogether.
constexpr double kShownStepSeconds = 0.25;
constexpr double kShownMovesSecondsPerTurn = 2.0;
}  // namespace

// Keeps references only, so the world must outlive this object; the holder component on the
// world's object sees to that.
SceneTurnWorld::SceneTurnWorld(vardo::HexWorld& world)
    : world_(world), objects_(vardo::TurnObjectsOf(world)), messages_(vardo::TurnMessagesOf(world)) {}

// Does not call the base version. Plans, targets and the attacked list hold raw pointers, so they
// are purged here before the scene removes the unit.
void SceneTurnWorld::DeleteUnit(Unit* unit, Unit* withUnit, bool fromNet) {
  if (!unit) return;
  // ForgetUnit leaves transportedUnits alone, so this list can be walked without a copy.
  for (Unit* carried : unit->transportedUnits) ForgetUnit(carried);
  ForgetUnit(unit);
  // The scene's own removal: the killer's reward, the messages to the other devices of a party.
  objects_.DeleteUnit(unit, withUnit, fromNet);
}

void SceneTurnWorld::WalkUnit(Unit* unit, const std::vector<hex::HexData*>& path, bool road) {
  if (!unit || path.empty()) return;
  // A unit without a model, or without a controller, still has to move: it takes the base class's
  // immediate steps.
  UnitController* walker = unit->mainObject ? objects_.ControllerOf(unit) : nullptr;
  if (!walker) return ITurnWorld::WalkUnit(unit, path, road);
  if (road)
    walker->RoadToHex(path);
  else
    walker->MoveUnitToHex(path);
}

void SceneTurnWorld::MoveUnitToHex(Unit* unit, hex::HexData* hex, bool fastMovement) {
  // Read before the base class moves the unit, because the glide has to start at the old place.
  // The zero vector stands for a unit without a model, which returns before it is used.
  const glm::vec3 from = unit && unit->mainObject ? unit->mainObject->transform().position() : glm::vec3(0);
  ITurnWorld::MoveUnitToHex(unit, hex, fastMovement);
  // A step made here, without a walk, reaches the other devices of a party as a walk of one hex.
  if (unit && hex && unit->unitHexData == hex && !unit->transportedInUnit && vardo::PlayedHere(*unit))
    vardo::SendMoveUnit(unit, {hex->worldPosition});
  // The base class refuses a step when no move points are left; the unit is then not on the wanted
  // hex and there is nothing to glide.
  if (fastMovement || !unit || !unit->mainObject || !UnitsAnimated() || unit->unitHexData != hex) return;
  UnitController* walker = objects_.ControllerOf(unit);
  if (!walker) return;
  // The allowance starts afresh with the first shown step of a new turn number; -1 at the start
  // makes the first turn count as new.
  if (shownTurn_ != vardo::Session().turnNumber) {
    shownTurn_ = vardo::Session().turnNumber;
    shownSeconds_ = 0;
  }
  // Tested before the step is added: the total runs 0, 0.25 and so on up to 1.75, which lets eight
  // steps glide, and the ninth finds 2.0 and stays an immediate move.
  if (shownSeconds_ >= kShownMovesSecondsPerTurn) return;
  shownSeconds_ += kShownStepSeconds;
  walker->ShowStep(from, static_cast<float>(kShownStepSeconds));
}

// A walk and a glide both count as moving, so a caller that polls this waits for either.
bool SceneTurnWorld::IsMoving(Unit* unit) {
  const UnitController* walker = objects_.WalkerOf(unit);
  return walker && (walker->isMoving || walker->showingStep());
}

// With no camera, or a disabled one, the view stays where it is.
void SceneTurnWorld::LookAt(const hex::HexPoint& pt) {
  if (vardo::CameraHelper* camera = objects_.Camera(); camera && camera->enabled())
    camera->MoveToPositionSlowly(objects_.Map().HexToPixel3(pt), kCameraSpeed);
}

void SceneTurnWorld::ShowWaitingMessage(const std::string& text) { TurnDisplay().ShowWaitingMessage(text); }

void SceneTurnWorld::SetCityOwner(City* city, Player* player, bool fromNet) {
  objects_.SetCityOwner(city, player, fromNet);
}

City* SceneTurnWorld::PlaceCity(hex::HexPoint pt, CivilizationAgeEnum age, int citySize,
                                const std::string& name, Player* owner) {
  return objects_.PlaceCity(pt, age, citySize, name, owner);
}

void SceneTurnWorld::PlaceTerrainImprovement(hex::HexData* hex, TerrainImprovementTypeEnum type) {
  if (hex) objects_.PlaceTerrainImprovement(hex->worldPosition, type, false);
}

void SceneTurnWorld::PlaceUrbanImprovement(hex::HexData* hex, UrbanImprovementTypeEnum type) {
  if (hex) objects_.PlaceUrbanImprovement(hex->worldPosition, type, false);
}

std::vector<Unit*>& SceneTurnWorld::AttackedUnits() { return objects_.AttackedUnits(); }

// Without panels the notification is dropped, not kept for later.
void SceneTurnWorld::Notify(const TurnNotification& n) {
  if (vardo::ISceneInterface* panels = messages_.Panels())
    panels->Notify(n.type, n.unit, n.city, n.fromPlayer, n.toPlayer, n.message, n.techStolen);
}

bool SceneTurnWorld::ShowEnemyActions() const {
  const auto& param = objects_.Map().worldParam;
  return param && param->showEnemyActions;
}
bool SceneTurnWorld::UnitsAnimated() const {
  const auto& param = objects_.Map().worldParam;
  return param && param->isUnitsAnimated;
}

namespace {
// The turn layer's side of playing on the world, for as long as the world's object lives.
class TurnWorldHolder : public engine::Component, public vardo::WorldPlay {
 public:
  // Owned here, so the turn lives as long as this component unless OnDestroy frees it first.
  std::unique_ptr<SceneTurnWorld> turn;
  // Not owned, and null until Attach has filled it in.
  vardo::TurnWorldFlow* world = nullptr;
  // A game of computers only ends its turns by itself.
  void EndTurn(vardo::HexWorld& w) override { DoEndOfTurn(w); }
  void StartNetworkParty(vardo::HexWorld& w) override {
    if (auto* party = vardo::TurnObjectsOf(w).Object().GetComponent<NetParty>()) party->StartParty();
  }
  void ResumeNetworkParty(vardo::HexWorld& w) override {
    if (auto* party = vardo::TurnObjectsOf(w).Object().GetComponent<NetParty>()) party->ResumeParty();
  }
  // The order matters: the flow lets go of this component first, and only if it still points here;
  // then the turn is uninstalled while it is alive. Freeing it first would leave TurnWorld() with
  // a dangling pointer.
  void OnDestroy() override {
    if (world && world->Play() == this) world->SetPlay(nullptr);
    if (turn) turn->Uninstall();
    turn.reset();
  }
};
}  // namespace

// The pointer returned is borrowed from the holder. Attaching a second world replaces the global
// turn, and the first holder's later Uninstall then changes nothing.
SceneTurnWorld* SceneTurnWorld::Attach(vardo::HexWorld& world) {
  auto* holder = vardo::TurnObjectsOf(world).Object().AddComponent<TurnWorldHolder>();
  holder->turn = std::make_unique<SceneTurnWorld>(world);
  holder->turn->Install();
  NetParty::Attach(world);
  vardo::TurnWorldFlow& flow = vardo::TurnFlowOf(world);
  holder->world = &flow;
  flow.SetPlay(holder);
  return holder->turn.get();
}

void SceneTurnWorld::PlayUnitAnimation(Unit* unit, UnitActionEnum action, Unit* targetUnit,
                                       City* targetCity) {
  vardo::Battle::Of(world_).PlayUnitAnimation(unit, action, targetUnit, targetCity);
}
bool SceneTurnWorld::UnitIsPlaying(Unit* unit) { return vardo::Battle::Of(world_).UnitIsPlaying(unit); }
bool SceneTurnWorld::WeaponsInFlight() { return vardo::Battle::Of(world_).WeaponsInFlight(); }
// The strike runs as a coroutine of the battle, so this returns without waiting for its end;
// AirStrikePlaying is what to poll.
void SceneTurnWorld::PlayAirBombarde(Unit* unit, hex::HexData* destHex) {
  vardo::Battle& battle = vardo::Battle::Of(world_);
  battle.StartCoroutine(battle.PlayAirBombarde(unit, destHex));
}
bool SceneTurnWorld::AirStrikePlaying() {
  return vardo::Battle::Of(world_).unitSelectedForAnimation != nullptr;
}
// The angle is taken from the hex at the unit's position in the map to the target hex, and the
// scene's objects do the turning.
void SceneTurnWorld::RotateUnit(Unit* unit, hex::HexData* toward) {
  if (unit && toward)
    objects_.RotateUnit(
        unit, shared::hex::HexWorld::GetAngleBetweenHex(objects_.Map().GetHexData(unit->position), toward));
}

void SceneTurnWorld::ShowFall(Unit* unit) {
  if (UnitsAnimated()) vardo::Battle::Of(world_).LeaveFallen(unit);
}

// From here on TurnWorld() answers with this object, until another is installed or Uninstall runs.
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
