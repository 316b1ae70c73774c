#pragma once
// The world scene's unit and hex messages to the other devices of a party: one place, filled in
// by the game client when it exists; until then nothing is sent.
#include <functional>
#include <vector>

#include "model/HexPoint.h"

namespace tarnwick::shared::hex {
class HexData;
}

namespace tarnwick::shared::game {
class Unit;
class Player;
}  // namespace tarnwick::shared::game

namespace tarnwick::vardo {

struct UnitSends {
  // A unit's walk or placing, every hex it headed for, in order.
  std::function<void(shared::game::Unit*, const std::vector<shared::hex::HexPoint>&)> moveUnit;
  std::function<void(shared::game::Unit*)> deleteUnit;
  // A hex whose terrain or urban improvement changed here.
  std::function<void(const shared::hex::HexData&)> updateHexData;
};

UnitSends& NetUnitSends();

// Each sends only in a network game, and only when the client has filled its slot.
void SendMoveUnit(shared::game::Unit* unit, const std::vector<shared::hex::HexPoint>& points);
void SendDeleteUnit(shared::game::Unit* unit);
void SendUpdateUnit(shared::game::Unit* unit);
void SendUpdateHexData(const shared::hex::HexData& hex);

}  // namespace tarnwick::vardo
