#include "net/server/VardoServer.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "engine/Log.h"

namespace tarnwick::shared::net {

using game::CivilizationEnum;
using game::Player;
using game::PlayerControlEnum;
using game::PlayerStatusEnum;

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
  PartyPtr party;  // the sender's party when the command came in
};

// Messages collected under a party lock and sent before it is released: the
// members then hear of the party's changes in the order they were made. Sends
// only queue the message, so a slow peer holds up nobody.
class VardoServer::Mail {
 public:
  // The list's memory is the thread's, kept from one message to the next.
  Mail() { items_.swap(Spare()); }
  ~Mail() {
    items_.clear();
    if (Spare().capacity() < items_.capacity()) Spare().swap(items_);
  }
  Mail(const Mail&) = delete;
  Mail& operator=(const Mail&) = delete;

  void Add(Connection cData, std::string_view message) {
    if (cData) items_.emplace_back(std::move(cData), Frame::Encode(message));
  }
  void Add(Connection cData, const Frame& message) {
    if (cData) items_.emplace_back(std::move(cData), message);
  }
  void Post(VardoServer& server) {
    for (auto& [cData, message] : items_) server.Send(cData, message);
    items_.clear();
  }

 private:
  using Items = std::vector<std::pair<Connection, Frame>>;
  static Items& Spare() {
    thread_local Items spare;
    return spare;
  }
  Items items_;
};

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

namespace {

std::string Attribute(const pugi::xml_node& node, const char* name) { return node.attribute(name).value(); }

// A whole number the command must carry; one that does not parse drops the command.
int RequiredInt(std::string_view text) { return xml::ParseInt(text, "number"); }

std::optional<int> TryInt(std::string_view text) {
  try {
    return xml::ParseInt(text, "number");
  } catch (const FormatError&) {
    return std::nullopt;
  }
}

// A refusal found half-way through a command.
struct Refusal {
  std::string_view text;
};

std::string MarkupWithRoot(std::string_view open, std::string_view code, const pugi::xml_node& root) {
  std::string out(open);
  out += ChildrenMarkup(root);
  out += "</";
  out += code;
  out += '>';
  return out;
}

// The settings that both "C04" and "C21" carry; false for any other element.
bool ReadPartySetting(Party& party, const pugi::xml_node& child, const std::string& text) {
  const std::string_view tag = child.name();
  if (tag == "Size")
    party.size = seats::RequiredSize(text);
  else if (tag == "IsOpen")
    party.isOpen = seats::RequiredBool(text);
  else if (tag == "TurnTime")
    party.turnTime = RequiredInt(text);
  else if (tag == "WorldParam")
    seats::ReadWorldParam(party, child);
  else
    return false;
  return true;
}

std::string PlayerTurnMessage(const Player& next) {
  return "<S25><Player>" + std::to_string(seats::UserId(next)) + "</Player></S25>";
}

std::string EliminatedMessage(int userId) { return "<S36 Player=\"" + std::to_string(userId) + "\" />"; }

// <S03 Id="7"/>, <S06 Id="7"/>.
std::string PlayerIdMessage(std::string_view code, int userId) {
  std::string out = "<";
  out += code;
  out += " Id=\"" + std::to_string(userId) + "\"/>";
  return out;
}

// The first slot holding `userId`, or the end.
std::vector<VardoServer::PlayerPtr>::iterator FindSeat(Party& party, int userId) {
  return std::find_if(party.players.begin(), party.players.end(),
                      [&](const VardoServer::PlayerPtr& p) { return p && seats::UserId(*p) == userId; });
}

// Puts `newcomer` in the slot; a turn held by the seat stays with the seat.
void ReplaceSeat(Party& party, VardoServer::PlayerPtr& seat, VardoServer::PlayerPtr newcomer) {
  if (party.playerInAction == seat) party.playerInAction = newcomer;
  seat = std::move(newcomer);
}

VardoServer::PlayerPtr SeatOf(const Party& party, int userId) {
  for (const auto& p : party.players)
    if (p && seats::UserId(*p) == userId) return p;
  return nullptr;
}

}  // namespace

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

  Mail mail;
  bool creator = false;
  {
    std::lock_guard lock(party->lockObject);
    player->cData = nullptr;
    seats::SetStatus(*player, PlayerStatusEnum::None);
    creator = party->creator == player;
    if (!creator && party->status == PartyStatusEnum::WaitingOnPlayers) {
      // A guest leaving the lobby frees its seat, as if it had left with "C07":
      // pausing a party that has not started would wedge it for good.
      const auto seat = std::find(party->players.begin(), party->players.end(), player);
      if (seat != party->players.end()) ReplaceSeat(*party, *seat, seats::NewFreeSeat());
      const Frame message = Frame::Encode(PlayerIdMessage(fs_PlayerExitParty, seats::UserId(*player)));
      for (const auto& member : party->players)
        if (member && member != player) mail.Add(ConnectionOf(*member), message);
    } else if (!creator) {
      const Frame message = Frame::Encode(PlayerIdMessage(fs_PlayerDisconnected, seats::UserId(*player)));
      for (const auto& member : party->players)
        if (member && member != player && seats::IsHuman(*member)) mail.Add(ConnectionOf(*member), message);
      party->status = PartyStatusEnum::Paused;
      AddPartyStatus(mail, *party);
    }
    mail.Post(*this);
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
  const PlayerPtr actor = SeatOf(*ctx.party, actorId);
  return actor && !seats::IsHuman(*actor);
}

// ---------------------------------------------------------------- addressing

void VardoServer::DeleteParty(const PartyPtr& party) {
  if (!seats::Remove(parties_, party->id)) return;
  Mail mail;
  {
    std::lock_guard lock(party->lockObject);
    for (const auto& member : party->players) {
      if (!member) continue;
      const Connection cData = ConnectionOf(*member);
      if (PartyOf(*member) == party) SetParty(*member, nullptr);
      mail.Add(cData, "<S02/>");
    }
    mail.Post(*this);
    // A disconnect already holding this party must find nobody in it: its former members are
    // no longer guarded by its lock.
    party->players.clear();
  }
}

void VardoServer::AddToParty(Mail& mail, const Party& party, const Player* sender,
                             const Frame& message) const {
  const bool senderHuman = !sender || seats::IsHuman(*sender);
  for (const auto& member : party.players) {
    if (!member || !seats::IsHuman(*member)) continue;
    if (sender && (member.get() == sender || (!senderHuman && member == party.creator))) continue;
    mail.Add(ConnectionOf(*member), message);
  }
}

void VardoServer::AddPartyChanged(Mail& mail, const Party& party, const Player* excepted) const {
  const Frame message = Frame::Encode({"<S04>", seats::FullDetails(party), "</S04>"});
  for (const auto& member : party.players)
    if (member && member.get() != excepted && seats::IsHuman(*member))
      mail.Add(ConnectionOf(*member), message);
}

void VardoServer::AddPartyStatus(Mail& mail, const Party& party) const {
  std::string message = "<S09><Status>";
  message += ToString(party.status);
  message += "</Status>";
  for (const auto& member : party.players) {
    if (!member || !seats::IsHuman(*member)) continue;
    message += "<Player><Id>" + std::to_string(seats::UserId(*member)) + "</Id><Status>";
    message += ToString(seats::Status(*member));
    message += "</Status></Player>";
  }
  message += "</S09>";
  const Frame frame = Frame::Encode(message);
  for (const auto& member : party.players)
    if (member && seats::IsHuman(*member) && seats::UserId(*member) != 0)
      mail.Add(ConnectionOf(*member), frame);
}

void VardoServer::CheckPartyStatus(Mail& mail, const PartyPtr& party) {
  std::lock_guard lock(party->lockObject);
  const PartyStatusEnum old = party->status;
  bool freeSeat = false;
  int users = 0, none = 0, ready = 0, loading = 0;
  for (const auto& member : party->players) {
    if (!member || !seats::IsHuman(*member)) continue;
    if (!CanTakeTurn(*party, *member) && seats::UserId(*member) != 0) continue;  // eliminated creator
    if (seats::UserId(*member) == 0) {
      freeSeat = true;
      continue;
    }
    ++users;
    switch (seats::Status(*member)) {
      case PlayerStatusEnum::None:
        ++none;
        break;
      case PlayerStatusEnum::Ready:
        ++ready;
        break;
      case PlayerStatusEnum::Loading:
        ++loading;
        break;
      default:
        break;
    }
  }
  PartyStatusEnum next = old;
  if (old == PartyStatusEnum::WaitingOnPlayers || freeSeat)
    next = PartyStatusEnum::WaitingOnPlayers;
  else if (loading > 0)
    next = PartyStatusEnum::Initializing;
  else if (ready == users)
    next = PartyStatusEnum::Playing;
  else if (none > 0)
    next = PartyStatusEnum::Paused;
  if (next != old) {
    party->status = next;
    AddPartyStatus(mail, *party);
  }
}

bool VardoServer::CanTakeTurn(const Party& party, const Player& player) const {
  if (seats::IsHuman(player) && seats::UserId(player) == 0) return false;
  if (&player != party.creator.get()) return true;
  std::lock_guard lock(bindingsMutex_);
  const auto it = bindings_.find(&player);
  return it == bindings_.end() || !it->second.eliminated;
}

VardoServer::PlayerPtr VardoServer::NextInTurn(const Party& party, std::optional<std::size_t> from) const {
  const std::size_t n = party.players.size();
  // Without a starting slot the search begins at the first one.
  const std::size_t start = from ? *from + 1 : 0;
  const std::size_t count = from ? n - 1 : n;
  for (std::size_t step = 0; step < count; ++step) {
    const PlayerPtr& candidate = party.players[(start + step) % n];
    if (candidate && CanTakeTurn(party, *candidate)) return candidate;
  }
  return nullptr;
}

VardoServer::PlayerPtr VardoServer::PassTurnIfInAction(Party& party, const Player& leaver) {
  if (party.playerInAction.get() != &leaver) return nullptr;
  const auto seat = std::find_if(party.players.begin(), party.players.end(),
                                 [&](const PlayerPtr& p) { return p.get() == &leaver; });
  if (seat == party.players.end()) return nullptr;
  PlayerPtr next = NextInTurn(party, static_cast<std::size_t>(seat - party.players.begin()));
  if (next) party.playerInAction = next;
  return next;
}

void VardoServer::AnnounceTurn(Mail& mail, const Party& party, const PlayerPtr& next) const {
  if (next) AddToParty(mail, party, nullptr, Frame::Encode(PlayerTurnMessage(*next)));
}

bool VardoServer::HasRoomFor(const Party& party, const Player& newcomer) const {
  int seatsTaken = 0, barbarians = 0;
  for (const auto& member : party.players) {
    if (!member) continue;
    if (seats::IsBarbarian(*member))
      ++barbarians;
    else
      ++seatsTaken;
  }
  return seats::IsBarbarian(newcomer) ? barbarians < maxBarbarianSeats : seatsTaken < maxSeatsInParty;
}

// ---------------------------------------------------------------- lobby

void VardoServer::FC_InitPlayer(Context& ctx) {
  std::optional<int> id;
  std::string name;
  bool readable = true;
  for (const pugi::xml_node& child : ctx.root.children()) {
    const std::string_view tag = child.name();
    if (tag == "Id") {
      id = TryInt(xml::Text(child));
      if (!id) readable = false;
    } else if (tag == "Name") {
      name = xml::Text(child);
    }
  }
  if (!readable || !id || *id == 0 || name.empty()) return ReplyError(ctx, errors::SyntaxError);
  // One identity per connection: a second hand-shake would leave the first
  // identity registered with nobody to remove it.
  if ((ctx.sender && seats::UserId(*ctx.sender) != 0) || seats::Find(players_, *id))
    return ReplyError(ctx, errors::AlreadyConnected);
  PlayerPtr player = seats::NewUser(*id, name);
  if (!seats::Add(players_, *id, player)) return ReplyError(ctx, errors::InternalError);
  Bind(ctx.cData, player);
  sink_.Introduced(ctx.cData);
  Reply(ctx, OkReply(ctx.code));
}

void VardoServer::FC_CreateParty(Context& ctx) {
  if (!CheckUserInitialized(ctx) || !CheckPlayerParty(ctx)) return;
  PartyPtr party = seats::NewParty();
  PlayerPtr inAction;
  const int senderId = seats::UserId(*ctx.sender);
  try {
    for (const pugi::xml_node& child : ctx.root.children()) {
      const std::string_view tag = child.name();
      const std::string text = xml::Text(child);
      if (ReadPartySetting(*party, child, text)) {
      } else if (tag == "Id") {
        party->id = text;
      } else if (tag == "HackGold") {
        party->hackGold = RequiredInt(text);
      } else if (tag == "HackProduction") {
        party->hackProduction = RequiredInt(text);
      } else if (tag == "HackTechnology") {
        party->hackTechnology = seats::RequiredBool(text);
      } else if (tag == "HackWar") {
        party->hackWar = seats::RequiredBool(text);
      } else if (tag == "Players") {
        for (const pugi::xml_node& entry : child.children("Player")) {
          PlayerPtr record = seats::ReadLobbyPlayer(entry);
          PlayerPtr seat = record;
          if (seats::UserId(*record) == senderId) {
            seat = ctx.sender;
            seats::SetRace(*seat, seats::Race(*record));
          }
          if (!HasRoomFor(*party, *seat)) throw FormatError("more seats than a party holds");
          party->players.push_back(seat);
        }
      } else if (tag == "PlayerTurn") {
        inAction = SeatOf(*party, RequiredInt(text));
      }
    }
  } catch (const std::exception&) {
    return ReplyError(ctx, errors::SyntaxError);
  }
  party->creator = ctx.sender;
  party->status = PartyStatusEnum::WaitingOnPlayers;
  party->playerInAction = inAction;
  // Held from the moment the party can be found, so that its creator hears of
  // it before anyone can join it.
  std::lock_guard lock(party->lockObject);
  if (!seats::Add(parties_, party->id, party)) return ReplyError(ctx, errors::InternalError);
  SetParty(*ctx.sender, party);
  if (!Send(ctx.cData, "<C04 Status=\"OK\">" + seats::FullDetails(*party) + "</C04>")) DeleteParty(party);
}

void VardoServer::FC_GetOpenParties(Context& ctx) {
  if (!CheckUserInitialized(ctx) || !CheckPlayerParty(ctx)) return;
  std::string reply = "<C00 Status=\"OK\">";
  int listed = 0;
  seats::ForEach(parties_, [&](const PartyPtr& party) {
    if (listed >= maxOpenPartiesListed) return;
    std::lock_guard lock(party->lockObject);
    if (party->status != PartyStatusEnum::WaitingOnPlayers) return;
    const bool freeSeat = std::any_of(party->players.begin(), party->players.end(), [](const PlayerPtr& p) {
      return p && seats::IsHuman(*p) && seats::UserId(*p) == 0;
    });
    if (!freeSeat) return;
    reply += "<Party>" + seats::LiteDetails(*party) + "</Party>";
    ++listed;
  });
  reply += "</C00>";
  Reply(ctx, reply);
}

void VardoServer::FC_GetLostParties(Context& ctx) {
  if (!CheckUserInitialized(ctx) || !CheckPlayerParty(ctx)) return;
  std::string reply = "<C33 Status=\"OK\">";
  const int senderId = seats::UserId(*ctx.sender);
  bool found = false;
  seats::ForEach(parties_, [&](const PartyPtr& party) {
    if (found) return;
    std::lock_guard lock(party->lockObject);
    if (!SeatOf(*party, senderId)) return;
    reply += "<Party>" + seats::LiteDetails(*party) + "</Party>";
    found = true;
  });
  reply += "</C33>";
  Reply(ctx, reply);
}

void VardoServer::FC_ReconnectParty(Context& ctx) {
  if (!CheckUserInitialized(ctx) || !CheckPlayerParty(ctx)) return;
  const PartyPtr party = seats::Find(parties_, Attribute(ctx.root, "Id"));
  if (!party) return ReplyError(ctx, errors::SyntaxError);
  const int senderId = seats::UserId(*ctx.sender);
  Mail mail;
  {
    std::lock_guard lock(party->lockObject);
    const auto seat = FindSeat(*party, senderId);
    if (seat == party->players.end()) {
      mail.Add(ctx.cData, ErrorReply(ctx.code, errors::NotAllowed));
    } else {
      mail.Add(ctx.cData, "<C34 Status=\"OK\" />");
      ReplaceSeat(*party, *seat, ctx.sender);
      SetParty(*ctx.sender, party);
      if (party->playerInAction && seats::UserId(*party->playerInAction) == senderId)
        party->playerInAction = ctx.sender;
      AddToParty(mail, *party, ctx.sender.get(),
                 Frame::Encode("<S34 UserId=\"" + std::to_string(senderId) + "\" />"));
    }
    mail.Post(*this);
  }
}

void VardoServer::FC_GetPartyDetails(Context& ctx) {
  if (!CheckUserInitialized(ctx)) return;
  const pugi::xml_node first = ctx.root.first_child();
  const PartyPtr party =
      CheckPartyId(ctx, first.type() == pugi::node_element ? xml::Text(first) : std::string(first.value()));
  if (!party) return;
  if (ctx.party != party) return ReplyError(ctx, errors::NotAllowed);
  std::string reply;
  {
    std::lock_guard lock(party->lockObject);
    reply = "<C01 Status=\"OK\" >" + seats::FullDetails(*party) + "</C01>";
  }
  Reply(ctx, reply);
}

void VardoServer::FC_JoinParty(Context& ctx) {
  if (!CheckUserInitialized(ctx) || !CheckPlayerParty(ctx)) return;
  const std::string id = Attribute(ctx.root, "Id");
  if (id.empty()) return ReplyError(ctx, errors::SyntaxError);
  const PartyPtr party = CheckPartyId(ctx, id);
  if (!party) return;
  const int senderId = seats::UserId(*ctx.sender);
  Mail mail;
  {
    std::lock_guard lock(party->lockObject);
    if (party->status != PartyStatusEnum::WaitingOnPlayers) {
      mail.Add(ctx.cData, ErrorReply(ctx.code, errors::NotAllowed));
    } else {
      // A closed party keeps its seats for those who already hold one.
      const bool closed = !party->isOpen;
      const auto seat = std::find_if(party->players.begin(), party->players.end(), [&](const PlayerPtr& p) {
        return p && seats::IsHuman(*p) &&
               ((!closed && seats::UserId(*p) == 0) || seats::UserId(*p) == senderId);
      });
      if (seat == party->players.end()) {
        mail.Add(ctx.cData, ErrorReply(ctx.code, closed ? errors::NotAllowed : errors::PartyFull));
      } else {
        ReplaceSeat(*party, *seat, ctx.sender);
        SetParty(*ctx.sender, party);
        mail.Add(ctx.cData, "<C02 Status=\"OK\">" + seats::FullDetails(*party) + "</C02>");
        AddPartyChanged(mail, *party, ctx.sender.get());
      }
    }
    mail.Post(*this);
  }
}

void VardoServer::FC_ExitParty(Context& ctx) {
  if (!CheckUserInitialized(ctx) || !IsUserInParty(ctx)) return;
  const PartyPtr party = ctx.party;
  if (IsCreator(ctx)) return DeleteParty(party);
  const int senderId = seats::UserId(*ctx.sender);
  Mail mail;
  {
    std::lock_guard lock(party->lockObject);
    const Frame message = Frame::Encode(PlayerIdMessage(fs_PlayerExitParty, senderId));
    for (const auto& member : party->players)
      if (member && member != ctx.sender) mail.Add(ConnectionOf(*member), message);
    const PlayerPtr next = PassTurnIfInAction(*party, *ctx.sender);
    const auto seat = std::find(party->players.begin(), party->players.end(), ctx.sender);
    if (seat != party->players.end()) ReplaceSeat(*party, *seat, seats::NewFreeSeat());
    SetParty(*ctx.sender, nullptr);
    AnnounceTurn(mail, *party, next);
    mail.Add(ctx.cData, "<C07 Status=\"OK\" />");
    mail.Post(*this);
  }
}

void VardoServer::FC_RejectPlayer(Context& ctx) {
  if (!CheckUserInitialized(ctx) || !IsUserInParty(ctx)) return;
  if (!IsCreator(ctx)) return ReplyError(ctx, errors::NotAllowed);
  const pugi::xml_attribute first = ctx.root.first_attribute();
  const int userId = RequiredInt(first.value());
  const PartyPtr party = ctx.party;
  // The creator cannot reject itself: the party would be left with no one to delete it.
  if (userId == seats::UserId(*ctx.sender)) return ReplyError(ctx, errors::NotAllowed);
  const std::string ok = "<C08 Status=\"OK\"><Id>" + std::to_string(userId) + "</Id></C08>";
  Mail mail;
  {
    std::lock_guard lock(party->lockObject);
    const auto seat = FindSeat(*party, userId);
    if (party->status == PartyStatusEnum::Paused) {
      const bool found = seat != party->players.end();
      if (found) {
        const PlayerPtr rejected = *seat;
        const PlayerPtr next = PassTurnIfInAction(*party, *rejected);
        party->players.erase(seat);
        if (party->playerInAction == rejected) party->playerInAction = nullptr;
        SetParty(*rejected, nullptr);
        // The seat is gone first: the news is for those who stay.
        AddToParty(mail, *party, nullptr, Frame::Encode(EliminatedMessage(userId)));
        AnnounceTurn(mail, *party, next);
      }
      CheckPartyStatus(mail, party);
      mail.Add(ctx.cData, found ? ok : ErrorReply(ctx.code, errors::UnknownPlayerLower));
    } else if (party->status == PartyStatusEnum::WaitingOnPlayers) {
      if (seat == party->players.end()) {
        mail.Add(ctx.cData, ErrorReply(ctx.code, errors::UnknownPlayerLower));
      } else {
        const PlayerPtr rejected = *seat;
        ReplaceSeat(*party, *seat, seats::NewFreeSeat());
        mail.Add(ConnectionOf(*rejected), "<S02/>");
        SetParty(*rejected, nullptr);
        const Frame message = Frame::Encode(PlayerIdMessage(fs_PlayerExitParty, userId));
        const int creatorId = party->creator ? seats::UserId(*party->creator) : 0;
        for (const auto& member : party->players)
          if (member && seats::IsHuman(*member) && seats::UserId(*member) != creatorId)
            mail.Add(ConnectionOf(*member), message);
        mail.Add(ctx.cData, ok);
      }
    } else {
      mail.Add(ctx.cData, ErrorReply(ctx.code, errors::NotAllowed));
    }
    mail.Post(*this);
  }
}

void VardoServer::FC_SetPartySettings(Context& ctx) {
  if (!CheckUserInitialized(ctx)) return;
  if (!ctx.party) return ReplyError(ctx, errors::NotInParty, ReplyForm::Blank);
  if (!IsCreator(ctx)) return ReplyError(ctx, errors::NotAllowed, ReplyForm::Blank);
  const PartyPtr party = ctx.party;
  std::string reply;
  {
    std::lock_guard lock(party->lockObject);
    if (party->status != PartyStatusEnum::WaitingOnPlayers) {
      reply = ErrorReply(ctx.code, errors::CannotChangeSettings, ReplyForm::Blank);
    } else {
      try {
        for (const pugi::xml_node& child : ctx.root.children()) {
          const std::string_view tag = child.name();
          if (tag == "Size")
            party->size = seats::RequiredSize(xml::Text(child));
          else if (tag == "IsOpen")
            party->isOpen = seats::RequiredBool(xml::Text(child));
        }
        reply = "<C05 Status=\"OK\" ><Size>";
        reply += ToString(party->size);
        reply += "</Size><IsOpen>";
        reply += party->isOpen ? "True" : "False";
        reply += "</IsOpen></C05>";
      } catch (const std::exception&) {
        reply = ErrorReply(ctx.code, errors::SyntaxError);
      }
    }
  }
  Reply(ctx, reply);
}

void VardoServer::FC_StartParty(Context& ctx) {
  if (!CheckUserInitialized(ctx) || !IsUserInParty(ctx)) return;
  const PartyPtr party = ctx.party;
  Mail mail;
  {
    std::lock_guard lock(party->lockObject);
    if (party->creator != ctx.sender || party->status != PartyStatusEnum::WaitingOnPlayers) {
      mail.Add(ctx.cData, ErrorReply(ctx.code, errors::NotAllowed));
    } else if (std::any_of(party->players.begin(), party->players.end(), [&](const PlayerPtr& p) {
                 return p && seats::IsHuman(*p) && !ConnectionOf(*p);
               })) {
      mail.Add(ctx.cData, ErrorReply(ctx.code, errors::WaitingOnPlayers));
    } else {
      party->status = PartyStatusEnum::Initializing;
      for (const auto& member : party->players)
        if (member && member != party->creator && seats::IsHuman(*member))
          mail.Add(ConnectionOf(*member), "<S05/>");
      mail.Add(ctx.cData, OkReply(ctx.code));
    }
    mail.Post(*this);
  }
}

void VardoServer::FC_SetPlayerStatus(Context& ctx) {
  if (!CheckUserInitialized(ctx) || !IsUserInParty(ctx) || !PartyIsRunning(ctx)) return;
  PlayerStatusEnum status{};
  if (!Parse(xml::Text(ctx.root.first_child()), status)) return;
  Mail mail;
  {
    std::lock_guard lock(ctx.party->lockObject);
    seats::SetStatus(*ctx.sender, status);
    CheckPartyStatus(mail, ctx.party);
    mail.Post(*this);
  }
}

void VardoServer::FC_AddPlayerInParty(Context& ctx) {
  if (!CheckUserInitialized(ctx) || !IsUserInParty(ctx)) return;
  if (!IsCreator(ctx)) return ReplyError(ctx, errors::NotAllowed);
  PlayerPtr record;
  try {
    record = seats::ReadLobbyPlayer(ctx.root.first_child());
  } catch (const std::exception&) {
    return ReplyError(ctx, errors::SyntaxError);
  }
  const PartyPtr party = ctx.party;
  Mail mail;
  {
    std::lock_guard lock(party->lockObject);
    if (!HasRoomFor(*party, *record)) {
      mail.Add(ctx.cData, ErrorReply(ctx.code, errors::NotAllowed));
    } else {
      party->players.push_back(record);
      AddPartyChanged(mail, *party, ctx.sender.get());
      mail.Add(ctx.cData, "<C20 Status=\"OK\">" + seats::WriteLobbyPlayer(*record) + "</C20>");
    }
    mail.Post(*this);
  }
}

void VardoServer::FC_UpdateParty(Context& ctx) {
  if (!CheckUserInitialized(ctx) || !IsUserInParty(ctx)) return;
  if (!IsCreator(ctx)) return ReplyError(ctx, errors::NotAllowed);
  const PartyPtr party = ctx.party;
  Mail mail;
  {
    std::lock_guard lock(party->lockObject);
    try {
      for (const pugi::xml_node& child : ctx.root.children()) {
        const std::string_view tag = child.name();
        const std::string text = xml::Text(child);
        if (ReadPartySetting(*party, child, text)) {
        } else if (tag == "Players") {
          std::size_t k = 0;
          for (const pugi::xml_node& entry : child.children()) {
            const std::size_t index = k++;
            if (std::string_view(entry.name()) != "Player") continue;
            PlayerPtr record = seats::ReadLobbyPlayer(entry);
            if (party->players.size() < index + 1) {
              if (!HasRoomFor(*party, *record)) throw Refusal{errors::NotAllowed};
              party->players.push_back(record);
              continue;
            }
            PlayerPtr& seat = party->players[index];
            if (seat && seats::IsTheSameNetworkPlayer(*seat, *record)) {
              seats::TakeLobbyFields(*seat, *record);
              continue;
            }
            // The party would be left with a creator outside it, which nobody could delete.
            if (seat == party->creator) throw Refusal{errors::NotAllowed};
            if (seat && seats::UserId(*seat) != 0) {
              mail.Add(ConnectionOf(*seat), "<S02/>");
              SetParty(*seat, nullptr);
            }
            // The seat takes the record, so no slot is left holding a player
            // that no longer belongs to the party.
            ReplaceSeat(*party, seat, record);
          }
        }
      }
    } catch (const Refusal& refusal) {
      // Changes made before stay, and so do the notices of the seats already given away.
      mail.Add(ctx.cData, ErrorReply(ctx.code, refusal.text));
      mail.Post(*this);
      return;
    } catch (const std::exception&) {
      mail.Add(ctx.cData, ErrorReply(ctx.code, errors::SyntaxError));
      mail.Post(*this);
      return;
    }
    AddPartyChanged(mail, *party, ctx.sender.get());
    mail.Add(ctx.cData, OkReply(ctx.code));
    mail.Post(*this);
  }
}

void VardoServer::FC_UpdatePlayer(Context& ctx) {
  if (!CheckUserInitialized(ctx)) return;
  std::optional<std::string> name;
  std::optional<PlayerStatusEnum> status;
  std::optional<CivilizationEnum> civilization;
  bool readable = true;
  try {
    for (const pugi::xml_node& child : ctx.root.children()) {
      const std::string_view tag = child.name();
      if (tag == "Name")
        name = xml::Text(child);
      else if (tag == "Status")
        status = xml::ParseEnum<PlayerStatusEnum>(child);
      else if (tag == "Civilization")
        civilization = xml::ParseEnum<CivilizationEnum>(child);
    }
  } catch (const FormatError&) {
    readable = false;
  }
  // What was read before a bad value stays applied.
  auto applyNameAndStatus = [&] {
    if (name) seats::SetUserName(*ctx.sender, *name);
    if (status) seats::SetStatus(*ctx.sender, *status);
  };
  if (!ctx.party) {
    applyNameAndStatus();
    return Reply(ctx, readable ? OkReply(ctx.code) : ErrorReply(ctx.code, errors::SyntaxError));
  }
  const PartyPtr party = ctx.party;
  Mail mail;
  {
    std::lock_guard lock(party->lockObject);
    applyNameAndStatus();
    if (!readable) {
      mail.Add(ctx.cData, ErrorReply(ctx.code, errors::SyntaxError));
    } else if (civilization && *civilization != CivilizationEnum::None &&
               *civilization != seats::Race(*ctx.sender)) {
      const bool used = std::any_of(party->players.begin(), party->players.end(), [&](const PlayerPtr& p) {
        return p && seats::Race(*p) == *civilization;
      });
      if (used) {
        mail.Add(ctx.cData, ErrorReply(ctx.code, errors::CivilizationAlreadyUsedUpper));
      } else {
        seats::SetRace(*ctx.sender, *civilization);
        AddPartyChanged(mail, *party, ctx.sender.get());
        mail.Add(ctx.cData, OkReply(ctx.code));
      }
    }
    mail.Post(*this);
  }
}

void VardoServer::FC_SendPartyDetails(Context& ctx) {
  if (!CheckUserInitialized(ctx) || !IsUserInParty(ctx)) return;
  if (!IsCreator(ctx)) return ReplyError(ctx, errors::NotAllowed);
  Reply(ctx, "<C23 Status=\"OK\" />");
  const Frame message = Forward(ctx, fs_PartyDetails);
  const int target = RequiredInt(Attribute(ctx.root, "Player"));
  const PartyPtr party = ctx.party;
  Mail mail;
  {
    std::lock_guard lock(party->lockObject);
    if (target == 0) {
      for (const auto& member : party->players)
        if (member && member != party->creator && seats::IsHuman(*member))
          mail.Add(ConnectionOf(*member), message);
    } else if (const PlayerPtr member = SeatOf(*party, target)) {
      mail.Add(ConnectionOf(*member), message);
    }
    mail.Post(*this);
  }
}

void VardoServer::FC_SetPlayerCivilization(Context& ctx) {
  if (!CheckUserInitialized(ctx) || !IsUserInParty(ctx)) return;
  CivilizationEnum civilization{};
  if (!Parse(xml::Text(ctx.root.first_child()), civilization)) return ReplyError(ctx, errors::SyntaxError);
  const PartyPtr party = ctx.party;
  Mail mail;
  {
    std::lock_guard lock(party->lockObject);
    const bool used = std::any_of(party->players.begin(), party->players.end(),
                                  [&](const PlayerPtr& p) { return p && seats::Race(*p) == civilization; });
    if (used) {
      mail.Add(ctx.cData, ErrorReply(ctx.code, errors::CivilizationAlreadyUsedLower));
    } else {
      seats::SetRace(*ctx.sender, civilization);
      std::string reply = "<C24 Status=\"OK\"><Civilization>";
      reply += ToString(civilization);
      reply += "</Civilization></C24>";
      mail.Add(ctx.cData, reply);
      AddPartyChanged(mail, *party, ctx.sender.get());
    }
    mail.Post(*this);
  }
}

// ---------------------------------------------------------------- in game

Frame VardoServer::Forward(const Context& ctx, std::string_view code) const {
  // A command whose root holds nothing but elements is passed on as it came,
  // renamed and without the root's attributes: the same children, not written again.
  const std::string_view text = ctx.text;
  const std::size_t n = ctx.code.size();
  const auto elementsOnly = [&] {
    if (ctx.root.previous_sibling() || ctx.root.next_sibling()) return false;  // one root only
    return std::all_of(ctx.root.begin(), ctx.root.end(),
                       [](const pugi::xml_node& child) { return child.type() == pugi::node_element; });
  };
  std::size_t open = std::string_view::npos;  // the '>' that ends the root's start tag
  if (code.size() == n && text.size() > 2 * n + 4 && text[0] == '<' && text.compare(1, n, ctx.code) == 0 &&
      (text[n + 1] == '>' || text[n + 1] == ' ')) {
    char quote = 0;
    for (std::size_t i = n + 1; i < text.size(); ++i) {
      const char c = text[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        if (text[i - 1] != '/') open = i;
        break;
      }
    }
  }
  const std::size_t closeAt = text.size() - n - 3;
  const bool plain = open != std::string_view::npos && closeAt > open &&
                     text.compare(closeAt, 2, "</") == 0 && text.compare(closeAt + 2, n, ctx.code) == 0 &&
                     text.back() == '>' && elementsOnly();
  if (!plain) return Frame::Encode(CopyChildren(code, ctx.root));
  return Frame::Encode({"<", code, ">", text.substr(open + 1, closeAt - open - 1), "</", code, ">"});
}

void VardoServer::Relay(Context& ctx, const Frame& message, bool reply, const char* actorPath) {
  if (!CheckUserInitialized(ctx) || !IsUserInParty(ctx)) return;
  std::optional<int> actorId;
  if (actorPath) {
    const pugi::xml_node actor = ctx.root.first_element_by_path(actorPath);
    if (actor) actorId = TryInt(xml::Text(actor));
  }
  // One lock for the guards and the relay: the relay is the hot path of a game.
  std::string_view refusal;
  Mail mail;
  {
    std::lock_guard lock(ctx.party->lockObject);
    if (ctx.party->status == PartyStatusEnum::WaitingOnPlayers) {
      refusal = errors::PartyIsNotRunning;
    } else if (actorPath && (!actorId || !MayActForLocked(ctx, *actorId))) {
      refusal = errors::NotAllowed;
    } else {
      AddToParty(mail, *ctx.party, ctx.sender.get(), message);
      mail.Post(*this);
    }
  }
  if (!refusal.empty()) return ReplyError(ctx, refusal);
  if (reply) Reply(ctx, OkReply(ctx.code));
}

void VardoServer::FC_MoveUnit(Context& ctx) { Relay(ctx, Forward(ctx, fs_MoveUnit), false, "Owner"); }
void VardoServer::FC_CreateUnit(Context& ctx) { Relay(ctx, Forward(ctx, fs_CreateUnit), true, nullptr); }
void VardoServer::FC_CreateCity(Context& ctx) { Relay(ctx, Forward(ctx, fs_CreateCity), true, nullptr); }
void VardoServer::FC_UpdateLand(Context& ctx) { Relay(ctx, Forward(ctx, fs_UpdateLand), true, nullptr); }
void VardoServer::FC_UpdateCity(Context& ctx) { Relay(ctx, Forward(ctx, fs_UpdateCity), true, nullptr); }
void VardoServer::FC_DeleteUnit(Context& ctx) { Relay(ctx, Forward(ctx, fs_DeleteUnit), true, nullptr); }
void VardoServer::FC_DeleteCity(Context& ctx) { Relay(ctx, Forward(ctx, fs_DeleteCity), true, nullptr); }
void VardoServer::FC_UpdateDiplomacy(Context& ctx) {
  Relay(ctx, Forward(ctx, fs_UpdateDiplomacy), true, nullptr);
}
void VardoServer::FC_InitBattle(Context& ctx) {
  Relay(ctx, Forward(ctx, fs_InitBattle), true, "FromUnit/Owner");
}
void VardoServer::FC_UpdatePlayerInParty(Context& ctx) {
  Relay(ctx, Forward(ctx, fs_UpdatePlayerInParty), true, "Player/Id");
}
void VardoServer::FC_SetCitySpy(Context& ctx) {
  Relay(ctx, Forward(ctx, fs_SetCitySpy), false, "SpiesOwner");
}
void VardoServer::FC_SendSpyResult(Context& ctx) {
  Relay(ctx, Forward(ctx, fs_SendSpyResult), false, nullptr);
}

void VardoServer::FC_UpdateUnit(Context& ctx) {
  const pugi::xml_attribute lastOwner = ctx.root.attribute("LastOwner");
  const std::string open =
      lastOwner ? "<S16 LastOwner=\"" + xml::Escape(lastOwner.value()) + "\" >" : std::string("<S16>");
  Relay(
      ctx,
      lastOwner ? Frame::Encode(MarkupWithRoot(open, fs_UpdateUnit, ctx.root)) : Forward(ctx, fs_UpdateUnit),
      true, nullptr);
}

void VardoServer::FC_SendWorldConfig(Context& ctx) {
  if (!CheckUserInitialized(ctx) || !IsUserInParty(ctx)) return;
  Mail mail;
  {
    std::lock_guard lock(ctx.party->lockObject);
    if (ctx.party->status != PartyStatusEnum::Initializing || ctx.party->creator != ctx.sender) {
      mail.Add(ctx.cData, ErrorReply(ctx.code, errors::NotAllowed));
    } else {
      AddToParty(mail, *ctx.party, ctx.sender.get(), Forward(ctx, fs_WorldConfig));
      mail.Add(ctx.cData, OkReply(ctx.code));
    }
    mail.Post(*this);
  }
}

void VardoServer::FC_EndOfTurn(Context& ctx) {
  if (!CheckUserInitialized(ctx) || !IsUserInParty(ctx) || !PartyIsRunning(ctx)) return;
  const int userId = RequiredInt(Attribute(ctx.root, "Player"));
  if (!MayActFor(ctx, userId)) return ReplyError(ctx, errors::NotAllowed);
  Mail mail;
  {
    std::lock_guard lock(ctx.party->lockObject);
    Party& party = *ctx.party;
    const auto seat = FindSeat(party, userId);
    const PlayerPtr ending = seat == party.players.end() ? nullptr : *seat;
    PlayerPtr next;
    if (ending == party.playerInAction && !party.players.empty()) {
      next = ending ? NextInTurn(party, static_cast<std::size_t>(seat - party.players.begin()))
                    : NextInTurn(party, std::nullopt);
      // A lone playable slot hands the turn back to itself.
      if (!next && ending && CanTakeTurn(party, *ending)) next = ending;
    }
    if (!next) {
      mail.Add(ctx.cData, ErrorReply(ctx.code, errors::NotAllowed));
    } else {
      party.playerInAction = next;
      AddToParty(mail, party, nullptr, Frame::Encode(PlayerTurnMessage(*next)));
    }
    mail.Post(*this);
  }
}

void VardoServer::Proposition(Context& ctx, std::string_view message, bool answer) {
  if (!CheckUserInitialized(ctx) || !IsUserInParty(ctx) || !PartyIsRunning(ctx)) return;
  const int fromId = RequiredInt(Attribute(ctx.root, "From"));
  const int toId = RequiredInt(Attribute(ctx.root, "To"));
  std::string text;
  if (answer) {
    const bool accept = xml::ParseBool(Attribute(ctx.root, "Accept"), "Accept");
    text = "<";
    text += message;
    text += " Accept=\"";
    text += accept ? "True" : "False";
    text += "\" From=\"" + std::to_string(fromId) + "\" To=\"" + std::to_string(toId) + "\" >";
    text = MarkupWithRoot(text, message, ctx.root);
  } else {
    text = CopyChildren(message, ctx.root);
  }
  Connection target;
  std::string_view refusal;
  ReplyForm form = ReplyForm::Tight;
  {
    std::lock_guard lock(ctx.party->lockObject);
    const PlayerPtr from = SeatOf(*ctx.party, fromId);
    const PlayerPtr to = SeatOf(*ctx.party, toId);
    if (!from || !to) {
      refusal = errors::UnknownPlayer;
      form = ReplyForm::Blank;
    } else if (!MayActFor(ctx, answer ? toId : fromId)) {
      // The proposer speaks for "From", the answering side for "To".
      refusal = errors::NotAllowed;
    } else {
      const PlayerPtr& addressee = answer ? from : to;
      const bool computer = seats::Control(*addressee) == PlayerControlEnum::IA;
      target = computer ? (ctx.party->creator ? ConnectionOf(*ctx.party->creator) : nullptr)
                        : ConnectionOf(*addressee);
    }
  }
  if (!refusal.empty()) return ReplyError(ctx, refusal, form);
  Reply(ctx, Send(target, text) ? OkReply(ctx.code) : ErrorReply(ctx.code, errors::InternalError));
}

void VardoServer::FC_SendDiplomacyProposition(Context& ctx) {
  Proposition(ctx, fs_SendDiplomacyProposition, false);
}
void VardoServer::FC_AcceptRejectDiplomacyProposition(Context& ctx) {
  Proposition(ctx, fs_AcceptRejectDiplomacyProposition, true);
}
void VardoServer::FC_SendTradeProposition(Context& ctx) { Proposition(ctx, fs_SendTradeProposition, false); }
void VardoServer::FC_AcceptRejectTradeProposition(Context& ctx) {
  Proposition(ctx, fs_AcceptRejectTradeProposition, true);
}

void VardoServer::FC_SendNotification(Context& ctx) {
  if (!CheckUserInitialized(ctx) || !IsUserInParty(ctx) || !PartyIsRunning(ctx)) return;
  const pugi::xml_node from = ctx.root.child("From");
  const std::optional<int> fromId = from ? TryInt(xml::Text(from)) : std::nullopt;
  if (!fromId || !MayActFor(ctx, *fromId)) return ReplyError(ctx, errors::NotAllowed);
  std::optional<int> toId;
  for (const pugi::xml_node& to : ctx.root.children("To")) toId = RequiredInt(xml::Text(to));
  const Frame message = Forward(ctx, fs_SendNotification);
  Mail mail;
  {
    std::lock_guard lock(ctx.party->lockObject);
    const PlayerPtr addressee = toId ? SeatOf(*ctx.party, *toId) : nullptr;
    const Connection direct = addressee ? ConnectionOf(*addressee) : nullptr;
    if (addressee && !seats::IsHuman(*addressee)) {
      // Computer players hear of nothing.
    } else if (direct) {
      mail.Add(direct, message);
    } else {
      AddToParty(mail, *ctx.party, ctx.sender.get(), message);
    }
    mail.Post(*this);
  }
  Reply(ctx, OkReply(ctx.code));
}

void VardoServer::FC_Eliminated(Context& ctx) {
  if (!CheckUserInitialized(ctx) || !IsUserInParty(ctx)) return;
  const int userId = RequiredInt(Attribute(ctx.root, "Player"));
  // Only the player himself, or the creator, may declare a player eliminated.
  if (userId != seats::UserId(*ctx.sender) && !IsCreator(ctx)) return ReplyError(ctx, errors::NotAllowed);
  const PartyPtr party = ctx.party;
  Mail mail;
  {
    std::lock_guard lock(party->lockObject);
    mail.Add(ctx.cData, OkReply(ctx.code));
    AddToParty(mail, *party, nullptr, Frame::Encode(EliminatedMessage(userId)));
    const auto seat = FindSeat(*party, userId);
    if (seat != party->players.end()) {
      const PlayerPtr eliminated = *seat;
      // The turn moves only when it was the eliminated player's.
      const PlayerPtr next = PassTurnIfInAction(*party, *eliminated);
      if (party->playerInAction == eliminated) party->playerInAction = nullptr;
      seats::SetStatus(*eliminated, PlayerStatusEnum::None);
      if (eliminated == party->creator) {
        // The creator's device goes on playing the computer players.
        std::lock_guard bindings(bindingsMutex_);
        const auto it = bindings_.find(eliminated.get());
        if (it != bindings_.end()) it->second.eliminated = true;
      } else {
        party->players.erase(seat);
        SetParty(*eliminated, nullptr);
      }
      // Announced to those who stay in the party.
      AnnounceTurn(mail, *party, next);
    }
    mail.Post(*this);
  }
}

}  // namespace tarnwick::shared::net
