/*
 * Reaches the network part kept in the current game's session and replaces its party there.
 */
#include "net/GameParty.h"

#include <mutex>

#include "model/Global.h"

namespace tarnwick::shared::net {

GameParty& PartyOfSession() { return vardo::Session().Part<GameParty>(); }

void SetSessionParty(std::shared_ptr<Party> party) {
  PartyOfSession().party = std::move(party);
}

}  // namespace tarnwick::shared::net
