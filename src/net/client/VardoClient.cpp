/*
 * Turns actions of the menu and the running game into short XML commands and queues them on the
 * transport. StartClient must build a transport before Connect can use it, and Connect puts the
 * hand-shake ahead of later commands. A command method composes its text with the small helpers
 * below, then passes it to Send, or to SendInParty when it makes sense only inside a party. The
 * party pointer is read under its own mutex because the reader thread may ask for it too, while
 * session data is read without a lock and so belongs to the main thread.
 */
#include "net/client/VardoClient.h"

#include <algorithm>

#include "model/Global.h"
#include "model/HexWorld.h"
#include "model/HexWorldParam.h"
#include "net/GameObjectXml.h"
#include "net/GameParty.h"
#include "net/PartyXml.h"
#include "net/XmlText.h"
#include "rules/City.h"
#include "rules/CommercialExchange.h"
#include "rules/DiplomacyProposition.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "rules/User.h"

namespace tarnwick::shared::net {

using vardo::Global;
using vardo::Session;

namespace {

std::string Id(int32_t value) { return std::to_string(value); }

// A missing player becomes id 0, so commands about an unowned unit or city still carry an owner
// field.
int32_t UserIdOf(const game::Player* player) { return player ? player->UserId() : 0; }

// <Tag><Id>id</Id><Owner>owner</Owner></Tag>, the way units and cities are named in commands.
std::string Named(std::string_view tag, int32_t id, const game::Player* owner) {
  // With an empty tag the bare Id and Owner pair comes back, for commands whose own element
  // already names the object. With the tag ToUnit, id 7 and an owner whose user id is 3, the
  // result is a ToUnit element holding Id 7 and Owner 3.
  std::string body;
  xml::Element(body, "Id", id);
  xml::Element(body, "Owner", UserIdOf(owner));
  if (tag.empty()) return body;
  std::string out;
  xml::ElementRaw(out, tag, body);
  return out;
}

// The body goes in as finished markup, so free text must have been escaped or put in CDATA before
// it gets here.
std::string Wrap(std::string_view code, std::string_view body) {
  std::string out;
  xml::ElementRaw(out, code, body);
  return out;
}

std::string Empty(std::string_view code) { return "<" + std::string(code) + "/>"; }

}  // namespace

VardoClient::VardoClient() = default;

// Must run on the main thread, where alive_ is read without a lock. The explicit reset matters
// because members die in reverse order of declaration: left to that, the hand-shake and party
// mutexes would be destroyed before client_, while its threads could still lock them.
VardoClient::~VardoClient() {
  *alive_ = false;
  // The transport's threads call back into this client: they end first.
  client_.reset();
}

VardoClient& VardoClient::Instance() {
  static VardoClient instance;
  return instance;
}

// ---------------------------------------------------------------------------------------------
// Connection

void VardoClient::StartClient() {
  auto transport = std::make_unique<Client>();
  transport->srvPort = port;
  // The handlers capture this client by raw pointer, so the transport must not outlive it. They
  // are bound before the transport is stored in client_, so no connection can start without them.
  transport->ConnectionClosed.Subscribe([this] { Client_ConnectionClosed(); });
  transport->DataReceived.Subscribe([this](const std::string& message) { Client_DataReceived(message); });
  transport->LANServerConnected.Subscribe([this] { Client_LANServerConnected(); });
  client_ = std::move(transport);
}

bool VardoClient::Connect(const std::string& ipAddress) {
  if (!client_) return false;
  {
    // The flag is cleared before connecting, not after: the reader thread can send the hand-shake
    // while Connect is still running, and a later reset would forget that and send it twice.
    std::lock_guard lock(handshakeMutex_);
    handshakeSent_ = false;
  }
  // The port is copied again because it may have been changed since StartClient built the
  // transport.
  client_->srvPort = port;
  if (!client_->Connect(ipAddress)) return false;
  // The reader may have sent it already; if it could not (the connection was not yet
  // published), it goes from here, ahead of every later command.
  SendHandshakeOnce();
  return true;
}

void VardoClient::Disconnect() {
  if (client_) client_->Disconnect();
}

bool VardoClient::IsConnected() const { return client_ && client_->IsConnected(); }

void VardoClient::Client_LANServerConnected() { SendHandshakeOnce(); }

void VardoClient::SendHandshakeOnce() {
  // The lock is held across the send, so the reader thread and Connect cannot both find the flag
  // unset and send two hand-shakes.
  std::lock_guard lock(handshakeMutex_);
  if (handshakeSent_ || !client_) return;
  std::string body;
  xml::Element(body, "Id", UserId());
  xml::ElementCData(body, "Name", player && player->user ? player->user->name : std::string());
  xml::Element(body, "Version", Global::serverVersion);
  // The flag takes the result of the send. A refused attempt leaves it false, and the other caller
  // can then try again.
  handshakeSent_ = client_->SendData(Wrap(fc_InitPlayer, body));
}

// The caller must already hold partyMutex_. Two pointers match when neither is ordered before the
// other, meaning they share one control block. The weak partyHolder_ keeps that block allocated
// even after the player record is gone, so a new record cannot match by accident. Without a player
// the answer is null.
std::shared_ptr<Party> VardoClient::PartyLocked() const {
  // Owner order compares the records themselves, not addresses a later record may reuse.
  const bool holder = player && !partyHolder_.owner_before(player) && !player.owner_before(partyHolder_);
  return holder ? party_ : nullptr;
}

// Returns an owning copy, so the party stays alive for the caller after the lock is released, even
// if it is replaced meanwhile.
std::shared_ptr<Party> VardoClient::CurrentParty() const {
  std::lock_guard lock(partyMutex_);
  return PartyLocked();
}

std::shared_ptr<Party> VardoClient::PartyOf(const Player& p) const {
  std::lock_guard lock(partyMutex_);
  // Calls PartyLocked and not CurrentParty, since the mutex is not recursive and locking it again
  // on this thread would be an error.
  return player.get() == &p ? PartyLocked() : nullptr;
}

bool VardoClient::Send(const std::string& message) { return client_ && client_->SendData(message); }

// Outside a party the message is silently dropped, and the caller does not learn whether the
// transport took it.
void VardoClient::SendInParty(const std::string& message) {
  if (CurrentParty()) Send(message);
}

int32_t VardoClient::UserId() const { return UserIdOf(player.get()); }

// ---------------------------------------------------------------------------------------------
// Lobby and party

bool VardoClient::GetOpenParties() { return Send(Empty(fc_GetOpenParties)); }

void VardoClient::JoinParty(const std::string& id) { Send("<C02 Id=\"" + xml::Escape(id) + "\" />"); }

void VardoClient::StartParty() { SendInParty(Empty(fc_StartParty)); }

void VardoClient::CreateParty(const Party& p, bool online) {
  // A device already in a party creates no second one. An online party is named by its id alone,
  // while a local one is sent as a full record.
  if (CurrentParty()) return;
  if (online)
    Send("<C04 OnlinePartyId=\"" + xml::Escape(p.id) + "\" />");
  else
    Send(Wrap(fc_CreateParty, Utils::GenerateXMLFromParty(p)));
}

void VardoClient::UpdateParty() {
  // One copy of the pointer serves both the test and the record, so the party cannot vanish
  // between them.
  if (auto party = CurrentParty()) Send(Wrap(fc_SetPartySettings, Utils::GenerateXMLFromParty(*party)));
}

void VardoClient::ExitParty() { SendInParty(Empty(fc_ExitParty)); }

void VardoClient::RejectPlayer(const Player* p) {
  // Only the device that created the party may reject a player; on others the call does nothing.
  if (!p || !CurrentParty() || PartyOfSession().partyMode != PartyMode::Created) return;
  Send("<C08 Id=\"" + Id(UserIdOf(p)) + "\" />");
}

void VardoClient::SendPlayerStatus() {
  std::string body;
  xml::Element(body, "Status", player ? player->status : game::PlayerStatusEnum::None);
  Send(Wrap(fc_SetPlayerStatus, body));
}

void VardoClient::AddPlayerInParty(const Player& pl) {
  Send(Wrap(fc_AddPlayerInParty, Utils::GenerateXMLFromPlayer(pl)));
}

void VardoClient::UpdatePlayer() {
  if (player) Send(Wrap(fc_UpdatePlayer, Utils::GenerateXMLFromPlayer(*player)));
}

void VardoClient::SendPartyDetails(const std::string& save, int32_t userId) {
  std::string body;
  xml::ElementCData(body, "SavedGame", save);
  Send("<C23 Player=\"" + Id(userId) + "\">" + body + "</C23>");
}

void VardoClient::SetCivilization(game::CivilizationEnum civ) {
  std::string body;
  xml::Element(body, "Civilization", civ);
  Send(Wrap(fc_SetPlayerCivilization, body));
}

void VardoClient::GetLostParty() { Send(Empty(fc_GetLostParty)); }

void VardoClient::ReconnectParty(const std::string& id) { Send("<C34 Id=\"" + xml::Escape(id) + "\" />"); }

// ---------------------------------------------------------------------------------------------
// In game

void VardoClient::MoveUnit(const Unit& u, const hex::HexPoint& dest) {
  // A single destination travels as a path of one hex, so both overloads produce the same message
  // form.
  MoveUnit(u, std::vector<hex::HexPoint>{dest});
}

void VardoClient::MoveUnit(const Unit& u, const std::vector<hex::HexPoint>& hexes) {
  std::string list;
  // Points are written in the order given, so the sequence of the path survives the trip.
  for (const hex::HexPoint& pt : hexes) xml::Element(list, "Point", pt.ToSimpleString());
  std::string body = Named({}, u.id, u.owner);
  xml::ElementRaw(body, "List", list);
  SendInParty(Wrap(fc_MoveUnit, body));
}

void VardoClient::SendWorldConfig() {
  if (!PartyOfSession().party || !PartyOfSession().party->worldParam) return;
  std::string maps;
  if (hooks.islandMaps) {
    std::vector<int> seen;
    for (const hex::IslandLine& map : hooks.islandMaps()) {
      // Skips maps without a size and ids already written, keeping the first occurrence and the
      // order of the hook. Ids 3, 5, 3 are sent as 3, 5.
      if (map.size == hex::HexMapSizeEnum::Nothing || std::ranges::find(seen, map.id) != seen.end()) continue;
      seen.push_back(map.id);
      maps += Utils::GenerateXMLFromMap(map);
    }
  }
  std::string body = Utils::GenerateXMLFromWorldParam(*PartyOfSession().party->worldParam);
  xml::ElementRaw(body, "Maps", maps);
  SendInParty(Wrap(fc_SendWorldConfig, body));
}

void VardoClient::CreateUnit(const Unit& unit) {
  SendInParty(Wrap(fc_CreateUnit, Utils::GenerateXMLFromUnit(unit)));
}

void VardoClient::CreateCity(const City& c) {
  SendInParty(Wrap(fc_CreateCity, Utils::GenerateXMLFromCity(c)));
}

void VardoClient::UpdateHexData(const hex::HexData& h) {
  SendInParty(Wrap(fc_UpdateLand, Utils::GenerateXMLFromHexData(h)));
}

void VardoClient::UpdateCity(const City& c) {
  SendInParty(Wrap(fc_UpdateCity, Utils::GenerateXMLFromCity(c)));
}

void VardoClient::UpdateUnit(const Unit& u, std::optional<int32_t> lastOwner) {
  const std::string record = Utils::GenerateXMLFromUnit(u);
  // The attribute appears whenever a value is given, 0 included, so an omitted last owner stays
  // distinct from owner 0.
  if (lastOwner)
    SendInParty("<C16 LastOwner=\"" + Id(*lastOwner) + "\">" + record + "</C16>");
  else
    SendInParty(Wrap(fc_UpdateUnit, record));
}

void VardoClient::DeleteUnit(const Unit& u) { SendInParty(Wrap(fc_DeleteUnit, Named({}, u.id, u.owner))); }

void VardoClient::DeleteCity(const City& c) { SendInParty(Wrap(fc_DeleteCity, Named({}, c.id, c.owner))); }

void VardoClient::EndOfTurn(const Player& playerEnd) {
  const std::string head = "<C25 Player=\"" + Id(UserIdOf(&playerEnd)) + "\"";
  switch (Session().netGameLocation) {
    case NetGameLocationEnum::Lan:
      Send(head + " />");
      return;
    case NetGameLocationEnum::Wan: {
      std::string message = head + " Turn=\"" + Id(Session().turnNumber) + "\" >";
      // The saved game already names the next player.
      auto& players = Session().players;
      // The turn moves to the next player before the save hook runs, because the save has to name
      // that player. With players A, B and C, B passes to C, and C wraps round to A. A current
      // player not in the list also gives A, and an empty list leaves playerTurn as it was. The
      // end test comes before at + 1, which is valid only for a found entry.
      auto at = std::ranges::find_if(players, [](const auto& p) { return p.get() == Session().playerTurn; });
      if (!players.empty())
        Session().playerTurn =
            at == players.end() || at + 1 == players.end() ? players.front().get() : (at + 1)->get();
      std::string save;
      xml::ElementCData(save, "Save", hooks.saveNetGame ? hooks.saveNetGame() : std::string());
      Send(message + save + "</C25>");
      return;
    }
    // A standalone game has nobody to tell, so nothing is sent.
    case NetGameLocationEnum::Standalone:
      return;
  }
}

void VardoClient::UpdateDiplomacy(const Player& fromPlayer, const Player& destPlayer,
                                  game::DiplomacyTypeEnum dipl) {
  std::string body;
  xml::Element(body, "From", UserIdOf(&fromPlayer));
  xml::Element(body, "To", UserIdOf(&destPlayer));
  xml::Element(body, "Diplomacy", dipl);
  SendInParty(Wrap(fc_UpdateDiplomacy, body));
}

namespace {

int32_t SideUserId(const std::shared_ptr<game::DiplomacyProposition>& side) {
  return side ? UserIdOf(side->player) : 0;
}

}  // namespace

void VardoClient::SendDiplomacyProposition(const game::PlayersDiplomacyProposition& props) {
  SendInParty("<C27 From=\"" + Id(SideUserId(props.player1)) + "\" To=\"" + Id(SideUserId(props.player2)) +
              "\" >" + Utils::GenerateXMLFromDiplomacyPropositions(props) + "</C27>");
}

void VardoClient::SendResponseForDiplomacyProposition(bool accept,
                                                      const game::PlayersDiplomacyProposition& props) {
  SendInParty("<C28 From=\"" + Id(SideUserId(props.player1)) + "\" To=\"" + Id(SideUserId(props.player2)) +
              "\" Accept=\"" + xml::FormatBool(accept) + "\" >" +
              (accept ? Utils::GenerateXMLFromDiplomacyPropositions(props) : std::string()) + "</C28>");
}

void VardoClient::InitBattle(Unit* fromUnit, const Unit* toUnit, const City* toCity,
                             game::UnitActionEnum action) {
  if (!fromUnit) return;
  std::string body = Named("FromUnit", fromUnit->id, fromUnit->owner);
  // The two targets are tested separately, so the message names whichever of them the caller
  // passed.
  if (toUnit) body += Named("ToUnit", toUnit->id, toUnit->owner);
  if (toCity) body += Named("ToCity", toCity->id, toCity->owner);
  xml::Element(body, "Action", action);
  SendInParty(Wrap(fc_InitBattle, body));

  // The creator watches the fights of the computer players it runs.
  if (PartyOfSession().partyMode != PartyMode::Created || !fromUnit->owner ||
      fromUnit->owner->control == game::PlayerControlEnum::Human || !hooks.lookAtUnit)
    return;
  // Without world parameters, or with fog of war off, the fight counts as visible. Otherwise the
  // user's visibility grid decides, and with no user player it stays unseen.
  bool seen = !Session().worldParam || !Session().worldParam->useFogOfWar;
  if (!seen && Session().userPlayer) {
    const auto& visibility = Session().userPlayer->hexVisibility;
    const hex::HexPoint& at = fromUnit->position;
    // The grid is indexed by x, then y. The x range must be checked first, since the column is
    // opened to learn its height. A position outside the grid, such as x = -1, counts as unseen.
    seen = at.x >= 0 && at.y >= 0 && static_cast<std::size_t>(at.x) < visibility.size() &&
           static_cast<std::size_t>(at.y) < visibility[at.x].size() && visibility[at.x][at.y];
  }
  if (seen) hooks.lookAtUnit(fromUnit);
}

void VardoClient::UpdatePlayerInParty(const Player& playerToUpdate) {
  SendInParty(Wrap(fc_UpdatePlayerInParty, Utils::GenerateXMLFromPlayerInParty(playerToUpdate)));
}

namespace {

int32_t CityOwnerId(const game::CommercialExchangeSide& side) {
  return side.city ? UserIdOf(side.city->owner) : 0;
}

}  // namespace

void VardoClient::SendTradeProposition(const game::CommercialExchange& comm) {
  // The sender is the owner of withUnit and the receiver the owner of the target city; a missing
  // unit, city or owner gives 0.
  SendInParty("<C31 From=\"" + Id(comm.withUnit ? UserIdOf(comm.withUnit->owner) : 0) + "\" To=\"" +
              Id(CityOwnerId(comm.toCity)) + "\" >" + Utils::GenerateXMLFromCommercialExchange(comm) +
              "</C31>");
}

void VardoClient::SendResponseForTradeProposition(bool accept, const game::CommercialExchange& comm) {
  // The proposer's device needs the route to show the answer, refused or not.
  SendInParty("<C32 From=\"" + Id(CityOwnerId(comm.fromCity)) + "\" To=\"" + Id(CityOwnerId(comm.toCity)) +
              "\" Accept=\"" + xml::FormatBool(accept) + "\" >" +
              Utils::GenerateXMLFromCommercialExchange(comm) + "</C32>");
}

void VardoClient::SendNotification(game::NotificationTypeEnum notif, const Player& fromPlayer,
                                   const Player* toPlayer, int32_t fromObjId, int32_t toObjId,
                                   const hex::HexPoint& pt, int32_t objId) {
  std::string body;
  xml::Element(body, "From", UserIdOf(&fromPlayer));
  // A notification without a given recipient leaves To out altogether, instead of sending 0 as the
  // other commands do for a missing player.
  if (toPlayer) xml::Element(body, "To", UserIdOf(toPlayer));
  xml::Element(body, "Type", notif);
  xml::Element(body, "FromObjId", fromObjId);
  xml::Element(body, "ToObjId", toObjId);
  xml::Element(body, "Pt", pt.ToSimpleString());
  xml::Element(body, "ObjId", objId);
  SendInParty(Wrap(fc_SendNotification, body));
}

void VardoClient::EliminatePlayer(const Player& playerEliminated) {
  // A device reports its own user's elimination, and the party's creator may report anyone's;
  // other devices stay silent. Players are compared by user id, so another record of the same user
  // still counts as self.
  const bool self = Session().userPlayer && Session().userPlayer->UserId() == playerEliminated.UserId();
  if (!self && PartyOfSession().partyMode != PartyMode::Created) return;
  SendInParty("<C36 Player=\"" + Id(UserIdOf(&playerEliminated)) + "\" />");
}

void VardoClient::SetCitySpy(const City& city, const Player* owner) {
  const int32_t spiesOwner = UserIdOf(owner ? owner : Session().userPlayer);
  const auto entry = city.spies.find(spiesOwner);
  // The shared empty list lets the reference below bind to a real object in both cases, without
  // copying the city's spies.
  static const std::vector<std::shared_ptr<game::Spy>> none;
  const auto& spies = entry == city.spies.end() ? none : entry->second;
  std::string body;
  xml::Element(body, "CityOwner", UserIdOf(city.owner));
  xml::Element(body, "City", static_cast<int32_t>(city.id));
  xml::Element(body, "SpiesOwner", spiesOwner);
  xml::Element(body, "NbSpies", static_cast<int32_t>(spies.size()));
  // The first spy speaks for the group: two spies whose first has nbTurns 3 are sent as NbSpies 2
  // and NbTurns 3. With no spies the message carries a count of 0, the action Nothing and 0 turns.
  const game::Spy* first = spies.empty() ? nullptr : spies.front().get();
  xml::Element(body, "Action", first ? first->action : game::SpyActionEnum::Nothing);
  xml::Element(body, "NbTurns", static_cast<int32_t>(first ? first->nbTurns : 0));
  Send(Wrap(fc_SetCitySpy, body));
}

void VardoClient::SendSpyResult(const game::SpyResult& result) {
  Send(Wrap(fc_SendSpyResult, result.ToXML()));
}

// ---------------------------------------------------------------------------------------------
// Online parties

void VardoClient::GetOnlineParties() { Send(Empty(fc_ContinueParty)); }

void VardoClient::GetOnlinyParty() { Send(Empty(fc_GetParty)); }

void VardoClient::GetPartyStatus() { Send(Empty(fc_GetPartyStatus)); }

void VardoClient::SetPartyInvitation(const std::string& partyId, std::optional<DateTime> invitationDate,
                                     std::optional<bool> status) {
  std::string body;
  xml::Element(body, "PartyId", partyId);
  // Absent values are left out, so a status of false goes out as Rejected while no status at all
  // sends no Status element.
  if (invitationDate) xml::Element(body, "InvitationDate", xml::FormatDate(*invitationDate));
  if (status) xml::Element(body, "Status", *status ? "Accepted" : "Rejected");
  Send(Wrap(fc_SetPartyInvitation, body));
}

void VardoClient::GetPartyInvitation(const std::string& partyId) {
  Send("<C41 PartyId=\"" + xml::Escape(partyId) + "\"/>");
}

void VardoClient::SendMessageToAllPlayers(const std::string& msg) {
  std::string body;
  xml::ElementCData(body, "Message", msg);
  Send(Wrap(fc_SendMessageToAll, body));
}

void VardoClient::CheckPartyStatus() {
  auto party = CurrentParty();
  if (!party) return;
  // CurrentParty has already released partyMutex_, so the two locks are not held together here.
  // The party pointer is declared before this lock and therefore outlives it.
  std::lock_guard lock(party->lockObject);
  // An empty seat counts as not ready: Ready, Playing and a null seat give Paused. A party with no
  // seats at all passes the test and becomes Playing.
  const bool ready = std::ranges::all_of(party->players, [](const auto& seat) {
    return seat &&
           (seat->status == game::PlayerStatusEnum::Ready || seat->status == game::PlayerStatusEnum::Playing);
  });
  party->status = ready ? PartyStatusEnum::Playing : PartyStatusEnum::Paused;
}

}  // namespace tarnwick::shared::net
