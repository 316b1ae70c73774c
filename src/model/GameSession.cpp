#include "model/GameSession.h"

#include <mutex>

#include "model/Global.h"

namespace tarnwick::vardo {

namespace {

std::unique_ptr<GameSession>& Current() {
  static std::unique_ptr<GameSession> current;
  return current;
}

}  // namespace

GameSession& Session() {
  auto& current = Current();
  if (!current) current = std::make_unique<GameSession>();
  return *current;
}

GameSession& BeginSession() {
  // Network threads read the game under this lock; the old session goes while they wait.
  std::lock_guard<std::recursive_mutex> lock(Global::lockObject);
  auto& current = Current();
  current = std::make_unique<GameSession>();
  return *current;
}

void SetSessionParty(std::shared_ptr<shared::net::Party> party) {
  // The client's reader thread sets it too; two unguarded writes would free one party twice.
  std::lock_guard<std::recursive_mutex> lock(Global::lockObject);
  Session().party = std::move(party);
}

}  // namespace tarnwick::vardo
