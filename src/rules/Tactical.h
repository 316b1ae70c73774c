#pragma once
// A computer player's attack plan, as far as cities and units read it; the plans are made
// and run by the turn engine.
#include <vector>

#include "model/GameEnums.h"

namespace tarnwick::shared::game {

class Unit;
class City;

class Tactical {
 public:
  std::vector<Unit*> units;
  int currentPower = 0;
  int targetPower = 0;
  City* targetCity = nullptr;
  Unit* targetUnit = nullptr;
  UnitActionEnum action = UnitActionEnum::None;
  City* constructionInProgress = nullptr;
};

}  // namespace tarnwick::shared::game
