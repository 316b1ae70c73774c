#pragma once
// What the developer aids reach of the world scene: its hexes, the objects of its layers, and
// the placing of cities, units and improvements for the fills. The world scene implements it.
#include <string>

#include "engine/Math.h"
#include "model/GameEnums.h"
#include "model/HexPoint.h"

namespace tarnwick::shared::game {
class City;
class Player;
class Unit;
}  // namespace tarnwick::shared::game

namespace tarnwick::shared::hex {
class HexWorld;
}

namespace tarnwick::engine {
class GameObject;
}

namespace tarnwick::vardo {

class HexWorld;

struct WorldUiDebug {
  virtual ~WorldUiDebug() = default;

  virtual shared::hex::HexWorld& Map() = 0;
  virtual const shared::hex::HexWorld& Map() const = 0;
  // The layers' objects; none before the world has them.
  virtual engine::GameObject* Water() = 0;
  virtual engine::GameObject* CitiesObject() = 0;
  virtual engine::GameObject* FogObject() = 0;
  virtual engine::GameObject* UnitsObject() = 0;
  virtual shared::game::City* PlaceCity(glm::vec3 place, shared::hex::HexPoint pt,
                                        shared::game::CivilizationAgeEnum age, int citySize,
                                        const std::string& cityName, shared::game::Player* owner) = 0;
  virtual shared::game::Unit* PlaceUnit(shared::game::UnitTypeEnum type, shared::hex::HexPoint pt,
                                        shared::game::Player* player, shared::game::City* origin, bool init) = 0;
  virtual void PlaceTerrainImprovement(shared::hex::HexPoint pt, shared::game::TerrainImprovementTypeEnum ti,
                                       bool fromNet) = 0;
};

// The developer aids' side of a world scene.
WorldUiDebug& WorldUiDebugOf(HexWorld& world);

}  // namespace tarnwick::vardo
