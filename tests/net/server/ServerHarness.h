/*
 * Drives a VardoServer inside the test process: ServerTest hands it message text through
 * Server_DataReceived, and RecordingSink, given to the server when it is built, keeps what the
 * server sends in one inbox per connection. Taking an inbox also empties it, so each look shows
 * what came since the last one. The string builders write the commands a test sends and the
 * replies it expects. Login, MakeLobby and MakeGame build on one another, and the last two clear
 * the inboxes before they return, so a test starts with its own messages.
 */
#pragma once

// A server driven without sockets: every message it sends lands in a recorder,
// connection by connection.

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "net/server/VardoServer.h"

namespace tarnwick::shared::net::testing {

class RecordingSink : public IMessageSink {
 public:
  bool SendData(std::string_view message, const std::shared_ptr<ClientData>& cData) override {
    std::lock_guard lock(mutex_);
    // After Cut the message is refused and not recorded, but what was recorded earlier can still
    // be taken.
    if (gone_.count(cData.get())) return false;
    inbox_[cData.get()].emplace_back(message);
    return true;
  }
  std::vector<std::string> Take(const ClientData* cData) {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    // Indexing creates an empty inbox for a connection that got nothing, so the result is then an
    // empty list. The swap reads and clears under one lock, so no message can slip in between.
    out.swap(inbox_[cData]);
    return out;
  }
  // Sends to the connection fail from now on, as to a peer that is gone.
  void Cut(const ClientData* cData) {
    std::lock_guard lock(mutex_);
    gone_.insert(cData);
  }

 private:
  std::mutex mutex_;
  // Keyed by bare address without ownership. The fixture's connections_ keeps each ClientData
  // alive, so an address isn't reused for another connection during a test.
  std::map<const ClientData*, std::vector<std::string>> inbox_;
  std::set<const ClientData*> gone_;
};

using Conn = std::shared_ptr<ClientData>;

// One seat of a party record in the client form.
struct Seat {
  int id = 0;
  std::string control = "Human";
  std::string civilization = "None";
};

inline std::string LobbyPlayer(const Seat& seat) {
  std::string out = "<Player>";
  // Id 0 marks a seat without a player record: Id and Name are left out. Seat 2 gives Id 2 and the
  // name P2, the same name Login(2) sends.
  if (seat.id != 0)
    out +=
        "<Id>" + std::to_string(seat.id) + "</Id><Name><![CDATA[P" + std::to_string(seat.id) + "]]></Name>";
  out += "<Civilization>" + seat.civilization +
         "</Civilization><UnitId>0</UnitId><CityId>0</CityId><Control>" + seat.control +
         "</Control><Status>None</Status></Player>";
  return out;
}

inline std::string CreateCommand(const std::string& partyId, const std::vector<Seat>& seats,
                                 const std::string& extra = "") {
  std::string out = "<C04><Id>" + partyId +
                    "</Id><Name><![CDATA[Test party]]></Name><Size>Small</Size><IsOpen>True</IsOpen>"
                    "<Visibility>Open</Visibility><TurnTime>60</TurnTime><Players>";
  for (const Seat& seat : seats) out += LobbyPlayer(seat);
  out += "</Players>";
  // The turn goes to the first seat. Without seats the element is left out, since front() needs a
  // non-empty list.
  if (!seats.empty()) out += "<PlayerTurn>" + std::to_string(seats.front().id) + "</PlayerTurn>";
  out += extra + "</C04>";
  return out;
}

inline std::string Err(const std::string& code, const std::string& text) {
  return "<" + code + " Status=\"ERR\"><Error>" + text + "</Error></" + code + ">";
}
// Differs from Err only in the blank before the closing bracket. Replies are compared as exact
// text, so the two forms are not interchangeable.
inline std::string ErrBlank(const std::string& code, const std::string& text) {
  return "<" + code + " Status=\"ERR\" ><Error>" + text + "</Error></" + code + ">";
}
inline std::string Ok(const std::string& code) { return "<" + code + " Status=\"OK\"/>"; }

// The root's name and its children as the server would write them again.
inline std::string Canonical(const std::string& text) {
  pugi::xml_document doc;
  // Unparsable text comes back with a prefix, so a failed comparison shows the text itself.
  if (!ParseMessage(text, doc)) return "unparsable: " + text;
  return CopyChildren(doc.document_element().name(), doc.document_element());
}

class ServerTest : public ::testing::Test {
 protected:
  RecordingSink sink;
  // Declared after sink because it is built with it: sink exists first and is destroyed last.
  VardoServer vardo{sink};

  Conn Connect() {
    auto cData = std::make_shared<ClientData>();
    connections_.push_back(cData);
    vardo.Server_ClientConnected(cData);
    return cData;
  }
  void Say(const Conn& c, const std::string& text) { vardo.Server_DataReceived(text, c); }
  std::vector<std::string> Take(const Conn& c) { return sink.Take(c.get()); }
  // The only message `c` received since the last look.
  std::string One(const Conn& c) {
    auto messages = Take(c);
    // Any other count is a non-fatal failure that lists the messages; the caller goes on with an
    // empty string.
    if (messages.size() != 1) {
      std::string all;
      for (const auto& m : messages) all += "[" + m + "]";
      ADD_FAILURE() << "expected one message, got " << messages.size() << ": " << all;
      return {};
    }
    return messages.front();
  }
  std::string Ask(const Conn& c, const std::string& text) {
    // Leftovers are thrown away first, so that One counts only what the text caused. Nothing waits
    // here: the reply has to be recorded before Say returns.
    Take(c);
    Say(c, text);
    return One(c);
  }
  void Drop(const Conn& c) {
    // The cut comes first, so whatever the server still sends to this connection while handling
    // the disconnect fails.
    sink.Cut(c.get());
    vardo.Server_ClientDisconnected(c);
  }
  Conn Login(int id) {
    Conn c = Connect();
    EXPECT_EQ(Ask(c, "<C06><Id>" + std::to_string(id) + "</Id><Name><![CDATA[P" + std::to_string(id) +
                         "]]></Name><Version>1.20</Version></C06>"),
              Ok("C06"));
    return c;
  }
  void TakeAll() {
    for (const auto& c : connections_) Take(c);
  }

  // Creator 1 with the given seats (its own first), every other human id joins.
  struct Lobby {
    Conn creator;
    std::map<int, Conn> guests;
  };
  Lobby MakeLobby(const std::vector<Seat>& seats, const std::string& partyId = "P1") {
    Lobby lobby;
    // Needs at least one seat, and the first must have a real id, as it logs in as the creator.
    lobby.creator = Login(seats.front().id);
    const std::string reply = Ask(lobby.creator, CreateCommand(partyId, seats));
    EXPECT_EQ(reply.rfind("<C04 Status=\"OK\">", 0), 0u) << reply;
    for (std::size_t i = 1; i < seats.size(); ++i) {
      // With seats 1, 2, 0 and a non-Human 3, only 2 logs in and joins.
      if (seats[i].control != "Human" || seats[i].id == 0) continue;
      Conn guest = Login(seats[i].id);
      const std::string joined = Ask(guest, "<C02 Id=\"" + partyId + "\" />");
      EXPECT_EQ(joined.rfind("<C02 Status=\"OK\">", 0), 0u) << joined;
      lobby.guests[seats[i].id] = guest;
    }
    TakeAll();
    return lobby;
  }
  // The same party started and playing, the first seat in action.
  Lobby MakeGame(const std::vector<Seat>& seats, const std::string& partyId = "P1") {
    Lobby lobby = MakeLobby(seats, partyId);
    // The creator starts the party before anyone reports Ready. Guests then follow in ascending
    // id, the order of the map, and the party must be Playing after the last one.
    Say(lobby.creator, "<C03/>");
    Say(lobby.creator, "<C19><Status>Ready</Status></C19>");
    for (auto& [id, guest] : lobby.guests) Say(guest, "<C19><Status>Ready</Status></C19>");
    EXPECT_EQ(vardo.FindParty(partyId)->status, PartyStatusEnum::Playing);
    TakeAll();
    return lobby;
  }

 private:
  std::vector<Conn> connections_;
};

// Named after the area: test names read "net.Behaviour".
using net = ServerTest;

}  // namespace tarnwick::shared::net::testing
