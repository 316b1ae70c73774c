#pragma once
// A computer or barbarian player's turn as resumable tasks: the whole turn, its diplomacy pass
// and one unit's passes. Each step waits a frame; every wait is bounded on the scene clock.
#include "engine/Task.h"
#include "rules/ComputerPlayerHooks.h"

namespace tarnwick::shared::game {

class Player;
class Unit;

// One computer unit's turn; on return the unit has left the game or has its move points back
// (a carried unit whose carrier is under way is left untouched).
engine::Task EndOfTurn_AI_Unit(Unit* unit);
// Talks to every other player, then starts plans against enemies without one.
engine::Task EndOfTurn_AI_Diplomacy(Player* player);
// The whole turn: economy, diplomacy, plans, units, production and spies, then the player's
// state and the end of its turn go to the party.
engine::Task EndOfTurn_AI_New(Player* player);

// The computer players' answers to the rules (reinforcements, spies, dropped plans).
class ComputerPlayerRules : public IComputerPlayerHooks {
 public:
  void ConstructMostEquilibratedUnit(Player* player, City* city, UnitDimensionEnum dimension) override;
  void PlaceSpies(Player* player) override;
  void ChooseSpiesStrategy(Player* player) override;
  void CancelTactic(Player* player, Tactical* tac) override;
  bool SettlerCanBuild(Player* player, hex::HexPoint pt) override;
  std::optional<std::vector<hex::HexData*>> GetUnitPath(Player* player, Unit* unit) override;
  std::string GetNewCityName(const Player* player) override;
  void UnitRemoved(Unit* unit) override;
  void CityRemoved(City* city) override;

  // Makes these the computer hooks of the process.
  static void Install();
};

}  // namespace tarnwick::shared::game
