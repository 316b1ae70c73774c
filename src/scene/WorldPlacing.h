#pragma once
// The models of records that come from elsewhere (a saved game, another device of a party) and
// the improvements of hexes, placed on the world scene. Both the saved games' loader and the
// turn layer's replay place them.
#include "model/GameEnums.h"
#include "model/HexPoint.h"

namespace tarnwick::shared::game {
class City;
class Unit;
}  // namespace tarnwick::shared::game

namespace tarnwick::vardo {

struct WorldPlacing {
  virtual ~WorldPlacing() = default;
  // The models of a unit or city whose record exists already.
  virtual void PlaceUnitFromUnit(shared::game::Unit* unit) = 0;
  virtual void PlaceCityFromCity(shared::game::City* city) = 0;
  virtual void PlaceTerrainImprovement(shared::hex::HexPoint pt,
                                       shared::game::TerrainImprovementTypeEnum type, bool fromNet) = 0;
  virtual void PlaceUrbanImprovement(shared::hex::HexPoint pt, shared::game::UrbanImprovementTypeEnum type,
                                     bool fromNet) = 0;
};

}  // namespace tarnwick::vardo
