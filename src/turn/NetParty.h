#pragma once
// The world scene's side of a network party: the game client's events handed to the main thread
// in the order of the server's messages, whose turn it is, the party's status, players who leave
// or are eliminated, and the replay of the other devices' changes on this device's game.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "model/GameEnums.h"
#include "model/HexPoint.h"
#include "net/Party.h"
#include "rules/Spy.h"
#include "rules/WorldRules.h"

namespace tarnwick::vardo {
class HexWorld;
struct TurnWorldFlow;
struct TurnWorldObjects;
}  // namespace tarnwick::vardo
namespace tarnwick::shared::hex {
class HexData;
}
namespace tarnwick::shared::net {
class VardoClient;
}

namespace tarnwick::shared::game {

class City;
class Unit;
class Player;
class CommercialExchange;
class SpyResult;
struct PlayersDiplomacyProposition;

class NetParty;

// The client's handlers. The client raises them on the main thread, message after message; they
// only copy their arguments into a work item of the party's queue, which holds work back behind a
// unit's walk. The object outlives the world scene for as long as the client holds its
// subscriptions, and its work is dropped once the scene is gone.
class NetPartyEvents : public std::enable_shared_from_this<NetPartyEvents> {
 public:
  void VardoClient_ClientDisconnected();
  void VardoClient_PartyStatusChanged(net::PartyStatusEnum old, net::PartyStatusEnum now);
  void VardoClient_NextPlayerTurn(Player* player);
  void VardoClient_CityCreated(City* city);
  void VardoClient_UnitCreated(Unit* unit);
  // Held back on the main thread, with every later message, while the unit's previous walk lasts;
  // so is an update of a unit that walks (it names where the walk ends).
  void VardoClient_UnitMoved(Unit* unit, const std::vector<hex::HexPoint>& points);
  void VardoClient_UnitDeleted(Unit* unit, std::optional<int32_t> sender);
  void VardoClient_CityUpdated(const std::shared_ptr<City>& record, std::optional<int32_t> sender);
  void VardoClient_CityDeleted(City* city, std::optional<int32_t> sender);
  void VardoClient_PartyChanged() {}
  void VardoClient_HexDataUpdated(const std::shared_ptr<hex::HexData>& record, std::optional<int32_t> sender);
  void VardoClient_UnitUpdated(const std::shared_ptr<Unit>& record, std::optional<int32_t> lastOwner,
                               std::optional<int32_t> sender);
  void VardoClient_DiplomacyUpdated(Player* from, Player* to, DiplomacyTypeEnum treaty,
                                    std::optional<int32_t> sender);
  void VardoClient_DiplomacyPropositionReceived(const std::shared_ptr<PlayersDiplomacyProposition>& prop);
  void VardoClient_DiplomacyPropositionAcceptedRejected(
      bool accept, const std::shared_ptr<PlayersDiplomacyProposition>& prop);
  void VardoClient_UnitAttacked(Unit* attacker, Unit* target, UnitActionEnum action);
  void VardoClient_CityAttacked(Unit* attacker, City* target, UnitActionEnum action);
  void VardoClient_PlayerInPartyUpdated(const std::shared_ptr<Player>& record);
  void VardoClient_TradePropositionReceived(const std::shared_ptr<CommercialExchange>& comm);
  void VardoClient_TradePropositionAcceptedRejected(bool accept,
                                                    const std::shared_ptr<CommercialExchange>& comm);
  void VardoClient_NotificationReceived(NotificationTypeEnum type, Player* from, int32_t fromObjId,
                                        int32_t toObjId, hex::HexPoint pt, int32_t objId);
  void VardoClient_PlayerDisconnected(Player* player);
  void VardoClient_PlayerReconnected(int32_t userId);
  void VardoClient_PartyClosed();
  void VardoClient_PlayerEliminated(Player* player);
  void VardoClient_MessageReceivedFromPlayer(Player* player, const std::string& text);
  void VardoClient_ErrorReceived(const std::string& code, const std::string& message);
  void VardoClient_SpyCityReceived(City* city, Player* owner, int32_t count, SpyActionEnum action,
                                   int32_t turns);
  void VardoClient_SpyResultReceived(const std::shared_ptr<SpyResult>& result);
  // Looks at the list here and posts only when a player is not connected.
  void VardoClient_PartyStatusReceived(const net::PartyStatus& status);

  // Subscribes every handler above on the client (the party status's with `partyStatus`).
  void Subscribe(net::VardoClient& client, bool partyStatus);

 private:
  friend class NetParty;
  // `walker`, when given, names on the main thread the unit whose walk the work waits for.
  void Post(std::function<void(NetParty&)> work, std::function<Unit*()> walker = {});
  // Set and read on the main thread only.
  NetParty* party_ = nullptr;
};

class NetParty : public engine::Component {
 public:
  // Made on the world's object by SceneTurnWorld::Attach. In a network game it drops the
  // client's earlier subscribers and becomes the world's party hooks.
  static NetParty* Attach(vardo::HexWorld& world);

  vardo::HexWorld& world() const { return *world_; }
  // The running network game's client, or none.
  static net::VardoClient* Client();

  // Subscribes the handlers on the client; once per world scene.
  void InitVardoClientEvents(bool partyStatus = false);
  // A new party handed over by its creator: the whole world to everyone (C23), the timer waiting
  // on the players, the user Ready (C19), and the party's status asked (C39).
  void StartParty();
  // A network saved game is loaded: the handlers, and the user Ready (C19).
  void ResumeParty();
  // Leaving the scene: the client's subscriptions dropped, the client disconnected, a server
  // of this device stopped.
  static void StopNetwork();

  // The events' handlers and their work items (main thread); for tests.
  const std::shared_ptr<NetPartyEvents>& events() const { return events_; }
  // Work items held back behind a unit's walk, in message order.
  size_t Waiting() const { return queue_.size(); }
  // How long, in scene seconds, a received walk waits for the unit's previous one to end.
  static constexpr double kWalkWaitSeconds = 30.0;

  // ---- The creating device's dialogue about disconnected players. ----
  void PlayerDisconnectedAfterLongTime();
  void PlayerDisconnectedWaitMoreTime();
  void DontWaitDisconnectedPlayers();
  void DeleteDisconnectedPlayers();
  void DontDeleteDisconnectedPlayers();
  void DeleteEverythingFromPlayer(Player* player);

  // ---- Main-thread work of the handlers. ----
  void ConnectionLost();
  void PartyStatusChanged(net::PartyStatusEnum old, net::PartyStatusEnum now);
  void NextPlayerTurn(Player* player);
  void PlayerEliminated(Player* player);
  void MessageFromPlayer(Player* player, const std::string& text);
  void PlayerDisconnected();
  void PlayerReconnected(int32_t userId);
  void SomePlayersDisconnected();
  void ServerError(const std::string& message);
  void PartyClosed();
  // Replication of the other devices' changes.
  void UnitCreated(Unit* unit);
  void UnitMoved(Unit* unit, const std::vector<hex::HexPoint>& points);
  // `sender`: the user id of the device that sent the change, as our server names it; without it
  // (a party server of the written form), the device whose turn it is. A change of an object that
  // none of the sender's seats owns is applied only as far as the rules let that sender make it.
  void UnitUpdated(Unit& record, std::optional<int32_t> lastOwner, std::optional<int32_t> sender);
  // A deletion of another's unit or city: only where the sender's units fought or walked this
  // turn, or from the creator for a player who has left the party.
  void UnitDeleted(Unit* unit, std::optional<int32_t> sender);
  void UnitAttacked(Unit* attacker, Unit* target, UnitActionEnum action);
  void CityAttacked(Unit* attacker, City* target, UnitActionEnum action);
  void CityCreated(City* city);
  void CityUpdated(City& record, std::optional<int32_t> sender);
  void CityDeleted(City* city, std::optional<int32_t> sender);
  // An improvement of a hex: only where the sender's units stand or walked this turn, or within
  // the territory of a city its device plays.
  void HexDataUpdated(const hex::HexData& record, std::optional<int32_t> sender);
  void DiplomacyUpdated(Player* from, Player* to, DiplomacyTypeEnum treaty, std::optional<int32_t> sender);
  void DiplomacyPropositionReceived(const std::shared_ptr<PlayersDiplomacyProposition>& prop);
  void DiplomacyPropositionAnswered(bool accept, PlayersDiplomacyProposition& prop);
  void TradePropositionReceived(const std::shared_ptr<CommercialExchange>& comm);
  void TradePropositionAnswered(bool accept, const std::shared_ptr<CommercialExchange>& comm);
  void SpyCityReceived(City* city, Player* owner, int32_t count, SpyActionEnum action, int32_t turns);
  void SpyResultReceived(const SpyResult& result);
  void PlayerInPartyUpdated(const Player& record);
  void NotificationReceived(NotificationTypeEnum type, Player* from, int32_t objId);

  // Told of each player the server names, before his turn changes anything on this device: all
  // this device has heard of the turn that ended is applied by then (the devices' games compare
  // there).
  std::function<void(const Player&)> turnNamed;

  // The user's end of turn has gone to the server (C25): nothing opens his turn again until the
  // server names the next player.
  void UserEndedTurn();

  void Update() override;
  void OnDestroy() override;

 private:
  friend class NetPartyEvents;
  struct Item {
    std::function<void(NetParty&)> work;
    std::function<Unit*()> walker;  // the unit whose walk the work waits for
    double since = -1;              // scene time the item began to wait
  };
  // Runs the item now, or queues it behind those that wait.
  void Enter(Item item);
  void RunQueue();
  void StartUsersTurn();
  // The turn number counts rounds, the same on every device: it rises when the server names a
  // player who has already played since it last rose.
  void CountTurn(const Player& next);
  // The turn the party is in when the scene takes it over.
  void BeginRound();
  void StartComputerTurn(Player* player);
  // The world as the party's players receive it (C23); none, logged, when it cannot be saved.
  std::optional<std::string> SavedWorld();
  // The scene's message box and question box, through the interface when there is one.
  void Message(const std::string& text, float seconds, bool blocking, std::function<void()> end);
  void HideMessage();
  void Ask(const std::string& text, std::function<void()> yes, std::function<void()> no);

  // The world's end of turn and map objects, as the party drives them.
  vardo::TurnWorldFlow& Flow() const { return *flow_; }
  vardo::TurnWorldObjects& Objects() const { return *objects_; }

  vardo::HexWorld* world_ = nullptr;
  vardo::TurnWorldFlow* flow_ = nullptr;
  vardo::TurnWorldObjects* objects_ = nullptr;
  std::shared_ptr<NetPartyEvents> events_ = std::make_shared<NetPartyEvents>();
  std::deque<Item> queue_;
  // The proposition on the diplomacy window, kept alive while the window shows it.
  std::shared_ptr<PlayersDiplomacyProposition> shownProposition_;
  // The user's turn: another player's, under way, or ended until the server names the next.
  enum class UserTurn { Waiting, Open, Ended };
  UserTurn userTurn_ = UserTurn::Waiting;
  // The user ids named since the turn number last rose, the last named at the back.
  std::vector<int32_t> round_;
  // The hexes each player's units fought at or walked onto in this player's turn: the places
  // where another's device may damage or take this device's objects.
  std::vector<std::pair<int32_t, hex::HexPoint>> contacts_;
  void Contact(const Player* by, hex::HexPoint at);
  // Every hex of those walks: a unit lays its road on the way.
  std::vector<std::pair<int32_t, hex::HexPoint>> walked_;
  // A fight the attacker's owner claims: the target's hex, or the blast of an atomic strike.
  void FightAt(const Unit& attacker, hex::HexPoint target, UnitActionEnum action);
  bool MayRemove(std::optional<int32_t> sender, const Player* owner, hex::HexPoint at) const;
  bool Contacted(int32_t sender, hex::HexPoint at) const;
  // The units of the battles replayed in this player's turn: one removed later fell in them.
  std::vector<std::weak_ptr<Unit>> fought_;
  // Whether the user sees the hex (every hex without fog of war).
  bool Seen(hex::HexPoint at) const;
};

}  // namespace tarnwick::shared::game
