#pragma once
// What the rules ask of the computer players' decisions (the turn engine): balanced units for
// an attack plan, spy placement and missions, dropping a plan. The rules' and diplomacy's own
// hooks forward their calls here unless they are overridden, so the world scene's hooks and
// the turn engine's can be installed side by side. Every call defaults to nothing.
#include "model/GameEnums.h"

namespace tarnwick::shared::game {

class Player;
class City;
class Tactical;

struct IComputerPlayerHooks {
  virtual ~IComputerPlayerHooks() = default;
  virtual void ConstructMostEquilibratedUnit(Player*, City*, UnitDimensionEnum) {}
  virtual void PlaceSpies(Player*) {}
  virtual void ChooseSpiesStrategy(Player*) {}
  virtual void CancelTactic(Player*, Tactical*) {}
};

IComputerPlayerHooks& ComputerPlayerHooks();
void SetComputerPlayerHooks(IComputerPlayerHooks* hooks);

}  // namespace tarnwick::shared::game
