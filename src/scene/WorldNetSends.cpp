// The world scene's changes that the other devices of a party must hear of, handed to the game
// client; nothing is sent in a local game or without a client.
#include <optional>

#include "net/client/VardoClient.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "scene/SceneHooks.h"
#include "scene/UnitNet.h"

namespace tarnwick::vardo {

using shared::game::City;
using shared::game::Player;
using shared::game::Unit;

void WorldSceneHooks::SendUpdateCity(City* city) {
  // The client is looked up on each call, and the city is passed by reference, so both pointers
  // are tested first.
  if (auto* client = NetClient(); client && city) client->UpdateCity(*city);
}

void WorldSceneHooks::SendCreateUnit(Unit* unit) {
  if (auto* client = NetClient(); client && unit) client->CreateUnit(*unit);
}

// Call this after unit->owner has been set to the new owner, since the change of hands is found by
// comparing it with previousOwner.
void WorldSceneHooks::SendUpdateUnit(Unit* unit, Player* previousOwner) {
  auto* client = NetClient();
  if (!client || !unit) return;
  // Stays empty when the owner did not change, so an ordinary update names no former owner.
  std::optional<int32_t> lastOwner;
  if (previousOwner && previousOwner != unit->owner) lastOwner = previousOwner->UserId();
  client->UpdateUnit(*unit, lastOwner);
}

// The city is dereferenced here, so it must still exist when this is called.
void WorldSceneHooks::SendDeleteCity(City* city) {
  if (auto* client = NetClient(); client && city) client->DeleteCity(*city);
}

void WorldSceneHooks::SendNotification(shared::game::NotificationTypeEnum type, Player* from, City* city,
                                       int cityId, int unitId, shared::hex::HexPoint position,
                                       shared::game::BuildingTypeEnum building) {
  auto* client = NetClient();
  if (!client || !from) return;
  // The receiver is the city's owner, or null without a city; cityId and unitId are passed on as
  // given, even then.
  client->SendNotification(type, *from, city ? city->owner : nullptr, cityId, unitId, position,
                           static_cast<int32_t>(building));
}

void WorldSceneHooks::SendUpdateDiplomacy(Player* from, Player* to,
                                          shared::game::DiplomacyTypeEnum diplomacy) {
  // Both players are dereferenced, so the change is dropped when either is null.
  if (auto* client = NetClient(); client && from && to) client->UpdateDiplomacy(*from, *to, diplomacy);
}

}  // namespace tarnwick::vardo
