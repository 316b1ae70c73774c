#pragma once
// A player's spy; the missions themselves live with the turn engine.
#include <cstdint>

#include "model/EnumNames.h"

namespace tarnwick::shared::game {

class Player;
class City;

VARDO_ENUM(SpyActionEnum, Nothing, StealTech, Sabotage)
VARDO_ENUM(SpyResultEnum, Nothing, CitySabotage, CitySpyDiscovered, TechStolen)

class Spy {
 public:
  Spy() = default;

  Player* owner = nullptr;
  City* city = nullptr;  // none while free
  int level = 1;
  int nbTurns = 0;
  SpyActionEnum action = SpyActionEnum::Nothing;
};

// A spy as a saved game lists it, before its owner and city exist.
class SpyForSave {
 public:
  int32_t ownerId = 0;  // the owner's user id
  int32_t cityId = 0;
  int level = 0;
  int nbTurns = 0;
  SpyActionEnum action = SpyActionEnum::Nothing;
};

}  // namespace tarnwick::shared::game
