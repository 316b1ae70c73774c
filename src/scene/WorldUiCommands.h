#pragma once
// What the in-game panels order the world scene to do with its units and cities: select, order,
// upgrade, fight. The world scene implements it; the panels hold this, never the scene itself.
#include <string>

#include "model/GameEnums.h"

namespace tarnwick::shared::game {
class City;
class Unit;
}  // namespace tarnwick::shared::game

namespace tarnwick::shared::hex {
class HexData;
}

namespace tarnwick::vardo {

class Battle;
struct WorldSelection;

struct WorldUiCommands {
  virtual ~WorldUiCommands() = default;
  // The running world scene's; none before it starts or after it is gone.
  static WorldUiCommands* Running();

  // What is selected, and the unit action panel it drives.
  virtual WorldSelection& selection() = 0;
  virtual void SelectUnit(shared::game::Unit* unit) = 0;
  virtual void UnSelectUnit() = 0;
  virtual void SelectCity(shared::game::City* city) = 0;
  virtual void HideUnitActionPanelAll() = 0;
  // An order of the unit action panel, by its button's name.
  virtual void ApplyUnitAction(const std::string& action) = 0;
  // The selected worker builds this improvement where it stands.
  virtual void ConstructImprovement(shared::game::TerrainImprovementTypeEnum type) = 0;
  // The user's upgrade of a unit, paid already.
  virtual void UpgradeUserUnit(shared::game::Unit* unit, shared::game::UnitTypeEnum upgrade) = 0;
  // The user confirmed razing the city.
  virtual void RazeCity(shared::game::City* city) = 0;
  // True once: at the close of the city screen that follows the user's first city.
  virtual bool TakeFirstCityConstructed() = 0;
  // The user's attack or bombardment, once the preview is accepted.
  virtual void Fight(shared::game::Unit* attacker, shared::game::Unit* defender, shared::game::City* city,
                     shared::hex::HexData* targetHex, shared::game::UnitActionEnum action) = 0;
  // The battles of this world, whose sounds the interface plays.
  virtual Battle& battle() = 0;
};

}  // namespace tarnwick::vardo
