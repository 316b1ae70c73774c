// The party's flow on this device: the hand-over at the start, the posting rule, whose turn it
// is, the party's status, eliminations, messages, errors and disconnected players.
#include "turn/NetParty.h"

#include <algorithm>
#include <exception>
#include <mutex>

#include "engine/Log.h"
#include "engine/Time.h"
#include "model/Global.h"
#include "model/MainThreadDispatcher.h"
#include "net/GameParty.h"
#include "net/client/VardoClient.h"
#include "rules/City.h"
#include "rules/CommercialExchange.h"
#include "rules/Player.h"
#include "rules/RulesHooks.h"
#include "rules/RulesMath.h"
#include "rules/Unit.h"
#include "rules/User.h"
#include "rules/WorldRules.h"
#include "scene/SceneInterface.h"
#include "scene/TurnWorldFlow.h"
#include "scene/TurnWorldObjects.h"
#include "scene/UnitController.h"
#include "scene/WorldSources.h"
#include "turn/ComputerPlayer.h"
#include "turn/ComputerTurn.h"
#include "turn/LocalTurn.h"
#include "turn/TurnDisplay.h"
#include "turn/TurnNotifications.h"
#include "turn/TurnQueues.h"
#include "turn/TurnText.h"
#include "turn/TurnWorld.h"

namespace tarnwick::shared::game {

using net::NetGameLocationEnum;
using net::PartyMode;
using net::PartyStatusEnum;
using vardo::Global;
using vardo::Session;
using shared::net::PartyOfSession;
using vardo::HexWorld;

namespace {

// The span the clock is given while the players gather; StartParty pauses it at once.
constexpr int kPartyWaitSeconds = 1000;
// How long the creating device of a Lan party waits before it is asked what to do about missing
// players. The other devices use the longer wait below.
constexpr float kDisconnectedHostSeconds = 60.0f;
constexpr float kDisconnectedSeconds = 600.0f;
const char* const kSomeDisconnected = "Some players are disconnected. Please wait ...";

// Both kinds are played by the device that created the party. A null player is no computer.
bool IsComputer(const Player* p) {
  return p && (p->control == PlayerControlEnum::IA || p->control == PlayerControlEnum::Barbarian);
}
// Decides which device plays the computers and which may remove disconnected players.
bool Created() { return PartyOfSession().partyMode == PartyMode::Created; }
// The first test keeps two null pointers from passing as the user's turn.
bool UsersTurn() { return Session().playerTurn && Session().playerTurn == Session().userPlayer; }
bool HasCityOrUnit(const Player& p) { return !p.cities.empty() || !p.units.empty(); }
PartyStatusEnum CurrentStatus() {
  // Without a party the answer is a status other than Playing, so the steps that stop once play
  // has resumed still go on.
  return PartyOfSession().party ? PartyOfSession().party->status : PartyStatusEnum::WaitingOnPlayers;
}

bool Walking(const vardo::TurnWorldObjects& world, const Unit* unit) {
  // A unit without a walker counts as standing still.
  const UnitController* walker = world.WalkerOf(unit);
  return walker && walker->isMoving.load();
}

// A unit of the game whose walk goes on, or none.
Unit* AnyWalkingUnit(const vardo::TurnWorldObjects& world) {
  // Gives the first one in player order. Once that unit stops, the next call names another, so a
  // caller that asks again waits until none walks.
  for (const auto& p : Session().players)
    for (const auto& u : p->units)
      if (u && Walking(world, u.get())) return u.get();
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- set-up

NetParty* NetParty::Attach(HexWorld& world) {
  vardo::TurnWorldObjects& objects = vardo::TurnObjectsOf(world);
  auto* party = objects.Object().AddComponent<NetParty>();
  party->world_ = &world;
  party->flow_ = &vardo::TurnFlowOf(world);
  party->objects_ = &objects;
  // The events object reaches this component through the back pointer; OnDestroy clears it.
  party->events_->party_ = party;
  struct Stop final : vardo::NetworkStop {
    void StopNetwork() override { NetParty::StopNetwork(); }
  };
  // Static, because the sources keep its address after this call returns.
  static Stop stop;
  vardo::Sources().network = &stop;
  auto& network = utils::MainThreadDispatcher::network;
  // The two hooks are filled only when empty, so ones set earlier stay in force.
  if (!network.disconnectClient) network.disconnectClient = &NetParty::StopNetwork;
  if (!network.sendPlayerStatus)
    network.sendPlayerStatus = [](PlayerStatusEnum status) {
      // The client is looked up when the status is sent, not when the hook is set. Outside a
      // network game there is none and the call does nothing.
      if (auto* client = Client(); client && client->player) {
        client->player->status = status;
        client->SendPlayerStatus();
      }
    };
  // Whatever the menu subscribed is gone with the menu's scene.
  if (IsNetworkGame() && net::VardoClient::current) {
    net::VardoClient& client = *net::VardoClient::current;
    client.ResetEvents(true);
    // The hook refers to this world, so StopNetwork clears it when the connection ends. Without a
    // writer it answers with an empty string.
    client.hooks.saveNetGame = [&world] {
      vardo::GameWriters* writers = vardo::Sources().writers;
      return writers ? writers->SaveNetGame(world, std::nullopt) : std::string();
    };
  }
  return party;
}

// In a local game this is null even if a client object still exists, so each caller tests the
// result.
net::VardoClient* NetParty::Client() { return IsNetworkGame() ? net::VardoClient::current : nullptr; }

// Works without a client too: then only the server's stop, if one is registered, is left to do.
void NetParty::StopNetwork() {
  // Subscribers first, so the end of the connection reaches nobody.
  if (net::VardoClient* client = net::VardoClient::current) {
    client->ResetEvents(true);
    client->hooks.saveNetGame = nullptr;
    client->Disconnect();
  }
  net::VardoClient::current = nullptr;
  // The program registers how this device's server stops (when it runs one).
  if (utils::MainThreadDispatcher::network.stopServer) utils::MainThreadDispatcher::network.stopServer();
}

void NetParty::InitVardoClientEvents(bool partyStatus) {
  if (net::VardoClient* client = Client()) events_->Subscribe(*client, partyStatus);
}

// Subscribes before anything is sent, so that no answer is missed. The world goes out next, and
// only when that succeeds does the user report himself ready.
void NetParty::StartParty() {
  vardo::TurnWorldFlow& w = Flow();
  InitVardoClientEvents(true);
  net::VardoClient* client = Client();
  if (client) {
    const std::optional<std::string> save = SavedWorld();
    if (!save) {
      // The others must not build an empty world: the party closes and they stay in the lobby.
      client->ExitParty();
      Ask("The world could not be sent to the players", [&w] { w.QuitGame(); }, {});
      return;
    }
    client->SendPartyDetails(*save, 0);
  }
  BeginRound();
  if (w.PartyTime()) {
    w.PartyTime()->Init(kPartyWaitSeconds);
    w.PartyTime()->Pause("Waiting on Players");
  }
  // Keeps the user from ending a turn before play begins. StartUsersTurn clears the mark, as does
  // PartyStatusChanged when the status becomes Playing on his turn.
  w.SetEndingTurn(true);
  if (client && client->player) {
    client->player->status = PlayerStatusEnum::Ready;
    client->SendPlayerStatus();
    // The answer arrives in VardoClient_PartyStatusReceived, which was subscribed above because
    // true was passed.
    client->GetPartyStatus();
  }
}

// The same start as StartParty, but without handing over the world or setting the clock.
void NetParty::ResumeParty() {
  // A party resumed from a local saved game asks for the party's status too.
  InitVardoClientEvents(true);
  Flow().SetEndingTurn(true);
  BeginRound();
  net::VardoClient* client = Client();
  if (client && client->player) {
    client->player->status = PlayerStatusEnum::Ready;
    client->SendPlayerStatus();
    client->GetPartyStatus();
  }
}

void NetParty::OnDestroy() {
  // The subscriptions may keep the events object alive longer than this component. Work posted or
  // run after this finds no party and is dropped.
  events_->party_ = nullptr;
  queue_.clear();
}

// ---------------------------------------------------------------- posting

void NetPartyEvents::Post(std::function<void(NetParty&)> work, std::function<Unit*()> walker) {
  // Moves the work to the main thread. The captured share keeps the events object alive until
  // then, and the party is looked up when the work runs, not when it was posted. The -1 marks a
  // wait that has not begun.
  utils::MainThreadDispatcher::Enqueue([self = shared_from_this(), work = std::move(work), walker] {
    if (NetParty* party = self->party_) party->Enter({work, walker, -1});
  });
}

// Work that waits for no walk runs within this call, unless an earlier item is still waiting ahead
// of it.
void NetParty::Enter(Item item) {
  queue_.push_back(std::move(item));
  RunQueue();
}

// Tries again an item that was left waiting for a walk; without this it would stay until the next
// message came in.
void NetParty::Update() {
  if (!queue_.empty()) RunQueue();
}

// Applies the messages strictly in order of arrival: a head that must wait holds back everything
// behind it, so no later message can overtake a walk.
void NetParty::RunQueue() {
  while (!queue_.empty()) {
    Item& head = queue_.front();
    if (head.walker) {
      // The walk waits for the unit's previous one; a unit gone from the game waits for nothing,
      // and a walk that never reports its end holds the messages no longer than the bound.
      const double now = engine::Time::timeAsDouble();
      // The wait is counted from the first look at the item, not from its arrival, so time spent
      // behind other items does not shorten it.
      if (head.since < 0) head.since = now;
      // Asked anew on each try, so the unit waited for may change or be gone.
      Unit* walker = head.walker();
      const bool moving = InGame(walker) && Walking(Objects(), walker);
      if (moving && now - head.since < kWalkWaitSeconds) return;
    }
    // Taken out of the queue before it runs, because the work may add to the queue or clear it,
    // and `head` would then refer to a removed element.
    Item item = std::move(head);
    queue_.pop_front();
    try {
      // A message that throws is logged and not tried again, and the ones behind it still run.
      item.work(*this);
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("Network party: a message could not be applied: ") + e.what());
    }
  }
}

// ---------------------------------------------------------------- boxes

void NetParty::Message(const std::string& text, float seconds, bool blocking, std::function<void()> end) {
  // `end` is handed to the interface. With no interface set, the text is only logged and `end` is
  // not called.
  if (auto* ui = Flow().Panels())
    ui->ShowPartyMessage(text, seconds, blocking, std::move(end));
  else
    engine::Log::Info("Network party: " + text);
}

void NetParty::HideMessage() {
  if (auto* ui = Flow().Panels()) ui->HidePartyMessage();
}

void NetParty::Ask(const std::string& text, std::function<void()> yes, std::function<void()> no) {
  // As with Message, without an interface the question is only logged and neither answer is
  // called.
  if (auto* ui = Flow().Panels())
    ui->AskParty(text, std::move(yes), std::move(no));
  else
    engine::Log::Info("Network party: " + text);
}

// ---------------------------------------------------------------- turns

void NetParty::BeginRound() {
  // The round lists the ids of the players who have had a turn in it, starting with the one whose
  // turn it is now.
  round_.clear();
  if (Session().playerTurn) round_.push_back(Session().playerTurn->UserId());
}

// A new game turn begins when a player who already played in this round is named again. With A, B,
// C the round grows to A, B, C; naming A again raises the turn number and leaves a round of just
// A. If C is gone, A after B counts the same way, so the number of players does not matter.
void NetParty::CountTurn(const Player& next) {
  if (round_.empty()) BeginRound();
  const int32_t id = next.UserId();
  if (!round_.empty() && round_.back() == id) return;  // the same turn named again
  if (std::find(round_.begin(), round_.end(), id) != round_.end()) {
    ++Session().turnNumber;
    TurnDisplay().UpdateResources();
    round_.clear();
  }
  round_.push_back(id);
}

// Lets PartyStatusChanged tell a turn the user has finished from one still open while the session
// still names him as the player.
void NetParty::UserEndedTurn() { userTurn_ = UserTurn::Ended; }

void NetParty::NextPlayerTurn(Player* player) {
  // The player may have been removed between the posting of the message and now.
  if (!InGame(player)) return;
  if (turnNamed) turnNamed(*player);
  // These records last for one turn. They are dropped even when the user's open turn is merely
  // named again.
  contacts_.clear();
  walked_.clear();
  fought_.clear();
  vardo::TurnWorldFlow& w = Flow();
  Player* user = Session().userPlayer;
  // The server named the user again while his turn is under way: it goes on as it is.
  if (player == user && userTurn_ == UserTurn::Open && Session().playerTurn == user) return;
  // Must come before playerTurn changes: an empty round is begun from the player who is still
  // recorded there.
  CountTurn(*player);
  Session().playerTurn = player;
  if (player != user) {
    userTurn_ = UserTurn::Waiting;
    // Only the creating device plays a computer; the others just show whose turn it is.
    if (IsComputer(player) && Created()) {
      StartComputerTurn(player);
      return;
    }
    TurnDisplay().ShowWaitingMessage(PlayingText(*player));
    return;
  }
  // The user is the last player left, so he has won.
  if (Session().players.size() == 1) {
    TurnDisplay().HideWaitingMessage();
    Message(Translate("YouWonCongratulations"), 5, true, [&w] { w.QuitGame(); });
    w.SetEndingTurn(false);
    return;
  }
  if (HasCityOrUnit(*user)) {
    StartUsersTurn();
    return;
  }
  // The user has lost everything.
  TurnDisplay().HideWaitingMessage();
  if (Created() && Session().netGameLocation == NetGameLocationEnum::Lan)
    w.ShowMessageBox(Translate("HaveBeenEliminatedButServer"), 5);  // its server serves the others
  else
    Message(Translate("HaveBeenEliminated"), 5, true, [&w] { w.QuitGame(); });
  // Tells the party that the user is out. The mark set next keeps him from ending a turn he no
  // longer has.
  if (auto* client = Client()) client->EliminatePlayer(*user);
  w.SetEndingTurn(true);
}

void NetParty::StartComputerTurn(Player* player) {
  // A computer with nothing left is reported as eliminated instead of being played.
  if (!HasCityOrUnit(*player)) {
    if (auto* client = Client()) client->EliminatePlayer(*player);
    return;
  }
  Flow().Run(EndOfTurn_AI_New(player));
}

// The party's counterpart to the last part of LocalTurn. The ending-turn mark is cleared only
// after the cities, the income and the notifications are done, so the user cannot end the turn
// while it is being prepared.
void NetParty::StartUsersTurn() {
  vardo::TurnWorldFlow& w = Flow();
  Player& user = *Session().userPlayer;
  w.ShowMessageBox(Translate("It is your turn"), 2);
  w.ResetUnitMovement();
  WorldRules::DoCitiesActions(&user);
  WorldTrade::CheckCommercialExchanges();
  EndOfTurnResourcesUpdate(world(), user);
  TurnDisplay().UpdateResources();
  if (w.Panels()) w.Panels()->UpdateWholeBigMap();
  CheckSpiesAction(user);
  GenerateNotifications(user, w.IdleUnits());
  w.GoFirstUnit();
  if (!user.notifications.empty()) w.Run(ShowPlayerNotifications(world()));
  TurnDisplay().HideWaitingMessage();
  // The clock starts after the preparations, so they do not use up the user's time. Without a
  // party it gets 0.
  if (w.PartyTime()) w.PartyTime()->Init(PartyOfSession().party ? PartyOfSession().party->turnTime : 0);
  w.SetEndingTurn(false);
  // From here on NextPlayerTurn ignores a repeated naming of the user, which would otherwise pay
  // his income twice.
  userTurn_ = UserTurn::Open;
  for (const auto& city : user.cities) RulesHooks().CityInfoChanged(city.get());
  if (vardo::GameWriters* writers = vardo::Sources().writers) {
    // A save that throws must not stop the turn, which is already open.
    try {
      writers->SaveNetGame(world(), Global::savedGameFolder + "AutoSaveParty.vdxn");
    } catch (const std::exception& e) {
      engine::Log::Warning(std::string("The party's autosave failed; the turn goes on: ") + e.what());
    }
  }
}

// Acts on Paused and Playing; any other status changes nothing here.
void NetParty::PartyStatusChanged(PartyStatusEnum old, PartyStatusEnum now) {
  vardo::TurnWorldFlow& w = Flow();
  if (now == PartyStatusEnum::Paused) {
    w.SetEndingTurn(true);
    // The clock belongs to the user's turn, so it is left alone during another player's.
    if (UsersTurn() && w.PartyTime()) w.PartyTime()->Pause("Paused");
    return;
  }
  if (now != PartyStatusEnum::Playing) return;
  if (UsersTurn()) {
    // A turn the user has ended stays ended: the server is passing it on.
    if (userTurn_ == UserTurn::Ended) {
      HideMessage();
      return;
    }
    userTurn_ = UserTurn::Open;
    w.SetEndingTurn(false);
    w.GoFirstUnit();
    if (w.PartyTime()) {
      // After a pause the clock goes on through Restart; coming from any other status it gets the
      // full turn time.
      if (old == PartyStatusEnum::Paused)
        w.PartyTime()->Restart();
      else
        w.PartyTime()->Init(PartyOfSession().party ? PartyOfSession().party->turnTime : 0);
    }
  } else if (InGame(Session().playerTurn) && IsComputer(Session().playerTurn) && Created()) {
    // Goes the same way as a computer named by NextPlayerTurn, so one with nothing left is
    // eliminated here too.
    StartComputerTurn(Session().playerTurn);
  }
  // Also the end of any wait for disconnected players.
  HideMessage();
}

// ---------------------------------------------------------------- players and messages

void NetParty::PlayerEliminated(Player* player) {
  if (!InGame(player)) return;
  Player* user = Session().userPlayer;
  std::string text;
  // The name is given only for a nation the user knows. The text is made before DeletePlayer,
  // which erases the relation that GetDiplomacy reads.
  if (player->control == PlayerControlEnum::Barbarian)
    text = "Barbarians have been eliminated";
  else if (user && user->GetDiplomacy(player) == DiplomacyTypeEnum::Unknown)
    text = "An unknown nation has been eliminated";
  else
    text = player->name + " has been eliminated";
  if (user) AddNotification(user, NotificationTypeEnum::None, text);
  DeletePlayer(world(), player);
}

void NetParty::MessageFromPlayer(Player* player, const std::string& text) {
  if (!InGame(player)) return;
  std::string shown = text;
  // These two texts are keys and are translated; any other text is shown as it came.
  if (text == "CM_QuitGame" || text == "CM_GameBlocked") shown = Translate(text);
  Message("Message received from <color=black>" + player->name + "</color>: " + shown, 4, true, {});
}

void NetParty::ServerError(const std::string& message) {
  Message("Error from Server: " + message, 3, false, {});
}

void NetParty::PartyClosed() { Message("Party closed", 3, true, {}); }

void NetParty::PlayerReconnected(int32_t userId) {
  // In a Wan game any device may send the world to the returning player; otherwise only the
  // creating one does.
  if (!Created() && Session().netGameLocation != NetGameLocationEnum::Wan) return;
  net::VardoClient* client = Client();
  if (!client) return;
  // When the save fails nothing is sent; SavedWorld has already logged why.
  if (const std::optional<std::string> save = SavedWorld()) client->SendPartyDetails(*save, userId);
}

// Gives no value both when the writer throws and when the text is empty, which is also the case
// with no writer. A caller that gets a value can therefore send it without testing for an empty
// world.
std::optional<std::string> NetParty::SavedWorld() {
  std::string save;
  try {
    if (vardo::GameWriters* writers = vardo::Sources().writers)
      save = writers->SaveNetGame(world(), std::nullopt);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Network party: the world cannot be handed over: ") + e.what());
    return std::nullopt;
  }
  if (save.empty()) {
    engine::Log::Error("Network party: the world cannot be handed over: nothing was saved");
    return std::nullopt;
  }
  return save;
}

void NetParty::ConnectionLost() {
  vardo::TurnWorldFlow& w = Flow();
  Ask(Translate("DisconnectedServer"), [&w] { w.QuitGame(); }, {});
}

void NetParty::SomePlayersDisconnected() { Message(kSomeDisconnected, kDisconnectedSeconds, true, {}); }

void NetParty::PlayerDisconnected() {
  const std::string text = Translate("SomePlayersDisconnected");
  // Only the creating device of a Lan party is led on to a question when the time is up. On the
  // others the box just ends.
  if (Session().netGameLocation == NetGameLocationEnum::Lan && Created())
    Message(text, kDisconnectedHostSeconds, true, [this] { PlayerDisconnectedAfterLongTime(); });
  else
    Message(text, kDisconnectedSeconds, true, {});
}

// Begins a chain of boxes. Waiting more shows the message for another 60 seconds and then asks
// again. Not waiting asks whether to delete the players, and a no there also leads back to another
// 60 seconds.
void NetParty::PlayerDisconnectedAfterLongTime() {
  if (!Created()) return;
  Ask(
      "Do you want to wait more time ?", [this] { PlayerDisconnectedWaitMoreTime(); },
      [this] { DontWaitDisconnectedPlayers(); });
}

void NetParty::PlayerDisconnectedWaitMoreTime() {
  // The question may be answered after play has resumed; then there is nobody to wait for. The two
  // steps below test the same thing.
  if (CurrentStatus() == PartyStatusEnum::Playing) return;
  Message(kSomeDisconnected, kDisconnectedHostSeconds, true, [this] { PlayerDisconnectedAfterLongTime(); });
}

void NetParty::DontDeleteDisconnectedPlayers() { PlayerDisconnectedWaitMoreTime(); }

void NetParty::DontWaitDisconnectedPlayers() {
  if (CurrentStatus() == PartyStatusEnum::Playing) return;
  Ask(
      "Do you want to delete disconnected players ?", [this] { DeleteDisconnectedPlayers(); },
      [this] { DontDeleteDisconnectedPlayers(); });
}

void NetParty::DeleteDisconnectedPlayers() {
  if (CurrentStatus() == PartyStatusEnum::Playing) return;
  std::vector<Player*> rejected;
  {
    // The party's lock, released also when a deletion fails.
    std::unique_lock partyLock = PartyOfSession().party ? std::unique_lock(PartyOfSession().party->lockObject)
                                               : std::unique_lock<std::recursive_mutex>();
    // Loops over a copy, so a change to the session's list during a deletion does not disturb the
    // loop.
    for (const std::shared_ptr<Player>& p : std::vector<std::shared_ptr<Player>>(Session().players)) {
      // A human player whose status is None is the one treated as disconnected; computers and
      // barbarians are passed over.
      if (p->control != PlayerControlEnum::Human || p->status != PlayerStatusEnum::None) continue;
      DeleteEverythingFromPlayer(p.get());
      rejected.push_back(p.get());
    }
    // The rejections are sent after all the deletions, still under the party's lock.
    if (net::VardoClient* client = Client())
      for (Player* p : rejected) client->RejectPlayer(p);
  }
}

void NetParty::DeleteEverythingFromPlayer(Player* player) {
  if (!player) return;
  vardo::TurnWorldObjects& w = Objects();
  // Each deletion takes the record out of the list, so the lists are consumed until empty.
  while (!player->units.empty()) {
    Unit* unit = player->units.front().get();
    TurnWorld().DeleteUnit(unit, nullptr, false);
    // A record that the deletion left at the front is taken out here, otherwise the loop would not
    // end. The pointer is only compared, since the unit may already be destroyed. The cities below
    // follow the same rule.
    if (!player->units.empty() && player->units.front().get() == unit)
      player->units.erase(player->units.begin());
  }
  while (!player->cities.empty()) {
    City* city = player->cities.front().get();
    w.DestroyCity(city, false);
    if (!player->cities.empty() && player->cities.front().get() == city)
      player->cities.erase(player->cities.begin());
  }
}

// ---------------------------------------------------------------- subscriptions

void NetPartyEvents::Subscribe(net::VardoClient& c, bool partyStatus) {
  // Each subscription holds a share of this object, so a handler can still be called after the
  // component is gone.
  const std::shared_ptr<NetPartyEvents> s = shared_from_this();
  c.ClientDisconnected.Subscribe([s] { s->VardoClient_ClientDisconnected(); });
  c.PartyStatusChanged.Subscribe([s](auto old, auto now) { s->VardoClient_PartyStatusChanged(old, now); });
  c.NextPlayerTurn.Subscribe([s](Player* p) { s->VardoClient_NextPlayerTurn(p); });
  c.CityCreated.Subscribe([s](City* city) { s->VardoClient_CityCreated(city); });
  c.UnitCreated.Subscribe([s](Unit* unit) { s->VardoClient_UnitCreated(unit); });
  c.UnitMoved.Subscribe([s](Unit* unit, const auto& pts) { s->VardoClient_UnitMoved(unit, pts); });
  c.UnitDeleted.Subscribe([s](Unit* unit, auto sender) { s->VardoClient_UnitDeleted(unit, sender); });
  c.CityUpdated.Subscribe([s](const auto& city, auto sender) { s->VardoClient_CityUpdated(city, sender); });
  c.CityDeleted.Subscribe([s](City* city, auto sender) { s->VardoClient_CityDeleted(city, sender); });
  c.PartyChanged.Subscribe([s] { s->VardoClient_PartyChanged(); });
  c.HexDataUpdated.Subscribe(
      [s](const auto& hex, auto sender) { s->VardoClient_HexDataUpdated(hex, sender); });
  c.UnitUpdated.Subscribe(
      [s](const auto& unit, auto last, auto sender) { s->VardoClient_UnitUpdated(unit, last, sender); });
  c.DiplomacyUpdated.Subscribe(
      [s](Player* from, Player* to, DiplomacyTypeEnum d, auto sender) {
        s->VardoClient_DiplomacyUpdated(from, to, d, sender);
      });
  c.DiplomacyPropositionReceived.Subscribe(
      [s](const auto& prop) { s->VardoClient_DiplomacyPropositionReceived(prop); });
  c.DiplomacyPropositionAcceptedRejected.Subscribe([s](bool accept, const auto& prop) {
    s->VardoClient_DiplomacyPropositionAcceptedRejected(accept, prop);
  });
  c.UnitAttacked.Subscribe(
      [s](Unit* from, Unit* to, UnitActionEnum action) { s->VardoClient_UnitAttacked(from, to, action); });
  c.CityAttacked.Subscribe(
      [s](Unit* from, City* to, UnitActionEnum action) { s->VardoClient_CityAttacked(from, to, action); });
  c.PlayerInPartyUpdated.Subscribe([s](const auto& p) { s->VardoClient_PlayerInPartyUpdated(p); });
  c.TradePropositionReceived.Subscribe(
      [s](const auto& comm) { s->VardoClient_TradePropositionReceived(comm); });
  c.TradePropositionAcceptedRejected.Subscribe(
      [s](bool accept, const auto& comm) { s->VardoClient_TradePropositionAcceptedRejected(accept, comm); });
  c.NotificationReceived.Subscribe(
      [s](NotificationTypeEnum type, Player* from, int32_t fromObj, int32_t toObj, hex::HexPoint pt,
          int32_t obj) { s->VardoClient_NotificationReceived(type, from, fromObj, toObj, pt, obj); });
  c.PlayerDisconnected.Subscribe([s](Player* p) { s->VardoClient_PlayerDisconnected(p); });
  c.PlayerReconnected.Subscribe([s](int32_t id) { s->VardoClient_PlayerReconnected(id); });
  c.PartyClosed.Subscribe([s] { s->VardoClient_PartyClosed(); });
  c.PlayerEliminated.Subscribe([s](Player* p) { s->VardoClient_PlayerEliminated(p); });
  c.MessageReceivedFromPlayer.Subscribe(
      [s](Player* p, const std::string& text) { s->VardoClient_MessageReceivedFromPlayer(p, text); });
  c.ErrorReceived.Subscribe(
      [s](const std::string& code, const std::string& text) { s->VardoClient_ErrorReceived(code, text); });
  c.SpyCityReceived.Subscribe(
      [s](City* city, Player* owner, int32_t nb, SpyActionEnum action, int32_t turns) {
        s->VardoClient_SpyCityReceived(city, owner, nb, action, turns);
      });
  c.SpyResultReceived.Subscribe([s](const auto& result) { s->VardoClient_SpyResultReceived(result); });
  // StartParty and ResumeParty ask for this one, as both request the party's status afterwards.
  if (partyStatus)
    c.PartyStatusReceived.Subscribe(
        [s](const net::PartyStatus& st) { s->VardoClient_PartyStatusReceived(st); });
}

// ---------------------------------------------------------------- flow handlers

void NetPartyEvents::VardoClient_ClientDisconnected() {
  Post([](NetParty& p) { p.ConnectionLost(); });
}
void NetPartyEvents::VardoClient_PartyStatusChanged(PartyStatusEnum old, PartyStatusEnum now) {
  Post([old, now](NetParty& p) { p.PartyStatusChanged(old, now); });
}
void NetPartyEvents::VardoClient_NextPlayerTurn(Player* player) {
  // The next turn waits for the walks of the one that ended: what it decides must see every unit
  // where the other devices see it.
  Post([player](NetParty& p) { p.NextPlayerTurn(player); },
       [s = shared_from_this()]() -> Unit* {
         // Runs on later frames too, so the party is tested each time. While any unit walks, the
         // new turn waits, up to the queue's bound.
         return s->party_ ? AnyWalkingUnit(s->party_->Objects()) : nullptr;
       });
}
void NetPartyEvents::VardoClient_PlayerDisconnected(Player* player) {
  Post([player](NetParty& p) {
    // Tested when the work runs, since the player may have been removed after the event came in. A
    // departure of someone already out of the game shows no box.
    if (InGame(player)) p.PlayerDisconnected();
  });
}
void NetPartyEvents::VardoClient_PlayerReconnected(int32_t userId) {
  Post([userId](NetParty& p) { p.PlayerReconnected(userId); });
}
void NetPartyEvents::VardoClient_PartyClosed() {
  Post([](NetParty& p) { p.PartyClosed(); });
}
void NetPartyEvents::VardoClient_PlayerEliminated(Player* player) {
  Post([player](NetParty& p) { p.PlayerEliminated(player); });
}
void NetPartyEvents::VardoClient_MessageReceivedFromPlayer(Player* player, const std::string& text) {
  // The text is copied into the work, because the reference need not outlive the event.
  Post([player, text](NetParty& p) { p.MessageFromPlayer(player, text); });
}
// The error's code is not used; only its text reaches the user.
void NetPartyEvents::VardoClient_ErrorReceived(const std::string&, const std::string& message) {
  Post([message](NetParty& p) { p.ServerError(message); });
}
void NetPartyEvents::VardoClient_PartyStatusReceived(const net::PartyStatus& status) {
  // The status is read at once, as it is only a reference, and just the outcome is posted. One
  // unconnected player among three is enough to show the box; with all connected nothing is
  // posted.
  const bool someone = std::any_of(status.players.begin(), status.players.end(),
                                   [](const net::PlayerStatus& s) { return !s.isConnected; });
  if (someone) Post([](NetParty& p) { p.SomePlayersDisconnected(); });
}

}  // namespace tarnwick::shared::game
