// What the computer turn and the user's end of turn send to the other devices of a party.
#include "model/Global.h"
#include "net/client/VardoClient.h"
#include "rules/City.h"
#include "rules/DiplomacyProposition.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "scene/TurnWorldObjects.h"
#include "turn/NetParty.h"
#include "turn/SceneTurnWorld.h"

namespace tarnwick::shared::game {

// Without a client or an attacking unit nothing is sent; the two targets are passed on unchecked,
// so either may be null.
void SceneTurnWorld::InitBattle(Unit* unit, Unit* targetUnit, City* targetCity, UnitActionEnum action) {
  if (auto* client = NetParty::Client(); client && unit)
    client->InitBattle(unit, targetUnit, targetCity, action);
}

void SceneTurnWorld::SendUpdateUnit(Unit* unit) {
  if (auto* client = NetParty::Client(); client && unit) client->UpdateUnit(*unit);
}

void SceneTurnWorld::SendUpdateCity(City* city) {
  if (auto* client = NetParty::Client(); client && city) client->UpdateCity(*city);
}

// The result arrives by reference, so the client is the one thing to check.
void SceneTurnWorld::SendSpyResult(const SpyResult& result) {
  if (auto* client = NetParty::Client()) client->SendSpyResult(result);
}

// The city is dereferenced and must exist, while spiesOwner goes on as a pointer, null included.
void SceneTurnWorld::SendSetCitySpy(City* city, const Player* spiesOwner) {
  if (auto* client = NetParty::Client(); client && city) client->SetCitySpy(*city, spiesOwner);
}

void SceneTurnWorld::SendDiplomacyProposition(PlayersDiplomacyProposition& prop) {
  if (auto* client = NetParty::Client()) client->SendDiplomacyProposition(prop);
}

void SceneTurnWorld::UpdatePlayerInParty(Player* player) {
  if (auto* client = NetParty::Client(); client && player) client->UpdatePlayerInParty(*player);
}

// The client is told of the end of turn of whichever player is given, computer players included.
void SceneTurnWorld::EndOfTurn(Player* player) {
  if (auto* client = NetParty::Client(); client && player) client->EndOfTurn(*player);
  // This does not depend on the client: the party component hears only of the session's own user,
  // matched by pointer, and after the send above.
  if (player && player == vardo::Session().userPlayer)
    if (auto* party = objects_.Object().GetComponent<NetParty>()) party->UserEndedTurn();
}

}  // namespace tarnwick::shared::game
