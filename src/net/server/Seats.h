#pragma once

// How the server reads and changes the shared party and player records and
// their tables; everything it needs of them goes through here.

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <string_view>

#include "net/ConcurrentDictionary.h"
#include "net/Party.h"
#include "net/PartyXml.h"
#include "net/XmlText.h"
#include "rules/Player.h"

namespace tarnwick::shared::net {

using PartyTable = utils::ConcurrentDictionary<std::string, std::shared_ptr<Party>>;
using PlayerTable = utils::ConcurrentDictionary<int, std::shared_ptr<game::Player>>;

namespace seats {

// Tables.
template <class Key, class Value>
std::shared_ptr<Value> Find(const utils::ConcurrentDictionary<Key, std::shared_ptr<Value>>& table,
                            const Key& key) {
  std::shared_ptr<Value> value;
  return table.TryGetValue(key, value) ? value : nullptr;
}
template <class Key, class Value>
bool Add(utils::ConcurrentDictionary<Key, std::shared_ptr<Value>>& table, const Key& key,
         const std::shared_ptr<Value>& value) {
  return table.TryAdd(key, value);
}
template <class Key, class Value>
bool Remove(utils::ConcurrentDictionary<Key, std::shared_ptr<Value>>& table, const Key& key) {
  std::shared_ptr<Value> value;
  return table.TryRemove(key, value);
}
// Removes the entry only while it still holds `value`.
template <class Key, class Value>
void RemoveIfSame(utils::ConcurrentDictionary<Key, std::shared_ptr<Value>>& table, const Key& key,
                  const std::shared_ptr<Value>& value) {
  table.Remove(typename utils::ConcurrentDictionary<Key, std::shared_ptr<Value>>::Pair(key, value));
}
template <class Key, class Value>
std::size_t Count(const utils::ConcurrentDictionary<Key, std::shared_ptr<Value>>& table) {
  return static_cast<std::size_t>(table.Count());
}
// The lock-free walk: entries added or removed meanwhile may or may not be seen.
template <class Key, class Value, class Visit>
void ForEach(const utils::ConcurrentDictionary<Key, std::shared_ptr<Value>>& table, Visit visit) {
  for (const auto& entry : table)
    if (entry.second) visit(entry.second);
}

// Players.
inline int UserId(const game::Player& p) { return p.UserId(); }
inline game::PlayerControlEnum Control(const game::Player& p) { return p.control; }
inline bool IsHuman(const game::Player& p) { return p.control == game::PlayerControlEnum::Human; }
inline bool IsBarbarian(const game::Player& p) { return p.control == game::PlayerControlEnum::Barbarian; }
inline game::PlayerStatusEnum Status(const game::Player& p) { return p.status; }
inline void SetStatus(game::Player& p, game::PlayerStatusEnum status) { p.status = status; }
game::CivilizationEnum Race(const game::Player& p);
void SetRace(game::Player& p, game::CivilizationEnum race);
void SetUserName(game::Player& p, const std::string& name);
inline bool IsTheSameNetworkPlayer(const game::Player& a, const game::Player& b) {
  return a.IsTheSameNetworkPlayer(b);
}
// A seat takes a lobby record's name, control and civilization.
void TakeLobbyFields(game::Player& seat, const game::Player& record);
// A human seat without a user: user id 0, no civilization, black.
std::shared_ptr<game::Player> NewFreeSeat();
// The player of a user who introduced itself.
std::shared_ptr<game::Player> NewUser(int id, const std::string& name);

// Records. Readers throw on anything they cannot read.
std::shared_ptr<game::Player> ReadLobbyPlayer(const pugi::xml_node& node);
std::string WriteLobbyPlayer(const game::Player& p);
std::shared_ptr<Party> NewParty();
void ReadWorldParam(Party& party, const pugi::xml_node& node);
std::string FullDetails(const Party& party);
std::string LiteDetails(const Party& party, const Utils::ConnectedSeat& isConnected);
WorldSizeEnum RequiredSize(std::string_view text);

}  // namespace seats
}  // namespace tarnwick::shared::net
