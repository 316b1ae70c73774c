#pragma once
// The device's game client: one operation per protocol command, sent and forgotten, and the
// events through which the lobby and the world scene learn the replies and server messages.
//
// The transport's reader thread only reads each message and checks that it is well formed;
// the message is then handled on the main thread (through MainThreadDispatcher), one at a time in
// arrival order: its look-ups, its changes of the game, the party and the players, and its event.
// So the main thread reads the game without a lock, and every event is raised on the main thread.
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
#include "net/ProtocolCodes.h"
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

  // The protocol codes, under the client's own names too.
  static constexpr std::string_view fc_GetOpenParties = net::fc_GetOpenParties;
  static constexpr std::string_view fc_GetPartyDetails = net::fc_GetPartyDetails;
  static constexpr std::string_view fc_JoinParty = net::fc_JoinParty;
  static constexpr std::string_view fc_StartParty = net::fc_StartParty;
  static constexpr std::string_view fc_CreateParty = net::fc_CreateParty;
  static constexpr std::string_view fc_SetPartySettings = net::fc_SetPartySettings;
  static constexpr std::string_view fc_InitPlayer = net::fc_InitPlayer;
  static constexpr std::string_view fc_ExitParty = net::fc_ExitParty;
  static constexpr std::string_view fc_RejectPlayer = net::fc_RejectPlayer;
  static constexpr std::string_view fc_SetPartyStatus = net::fc_SetPartyStatus;
  static constexpr std::string_view fc_MoveUnit = net::fc_MoveUnit;
  static constexpr std::string_view fc_SendWorldConfig = net::fc_SendWorldConfig;
  static constexpr std::string_view fc_CreateUnit = net::fc_CreateUnit;
  static constexpr std::string_view fc_CreateCity = net::fc_CreateCity;
  static constexpr std::string_view fc_UpdateLand = net::fc_UpdateLand;
  static constexpr std::string_view fc_UpdateCity = net::fc_UpdateCity;
  static constexpr std::string_view fc_UpdateUnit = net::fc_UpdateUnit;
  static constexpr std::string_view fc_DeleteUnit = net::fc_DeleteUnit;
  static constexpr std::string_view fc_DeleteCity = net::fc_DeleteCity;
  static constexpr std::string_view fc_SetPlayerStatus = net::fc_SetPlayerStatus;
  static constexpr std::string_view fc_AddPlayerInParty = net::fc_AddPlayerInParty;
  static constexpr std::string_view fc_UpdateParty = net::fc_UpdateParty;
  static constexpr std::string_view fc_UpdatePlayer = net::fc_UpdatePlayer;
  static constexpr std::string_view fc_SendPartyDetails = net::fc_SendPartyDetails;
  static constexpr std::string_view fc_SetPlayerCivilization = net::fc_SetPlayerCivilization;
  static constexpr std::string_view fc_EndOfTurn = net::fc_EndOfTurn;
  static constexpr std::string_view fc_UpdateDiplomacy = net::fc_UpdateDiplomacy;
  static constexpr std::string_view fc_SendDiplomacyProposition = net::fc_SendDiplomacyProposition;
  static constexpr std::string_view fc_AcceptRejectDiplomacyProposition =
      net::fc_AcceptRejectDiplomacyProposition;
  static constexpr std::string_view fc_InitBattle = net::fc_InitBattle;
  static constexpr std::string_view fc_UpdatePlayerInParty = net::fc_UpdatePlayerInParty;
  static constexpr std::string_view fc_SendTradeProposition = net::fc_SendTradeProposition;
  static constexpr std::string_view fc_AcceptRejectTradeProposition = net::fc_AcceptRejectTradeProposition;
  static constexpr std::string_view fc_GetLostParty = net::fc_GetLostParty;
  static constexpr std::string_view fc_ReconnectParty = net::fc_ReconnectParty;
  static constexpr std::string_view fc_SendNotification = net::fc_SendNotification;
  static constexpr std::string_view fc_Eliminated = net::fc_Eliminated;
  static constexpr std::string_view fc_ContinueParty = net::fc_ContinueParty;
  static constexpr std::string_view fc_GetParty = net::fc_GetParty;
  static constexpr std::string_view fc_GetPartyStatus = net::fc_GetPartyStatus;
  static constexpr std::string_view fc_SetPartyInvitation = net::fc_SetPartyInvitation;
  static constexpr std::string_view fc_GetPartyInvitation = net::fc_GetPartyInvitation;
  static constexpr std::string_view fc_SendMessageToAll = net::fc_SendMessageToAll;
  static constexpr std::string_view fc_SetCitySpy = net::fc_SetCitySpy;
  static constexpr std::string_view fc_SendSpyResult = net::fc_SendSpyResult;

  static constexpr std::string_view fs_ServerMessage = net::fs_ServerMessage;
  static constexpr std::string_view fs_PlayerJoinParty = net::fs_PlayerJoinParty;
  static constexpr std::string_view fs_PartyClosed = net::fs_PartyClosed;
  static constexpr std::string_view fs_PlayerExitParty = net::fs_PlayerExitParty;
  static constexpr std::string_view fs_PartyChanged = net::fs_PartyChanged;
  static constexpr std::string_view fs_PartyStarted = net::fs_PartyStarted;
  static constexpr std::string_view fs_PlayerDisconnected = net::fs_PlayerDisconnected;
  static constexpr std::string_view fs_PartyStatus = net::fs_PartyStatus;
  static constexpr std::string_view fs_MoveUnit = net::fs_MoveUnit;
  static constexpr std::string_view fs_WorldConfig = net::fs_WorldConfig;
  static constexpr std::string_view fs_CreateUnit = net::fs_CreateUnit;
  static constexpr std::string_view fs_CreateCity = net::fs_CreateCity;
  static constexpr std::string_view fs_UpdateLand = net::fs_UpdateLand;
  static constexpr std::string_view fs_UpdateCity = net::fs_UpdateCity;
  static constexpr std::string_view fs_UpdateUnit = net::fs_UpdateUnit;
  static constexpr std::string_view fs_DeleteUnit = net::fs_DeleteUnit;
  static constexpr std::string_view fs_DeleteCity = net::fs_DeleteCity;
  static constexpr std::string_view fs_PlayerStatus = net::fs_PlayerStatus;
  static constexpr std::string_view fs_PartyDetails = net::fs_PartyDetails;
  static constexpr std::string_view fs_PlayerTurn = net::fs_PlayerTurn;
  static constexpr std::string_view fs_UpdateDiplomacy = net::fs_UpdateDiplomacy;
  static constexpr std::string_view fs_SendDiplomacyProposition = net::fs_SendDiplomacyProposition;
  static constexpr std::string_view fs_AcceptRejectDiplomacyProposition =
      net::fs_AcceptRejectDiplomacyProposition;
  static constexpr std::string_view fs_InitBattle = net::fs_InitBattle;
  static constexpr std::string_view fs_UpdatePlayerInParty = net::fs_UpdatePlayerInParty;
  static constexpr std::string_view fs_SendTradeProposition = net::fs_SendTradeProposition;
  static constexpr std::string_view fs_AcceptRejectTradeProposition = net::fs_AcceptRejectTradeProposition;
  static constexpr std::string_view fs_ReconnectParty = net::fs_ReconnectParty;
  static constexpr std::string_view fs_SendNotification = net::fs_SendNotification;
  static constexpr std::string_view fs_Eliminated = net::fs_Eliminated;
  static constexpr std::string_view fs_SendMessageToAll = net::fs_SendMessageToAll;
  static constexpr std::string_view fs_SetCitySpy = net::fs_SetCitySpy;
  static constexpr std::string_view fs_SendSpyResult = net::fs_SendSpyResult;
  static constexpr std::string_view fs_ChangePartyCreator = net::fs_ChangePartyCreator;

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
    // creation screen shows PartyOfSession().party again.
    std::function<void()> civilizationAccepted;
    std::function<void()> partyRefreshed;
  };

  VardoClient();
  ~VardoClient();
  VardoClient(const VardoClient&) = delete;
  VardoClient& operator=(const VardoClient&) = delete;

  // The process's client, made on first use; from the main thread only.
  static VardoClient& Instance();
  // The client the menu set up a party with, until the party is quit; none between games.
  static inline VardoClient* current = nullptr;
  // Whether the main menu is up: the menu's actions that replies bring are queued only then.
  // Set by the menu; cleared by the world as it starts.
  static inline std::atomic<bool> menuShowing = false;

  // ---- Connection ----
  // The server's port, given to each new transport (tests use an ephemeral one).
  int port = kGamePort;
  Hooks hooks;
  // The local user: user.id goes into the commands, user.name into the hand-shake, status what
  // C19 sends.
  std::shared_ptr<Player> player;

  // A new transport in place of the old one, its events bound to this client.
  void StartClient();
  // Connects on `port`; true when the connection stands. The hand-shake is queued before this
  // returns, so no command sent afterwards can reach the server ahead of it.
  bool Connect(const std::string& ipAddress);
  void Disconnect();
  bool IsConnected() const;
  Client* client() const { return client_.get(); }
  // The current party of `player` (none outside one, none for a player put in its place);
  // safe from any thread.
  std::shared_ptr<Party> CurrentParty() const;
  // Sets it for the present `player` (with none, nothing), from any thread.
  void SetParty(std::shared_ptr<Party> party);
  // The party `p` sits in, when it is this device's `player`.
  std::shared_ptr<Party> PartyOf(const Player& p) const;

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
  // The spies of `spiesOwner` in the city (the user's when none is given).
  void SetCitySpy(const City& city, const Player* spiesOwner = nullptr);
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
  Event<Unit*, std::optional<int32_t> /*senderId*/> UnitDeleted;
  // The user id of the device that sent the change, as the server names it; none when it does not.
  Event<const std::shared_ptr<City>&, std::optional<int32_t> /*senderId*/> CityUpdated;
  Event<City*, std::optional<int32_t> /*senderId*/> CityDeleted;
  Event<const std::shared_ptr<hex::HexData>&, std::optional<int32_t> /*senderId*/> HexDataUpdated;
  Event<const std::shared_ptr<Unit>&, std::optional<int32_t> /*lastOwnerId*/, std::optional<int32_t> /*senderId*/>
      UnitUpdated;
  // From, to, the treaty, and the user whose device sent it (named by the server).
  Event<Player*, Player*, game::DiplomacyTypeEnum, std::optional<int32_t>> DiplomacyUpdated;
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

  // The dispatcher of one message from the server, on the reader thread; never throws. The
  // message's work is queued for the main thread.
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
  static void Dropped(const std::string& why);

  // False once the client is gone: the work of its messages still queued then is dropped. Read
  // and written on the main thread only.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  std::unique_ptr<Client> client_;
  // The hand-shake of the current connection has been queued.
  std::mutex handshakeMutex_;
  bool handshakeSent_ = false;
  // Guards the party against the reader thread.
  mutable std::mutex partyMutex_;
  std::shared_ptr<Party> party_;
  // The player record the party was set for: a new record is in no party.
  std::weak_ptr<Player> partyHolder_;
  std::shared_ptr<Party> PartyLocked() const;
};

}  // namespace tarnwick::shared::net
