/*
 * Reads XML messages from its connections and answers them by the name of their root element, with
 * C01 as the login that ties a connection to an account. A test adds accounts and rooms, calls
 * Start, connects clients to Port and then waits on what was read or on who is online. Handle and
 * Left run as callbacks of the transport and change the same lists the test reads, so one mutex
 * guards them and one condition variable wakes the waiting calls. The private helpers and the XML
 * builders take no lock themselves and rely on the handler that calls them.
 */
#pragma once
// A chat server for tests, on 127.0.0.1 and the transport's framing: it logs users in by the
// token the web service issued them, keeps rooms, sends every room message back to all members
// online (its author included) and tells the members of a room who joined it.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "model/TextCodec.h"
#include "net/Transport.h"
#include "net/XmlText.h"

namespace chat_test {

namespace net = tarnwick::shared::net;
namespace text = tarnwick::shared::text;

class ChatServerStandIn {
 public:
  // The id must not be 0, since UserOf returns 0 for a connection that has not logged in. An
  // account with an empty token cannot log in.
  struct Account {
    int32_t id = 0;
    std::string name;
    std::string country;
    std::string token;
    std::vector<int32_t> friends;
  };
  struct StoredMessage {
    int32_t userId = 0;
    std::string date;
    std::string text;
  };
  struct Room {
    std::string id;
    std::vector<int32_t> members;
    std::vector<StoredMessage> messages;
  };

  // Port 0 lets the system choose a free port, so parallel runs do not collide. Both callbacks
  // capture this, so the object has to stay where it is while the server runs.
  ChatServerStandIn() {
    server_.port = 0;
    server_.bindAddresses = {"127.0.0.1"};
    server_.DataReceived.Subscribe([this](const std::string& message,
                                          const std::shared_ptr<net::ClientData>& c) { Handle(message, c); });
    server_.ClientDisconnected.Subscribe([this](const std::shared_ptr<net::ClientData>& c) { Left(c); });
  }
  // Members are destroyed in reverse order, so the lists the callbacks use would go before
  // server_. Stopping here comes ahead of that.
  ~ChatServerStandIn() { server_.Stop(); }

  bool Start() { return server_.Start(); }
  void Stop() { server_.Stop(); }
  // The port is known once Start has bound the socket; before that there is no chosen port to
  // report.
  int Port() const { return server_.LocalPort(); }

  void AddAccount(Account account) {
    std::lock_guard lock(mutex_);
    accounts_[account.id] = std::move(account);
  }
  // A room that exists before anyone logs in, with its earlier messages.
  void AddRoom(Room room) {
    std::lock_guard lock(mutex_);
    rooms_.push_back(std::move(room));
  }

  // What the server read, in order, by all connections.
  std::vector<std::string> Received() const {
    std::lock_guard lock(mutex_);
    return received_;
  }
  // Waits until `count` messages have been read.
  bool WaitReceived(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    // The count covers everything read since construction, malformed messages and logins included.
    // Handle holds the mutex from recording a message to its end, so when this returns true the
    // counted messages have also been handled and their replies handed to the transport.
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return received_.size() >= count; });
  }
  bool WaitOnline(int32_t userId, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return online_.count(userId) != 0; });
  }
  std::vector<Room> Rooms() const {
    std::lock_guard lock(mutex_);
    return rooms_;
  }

  // Sends a text as it is to a logged-in user (malformed messages, server messages by hand).
  bool SendRaw(int32_t userId, const std::string& message) {
    // The connection is copied out under the lock and used after it is released. The shared
    // pointer keeps it alive even if the user leaves in between.
    std::shared_ptr<net::ClientData> to;
    {
      std::lock_guard lock(mutex_);
      auto it = online_.find(userId);
      if (it == online_.end()) return false;
      to = it->second;
    }
    return server_.SendData(message, to);
  }
  // Reads accounts_ and online_ without locking: Handle already holds the mutex, which is not
  // recursive, so a lock here would deadlock. An id without an account still gives a User element,
  // with Id, Language and IsConnected but no Name or Country.
  std::string UserXml(int32_t id, bool withFriends) const {
    const auto it = accounts_.find(id);
    std::string out = "<User>";
    text::Element(out, "Id", id);
    if (it != accounts_.end()) {
      text::ElementCData(out, "Name", it->second.name);
      text::Element(out, "Country", it->second.country);
    }
    text::Element(out, "Language", "en");
    text::Element(out, "IsConnected", online_.count(id) != 0);
    text::Element(out, "LastConnection", "2026-12-01T10:00:00Z");
    if (withFriends && it != accounts_.end()) {
      out += "<Friends>";
      // Friends are written without their own friends. Two accounts that list each other would
      // otherwise recurse without end.
      for (int32_t f : it->second.friends) out += UserXml(f, false);
      out += "</Friends>";
    }
    out += "</User>";
    return out;
  }

  std::string MessageXml(const StoredMessage& m) const {
    std::string out = "<Message>";
    text::Element(out, "UserId", m.userId);
    const auto it = accounts_.find(m.userId);
    text::ElementCData(out, "Name", it == accounts_.end() ? std::string() : it->second.name);
    text::Element(out, "Date", m.date);
    text::ElementCData(out, "Message", m.text);
    out += "</Message>";
    return out;
  }

  std::string RoomXml(const Room& room) const {
    std::string out = "<ChatRoom>";
    text::Element(out, "Id", room.id);
    out += "<Users>";
    for (int32_t m : room.members) out += UserXml(m, false);
    out += "</Users><Messages>";
    for (const auto& m : room.messages) out += MessageXml(m);
    out += "</Messages></ChatRoom>";
    return out;
  }

 private:
  void Reply(const std::shared_ptr<net::ClientData>& c, const std::string& message) {
    server_.SendData(message, c);
  }
  void ToUser(int32_t id, const std::string& message) {
    auto it = online_.find(id);
    if (it != online_.end()) server_.SendData(message, it->second);
  }
  // A linear search from connection to user, the reverse of the map's direction. The result 0
  // means that nobody is logged in on this connection.
  int32_t UserOf(const std::shared_ptr<net::ClientData>& c) const {
    for (const auto& [id, conn] : online_)
      if (conn == c) return id;
    return 0;
  }
  // The pointer goes into rooms_ and is valid until the vector grows, so it is used under the same
  // lock and not kept.
  Room* FindRoom(const std::string& id) {
    for (auto& room : rooms_)
      if (room.id == id) return &room;
    return nullptr;
  }

  void Handle(const std::string& message, const std::shared_ptr<net::ClientData>& c) {
    std::lock_guard lock(mutex_);
    // Recording comes before parsing, so a test can also wait for a message that is dropped as
    // malformed or comes from an unknown connection.
    received_.push_back(message);
    changed_.notify_all();
    pugi::xml_document doc;
    try {
      text::Load(doc, message);
    } catch (const std::exception&) {
      return;
    }
    const pugi::xml_node root = doc.document_element();
    const std::string code = root.name();
    if (code == "C01") {
      const int32_t id = root.attribute("UserId").as_int();
      const auto it = accounts_.find(id);
      // A missing Token attribute reads as an empty string. Without the test for an empty stored
      // token, it would match an account that has none.
      if (it == accounts_.end() || it->second.token.empty() ||
          it->second.token != root.attribute("Token").value()) {
        Reply(c, "<C01 Status=\"ERR\"><Error>Invalid token</Error></C01>");
        return;
      }
      // The user is entered before the reply is built, so the reply shows IsConnected as true for
      // them. A second login of the same user replaces the connection, and when the old one
      // closes, Left finds no user for it and announces nothing.
      online_[id] = c;
      server_.MarkIntroduced(c);
      std::string out = "<C01 Status=\"OK\">" + UserXml(id, true);
      for (const auto& room : rooms_)
        if (std::count(room.members.begin(), room.members.end(), id)) out += RoomXml(room);
      out += "</C01>";
      Reply(c, out);
      // The news goes to those in this account's own friend list who are online; an account that
      // lists this user without being listed back hears nothing.
      for (int32_t f : it->second.friends) ToUser(f, "<S01 UserId=\"" + std::to_string(id) + "\" />");
      changed_.notify_all();
      return;
    }
    const int32_t me = UserOf(c);
    // Before login every message other than C01 is ignored without a reply.
    if (!me) return;
    if (code == "C02") {
      Room room;
      // The number is taken before the members are checked, so a refused request uses it up: if
      // the first C02 fails, the next room is room-2.
      room.id = "room-" + std::to_string(++lastRoom_);
      room.members.push_back(me);
      for (const pugi::xml_node& u : root.children("User")) {
        const auto id = text::TryParseInt(text::Text(u));
        // One unknown or unreadable id refuses the whole request, and no room is kept because
        // rooms_ is extended after the loop.
        if (!id || !accounts_.count(*id)) {
          Reply(c, "<C02 Status=\"ERR\"><Error>Unknown user</Error></C02>");
          return;
        }
        room.members.push_back(*id);
      }
      rooms_.push_back(room);
      Reply(c, "<C02 Status=\"OK\">" + RoomXml(room) + "</C02>");
      for (int32_t m : room.members)
        if (m != me) ToUser(m, "<S03>" + RoomXml(room) + "</S03>");
    } else if (code == "C03") {
      Room* room = FindRoom(root.attribute("ChatRoomId").value());
      if (!room) return;
      StoredMessage m{me, net::xml::FormatDate(std::chrono::system_clock::now()),
                      text::Text(root.child("Message"))};
      // Stored before it is sent, so the history in a later RoomXml includes it.
      room->messages.push_back(m);
      const std::string out =
          "<S04 ChatRoomId=\"" + text::Escape(room->id) + "\">" + MessageXml(m) + "</S04>";
      for (int32_t member : room->members) ToUser(member, out);
    } else if (code == "C04") {
      Room* room = FindRoom(root.attribute("ChatRoomId").value());
      const int32_t id = root.attribute("UserId").as_int();
      if (!room || !accounts_.count(id)) return;
      // The new member is added first, so the room sent to them in S03 already lists them, while
      // the others get S05 with just the new user.
      room->members.push_back(id);
      const std::string out =
          "<S05 ChatRoomId=\"" + text::Escape(room->id) + "\">" + UserXml(id, false) + "</S05>";
      for (int32_t member : room->members)
        if (member != id) ToUser(member, out);
      ToUser(id, "<S03>" + RoomXml(*room) + "</S03>");
    }
  }

  void Left(const std::shared_ptr<net::ClientData>& c) {
    std::lock_guard lock(mutex_);
    const int32_t id = UserOf(c);
    if (!id) return;
    // Removed before the friends are told, so a waiting call or a later UserXml sees the user as
    // offline.
    online_.erase(id);
    for (int32_t f : accounts_[id].friends) ToUser(f, "<S02 UserId=\"" + std::to_string(id) + "\" />");
    changed_.notify_all();
  }

  net::Server server_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<int32_t, Account> accounts_;
  std::vector<Room> rooms_;
  std::map<int32_t, std::shared_ptr<net::ClientData>> online_;
  std::vector<std::string> received_;
  int lastRoom_ = 0;
};

}  // namespace chat_test
