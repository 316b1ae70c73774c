/*
 * Passes unit, hex and city changes to the other devices of a party, and does nothing in a local
 * game. Most messages try their slot in the shared UnitSends first and fall back on the game
 * client; with neither, the message is dropped without an error. Unit updates go through the
 * rules' hooks instead. PlayedHere decides for callers whether a move is this device's to send.
 */
#include "scene/UnitNet.h"

#include "model/Global.h"
#include "net/GameParty.h"
#include "net/client/VardoClient.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/RulesHooks.h"
#include "rules/RulesMath.h"
#include "rules/Unit.h"

namespace tarnwick::vardo {

using shared::net::PartyOfSession;

// One set of slots for the whole program, made on first use, so a filled slot stays in force until
// it is cleared.
UnitSends& NetUnitSends() {
  static UnitSends sends;
  return sends;
}

shared::net::VardoClient* NetClient() {
  return shared::game::IsNetworkGame() ? shared::net::VardoClient::current : nullptr;
}

void SendMoveUnit(shared::game::Unit* unit, const std::vector<shared::hex::HexPoint>& points) {
  if (!shared::game::IsNetworkGame() || points.empty() || !unit) return;
  if (NetUnitSends().moveUnit)
    NetUnitSends().moveUnit(unit, points);
  else if (auto* client = NetClient())
    client->MoveUnit(*unit, points);
}

bool PlayedHere(const shared::game::Unit& unit) {
  const shared::game::Player* owner = unit.owner;
  if (!owner) return false;
  if (owner == Session().userPlayer) return true;
  // Computer players and barbarians are played by the party's creator alone, so their moves are
  // not sent once per device.
  return PartyOfSession().partyMode == shared::net::PartyMode::Created &&
         (owner->control == shared::game::PlayerControlEnum::IA ||
          owner->control == shared::game::PlayerControlEnum::Barbarian);
}

void SendDeleteUnit(shared::game::Unit* unit) {
  if (!shared::game::IsNetworkGame() || !unit) return;
  if (NetUnitSends().deleteUnit)
    NetUnitSends().deleteUnit(unit);
  else if (auto* client = NetClient())
    client->DeleteUnit(*unit);
}

void SendUpdateHexData(const shared::hex::HexData& hex) {
  if (!shared::game::IsNetworkGame()) return;
  if (NetUnitSends().updateHexData)
    NetUnitSends().updateHexData(hex);
  else if (auto* client = NetClient())
    client->UpdateHexData(hex);
}

void SendCreateCity(shared::game::City* city) {
  if (!shared::game::IsNetworkGame() || !city) return;
  if (NetUnitSends().createCity)
    NetUnitSends().createCity(city);
  else if (auto* client = NetClient())
    client->CreateCity(*city);
}

void SendUpdateUnit(shared::game::Unit* unit) {
  if (shared::game::IsNetworkGame()) shared::game::RulesHooks().SendUpdateUnit(unit, nullptr);
}

}  // namespace tarnwick::vardo
