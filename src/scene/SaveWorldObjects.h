#pragma once
// What a saved game's loader places on the world scene once the islands stand: the players'
// cities, villages and units with their models, the improvements, the idle units and the
// resources' panel. Reached with SaveObjectsOf.
#include <cstdint>
#include <vector>

#include "scene/WorldPlacing.h"

namespace tarnwick::vardo {

class HexWorld;

struct SaveWorldObjects : WorldPlacing {
  virtual void PlaceBarbarianVillageFromCity(shared::game::City* city) = 0;
  // The user's units without an order, as the file lists them.
  virtual void SetIdleUnits(std::vector<shared::game::Unit*> units) = 0;
  virtual void UpdateResources() = 0;
  // The id the party's server knows this device's user by.
  virtual int32_t PartyUserId() const = 0;
};

SaveWorldObjects& SaveObjectsOf(HexWorld& world);

}  // namespace tarnwick::vardo
