#pragma once
// A trade route: what each side's city gives the other every turn, for a number of turns.
#include <memory>
#include <vector>

#include "model/GameEnums.h"

namespace tarnwick::shared::game {

class City;
class Unit;
class Player;

class CommercialExchangeSide {
 public:
  City* city = nullptr;
  std::vector<ResourceTypeEnum> resources;
  int gold = 0;
  int production = 0;
  int food = 0;
  int search = 0;
};

class CommercialExchange {
 public:
  Unit* withUnit = nullptr;  // used up when the route starts here
  int nbTurns = 0;
  CommercialExchangeSide fromCity;
  CommercialExchangeSide toCity;
};

// The world's running routes (HexWorld::allCommExchanges).
class WorldTrade {
 public:
  // Starts a route; the world keeps the shared route alive until it ends.
  static void AddCommercialExchange(std::shared_ptr<CommercialExchange> comm, bool fromNet);
  // Starts a route that the caller keeps alive until it ends.
  static void AddCommercialExchange(CommercialExchange* comm, bool fromNet);
  static void RemoveCommercialExchange(CommercialExchange* comm, bool fromNet);
  // One turn of countdown for every route; routes left without turns end.
  static void CheckCommercialExchanges();
};

// What a resource offered in a route weighs for a computer player.
int TradeResourceWeight(ResourceTypeEnum resource);

// A computer player's consent to a route whose toCity is its city.
bool ReceiveTradeProposition(Player& self, const CommercialExchange& comm);

}  // namespace tarnwick::shared::game
