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
  auto& current = Current();
  current = std::make_unique<GameSession>();
  return *current;
}

GameSession::~GameSession() {
  // Taken out first: a part that asks for another while it goes meets a whole map, not one mid-clear.
  decltype(parts_) parts;
  {
    std::lock_guard lock(partsLock_);
    parts.swap(parts_);
  }
  parts.clear();
}

}  // namespace tarnwick::vardo
