#pragma once
// The network's share of one game, kept in the game's session and dropped with it.
#include <memory>

#include "model/GameEnums.h"
#include "model/GameSession.h"
#include "net/Party.h"

namespace tarnwick::shared::net {

struct GameParty : vardo::SessionPart {
  // Whether this device made the party or joined it.
  PartyMode partyMode = PartyMode::Created;
  // Main thread only, as the client handles its messages there.
  std::shared_ptr<Party> party;
  // The lobby's choices while the game is set up: the online party to go on with, the server.
  std::shared_ptr<Party> onlinePartySelected;
  std::shared_ptr<WorldServer> worldServer;
};

// The running game's.
GameParty& PartyOfSession();
// Sets the running game's party (main thread).
void SetSessionParty(std::shared_ptr<Party> party);

}  // namespace tarnwick::shared::net
