/*
 * Supplies the small pieces a Party is built from: names for the visibility values, the cell count
 * of a world size, and random identifiers. A new party starts with a fresh identifier and the
 * current time, and InitFromParty later replaces these and other state with those of a received
 * copy. Nothing here takes lockObject, so a caller that shares the party between threads has to
 * hold it.
 */
#include "net/Party.h"

#include <cstdio>
#include <random>

#include "rules/Player.h"

namespace tarnwick::shared::net {

std::string_view ToString(PartyVisibilityEnum value) {
  switch (value) {
    case PartyVisibilityEnum::Open:
      return "Open";
    case PartyVisibilityEnum::Private:
      return "Private";
    case PartyVisibilityEnum::Secret:
      return "Secret";
  }
  return {};
}

// When no name matches, out keeps its old value.
bool Parse(std::string_view text, PartyVisibilityEnum& out) {
  for (auto value : {PartyVisibilityEnum::Open, PartyVisibilityEnum::Private, PartyVisibilityEnum::Secret}) {
    if (ToString(value) == text) {
      out = value;
      return true;
    }
  }
  return false;
}

int CellsOfWorldSize(WorldSizeEnum size) {
  switch (size) {
    case WorldSizeEnum::Large:
      return 16;
    case WorldSizeEnum::Medium:
      return 12;
    case WorldSizeEnum::Small:
      return 8;
  }
  // A number outside the enum counts as Large.
  return 16;
}

std::string NewGuid() {
  static thread_local std::mt19937_64 engine{std::random_device{}() ^
                                             (static_cast<uint64_t>(std::random_device{}()) << 32)};
  uint64_t hi = engine(), lo = engine();
  // The low 16 bits of hi print as the third group, which therefore starts with 4; the fourth
  // starts with 8, 9, a or b.
  hi = (hi & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;  // version 4
  lo = (lo & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;  // variant 1
  char text[37];
  std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(hi >> 32),
                static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
  return text;
}

// updateDate can copy createDate because createDate is declared first and so is already set.
Party::Party() : id(NewGuid()), createDate(std::chrono::system_clock::now()), updateDate(createDate) {}

void Party::InitFromParty(const Party& p) {
  // Without this check, players.clear() below would empty the source too.
  if (&p == this) return;
  id = p.id;
  createDate = p.createDate;
  playerInAction = p.playerInAction;
  savedGameUsed = p.savedGameUsed;
  status = p.status;
  isOpen = p.isOpen;
  worldMap = p.worldMap;
  worldParam = p.worldParam;
  numAIPlayers = p.numAIPlayers;
  numHumanPlayers = p.numHumanPlayers;
  numFreePlayers = p.numFreePlayers;
  size = p.size;
  name = p.name;
  turn = p.turn;
  updateDate = p.updateDate;
  hackGold = p.hackGold;
  hackProduction = p.hackProduction;
  hackTechnology = p.hackTechnology;
  hackWar = p.hackWar;
  players.clear();
  // Only the pointers are copied, so both parties then share the same Player objects.
  players.insert(players.end(), p.players.begin(), p.players.end());
}

}  // namespace tarnwick::shared::net
