#pragma once
// One side of a proposition between two players: what that side's player gives, with a
// running value that the computer players weigh.
#include <optional>
#include <vector>

#include "model/GameEnums.h"
#include "model/GameRecords.h"

namespace tarnwick::shared::game {

class Player;
class City;
class Unit;

class DiplomacyProposition {
 public:
  DiplomacyProposition() = default;

  Player* player = nullptr;  // the giver
  std::vector<TechnologyTypeEnum> technologies;
  std::vector<City*> cities;
  std::vector<Unit*> units;
  int gold = 0;
  std::vector<ResourceTypeEnum> resources;  // listed only; accepting passes none on
  std::optional<DiplomacyTypeEnum> treaty;  // only the proposer's side carries one
  int point = 1;
  bool openBorders = false;  // only the proposer's side carries it
  Player* declareWarOnPlayer = nullptr;

  // Each adds the item unless it is already listed, and raises the running value.
  bool AddTechnology(TechnologyTypeEnum tech);
  bool AddUnit(Unit* unit);
  bool AddCity(City* city);
  // Sets the gold given; the running value follows by the difference.
  void SetGold(int amount);
  // Gold, technologies, units or cities; treaties, borders, resources and war do not count.
  bool IsOfferingSomething() const;
  void ClearProposition();
};

// The value of one side for the answer: cities, units, technologies and gold.
int GeneratePointsFromProposition(const DiplomacyProposition& side);

// A technology's weight for the side's player: its cost over his research per turn.
int TechnologyPoints(const Player* player, TechnologyTypeEnum tech);

}  // namespace tarnwick::shared::game
