#include "net/GameParty.h"

#include <mutex>

#include "model/Global.h"

namespace tarnwick::shared::net {

GameParty& PartyOfSession() { return vardo::Session().Part<GameParty>(); }

void SetSessionParty(std::shared_ptr<Party> party) {
  // The client's reader thread sets it too; two unguarded writes would free one party twice.
  std::lock_guard<std::recursive_mutex> lock(vardo::Global::lockObject);
  PartyOfSession().party = std::move(party);
}

}  // namespace tarnwick::shared::net
