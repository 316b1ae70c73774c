#pragma once
// The world scene's map objects as the computer turn and a network party's replay change them:
// units, cities and improvements placed, moved and removed with their models, and the camera
// that follows them. Reached with TurnObjectsOf.
#include <string>
#include <vector>

#include "scene/WorldPlacing.h"

namespace tarnwick::engine {
class GameObject;
}

namespace tarnwick::shared::game {
class City;
class Player;
class Unit;
class UnitController;
}  // namespace tarnwick::shared::game

namespace tarnwick::shared::hex {
class HexData;
class HexWorld;
}  // namespace tarnwick::shared::hex

namespace tarnwick::vardo {

class CameraHelper;
class HexWorld;

struct TurnWorldObjects : WorldPlacing {
  // The world's hexes and parameters.
  virtual shared::hex::HexWorld& Map() = 0;
  virtual const shared::hex::HexWorld& Map() const = 0;
  // The world's object, which carries the turn's components.
  virtual engine::GameObject& Object() = 0;

  // Removes a unit (killed by `withUnit`, or null) and what it carries.
  virtual void DeleteUnit(shared::game::Unit* unit, shared::game::Unit* withUnit, bool fromNet) = 0;
  virtual void DestroyCity(shared::game::City* city, bool fromNet) = 0;
  virtual void SetCityOwner(shared::game::City* city, shared::game::Player* player, bool fromNet) = 0;
  // A new city on the hex.
  virtual shared::game::City* PlaceCity(shared::hex::HexPoint pt, shared::game::CivilizationAgeEnum age,
                                        int citySize, const std::string& name,
                                        shared::game::Player* owner) = 0;
  virtual void RotateUnit(shared::game::Unit* unit, float angle) = 0;
  // The unit's walker, made on its model when it has none; WalkerOf only finds one.
  virtual shared::game::UnitController* ControllerOf(shared::game::Unit* unit) = 0;
  virtual shared::game::UnitController* WalkerOf(const shared::game::Unit* unit) const = 0;
  // What a step onto `to` costs the unit: in a walk, or as a single step.
  virtual float StepCost(const shared::game::Unit& unit, const shared::hex::HexData& from,
                         const shared::hex::HexData& to, bool singleStep) const = 0;
  // The units attacked since the user's turn began.
  virtual std::vector<shared::game::Unit*>& AttackedUnits() = 0;
  // The camera's controls; none without a camera.
  virtual CameraHelper* Camera() = 0;
  // How a player the user has not met is named.
  virtual const std::string& UnknownName() const = 0;
};

TurnWorldObjects& TurnObjectsOf(HexWorld& world);
const TurnWorldObjects& TurnObjectsOf(const HexWorld& world);

}  // namespace tarnwick::vardo
