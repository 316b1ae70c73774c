#pragma once
// The device's game client: one operation per protocol command, sent and forgotten, and the
// events through which the lobby and the world scene learn the replies and server messages.
//
// Every event is raised on the transport's reader thread, one message at a time in arrival
// order; subscribers post their work to the main thread. While a handler looks up or changes
// the game's players, units and cities it holds Global::lockObject, and it raises its event
// after releasing it.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "model/GameEnums.h"
#include "model/HexPoint.h"
#include "model/IslandLine.h"
#include "net/Event.h"
#include "net/Party.h"
#include "net/Transport.h"
#include "rules/Spy.h"
#include "rules/SpyResult.h"

namespace tarnwick::shared::game {
class City;
class CommercialExchange;
class Player;
class Unit;
struct PlayersDiplomacyProposition;
}  // namespace tarnwick::shared::game
namespace tarnwick::shared::hex {
class HexData;
}

namespace tarnwick::shared::net {

class VardoClient {
 public:
  using Player = game::Player;
  using Unit = game::Unit;
  using City = game::City;
  using PartyList = std::vector<std::shared_ptr<Party>>;

  // Command codes.
  static constexpr std::string_view fc_GetOpenParties = "C00";
  static constexpr std::string_view fc_GetPartyDetails = "C01";
  static constexpr std::string_view fc_JoinParty = "C02";
  static constexpr std::string_view fc_StartParty = "C03";
  static constexpr std::string_view fc_CreateParty = "C04";
  static constexpr std::string_view fc_SetPartySettings = "C05";
  static constexpr std::string_view fc_InitPlayer = "C06";
  static constexpr std::string_view fc_ExitParty = "C07";
  static constexpr std::string_view fc_RejectPlayer = "C08";
  static constexpr std::string_view fc_SetPartyStatus = "C09";
  static constexpr std::string_view fc_MoveUnit = "C10";
  static constexpr std::string_view fc_SendWorldConfig = "C11";
  static constexpr std::string_view fc_CreateUnit = "C12";
  static constexpr std::string_view fc_CreateCity = "C13";
  static constexpr std::string_view fc_UpdateLand = "C14";
  static constexpr std::string_view fc_UpdateCity = "C15";
  static constexpr std::string_view fc_UpdateUnit = "C16";
  static constexpr std::string_view fc_DeleteUnit = "C17";
  static constexpr std::string_view fc_DeleteCity = "C18";
  static constexpr std::string_view fc_SetPlayerStatus = "C19";
  static constexpr std::string_view fc_AddPlayerInParty = "C20";
  static constexpr std::string_view fc_UpdateParty = "C21";
  static constexpr std::string_view fc_UpdatePlayer = "C22";
  static constexpr std::string_view fc_SendPartyDetails = "C23";
  static constexpr std::string_view fc_SetPlayerCivilization = "C24";
  static constexpr std::string_view fc_EndOfTurn = "C25";
  static constexpr std::string_view fc_UpdateDiplomacy = "C26";
  static constexpr std::string_view fc_SendDiplomacyProposition = "C27";
  static constexpr std::string_view fc_AcceptRejectDiplomacyProposition = "C28";
  static constexpr std::string_view fc_InitBattle = "C29";
  static constexpr std::string_view fc_UpdatePlayerInParty = "C30";
  static constexpr std::string_view fc_SendTradeProposition = "C31";
  static constexpr std::string_view fc_AcceptRejectTradeProposition = "C32";
  static constexpr std::string_view fc_GetLostParty = "C33";
  static constexpr std::string_view fc_ReconnectParty = "C34";
  static constexpr std::string_view fc_SendNotification = "C35";
  static constexpr std::string_view fc_Eliminated = "C36";
  static constexpr std::string_view fc_ContinueParty = "C37";
  static constexpr std::string_view fc_GetParty = "C38";
  static constexpr std::string_view fc_GetPartyStatus = "C39";
  static constexpr std::string_view fc_SetPartyInvitation = "C40";
  static constexpr std::string_view fc_GetPartyInvitation = "C41";
  static constexpr std::string_view fc_SendMessageToAll = "C42";
  static constexpr std::string_view fc_SetCitySpy = "C43";
  static constexpr std::string_view fc_SendSpyResult = "C44";

  // Server message codes.
  static constexpr std::string_view fs_ServerMessage = "S00";
  static constexpr std::string_view fs_PlayerJoinParty = "S01";
  static constexpr std::string_view fs_PartyClosed = "S02";
  static constexpr std::string_view fs_PlayerExitParty = "S03";
  static constexpr std::string_view fs_PartyChanged = "S04";
  static constexpr std::string_view fs_PartyStarted = "S05";
  static constexpr std::string_view fs_PlayerDisconnected = "S06";
  static constexpr std::string_view fs_PartyStatus = "S09";
  static constexpr std::string_view fs_MoveUnit = "S10";
  static constexpr std::string_view fs_WorldConfig = "S11";
  static constexpr std::string_view fs_CreateUnit = "S12";
  static constexpr std::string_view fs_CreateCity = "S13";
  static constexpr std::string_view fs_UpdateLand = "S14";
  static constexpr std::string_view fs_UpdateCity = "S15";
  static constexpr std::string_view fs_UpdateUnit = "S16";
  static constexpr std::string_view fs_DeleteUnit = "S17";
  static constexpr std::string_view fs_DeleteCity = "S18";
  static constexpr std::string_view fs_PlayerStatus = "S19";
  static constexpr std::string_view fs_PartyDetails = "S23";
  static constexpr std::string_view fs_PlayerTurn = "S25";
  static constexpr std::string_view fs_UpdateDiplomacy = "S26";
  static constexpr std::string_view fs_SendDiplomacyProposition = "S27";
  static constexpr std::string_view fs_AcceptRejectDiplomacyProposition = "S28";
  static constexpr std::string_view fs_InitBattle = "S29";
  static constexpr std::string_view fs_UpdatePlayerInParty = "S30";
  static constexpr std::string_view fs_SendTradeProposition = "S31";
  static constexpr std::string_view fs_AcceptRejectTradeProposition = "S32";
  static constexpr std::string_view fs_ReconnectParty = "S34";
  static constexpr std::string_view fs_SendNotification = "S35";
  static constexpr std::string_view fs_Eliminated = "S36";
  static constexpr std::string_view fs_SendMessageToAll = "S42";
  static constexpr std::string_view fs_SetCitySpy = "S43";
  static constexpr std::string_view fs_SendSpyResult = "S44";
  static constexpr std::string_view fs_ChangePartyCreator = "S50";

  // What the client needs of the layers above it; each unset one is left out.
  struct Hooks {
    // The network saved game of the running world, in its file form (the online end of turn).
    std::function<std::string()> saveNetGame;
    // The island maps of the running world, in the order their first hex is met row by row.
    std::function<std::vector<hex::IslandLine>()> islandMaps;
    // The camera looks at a unit's scene object (the creator watches its computer players' fights).
    std::function<void(Unit*)> lookAtUnit;
    // Main-menu actions, run on the main thread: the civilization choice was accepted (the
    // joined party's row is blocked, the choice panel and the message box hidden), and the party
    // creation screen shows Global::party again.
    std::function<void()> civilizationAccepted;
    std::function<void()> partyRefreshed;
  };

  VardoClient();
  ~VardoClient();
  VardoClient(const VardoClient&) = delete;
  VardoClient& operator=(const VardoClient&) = delete;

  // The process's client, made on first use; from the main thread only.
  static VardoClient& Instance();

  // ---- Connection ----
  // The server's port, given to each new transport (tests use an ephemeral one).
  int port = kGamePort;
  Hooks hooks;
  // The local user: user.id goes into the commands, user.name into the hand-shake, party is
  // the current party (none outside one), status what C19 sends.
  std::shared_ptr<Player> player;

  // A new transport in place of the old one, its events bound to this client.
  void StartClient();
  // Connects on `port`; true when the connection stands. The hand-shake is queued before this
  // returns, so no command sent afterwards can reach the server ahead of it.
  bool Connect(const std::string& ipAddress);
  void Disconnect();
  bool IsConnected() const;
  Client* client() const { return client_.get(); }
  // The current party of `player` (none outside one); safe from any thread.
  std::shared_ptr<Party> CurrentParty() const;

  // ---- Lobby and party commands ----
  bool GetOpenParties();
  void JoinParty(const std::string& id);
  void StartParty();
  void CreateParty(const Party& p, bool online);
  void UpdateParty();
  void ExitParty();
  void RejectPlayer(const Player* p);
  void SendPlayerStatus();
  void AddPlayerInParty(const Player& pl);
  void UpdatePlayer();
  void SendPartyDetails(const std::string& save, int32_t userId);
  void SetCivilization(game::CivilizationEnum civ);
  void GetLostParty();
  void ReconnectParty(const std::string& id);

  // ---- In-game commands ----
  void MoveUnit(const Unit& u, const hex::HexPoint& dest);
  void MoveUnit(const Unit& u, const std::vector<hex::HexPoint>& hexes);
  void SendWorldConfig();
  void CreateUnit(const Unit& unit);
  void CreateCity(const City& c);
  void UpdateHexData(const hex::HexData& h);
  void UpdateCity(const City& c);
  void UpdateUnit(const Unit& u, std::optional<int32_t> lastOwner = std::nullopt);
  void DeleteUnit(const Unit& u);
  void DeleteCity(const City& c);
  void EndOfTurn(const Player& playerEnd);
  void UpdateDiplomacy(const Player& fromPlayer, const Player& destPlayer, game::DiplomacyTypeEnum dipl);
  void SendDiplomacyProposition(const game::PlayersDiplomacyProposition& props);
  void SendResponseForDiplomacyProposition(bool accept, const game::PlayersDiplomacyProposition& props);
  void InitBattle(Unit* fromUnit, const Unit* toUnit, const City* toCity, game::UnitActionEnum action);
  void UpdatePlayerInParty(const Player& playerToUpdate);
  void SendTradeProposition(const game::CommercialExchange& comm);
  void SendResponseForTradeProposition(bool accept, const game::CommercialExchange& comm);
  void SendNotification(game::NotificationTypeEnum notif, const Player& fromPlayer, const Player* toPlayer,
                        int32_t fromObjId, int32_t toObjId, const hex::HexPoint& pt, int32_t objId);
  void EliminatePlayer(const Player& playerEliminated);
  void SetCitySpy(const City& city);
  void SendSpyResult(const game::SpyResult& result);

  // ---- Online-party commands ----
  void GetOnlineParties();
  void GetOnlinyParty();
  void GetPartyStatus();
  void SetPartyInvitation(const std::string& partyId, std::optional<DateTime> invitationDate,
                          std::optional<bool> status);
  void GetPartyInvitation(const std::string& partyId);
  void SendMessageToAllPlayers(const std::string& msg);

  // Playing when every seat is Ready or Playing, otherwise Paused; nothing is sent.
  void CheckPartyStatus();

  // ---- Events ----
  Event<const PartyList&> PartiesReceived;
  Event<const pugi::xml_document&> PartyCreated;
  Event<> ClientConnected;
  Event<> ClientDisconnected;
  Event<const std::shared_ptr<Player>&> PlayerAdded;
  Event<> PartyChanged;
  Event<> PartyJoined;
  Event<> PartyClosed;
  Event<> PartyStarted;
  Event<const std::string&> PartyDetailsReceived;
  Event<const std::string& /*function*/, const std::string& /*message*/> ErrorReceived;
  Event<PartyStatusEnum /*old*/, PartyStatusEnum /*new*/> PartyStatusChanged;
  Event<Player*> NextPlayerTurn;
  Event<City*> CityCreated;
  Event<Unit*> UnitCreated;
  Event<Unit*, const std::vector<hex::HexPoint>&> UnitMoved;
  Event<Unit*> UnitDeleted;
  Event<const std::shared_ptr<City>&> CityUpdated;
  Event<City*> CityDeleted;
  Event<const std::shared_ptr<hex::HexData>&> HexDataUpdated;
  Event<const std::shared_ptr<Unit>&, std::optional<int32_t> /*lastOwnerId*/> UnitUpdated;
  Event<Player*, Player*, game::DiplomacyTypeEnum> DiplomacyUpdated;
  Event<const std::shared_ptr<game::PlayersDiplomacyProposition>&> DiplomacyPropositionReceived;
  Event<bool, const std::shared_ptr<game::PlayersDiplomacyProposition>&> DiplomacyPropositionAcceptedRejected;
  Event<Unit* /*from*/, Unit* /*to*/, game::UnitActionEnum> UnitAttacked;
  Event<Unit* /*from*/, City* /*to*/, game::UnitActionEnum> CityAttacked;
  Event<const std::shared_ptr<Player>&> PlayerInPartyUpdated;
  Event<const std::shared_ptr<game::CommercialExchange>&> TradePropositionReceived;
  Event<bool, const std::shared_ptr<game::CommercialExchange>&> TradePropositionAcceptedRejected;
  Event<Player*> PlayerDisconnected;
  Event<const PartyList&> PartyLostReceived;
  Event<> PartyReconnected;
  Event<int32_t> PlayerReconnected;
  Event<game::NotificationTypeEnum, Player* /*from*/, int32_t /*fromObjId*/, int32_t /*toObjId*/,
        hex::HexPoint, int32_t /*objId*/>
      NotificationReceived;
  Event<Player*> PlayerEliminated;
  Event<const PartyList&> OnlinePartiesReceived;
  Event<const std::string&> ServerMessageReceived;
  Event<const std::string&> OnlinePartyReceived;
  Event<const PartyStatus&> PartyStatusReceived;
  Event<const std::string& /*partyId*/, std::optional<DateTime>, std::optional<bool> /*status*/>
      PartyInvitationSet;
  Event<const std::shared_ptr<Party>&> PartyInvitationReceived;
  Event<Player*, const std::string&> MessageReceivedFromPlayer;
  Event<City*, Player* /*spiesOwner*/, int32_t /*nbSpies*/, game::SpyActionEnum, int32_t /*nbTurns*/>
      SpyCityReceived;
  Event<const std::shared_ptr<game::SpyResult>&> SpyResultReceived;

  // Drops every handler of every event but ErrorReceived, and that one's too with `withError`.
  void ResetEvents(bool withError);

  // The dispatcher of one message from the server; never throws.
  void Client_DataReceived(const std::string& message);
  void Client_ConnectionClosed();
  void Client_LANServerConnected();

 private:
  class Handlers;
  friend class Handlers;

  // False when there is no transport or it cannot take the message.
  bool Send(const std::string& message);
  // Sends only while the local player is in a party.
  void SendInParty(const std::string& message);
  int32_t UserId() const;
  void SendHandshakeOnce();
  void SetParty(std::shared_ptr<Party> party);

  std::unique_ptr<Client> client_;
  // The hand-shake of the current connection has been queued.
  std::mutex handshakeMutex_;
  bool handshakeSent_ = false;
  // Guards player->party against the reader thread.
  mutable std::mutex partyMutex_;
};

}  // namespace tarnwick::shared::net
