#pragma once
// A stand-in for an online party server of the online service, on 127.0.0.1: this program's game
// server for everything both speak, plus the parties the service keeps (their saved games, turns
// and invitations) and the commands and messages only an online server has.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "net/Party.h"
#include "net/PartyXml.h"
#include "net/Transport.h"
#include "net/XmlText.h"
#include "net/server/VardoServer.h"
#include "rules/Player.h"
#include "rules/User.h"

namespace online_test {

namespace net = tarnwick::shared::net;
namespace xml = tarnwick::shared::net::xml;
namespace game = tarnwick::shared::game;
using Connection = std::shared_ptr<net::ClientData>;

class OnlinePartyServer : private net::IMessageSink {
 public:
  // The version this server speaks; a client with another one is refused.
  std::string version = "1.20";
  // Off: the hand-shake goes unanswered, as from a server that hangs.
  std::atomic<bool> answersHandshake{true};

  OnlinePartyServer() {
    // Port 0 lets the system choose a free port, so Port() is useful only after Start() has
    // succeeded.
    transport_.port = 0;
    transport_.bindAddresses = {"127.0.0.1"};
    transport_.ClientConnected.Subscribe([this](const Connection& c) { game_.Server_ClientConnected(c); });
    transport_.ClientDisconnected.Subscribe([this](const Connection& c) { Disconnected(c); });
    transport_.DataReceived.Subscribe([this](const std::string& m, const Connection& c) { Received(m, c); });
  }
  // Members are destroyed in reverse order, the maps and the mutex before the transport, so the
  // transport is stopped first while everything its callbacks use still exists.
  ~OnlinePartyServer() override { transport_.Stop(); }

  bool Start() { return transport_.Start(); }
  int Port() const { return transport_.LocalPort(); }

  // A party the service keeps, and the saved game it holds for it (one line, "###" for breaks).
  void AddParty(std::shared_ptr<net::Party> party, std::string savedGame = {}) {
    // The id is copied first because the party is moved from below. A party already kept under the
    // same id is replaced together with its save.
    const std::string id = party->id;
    std::lock_guard lock(mutex_);
    kept_[id] = Kept{std::move(party), std::move(savedGame)};
  }
  // Hands out the kept object itself, not a copy, so later commands change what the caller sees.
  // Null when the id is unknown.
  std::shared_ptr<net::Party> KeptParty(const std::string& id) const {
    std::lock_guard lock(mutex_);
    const auto it = kept_.find(id);
    return it == kept_.end() ? nullptr : it->second.party;
  }
  std::string KeptSave(const std::string& id) const {
    std::lock_guard lock(mutex_);
    const auto it = kept_.find(id);
    return it == kept_.end() ? std::string() : it->second.save;
  }

  // The party the game server holds under that id (once a host has loaded it).
  std::shared_ptr<net::Party> RunningParty(const std::string& id) const { return game_.FindParty(id); }

  // How many commands of that code reached the server.
  int Count(std::string_view code) const {
    std::lock_guard lock(mutex_);
    // Counts refused and unanswered commands too, since codes are recorded before any handling.
    // Messages that do not parse as XML are not counted.
    return static_cast<int>(std::count(codes_.begin(), codes_.end(), code));
  }

  // Sends a server message to a connected user (S00, S19, S50); false when the user is not here.
  bool SendTo(int32_t userId, std::string_view message) {
    Connection c;
    {
      // The lock covers only the lookup; the message goes out after it is released. An entry whose
      // connection has gone gives a null pointer, and so false.
      std::lock_guard lock(mutex_);
      const auto it = users_.find(userId);
      if (it != users_.end()) c = it->second.lock();
    }
    return c && transport_.SendData(message, c);
  }

 private:
  struct Kept {
    std::shared_ptr<net::Party> party;
    std::string save;
  };

  bool SendData(std::string_view message, const Connection& c) override {
    // The game server keeps no party name; the service does, and says it in its answer.
    static constexpr std::string_view kCreated = "<C04 Status=\"OK\">";
    // Only a reply that begins with exactly this text is rewritten; any other passes through
    // unchanged.
    if (message.starts_with(kCreated)) {
      pugi::xml_document doc;
      // A string_view need not end in a null character, so the length is passed along.
      doc.load_buffer(message.data(), message.size());
      const std::string id = xml::Text(doc.document_element().child("Id"));
      // KeptParty takes and releases mutex_ before the party's lock is taken below. RunningPartyOf
      // locks mutex_ first and the party second, and the opposite order here could deadlock.
      const auto kept = KeptParty(id);
      if (auto running = game_.FindParty(id); running && kept) {
        std::lock_guard seats(running->lockObject);
        running->name = kept->name;
        return transport_.SendData(
            std::string(kCreated) + net::Utils::GenerateFullPartyDetails(*running) + "</C04>", c);
      }
    }
    return transport_.SendData(message, c);
  }
  void Introduced(const Connection& c) override { transport_.MarkIntroduced(c); }

  // Zero means that the connection has no user yet, as before its hand-shake is handled.
  static int32_t UserOf(const Connection& c) {
    return c && c->player && c->player->user ? c->player->user->id : 0;
  }

  void Disconnected(const Connection& c) {
    {
      std::lock_guard lock(mutex_);
      // Compares connections rather than user ids: if the user has connected again, the entry
      // already points to the newer connection and must stay.
      std::erase_if(users_, [&](const auto& entry) { return entry.second.lock() == c; });
    }
    game_.Server_ClientDisconnected(c);
  }

  void Reply(const Connection& c, std::string_view code, const std::string& body) {
    transport_.SendData("<" + std::string(code) + " Status=\"OK\">" + body + "</" + std::string(code) + ">",
                        c);
  }
  void Refuse(const Connection& c, std::string_view code, std::string_view text) {
    transport_.SendData("<" + std::string(code) + " Status=\"ERR\"><Error>" + std::string(text) +
                            "</Error></" + std::string(code) + ">",
                        c);
  }

  // The party record as the service writes it: the lobby's record with the turn, the dates and
  // every seat's answer to the invitation.
  static std::string Record(const net::Party& party) {
    std::string out;
    xml::Element(out, "Id", party.id);
    xml::ElementCData(out, "Name", party.name);
    xml::Element(out, "NumHumanPlayers", party.numHumanPlayers);
    xml::Element(out, "NumAIPlayers", party.numAIPlayers);
    xml::Element(out, "Turn", party.turn);
    xml::Element(out, "UpdateDate", xml::FormatDate(party.updateDate));
    if (party.invitationDate) xml::Element(out, "InvitationDate", xml::FormatDate(*party.invitationDate));
    if (party.worldParam) out += net::Utils::GenerateXMLFromWorldParam(*party.worldParam);
    std::string seats;
    for (const auto& seat : party.players) {
      std::string player = net::Utils::GenerateXMLFromPlayer(*seat);
      // An answer has three states: true, false, and no element at all while the seat has not
      // answered. The element goes in just before the closing tag, which is 9 characters long, so
      // in a text of 100 characters it is inserted at 91. This relies on the player's XML ending
      // in exactly that tag.
      if (seat->invitation)
        player.insert(player.size() - std::string_view("</Player>").size(),
                      std::string("<Invitation>") + xml::FormatBool(*seat->invitation) + "</Invitation>");
      seats += player;
    }
    xml::ElementRaw(out, "Players", seats);
    return out;
  }

  // The pointer belongs to the party's seat list, so it is used only while mutex_ is held. Null
  // when the user has no seat.
  static game::Player* SeatOf(const net::Party& party, int32_t userId) {
    for (const auto& seat : party.players)
      if (seat && seat->user && seat->user->id == userId) return seat.get();
    return nullptr;
  }

  // The kept party the user plays in on this server, or none. The game server's party locks come
  // before this stand-in's own (its sends look up the kept parties under them): the ids are
  // copied first.
  std::string RunningPartyOf(const Connection& c) const {
    std::vector<std::string> ids;
    {
      std::lock_guard lock(mutex_);
      for (const auto& entry : kept_) ids.push_back(entry.first);
    }
    for (const std::string& id : ids) {
      auto running = game_.FindParty(id);
      if (!running) continue;
      std::lock_guard seats(running->lockObject);
      for (const auto& seat : running->players)
        if (seat && seat == c->player) return id;
    }
    return {};
  }

  void Received(const std::string& message, const Connection& c) {
    pugi::xml_document doc;
    // Text that does not parse is dropped without a reply.
    if (!doc.load_string(message.c_str(), pugi::parse_default & ~pugi::parse_doctype)) return;
    const pugi::xml_node root = doc.document_element();
    const std::string code = root.name();
    {
      std::lock_guard lock(mutex_);
      codes_.push_back(code);
    }
    // Read before the command is handled, so it is still 0 during a first hand-shake; the C06
    // branch asks again afterwards.
    const int32_t user = UserOf(c);
    if (code == "C06") {
      if (!answersHandshake) return;
      // The versions are compared as text, so "1.2" does not match "1.20".
      if (xml::Text(root.child("Version")) != version) return Refuse(c, code, "Incorrect Version");
      // Runs before mutex_ is taken, because the game server may answer through SendData, which
      // can lock it. Only after this call can the connection have a user to register.
      game_.Server_DataReceived(message, c);
      std::lock_guard lock(mutex_);
      if (const int32_t id = UserOf(c)) users_[id] = c;
      return;
    }
    // Goes straight to the game server without the attribute, so it is neither counted twice nor
    // kept again. SendData then puts the kept name into the answer.
    if (code == "C04" && root.attribute("OnlinePartyId")) {
      const auto party = KeptParty(root.attribute("OnlinePartyId").value());
      if (!party) return Refuse(c, code, "Unknown Party");
      // The kept party opens on the game server, its sender the creator.
      return game_.Server_DataReceived("<C04>" + net::Utils::GenerateXMLFromParty(*party) + "</C04>", c);
    }
    // Must happen before the message is passed on at the end, since SendData looks up the kept
    // name while answering. try_emplace leaves a party already kept under that id as it is, save
    // included.
    if (code == "C04") {
      // A party made here becomes one of the service's parties.
      try {
        if (auto party = net::Utils::GetPartyFromXMLNode(root); party && !party->id.empty()) {
          party->updateDate = std::chrono::system_clock::now();
          std::lock_guard lock(mutex_);
          kept_.try_emplace(party->id, Kept{party, {}});
        }
      } catch (const std::exception&) {
        // The game server refuses it with its own reply.
      }
    }
    if (code == "C25") {
      // Looked up before locking, because RunningPartyOf takes mutex_ itself.
      const std::string id = RunningPartyOf(c);
      std::lock_guard lock(mutex_);
      if (auto it = kept_.find(id); it != kept_.end()) {
        it->second.save = xml::Text(root.child("Save"));
        // Without a Turn attribute the old turn stays: a party at turn 7 remains at 7, and
        // Turn="8" makes it 8. The command still goes on to the game server below.
        it->second.party->turn = root.attribute("Turn").as_int(it->second.party->turn);
        it->second.party->updateDate = std::chrono::system_clock::now();
      }
    }
    if (code == "C37") {
      std::string body;
      std::lock_guard lock(mutex_);
      // A seat is enough to be listed, whatever its answer to the invitation. A user with no seat
      // gets an OK with an empty body.
      for (const auto& [id, kept] : kept_)
        if (SeatOf(*kept.party, user)) body += "<Party>" + Record(*kept.party) + "</Party>";
      return Reply(c, code, body);
    }
    if (code == "C38") {
      const std::string id = RunningPartyOf(c);
      if (id.empty()) return Refuse(c, code, "Not in party");
      std::string body;
      xml::ElementCData(body, "SavedGame", KeptSave(id));
      return Reply(c, code, body);
    }
    if (code == "C39") {
      const auto running = game_.FindParty(RunningPartyOf(c));
      if (!running) return Refuse(c, code, "Not in party");
      // Held while the seats are read, so that the status and the entries describe the same moment
      // of the party.
      std::lock_guard seats(running->lockObject);
      std::string body;
      xml::Element(body, "Status", running->status);
      for (const auto& seat : running->players) {
        if (!seat || seat->control != game::PlayerControlEnum::Human) continue;
        std::string entry;
        xml::Element(entry, "Id", seat->user ? seat->user->id : 0);
        xml::Element(entry, "Status", seat->status);
        xml::Element(entry, "IsConnected", xml::FormatBool(game_.IsConnected(*seat)));
        xml::ElementRaw(body, "Player", entry);
      }
      return Reply(c, code, body);
    }
    if (code == "C40") {
      const std::string id = xml::Text(root.child("PartyId"));
      std::lock_guard lock(mutex_);
      const auto it = kept_.find(id);
      if (it == kept_.end()) return Refuse(c, code, "Unknown Party");
      net::Party& party = *it->second.party;
      game::Player* seat = SeatOf(party, user);
      // Date and Status are each optional, so one command can propose a date, answer the
      // invitation or do both. Any Status other than "Accepted" is stored as a refusal. The reply
      // repeats what is now stored, not just what was sent.
      if (root.child("InvitationDate"))
        party.invitationDate = xml::ParseDate(xml::Text(root.child("InvitationDate")), "InvitationDate");
      if (root.child("Status") && seat) seat->invitation = xml::Text(root.child("Status")) == "Accepted";
      std::string body;
      xml::Element(body, "PartyId", id);
      if (party.invitationDate) xml::Element(body, "InvitationDate", xml::FormatDate(*party.invitationDate));
      if (seat && seat->invitation) xml::Element(body, "Status", *seat->invitation ? "Accepted" : "Rejected");
      return Reply(c, code, body);
    }
    if (code == "C41") {
      std::lock_guard lock(mutex_);
      const auto it = kept_.find(root.attribute("PartyId").value());
      if (it == kept_.end()) return Refuse(c, code, "Unknown Party");
      return Reply(c, code, "<Party>" + Record(*it->second.party) + "</Party>");
    }
    if (code == "C42") {
      const auto running = game_.FindParty(RunningPartyOf(c));
      if (!running) return Refuse(c, code, "Not in party");
      std::string message42 = "<S42 fromPlayer=\"" + std::to_string(user) + "\">";
      xml::ElementCData(message42, "Message", xml::Text(root.child("Message")));
      message42 += "</S42>";
      // The receivers are gathered under the party's lock and written to after its release, since
      // SendTo takes mutex_ and would otherwise reverse the lock order. The sender gets no reply
      // when the message is relayed.
      std::vector<int32_t> others;
      {
        std::lock_guard seats(running->lockObject);
        for (const auto& seat : running->players)
          if (seat && seat != c->player && game_.IsConnected(*seat)) others.push_back(seat->UserId());
      }
      for (const int32_t other : others) SendTo(other, message42);
      return;
    }
    // Commands without a branch of their own end here, as do C04 and C25 once their data has been
    // kept.
    game_.Server_DataReceived(message, c);
  }

  net::Server transport_;
  net::VardoServer game_{*this};
  // Mutable so that the const lookups can lock it.
  mutable std::mutex mutex_;
  std::map<std::string, Kept> kept_;
  // Weak pointers, so this table does not keep a closed connection alive.
  std::map<int32_t, std::weak_ptr<net::ClientData>> users_;
  std::vector<std::string> codes_;
};

}  // namespace online_test
