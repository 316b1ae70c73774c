#pragma once
// The world scene's messages to the other devices of a party: one place, with a slot per kind
// that tests may fill; an empty slot goes to the game client when there is one.
#include <functional>
#include <vector>

#include "model/GameEnums.h"
#include "model/HexPoint.h"

namespace tarnwick::shared::hex {
class HexData;
}

namespace tarnwick::shared::game {
class City;
class Unit;
class Player;
}  // namespace tarnwick::shared::game

namespace tarnwick::shared::net {
class VardoClient;
}

namespace tarnwick::vardo {

struct UnitSends {
  // A unit's walk or placing, every hex it headed for, in order.
  std::function<void(shared::game::Unit*, const std::vector<shared::hex::HexPoint>&)> moveUnit;
  std::function<void(shared::game::Unit*)> deleteUnit;
  // A hex whose terrain or urban improvement changed here.
  std::function<void(const shared::hex::HexData&)> updateHexData;
  // A city founded here.
  std::function<void(shared::game::City*)> createCity;
};

UnitSends& NetUnitSends();

// The game client of a running network game; none in a local game or before the lobby made one.
shared::net::VardoClient* NetClient();

// Each sends only in a network game, through its slot or else the client.
void SendMoveUnit(shared::game::Unit* unit, const std::vector<shared::hex::HexPoint>& points);
// Whether this device plays the unit's owner: the user, or on the party's creator the computer
// players and the barbarians; its moves are this device's to send.
bool PlayedHere(const shared::game::Unit& unit);
void SendDeleteUnit(shared::game::Unit* unit);
void SendUpdateUnit(shared::game::Unit* unit);
void SendUpdateHexData(const shared::hex::HexData& hex);
void SendCreateCity(shared::game::City* city);

}  // namespace tarnwick::vardo
