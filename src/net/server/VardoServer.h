#pragma once

// The game server a device hosts for a party on the local network. It keeps the
// parties and the initialized users, answers the clients' commands and passes
// game events between the members of a party; it never simulates the game.
//
// Commands of one connection run in order on that connection's transport thread,
// those of different connections concurrently. Party state changes under the
// party's lock, and the messages it causes are queued before the lock is
// released, so that every member hears of the changes in the order they were
// made; queuing never waits on the network.

#include <pugixml.hpp>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "net/Event.h"
#include "net/Transport.h"
#include "net/server/PartyRoom.h"
#include "net/server/Protocol.h"
#include "net/server/Seats.h"

namespace tarnwick::shared::net {

// Where the server's messages go: the transport, or a recorder in tests.
class IMessageSink {
 public:
  virtual ~IMessageSink() = default;
  // False when the message cannot go out (no such connection, peer gone).
  virtual bool SendData(std::string_view message, const std::shared_ptr<ClientData>& cData) = 0;
  // The same for a frame encoded once for several connections; it may hold several messages.
  virtual bool SendFrame(const Frame& frame, const std::shared_ptr<ClientData>& cData) {
    std::string_view bytes = frame.Bytes();
    while (!bytes.empty()) {
      const std::size_t end = bytes.find('\0');
      if (!SendData(bytes.substr(0, end), cData)) return false;
      bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    }
    return true;
  }
  // The connection's peer has introduced itself.
  virtual void Introduced(const std::shared_ptr<ClientData>&) {}
};

class VardoServer : private PartyRoom::Members {
 public:
  using PlayerPtr = std::shared_ptr<game::Player>;
  using PartyPtr = std::shared_ptr<Party>;
  using Connection = std::shared_ptr<ClientData>;

  // Declared for the lobby; the server's own bound is maxSeatsInParty.
  static constexpr int maxPlayersInParty = 8;
  // Humans and computer players of one party; barbarians come on top.
  static constexpr int maxSeatsInParty = PartyRoom::maxSeatsInParty;
  static constexpr int maxBarbarianSeats = PartyRoom::maxBarbarianSeats;
  // Parties listed by one "C00".
  static constexpr int maxOpenPartiesListed = 10;

  // A server on its own transport.
  VardoServer();
  // The command handling alone, speaking through `sink` (tests, benchmarks).
  explicit VardoServer(IMessageSink& sink);
  ~VardoServer();
  VardoServer(const VardoServer&) = delete;
  VardoServer& operator=(const VardoServer&) = delete;

  // The process's server, created on first use.
  static VardoServer& Instance();

  // The transport, to set its port and bind addresses before StartServer.
  // Only a server made without a sink has one.
  Server* Transport() { return server_.get(); }

  bool StartServer();
  void StopServer();
  std::optional<InterfaceInfo> InterfaceConnected() const;
  void ResetEvents();

  Event<> ServerStarted;
  Event<> ServerStopped;

  // Transport events.
  void Server_ClientConnected(const Connection& cData);
  void Server_DataReceived(const std::string& data, const Connection& cData);
  // The messages of one read, handled in order; the relayed ones among them go
  // out together, under one lock of the party.
  void Server_MessagesReceived(std::span<const std::string_view> messages, const Connection& cData);
  void Server_ClientDisconnected(const Connection& cData);

  // Looks, for the host and tests.
  PartyPtr FindParty(const std::string& id) const;
  PlayerPtr FindPlayer(int userId) const;
  std::size_t PartyCount() const;
  std::size_t PlayerCount() const;
  // The player has a connection: a human seat without one is free.
  bool IsConnected(const game::Player& player) const;

 private:
  struct Binding;
  struct Context;
  struct RelayRun;
  using Handler = void (VardoServer::*)(Context&);
  struct Command {
    std::string_view code;
    Handler handler = nullptr;
    // A command passed on to the other members as it came: the server message it
    // becomes, whether its sender hears OK, and where the acting player's id stands.
    std::string_view relayAs = {};
    bool reply = false;
    const char* actorPath = nullptr;  // none: anyone of the party may send it
    // The relay names its sender (attribute "Sender"), so the devices can judge a change
    // of another player's objects by who made it.
    bool namesSender = false;
    bool Relayed() const { return !relayAs.empty(); }
  };

  // The command of that code, or null.
  static const Command* FindCommand(std::string_view code);

  // Bindings between connections, players and the party a player sits in.
  PlayerPtr PlayerOf(const Connection& cData) const;
  Connection ConnectionOf(const game::Player& player) const override;
  bool IsEliminated(const game::Player& player) const override;
  PartyPtr PartyOf(const game::Player& player) const;
  void SetParty(const game::Player& player, const PartyPtr& party);
  void Bind(const Connection& cData, const PlayerPtr& player);
  // Drops the player's binding, its connection with it.
  void Unbind(const game::Player& player);
  bool Send(const Connection& cData, std::string_view message);
  bool Send(const Connection& cData, const Frame& frame) override;
  void Reply(Context& ctx, std::string_view message);
  void ReplyError(Context& ctx, std::string_view text, ReplyForm form = ReplyForm::Tight);

  // Guards: false after sending their error reply.
  bool CheckUserInitialized(Context& ctx);
  bool CheckPlayerParty(Context& ctx);
  bool IsUserInParty(Context& ctx);
  bool PartyIsRunning(Context& ctx);
  PartyPtr CheckPartyId(Context& ctx, std::string_view id);
  bool IsCreator(const Context& ctx) const;
  // True when `actorId` is the sender's, or the sender created the party and the
  // actor is one of its computer players or its barbarians.
  bool MayActFor(const Context& ctx, int actorId) const;
  bool MayActForLocked(const Context& ctx, int actorId) const;  // the party's lock held
  static bool MayActForLocked(const game::Player& sender, const Party& party, int actorId);
  // ` Sender="{user id}"` for a command whose relay names its sender, else nothing.
  static std::string SenderAttribute(const Command& command, const PlayerPtr& sender);

  // The party as the lists of parties show it, its seats without a connection counted free.
  std::string LiteDetails(const Party& party) const;

  // Tells every member that the party is gone and clears its slots.
  void DeleteParty(const PartyPtr& party);

  // Lobby.
  void FC_GetOpenParties(Context& ctx);
  void FC_GetPartyDetails(Context& ctx);
  void FC_JoinParty(Context& ctx);
  void FC_StartParty(Context& ctx);
  void FC_CreateParty(Context& ctx);
  void FC_SetPartySettings(Context& ctx);
  void FC_InitPlayer(Context& ctx);
  void FC_ExitParty(Context& ctx);
  void FC_RejectPlayer(Context& ctx);
  void FC_SetPlayerStatus(Context& ctx);
  void FC_AddPlayerInParty(Context& ctx);
  void FC_UpdateParty(Context& ctx);
  void FC_UpdatePlayer(Context& ctx);
  void FC_SendPartyDetails(Context& ctx);
  void FC_SetPlayerCivilization(Context& ctx);
  void FC_GetLostParties(Context& ctx);
  void FC_ReconnectParty(Context& ctx);

  // In game.
  // Queues the command, forwarded as its server message (or as `text`), for the other
  // members of the sender's party; the run goes out at the end of the read or before
  // the next command that is not relayed.
  void Relay(Context& ctx, const std::string* text = nullptr);
  // Where the forwarded bytes start in the run, or null when the sender was refused.
  char* QueueRelay(RelayRun& run, const Connection& cData, const PlayerPtr& sender, const PartyPtr& party,
                   const Command& command, std::optional<int> actor,
                   std::initializer_list<std::string_view> forwarded);
  // The acting player's id written in a command, as the text codec reads numbers.
  static std::optional<int> ActorId(std::string_view text) {
    // Most ids are a few digits: read at once; anything else as the text codec reads it.
    if (!text.empty() && text.size() <= 9) {
      int value = 0;
      bool digits = true;
      for (const char c : text) {
        digits = digits && c >= '0' && c <= '9';
        value = value * 10 + (c - '0');
      }
      if (digits) return value;
    }
    return ActorIdSlow(text);
  }
  static std::optional<int> ActorIdSlow(std::string_view text);
  // Checks and sends the queued relays under one lock of the party, with their replies.
  void SendRelays(RelayRun& run, const Connection& cData, const PlayerPtr& sender);
  // The command forwarded as server message `code`: its children, nothing else.
  Frame Forward(const Context& ctx, std::string_view code) const;
  void AppendForward(const Context& ctx, std::string_view code, std::string& out) const;
  void FC_Relay(Context& ctx);
  void FC_SendWorldConfig(Context& ctx);
  void FC_UpdateUnit(Context& ctx);
  void FC_EndOfTurn(Context& ctx);
  void Proposition(Context& ctx, std::string_view message, bool answer);
  void FC_SendDiplomacyProposition(Context& ctx);
  void FC_AcceptRejectDiplomacyProposition(Context& ctx);
  void FC_SendTradeProposition(Context& ctx);
  void FC_AcceptRejectTradeProposition(Context& ctx);
  void FC_SendNotification(Context& ctx);
  void FC_Eliminated(Context& ctx);

  class TransportSink;
  // The relays of the read this thread handles; kept, with their room, for the next read.
  static thread_local std::unique_ptr<RelayRun> tl_run;

  std::unique_ptr<Server> server_;
  std::unique_ptr<IMessageSink> ownSink_;
  IMessageSink& sink_;

  PartyTable parties_;
  PlayerTable players_;

  // Leaf lock: never held while a party lock is taken. A player sits here from its connection
  // to its disconnect; only its own connection's thread adds or drops it. Every relay reads it
  // for each receiver, so readers share it.
  mutable std::shared_mutex bindingsMutex_;
  std::unordered_map<const game::Player*, Binding> bindings_;
};

}  // namespace tarnwick::shared::net
