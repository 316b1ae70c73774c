/*
 * Binds each connection to a player, turns the messages a connection delivers into commands and
 * hands them to their handlers. Server_MessagesReceived is the main path: a command that is merely
 * passed on joins the read's RelayRun, while any other command first flushes that run and then
 * gets its handler called with a Context. The guards further down are what handlers ask before
 * acting; they send the error reply themselves. bindings_ ties a player to its connection and
 * party, and is guarded by bindingsMutex_, which may be taken while a party's lock is held but not
 * the other way round.
 */
#include "net/server/VardoServer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <utility>

#include "engine/Log.h"
#include "net/server/Commands.h"
#include "net/RecordShape.h"
#include "net/server/PlainCommand.h"

namespace tarnwick::shared::net {

using namespace commands;

// Adapts the transport to the sink interface, so the command handling speaks to one IMessageSink
// whether or not a transport exists. It borrows the Server owned by server_; that member is
// declared before ownSink_, so it is built first and destroyed last.
class VardoServer::TransportSink : public IMessageSink {
 public:
  explicit TransportSink(Server& server) : server_(server) {}
  bool SendData(std::string_view message, const std::shared_ptr<ClientData>& cData) override {
    return server_.SendData(message, cData);
  }
  bool SendFrame(const Frame& frame, const std::shared_ptr<ClientData>& cData) override {
    return server_.SendFrame(frame, cData);
  }
  void Introduced(const std::shared_ptr<ClientData>& cData) override { server_.MarkIntroduced(cData); }

 private:
  Server& server_;
};

// ---------------------------------------------------------------- life cycle

VardoServer::VardoServer()
    : server_(std::make_unique<Server>()),
      ownSink_(std::make_unique<TransportSink>(*server_)),
      sink_(*ownSink_) {
  // The lambdas capture `this`, so the transport must stop raising events before this object's
  // members go.
  server_->ClientConnected.Subscribe([this](const Connection& c) { Server_ClientConnected(c); });
  server_->ClientDisconnected.Subscribe([this](const Connection& c) { Server_ClientDisconnected(c); });
  server_->MessagesReceived.Subscribe(
      [this](std::span<const std::string_view> m, const Connection& c) { Server_MessagesReceived(m, c); });
  // The transport's start and stop are passed on through this object's own events, so the host
  // need not subscribe to the transport.
  server_->ServerStarted.Subscribe([this] { ServerStarted.Raise(); });
  server_->ServerStopped.Subscribe([this] { ServerStopped.Raise(); });
}

// server_ and ownSink_ stay null here: StartServer answers false, StopServer does nothing, and the
// caller drives the Server_ methods directly.
VardoServer::VardoServer(IMessageSink& sink) : sink_(sink) {}

VardoServer::~VardoServer() {
  // Members are destroyed in reverse order, bindings_ and the tables before server_. Stopping here
  // ends the transport's work while the state its handlers use still exists.
  if (server_) server_->Stop();
}

VardoServer& VardoServer::Instance() {
  static VardoServer instance;
  return instance;
}

bool VardoServer::StartServer() { return server_ && server_->Start(); }

void VardoServer::StopServer() {
  if (server_) server_->Stop();
}

std::optional<InterfaceInfo> VardoServer::InterfaceConnected() const {
  return server_ ? server_->InterfaceConnected() : std::nullopt;
}

void VardoServer::ResetEvents() {
  // Drops the host's subscribers. The constructor's subscriptions on the transport are left alone,
  // so handlers added later are still reached.
  ServerStarted.Clear();
  ServerStopped.Clear();
}

VardoServer::PartyPtr VardoServer::FindParty(const std::string& id) const {
  return seats::Find(parties_, id);
}

VardoServer::PlayerPtr VardoServer::FindPlayer(int userId) const { return seats::Find(players_, userId); }

std::size_t VardoServer::PartyCount() const { return seats::Count(parties_); }

std::size_t VardoServer::PlayerCount() const { return seats::Count(players_); }

// ---------------------------------------------------------------- bindings

// A connection's player changes only on that connection's own thread.
VardoServer::PlayerPtr VardoServer::PlayerOf(const Connection& cData) const {
  return cData ? cData->player : nullptr;
}

// A player keeps its connection until its disconnect holds the lock of the party it sat in,
// so the members seen under a party's lock keep theirs while that lock is held.
VardoServer::Connection VardoServer::ConnectionOf(const Player& player) const {
  std::shared_lock lock(bindingsMutex_);
  const auto it = bindings_.find(&player);
  // The binding holds its connection weakly. Null therefore means either no binding, as for a
  // computer player, or a connection object that is already gone.
  return it == bindings_.end() ? nullptr : it->second.cData.lock();
}

bool VardoServer::IsConnected(const Player& player) const { return ConnectionOf(player) != nullptr; }

std::string VardoServer::LiteDetails(const Party& party) const {
  // IsConnected takes bindingsMutex_ anew for each seat it is asked about, which is allowed while
  // the party's lock is held.
  return seats::LiteDetails(party, [this](const Player& p) { return IsConnected(p); });
}

bool VardoServer::IsEliminated(const Player& player) const {
  std::shared_lock lock(bindingsMutex_);
  const auto it = bindings_.find(&player);
  return it != bindings_.end() && it->second.eliminated;
}

VardoServer::PartyPtr VardoServer::PartyOf(const Player& player) const {
  std::shared_lock lock(bindingsMutex_);
  const auto it = bindings_.find(&player);
  return it == bindings_.end() ? nullptr : it->second.party;
}

// Does nothing for a player without a binding, so one that has disconnected cannot be put into a
// party afterwards. Leaving a party also clears the eliminated mark, which would otherwise follow
// the player into its next party.
void VardoServer::SetParty(const Player& player, const PartyPtr& party) {
  std::lock_guard lock(bindingsMutex_);
  const auto it = bindings_.find(&player);
  if (it != bindings_.end()) {
    it->second.party = party;
    if (!party) it->second.eliminated = false;
  }
}

// Both arguments must be non-null. The new player starts without a party and not eliminated,
// whatever the connection's previous player had.
void VardoServer::Bind(const Connection& cData, const PlayerPtr& player) {
  std::lock_guard lock(bindingsMutex_);
  // The map is keyed by raw pointer, so the old entry goes before the assignment below, which may
  // release the last reference to the old player.
  if (cData->player) bindings_.erase(cData->player.get());
  cData->player = player;
  bindings_[player.get()] = Binding{cData, nullptr, false};
}

void VardoServer::Unbind(const Player& player) {
  std::lock_guard lock(bindingsMutex_);
  bindings_.erase(&player);
}

bool VardoServer::Send(const Connection& cData, std::string_view message) {
  return cData && sink_.SendData(message, cData);
}

bool VardoServer::Send(const Connection& cData, const Frame& frame) {
  return cData && sink_.SendFrame(frame, cData);
}

// A reply follows the replies of the relays queued before its command.
void VardoServer::Reply(Context& ctx, std::string_view message) {
  if (ctx.run) SendRelays(*ctx.run, ctx.cData, ctx.sender);
  Send(ctx.cData, message);
}

void VardoServer::ReplyError(Context& ctx, std::string_view text, ReplyForm form) {
  Reply(ctx, ErrorReply(ctx.code, text, form));
}

// ---------------------------------------------------------------- connections

void VardoServer::Server_ClientConnected(const Connection& cData) {
  if (!cData) return;
  // The placeholder has user id 0, which CheckUserInitialized refuses, so the connection can send
  // commands but is not yet a user.
  Bind(cData, seats::NewFreeSeat());
}

// Works in two steps because bindingsMutex_ must not be held while a party's lock is taken. The
// first step detaches player and party under bindingsMutex_; the second removes the binding under
// the party's lock and tells the others. The local `player` keeps the record alive throughout.
void VardoServer::Server_ClientDisconnected(const Connection& cData) {
  PlayerPtr player;
  PartyPtr party;
  {
    std::lock_guard lock(bindingsMutex_);
    player = cData ? cData->player : nullptr;
    // A second disconnect of the same connection ends here, since the first one reset
    // cData->player.
    if (!player) return;
    const auto it = bindings_.find(player.get());
    if (it != bindings_.end()) {
      // Out of its party at once; its connection goes under the party's lock.
      party = std::exchange(it->second.party, nullptr);
      it->second.eliminated = false;
    }
    cData->player.reset();
  }
  // The same user id may by now belong to a newer player record. Comparing the record as well as
  // the id leaves that entry in place.
  seats::RemoveIfSame(players_, seats::UserId(*player), player);
  if (!party) {
    Unbind(*player);
    seats::SetStatus(*player, PlayerStatusEnum::None);
    return;
  }

  bool creator = false;
  {
    PartyRoom room(*this, party);
    Unbind(*player);
    seats::SetStatus(*player, PlayerStatusEnum::None);
    // Read under the party's lock but acted on after the room is closed, because DeleteParty opens
    // a room of its own on this party.
    creator = party->creator == player;
    if (!creator && party->status == PartyStatusEnum::WaitingOnPlayers) {
      // A guest leaving the lobby frees its seat, as if it had left with "C07":
      // pausing a party that has not started would wedge it for good.
      const auto seat = std::find(party->players.begin(), party->players.end(), player);
      if (seat != party->players.end()) room.ReplaceSeat(*seat, seats::NewFreeSeat());
      // Encoded once and shared by the receivers, instead of once per member.
      const Frame message = Frame::Encode(PlayerIdMessage(fs_PlayerExitParty, seats::UserId(*player)));
      for (const auto& member : party->players)
        if (member && member != player) room.Tell(*member, message);
    } else if (!creator) {
      const Frame message = Frame::Encode(PlayerIdMessage(fs_PlayerDisconnected, seats::UserId(*player)));
      for (const auto& member : party->players)
        if (member && member != player && seats::IsHuman(*member)) room.Tell(*member, message);
      // In a started party the player's record stays in its seat. Having no binding, it counts as
      // not connected, and the party pauses instead of going on without it.
      party->status = PartyStatusEnum::Paused;
      room.Status();
    }
  }
  // A party does not outlive its creator's connection, whether it was still in the lobby or
  // already started.
  if (creator) DeleteParty(party);
}

// ---------------------------------------------------------------- dispatch

const VardoServer::Command* VardoServer::FindCommand(std::string_view code) {
  // Built once, on the first call, with each command stored at the number in its code: "C07" goes
  // to slot 0 * 10 + 7 = 7. The rows are not checked, so a new one needs a code of "C" and two
  // digits that no other row uses; a repeated code would silently replace the earlier row.
  static const std::array<Command, 100> table = [] {
    const Command commands[] = {
        {fc_GetOpenParties, &VardoServer::FC_GetOpenParties},
        {fc_GetPartyDetails, &VardoServer::FC_GetPartyDetails},
        {fc_JoinParty, &VardoServer::FC_JoinParty},
        {fc_StartParty, &VardoServer::FC_StartParty},
        {fc_CreateParty, &VardoServer::FC_CreateParty},
        {fc_SetPartySettings, &VardoServer::FC_SetPartySettings},
        {fc_InitPlayer, &VardoServer::FC_InitPlayer},
        {fc_ExitParty, &VardoServer::FC_ExitParty},
        {fc_RejectPlayer, &VardoServer::FC_RejectPlayer},
        {fc_MoveUnit, &VardoServer::FC_Relay, fs_MoveUnit, false, "Owner"},
        {fc_SendWorldConfig, &VardoServer::FC_SendWorldConfig},
        {fc_CreateUnit, &VardoServer::FC_Relay, fs_CreateUnit, true, "Unit/Owner"},
        {fc_CreateCity, &VardoServer::FC_Relay, fs_CreateCity, true, "City/Owner"},
        // A hex names no owner: the devices judge its change by who sent it.
        {fc_UpdateLand, &VardoServer::FC_Relay, fs_UpdateLand, true, nullptr, true},
        {fc_UpdateCity, &VardoServer::FC_Relay, fs_UpdateCity, true, nullptr, true},
        {fc_UpdateUnit, &VardoServer::FC_UpdateUnit, fs_UpdateUnit, true, nullptr, true},
        {fc_DeleteUnit, &VardoServer::FC_Relay, fs_DeleteUnit, true, nullptr, true},
        {fc_DeleteCity, &VardoServer::FC_Relay, fs_DeleteCity, true, nullptr, true},
        {fc_SetPlayerStatus, &VardoServer::FC_SetPlayerStatus},
        {fc_AddPlayerInParty, &VardoServer::FC_AddPlayerInParty},
        {fc_UpdateParty, &VardoServer::FC_UpdateParty},
        {fc_UpdatePlayer, &VardoServer::FC_UpdatePlayer},
        {fc_SendPartyDetails, &VardoServer::FC_SendPartyDetails},
        {fc_SetPlayerCivilization, &VardoServer::FC_SetPlayerCivilization},
        {fc_EndOfTurn, &VardoServer::FC_EndOfTurn},
        {fc_UpdateDiplomacy, &VardoServer::FC_Relay, fs_UpdateDiplomacy, true, nullptr, true},
        {fc_SendDiplomacyProposition, &VardoServer::FC_SendDiplomacyProposition},
        {fc_AcceptRejectDiplomacyProposition, &VardoServer::FC_AcceptRejectDiplomacyProposition},
        {fc_InitBattle, &VardoServer::FC_Relay, fs_InitBattle, true, "FromUnit/Owner"},
        {fc_UpdatePlayerInParty, &VardoServer::FC_Relay, fs_UpdatePlayerInParty, true, "Player/Id"},
        {fc_SendTradeProposition, &VardoServer::FC_SendTradeProposition},
        {fc_AcceptRejectTradeProposition, &VardoServer::FC_AcceptRejectTradeProposition},
        {fc_GetLostParty, &VardoServer::FC_GetLostParties},
        {fc_ReconnectParty, &VardoServer::FC_ReconnectParty},
        {fc_SendNotification, &VardoServer::FC_SendNotification},
        {fc_Eliminated, &VardoServer::FC_Eliminated},
        {fc_SetCitySpy, &VardoServer::FC_Relay, fs_SetCitySpy, false, "SpiesOwner"},
        {fc_SendSpyResult, &VardoServer::FC_Relay, fs_SendSpyResult, false, "SpyResult/FromPlayer"},
    };
    std::array<Command, 100> byNumber{};
    for (const Command& command : commands)
      byNumber[static_cast<std::size_t>((command.code[1] - '0') * 10 + (command.code[2] - '0'))] = command;
    return byNumber;
  }();
  // Every code is "C" and two digits.
  if (code.size() != 3 || code[0] != 'C' || code[1] < '0' || code[1] > '9' || code[2] < '0' || code[2] > '9')
    return nullptr;
  // The check above keeps the index within 0 to 99. Slots that no row filled have a null handler
  // and are reported as unknown.
  const Command& command = table[static_cast<std::size_t>((code[1] - '0') * 10 + (code[2] - '0'))];
  return command.handler ? &command : nullptr;
}

void VardoServer::Server_DataReceived(const std::string& data, const Connection& cData) {
  const std::string_view message = data;
  Server_MessagesReceived({&message, 1}, cData);
}

namespace {

// What a read's handling needs and keeps from one read to the next: the thread's own, lent
// out for one read at a time (a read handled inside another one gets fresh ones).
template <class T>
class Lent {
 public:
  // Moving the spare out leaves it null for as long as it is lent, which is how a nested read on
  // the same thread knows to make its own.
  explicit Lent(std::unique_ptr<T>& spare) : spare_(spare), value_(std::move(spare)) {
    if (!value_) value_ = std::make_unique<T>();
  }
  ~Lent() {
    // With nested reads the inner one ends first and fills the empty spare; the outer one then
    // finds it taken and frees its own. One object per thread is kept either way.
    if (!spare_) spare_ = std::move(value_);
  }
  Lent(const Lent&) = delete;
  Lent& operator=(const Lent&) = delete;
  T& operator*() const { return *value_; }
  T* operator->() const { return value_.get(); }

 private:
  std::unique_ptr<T>& spare_;
  std::unique_ptr<T> value_;
};

thread_local std::unique_ptr<PlainCommand> tl_plain;

}  // namespace

thread_local std::unique_ptr<VardoServer::RelayRun> VardoServer::tl_run;

void VardoServer::Server_MessagesReceived(std::span<const std::string_view> messages,
                                          const Connection& cData) {
  const auto dropped = [&](const std::string& why) {
    engine::Log::Warning("server: a message from " + (cData ? cData->RemoteAddress() : std::string("?")) +
                         " was dropped" + why);
  };
  const Lent<RelayRun> lentRun(tl_run);
  RelayRun& run = *lentRun;
  run.Clear();  // its lists keep their room
  // Counts each message with one byte for the zero that separates messages in a frame. Messages of
  // 79 and 159 bytes give 80 + 160 = 240, and 240 + 30 = 270 bytes are reserved.
  std::size_t bytes = 0;
  for (const std::string_view data : messages) bytes += data.size() + 1;
  run.Reserve(bytes + bytes / 8);  // relayed, the read grows by its renamed tags at most
  run.items.reserve(messages.size());
  // The sender and its party, looked up again after any command that may change them.
  PlayerPtr sender;
  PartyPtr party;
  bool known = false;
  // Looks up sender and party at most once for a row of relayed commands, since PartyOf has to
  // take bindingsMutex_.
  const auto know = [&] {
    if (known) return;
    sender = PlayerOf(cData);
    party = sender ? PartyOf(*sender) : nullptr;
    known = true;
  };
  const Lent<PlainCommand> lentPlain(tl_plain);
  PlainCommand& plain = *lentPlain;
  std::uint64_t layout = ~std::uint64_t{0};
  const Command* layoutCommand = nullptr;
  std::int32_t actorAt = -1;
  pugi::xml_document doc;
  RecordShape shape;
  // A message of a shape no reader may take is refused whole, after what came before it; a sender
  // the guards refuse hears of them first.
  const auto misshapen = [&](std::string_view code, std::string_view fault) {
    // Call know() first, as this reads the looked-up sender and party. False means the message was
    // not refused here and continues on its normal way, where the guards answer it.
    if (!sender || seats::UserId(*sender) == 0 || !party) return false;
    {
      // Held just for the status; it is released before SendRelays, which takes the party's lock
      // itself.
      std::lock_guard lock(party->lockObject);
      if (party->status == PartyStatusEnum::WaitingOnPlayers) return false;
    }
    SendRelays(run, cData, sender);
    engine::Log::Warning("server: refused " + std::string(code) + " from " +
                         (sender ? "user " + std::to_string(seats::UserId(*sender)) : std::string("?")) +
                         ": " + std::string(fault));
    Send(cData, ErrorReply(code, errors::SyntaxError));
    return true;
  };
  for (const std::string_view data : messages) {
    // Nothing a peer sends may take the server down: a message that cannot be
    // handled is dropped and the connection goes on with the next one.
    try {
      // Only relayed commands are finished in this branch. A plain message carrying any other
      // command falls through and is parsed into a document, because its handler reads nodes.
      if (plain.Read(data)) {
        // Most of a game's traffic: passed on without building a document. A message written like
        // the one before it is the same command, its acting player in the same place.
        if (plain.Layout() != layout) {
          // Layout, command and actor position are renewed together. An unknown command is
          // remembered as null, so further messages written like it are skipped without another
          // lookup.
          layout = plain.Layout();
          layoutCommand = FindCommand(plain.Name());
          actorAt = layoutCommand && layoutCommand->actorPath ? plain.FindIndex(layoutCommand->actorPath) : -1;
        }
        const Command* command = layoutCommand;
        if (!command) continue;
        if (command->Relayed()) {
          know();
          if (const std::string_view fault = plain.Fault(); !fault.empty() && misshapen(command->code, fault))
            continue;
          std::optional<int> actor;
          if (actorAt >= 0) actor = ActorId(plain.Text(actorAt));
          const std::string_view as = command->relayAs;
          // Renaming in place needs both names to be equally long and no attribute to insert;
          // otherwise the message is put together from parts further down.
          if (!command->namesSender && as.size() == plain.Name().size()) {
            // The command as it came, renamed in place: one copy. A run already queued for
            // this party has passed the guards that QueueRelay applies.
            char* const out = run.party && run.party == party ? run.Append(data, *command, actor)
                                                              : QueueRelay(run, cData, sender, party, *command, actor, {data});
            // Null means the sender was refused, so there are no forwarded bytes to rename.
            if (out) {
              // The opening name starts after one bracket, the closing name ends before the last
              // byte. In a 12-byte message with three-letter names and one character of content,
              // the names sit at 1 and at 12 - 1 - 3 = 8. This relies on the message ending with
              // its closing tag.
              std::memcpy(out + 1, as.data(), as.size());
              std::memcpy(out + data.size() - 1 - as.size(), as.data(), as.size());
            }
            continue;
          }
          // Only the command's children are taken over; the root tag is written anew, with the id
          // of the sender the server has bound to this connection.
          const std::string named = SenderAttribute(*command, sender);
          QueueRelay(run, cData, sender, party, *command, actor,
                     {"<", as, named, ">", plain.Children(), "</", as, ">"});
          continue;
        }
      }
      // The document is reused for each message, so a handler must not keep ctx's root node, or
      // its view of the data, beyond its own call.
      if (!ParseMessage(data, doc)) continue;
      const pugi::xml_node root = doc.document_element();
      const Command* command = FindCommand(root.name());
      if (!command) continue;
      if (const std::string_view fault = RecordFault(root, shape); !fault.empty()) {
        know();
        if (misshapen(command->code, fault)) continue;
      }
      if (!command->Relayed()) {
        // Relays queued earlier in this read go out before the handler runs, so members hear of
        // them ahead of anything this command causes.
        SendRelays(run, cData, sender);
        known = false;
      }
      know();
      Context ctx{cData, command->code, root, data, sender, party, &run, command};
      (this->*command->handler)(ctx);
      if (!command->Relayed()) known = false;
    } catch (const std::exception& e) {
      dropped(std::string(": ") + e.what());
    } catch (...) {
      dropped("");
    }
  }
  try {
    // Inside the loop the run is flushed only ahead of another command, so relays at the end of a
    // read are still waiting here.
    SendRelays(run, cData, sender);
  } catch (const std::exception& e) {
    dropped(std::string(": ") + e.what());
  }
}

// ---------------------------------------------------------------- guards

bool VardoServer::CheckUserInitialized(Context& ctx) {
  if (ctx.sender && seats::UserId(*ctx.sender) != 0) return true;
  ReplyError(ctx, errors::NotInitialized);
  return false;
}

// Passes when the sender is in no party yet, the opposite of IsUserInParty; meant for commands
// that would put it into one.
bool VardoServer::CheckPlayerParty(Context& ctx) {
  if (!ctx.party) return true;
  ReplyError(ctx, errors::AlreadyJoinedInParty);
  return false;
}

bool VardoServer::IsUserInParty(Context& ctx) {
  if (ctx.party) return true;
  ReplyError(ctx, errors::NotInParty);
  return false;
}

// Any status other than WaitingOnPlayers passes, Paused included. The lock is released before the
// error reply, since Reply may first send queued relays and that takes the same lock. The status
// can change again once this returns.
bool VardoServer::PartyIsRunning(Context& ctx) {
  if (ctx.party) {
    std::lock_guard lock(ctx.party->lockObject);
    if (ctx.party->status != PartyStatusEnum::WaitingOnPlayers) return true;
  }
  ReplyError(ctx, errors::PartyIsNotRunning);
  return false;
}

// Returns the party itself, or null after the error reply has been sent, so callers need only stop
// on null.
VardoServer::PartyPtr VardoServer::CheckPartyId(Context& ctx, std::string_view id) {
  PartyPtr party = seats::Find(parties_, std::string(id));
  if (!party) ReplyError(ctx, errors::UnknownParty, ReplyForm::Blank);
  return party;
}

bool VardoServer::IsCreator(const Context& ctx) const {
  if (!ctx.party) return false;
  std::lock_guard lock(ctx.party->lockObject);
  // Compares player records, not user ids: another record with the creator's id does not count.
  return ctx.party->creator == ctx.sender;
}

bool VardoServer::MayActFor(const Context& ctx, int actorId) const {
  // The sender's own id is settled without taking the lock. ctx.sender must be non-null, so check
  // the user first.
  if (actorId == seats::UserId(*ctx.sender)) return true;
  if (!ctx.party) return false;
  std::lock_guard lock(ctx.party->lockObject);
  return MayActForLocked(ctx, actorId);
}

// For callers that already hold the party's lock; MayActFor is the form that takes it.
bool VardoServer::MayActForLocked(const Context& ctx, int actorId) const {
  if (actorId == seats::UserId(*ctx.sender)) return true;
  return ctx.party && MayActForLocked(*ctx.sender, *ctx.party, actorId);
}

// With user 7 as creator, 7 may act for itself and for a computer seat, but not for human member 9
// nor for an id that has no seat. A member who is not the creator may act only for itself.
bool VardoServer::MayActForLocked(const Player& sender, const Party& party, int actorId) {
  if (actorId == seats::UserId(sender)) return true;
  if (party.creator.get() != &sender) return false;
  const PlayerPtr actor = PartyRoom::SeatOf(party, actorId);
  return actor && !seats::IsHuman(*actor);
}

// ---------------------------------------------------------------- addressing

void VardoServer::DeleteParty(const PartyPtr& party) {
  // Taking the party out of the table comes first and decides who deletes it: if two threads get
  // here, the second finds the entry gone and returns, so members are told once.
  if (!seats::Remove(parties_, party->id)) return;
  {
    PartyRoom room(*this, party);
    for (const auto& member : party->players) {
      if (!member) continue;
      const Connection cData = ConnectionOf(*member);
      // A member whose binding already points to another party, or to none, keeps it as it is.
      if (PartyOf(*member) == party) SetParty(*member, nullptr);
      room.Tell(cData, "<S02/>");
    }
    // A disconnect already holding this party must find nobody in it: its former members are
    // no longer guarded by its lock.
    party->players.clear();
  }
}

}  // namespace tarnwick::shared::net
