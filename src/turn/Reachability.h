#pragma once
// Which hexes a unit could reach at all, from land and water labels made once per computer
// turn: a search toward a hex in another part of the world fails at once instead of flooding
// a whole island or ocean.
#include <cstdint>
#include <vector>

#include "model/HexData.h"
#include "model/HexPathFinder.h"

namespace tarnwick::shared::hex {
class HexWorld;
}

namespace tarnwick::shared::game {

class Unit;

class Reachability {
 public:
  // Labels the world's land (mountains left out) and its water with its cities.
  static void Rebuild(const hex::HexWorld& world);
  // Without labels every question answers "maybe".
  static void Clear();
  static bool Built();
  // False only when no path can exist.
  static bool LandMayReach(const Unit* unit, const hex::HexData* from, const hex::HexData* to);
  static bool WaterMayReach(const hex::HexData* from, const hex::HexData* to);
  // A new city on that hex may join two waters.
  static void CityPlaced(const hex::HexData* hex);
};

// The path searches of the computer players, failing at once where nothing can lead.
hex::pathfinding::PathPtr LandPath(hex::HexData* from, hex::HexData* to, Unit* unit);
hex::pathfinding::PathPtr WaterPath(hex::HexData* from, hex::HexData* to, Unit* unit);

// Makes the labels for one computer turn and drops them at its end.
class ReachabilityScope {
 public:
  explicit ReachabilityScope(const hex::HexWorld* world);
  ~ReachabilityScope();
  ReachabilityScope(const ReachabilityScope&) = delete;
  ReachabilityScope& operator=(const ReachabilityScope&) = delete;

 private:
  bool built_ = false;
};

}  // namespace tarnwick::shared::game
