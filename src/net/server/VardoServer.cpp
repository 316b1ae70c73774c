#include "net/server/VardoServer.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "engine/Log.h"
#include "net/server/Commands.h"

namespace tarnwick::shared::net {

using namespace commands;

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
  server_->ClientConnected.Subscribe([this](const Connection& c) { Server_ClientConnected(c); });
  server_->ClientDisconnected.Subscribe([this](const Connection& c) { Server_ClientDisconnected(c); });
  server_->DataReceived.Subscribe(
      [this](const std::string& d, const Connection& c) { Server_DataReceived(d, c); });
  server_->ServerStarted.Subscribe([this] { ServerStarted.Raise(); });
  server_->ServerStopped.Subscribe([this] { ServerStopped.Raise(); });
}

VardoServer::VardoServer(IMessageSink& sink) : sink_(sink) {}

VardoServer::~VardoServer() {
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

// The player's connection is set and cleared under the lock of the party it sits
// in (or before it sits in one), so a party's lock is enough to read it.
VardoServer::Connection VardoServer::ConnectionOf(const Player& player) const {
  return player.cData ? player.cData->weak_from_this().lock() : nullptr;
}

bool VardoServer::IsEliminated(const Player& player) const {
  std::lock_guard lock(bindingsMutex_);
  const auto it = bindings_.find(&player);
  return it != bindings_.end() && it->second.eliminated;
}

VardoServer::PartyPtr VardoServer::PartyOf(const Player& player) const {
  std::lock_guard lock(bindingsMutex_);
  const auto it = bindings_.find(&player);
  return it == bindings_.end() ? nullptr : it->second.party;
}

void VardoServer::SetParty(const Player& player, const PartyPtr& party) {
  std::lock_guard lock(bindingsMutex_);
  const auto it = bindings_.find(&player);
  if (it != bindings_.end()) {
    it->second.party = party;
    if (!party) it->second.eliminated = false;
  }
}

void VardoServer::Bind(const Connection& cData, const PlayerPtr& player) {
  std::lock_guard lock(bindingsMutex_);
  if (cData->player) {
    bindings_.erase(cData->player.get());
    cData->player->cData = nullptr;
  }
  cData->player = player;
  // The records count a seat with a connection as taken.
  player->cData = cData.get();
  bindings_[player.get()] = Binding{cData, nullptr, false};
}

bool VardoServer::Send(const Connection& cData, std::string_view message) {
  return cData && sink_.SendData(message, cData);
}

bool VardoServer::Send(const Connection& cData, const Frame& frame) {
  return cData && sink_.SendFrame(frame, cData);
}

void VardoServer::Reply(Context& ctx, std::string_view message) { Send(ctx.cData, message); }

void VardoServer::ReplyError(Context& ctx, std::string_view text, ReplyForm form) {
  Send(ctx.cData, ErrorReply(ctx.code, text, form));
}

// ---------------------------------------------------------------- connections

void VardoServer::Server_ClientConnected(const Connection& cData) {
  if (!cData) return;
  Bind(cData, seats::NewFreeSeat());
}

void VardoServer::Server_ClientDisconnected(const Connection& cData) {
  PlayerPtr player;
  PartyPtr party;
  {
    std::lock_guard lock(bindingsMutex_);
    player = cData ? cData->player : nullptr;
    if (!player) return;
    const auto it = bindings_.find(player.get());
    if (it != bindings_.end()) {
      party = it->second.party;
      bindings_.erase(it);
    }
    cData->player.reset();
  }
  seats::RemoveIfSame(players_, seats::UserId(*player), player);
  if (!party) {
    player->cData = nullptr;
    seats::SetStatus(*player, PlayerStatusEnum::None);
    return;
  }

  bool creator = false;
  {
    PartyRoom room(*this, party);
    player->cData = nullptr;
    seats::SetStatus(*player, PlayerStatusEnum::None);
    creator = party->creator == player;
    if (!creator && party->status == PartyStatusEnum::WaitingOnPlayers) {
      // A guest leaving the lobby frees its seat, as if it had left with "C07":
      // pausing a party that has not started would wedge it for good.
      const auto seat = std::find(party->players.begin(), party->players.end(), player);
      if (seat != party->players.end()) room.ReplaceSeat(*seat, seats::NewFreeSeat());
      const Frame message = Frame::Encode(PlayerIdMessage(fs_PlayerExitParty, seats::UserId(*player)));
      for (const auto& member : party->players)
        if (member && member != player) room.Tell(*member, message);
    } else if (!creator) {
      const Frame message = Frame::Encode(PlayerIdMessage(fs_PlayerDisconnected, seats::UserId(*player)));
      for (const auto& member : party->players)
        if (member && member != player && seats::IsHuman(*member)) room.Tell(*member, message);
      party->status = PartyStatusEnum::Paused;
      room.Status();
    }
  }
  if (creator) DeleteParty(party);
}

// ---------------------------------------------------------------- dispatch

const std::unordered_map<std::string_view, VardoServer::Handler>& VardoServer::Handlers() {
  static const std::unordered_map<std::string_view, Handler> table = {
      {fc_GetOpenParties, &VardoServer::FC_GetOpenParties},
      {fc_GetPartyDetails, &VardoServer::FC_GetPartyDetails},
      {fc_JoinParty, &VardoServer::FC_JoinParty},
      {fc_StartParty, &VardoServer::FC_StartParty},
      {fc_CreateParty, &VardoServer::FC_CreateParty},
      {fc_SetPartySettings, &VardoServer::FC_SetPartySettings},
      {fc_InitPlayer, &VardoServer::FC_InitPlayer},
      {fc_ExitParty, &VardoServer::FC_ExitParty},
      {fc_RejectPlayer, &VardoServer::FC_RejectPlayer},
      {fc_MoveUnit, &VardoServer::FC_MoveUnit},
      {fc_SendWorldConfig, &VardoServer::FC_SendWorldConfig},
      {fc_CreateUnit, &VardoServer::FC_CreateUnit},
      {fc_CreateCity, &VardoServer::FC_CreateCity},
      {fc_UpdateLand, &VardoServer::FC_UpdateLand},
      {fc_UpdateCity, &VardoServer::FC_UpdateCity},
      {fc_UpdateUnit, &VardoServer::FC_UpdateUnit},
      {fc_DeleteUnit, &VardoServer::FC_DeleteUnit},
      {fc_DeleteCity, &VardoServer::FC_DeleteCity},
      {fc_SetPlayerStatus, &VardoServer::FC_SetPlayerStatus},
      {fc_AddPlayerInParty, &VardoServer::FC_AddPlayerInParty},
      {fc_UpdateParty, &VardoServer::FC_UpdateParty},
      {fc_UpdatePlayer, &VardoServer::FC_UpdatePlayer},
      {fc_SendPartyDetails, &VardoServer::FC_SendPartyDetails},
      {fc_SetPlayerCivilization, &VardoServer::FC_SetPlayerCivilization},
      {fc_EndOfTurn, &VardoServer::FC_EndOfTurn},
      {fc_UpdateDiplomacy, &VardoServer::FC_UpdateDiplomacy},
      {fc_SendDiplomacyProposition, &VardoServer::FC_SendDiplomacyProposition},
      {fc_AcceptRejectDiplomacyProposition, &VardoServer::FC_AcceptRejectDiplomacyProposition},
      {fc_InitBattle, &VardoServer::FC_InitBattle},
      {fc_UpdatePlayerInParty, &VardoServer::FC_UpdatePlayerInParty},
      {fc_SendTradeProposition, &VardoServer::FC_SendTradeProposition},
      {fc_AcceptRejectTradeProposition, &VardoServer::FC_AcceptRejectTradeProposition},
      {fc_GetLostParty, &VardoServer::FC_GetLostParties},
      {fc_ReconnectParty, &VardoServer::FC_ReconnectParty},
      {fc_SendNotification, &VardoServer::FC_SendNotification},
      {fc_Eliminated, &VardoServer::FC_Eliminated},
      {fc_SetCitySpy, &VardoServer::FC_SetCitySpy},
      {fc_SendSpyResult, &VardoServer::FC_SendSpyResult},
  };
  return table;
}

void VardoServer::Server_DataReceived(const std::string& data, const Connection& cData) {
  // Nothing a peer sends may take the server down: a message that cannot be
  // handled is dropped and the connection goes on with the next one.
  try {
    pugi::xml_document doc;
    if (!ParseMessage(data, doc)) return;
    const pugi::xml_node root = doc.document_element();
    const auto handler = Handlers().find(root.name());
    if (handler == Handlers().end()) return;
    Context ctx{cData, handler->first, root, data, PlayerOf(cData), nullptr};
    if (ctx.sender) ctx.party = PartyOf(*ctx.sender);
    (this->*handler->second)(ctx);
  } catch (const std::exception& e) {
    engine::Log::Warning("server: a message from " + (cData ? cData->RemoteAddress() : std::string("?")) +
                         " was dropped: " + e.what());
  } catch (...) {
    engine::Log::Warning("server: a message from " + (cData ? cData->RemoteAddress() : std::string("?")) +
                         " was dropped");
  }
}

// ---------------------------------------------------------------- guards

bool VardoServer::CheckUserInitialized(Context& ctx) {
  if (ctx.sender && seats::UserId(*ctx.sender) != 0) return true;
  ReplyError(ctx, errors::NotInitialized);
  return false;
}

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

bool VardoServer::PartyIsRunning(Context& ctx) {
  if (ctx.party) {
    std::lock_guard lock(ctx.party->lockObject);
    if (ctx.party->status != PartyStatusEnum::WaitingOnPlayers) return true;
  }
  ReplyError(ctx, errors::PartyIsNotRunning);
  return false;
}

VardoServer::PartyPtr VardoServer::CheckPartyId(Context& ctx, std::string_view id) {
  PartyPtr party = seats::Find(parties_, std::string(id));
  if (!party) ReplyError(ctx, errors::UnknownParty, ReplyForm::Blank);
  return party;
}

bool VardoServer::IsCreator(const Context& ctx) const {
  if (!ctx.party) return false;
  std::lock_guard lock(ctx.party->lockObject);
  return ctx.party->creator == ctx.sender;
}

bool VardoServer::MayActFor(const Context& ctx, int actorId) const {
  if (actorId == seats::UserId(*ctx.sender)) return true;
  if (!ctx.party) return false;
  std::lock_guard lock(ctx.party->lockObject);
  return MayActForLocked(ctx, actorId);
}

bool VardoServer::MayActForLocked(const Context& ctx, int actorId) const {
  if (actorId == seats::UserId(*ctx.sender)) return true;
  if (!ctx.party || ctx.party->creator != ctx.sender) return false;
  const PlayerPtr actor = PartyRoom::SeatOf(*ctx.party, actorId);
  return actor && !seats::IsHuman(*actor);
}

// ---------------------------------------------------------------- addressing

void VardoServer::DeleteParty(const PartyPtr& party) {
  if (!seats::Remove(parties_, party->id)) return;
  {
    PartyRoom room(*this, party);
    for (const auto& member : party->players) {
      if (!member) continue;
      const Connection cData = ConnectionOf(*member);
      if (PartyOf(*member) == party) SetParty(*member, nullptr);
      room.Tell(cData, "<S02/>");
    }
    // A disconnect already holding this party must find nobody in it: its former members are
    // no longer guarded by its lock.
    party->players.clear();
  }
}

}  // namespace tarnwick::shared::net
