#pragma once
// What the command handlers of the game server share: the command being
// handled, a player's binding, and the pieces of command text they read and write.

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/server/Seats.h"
#include "net/server/VardoServer.h"

namespace tarnwick::shared::net {

// What the server knows of one connection's player besides the slot lists.
struct VardoServer::Binding {
  std::weak_ptr<ClientData> cData;
  PartyPtr party;
  // An eliminated creator keeps its seat and goes on serving the computer
  // players, but never plays again.
  bool eliminated = false;
};

// One command being handled.
struct VardoServer::Context {
  Connection cData;
  std::string_view code;
  pugi::xml_node root;
  std::string_view text;  // the command as received
  PlayerPtr sender;
  PartyPtr party;           // the sender's party when the command came in
  RelayRun* run = nullptr;  // none: a relay goes out at once
  const Command* command = nullptr;
};

// Relays of one read that wait to go out together.
struct VardoServer::RelayRun {
  struct Item {
    std::size_t end;  // of its frame in `bytes`
    const Command* command;
    std::optional<int> actor;
  };
  PartyPtr party;
  std::vector<Item> items;

  // The forwarded frames, each with its zero byte, written where they go out from.
  std::string_view Bytes() const { return {buffer.get(), size}; }
  // Room for `n` more bytes at the end, which the caller fills.
  char* Extend(std::size_t n) {
    if (size + n > capacity) Reserve(std::max(2 * capacity, size + n));
    size += n;
    return buffer.get() + size - n;
  }
  void Reserve(std::size_t n) {
    if (n <= capacity) return;
    auto larger = std::make_shared_for_overwrite<char[]>(n);  // nothing written twice
    if (size) std::memcpy(larger.get(), buffer.get(), size);
    buffer = std::move(larger);
    capacity = n;
  }
  // A frame of the message as it came, for the others; where its bytes start.
  char* Append(std::string_view message, const Command& command, std::optional<int> actor) {
    char* const start = Extend(message.size() + 1);
    std::memcpy(start, message.data(), message.size());
    start[message.size()] = '\0';
    items.push_back({size, &command, actor});
    return start;
  }
  // The frames as one, taken over: the run starts empty again.
  Frame Take() {
    Frame frame = Frame::Whole(std::move(buffer), size);
    Clear();
    return frame;
  }
  void Clear() {
    party.reset();
    buffer.reset();
    capacity = size = 0;
    items.clear();
  }

  std::shared_ptr<char[]> buffer;
  std::size_t capacity = 0, size = 0;
};

namespace commands {

using game::CivilizationEnum;
using game::Player;
using game::PlayerControlEnum;
using game::PlayerStatusEnum;

inline std::string Attribute(const pugi::xml_node& node, const char* name) {
  return node.attribute(name).value();
}

// A refusal found half-way through a command.
struct Refusal {
  std::string_view text;
};

inline std::string MarkupWithRoot(std::string_view open, std::string_view code, const pugi::xml_node& root) {
  std::string out(open);
  out += ChildrenMarkup(root);
  out += "</";
  out += code;
  out += '>';
  return out;
}

// The settings that both "C04" and "C21" carry; false for any other element.
inline bool ReadPartySetting(Party& party, const pugi::xml_node& child, const std::string& text) {
  const std::string_view tag = child.name();
  if (tag == "Size")
    party.size = seats::RequiredSize(text);
  else if (tag == "IsOpen")
    party.isOpen = xml::ParseBool(text, "boolean");
  else if (tag == "TurnTime")
    party.turnTime = xml::ParseInt(text, "number");
  else if (tag == "WorldParam")
    seats::ReadWorldParam(party, child);
  else
    return false;
  return true;
}

inline std::string EliminatedMessage(int userId) {
  return "<S36 Player=\"" + std::to_string(userId) + "\" />";
}

// <S03 Id="7"/>, <S06 Id="7"/>.
inline std::string PlayerIdMessage(std::string_view code, int userId) {
  std::string out = "<";
  out += code;
  out += " Id=\"" + std::to_string(userId) + "\"/>";
  return out;
}

}  // namespace commands
}  // namespace tarnwick::shared::net
