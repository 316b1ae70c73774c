#pragma once
// What the rules ask of the computer players' decisions (the turn engine): balanced units for
// an attack plan, spy placement and missions, dropping a plan. The rules' and diplomacy's own
// hooks forward their calls here unless they are overridden, so the world scene's hooks and
// the turn engine's can be installed side by side. Every call defaults to nothing.
#include <optional>
#include <string>
#include <vector>

#include "model/GameEnums.h"
#include "model/HexPoint.h"

namespace tarnwick::shared::hex {
class HexData;
}

namespace tarnwick::shared::game {

class Player;
class City;
class Tactical;
class Unit;

struct IComputerPlayerHooks {
  virtual ~IComputerPlayerHooks() = default;
  virtual void ConstructMostEquilibratedUnit(Player*, City*, UnitDimensionEnum) {}
  virtual void PlaceSpies(Player*) {}
  virtual void ChooseSpiesStrategy(Player*) {}
  virtual void CancelTactic(Player*, Tactical*) {}
  // The settler rules and the remaining path of a unit with a target, which the world scene's
  // orders share with the computer players; by default no city and no path.
  virtual bool SettlerCanBuild(Player*, hex::HexPoint) { return false; }
  virtual std::optional<std::vector<hex::HexData*>> GetUnitPath(Player*, Unit*) { return std::nullopt; }
  virtual std::string GetNewCityName(const Player*) { return "City"; }
  // A unit leaves the game: the plans and targets that name it must forget it before its memory
  // is freed, or a new unit made at the same address would be taken for it.
  virtual void UnitRemoved(Unit*) {}
  virtual void CityRemoved(City*) {}
};

IComputerPlayerHooks& ComputerPlayerHooks();
void SetComputerPlayerHooks(IComputerPlayerHooks* hooks);

}  // namespace tarnwick::shared::game
