/*
 * Carries the game from the end of the user's turn to the start of his next one. A request first
 * passes the refusal check, then one of two coroutines is handed to the world's flow. The local
 * one plays the other players itself, while the party one sends the user's state away and stops
 * there. Both begin with the user's standing orders. The flow's ending-turn mark blocks a second
 * request while a turn runs: the local coroutine sets and clears it, the party path leaves it set.
 * Removed players leave the session's list, but their objects are held here.
 */
#include "turn/LocalTurn.h"

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

#include "engine/Log.h"
#include "engine/Time.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "rules/City.h"
#include "rules/CommercialExchange.h"
#include "rules/Player.h"
#include "rules/RulesHooks.h"
#include "rules/RulesMath.h"
#include "rules/Unit.h"
#include "rules/WorldRules.h"
#include "scene/SceneInterface.h"
#include "scene/TurnWorldFlow.h"
#include "scene/WorldSources.h"
#include "turn/ComputerPlayer.h"
#include "turn/ComputerTurn.h"
#include "turn/StandingOrders.h"
#include "turn/TurnDisplay.h"
#include "turn/TurnNotifications.h"
#include "turn/TurnQueues.h"
#include "turn/TurnText.h"
#include "turn/TurnWorld.h"

namespace tarnwick::shared::game {
namespace {

using vardo::Global;
using vardo::Session;
using vardo::HexWorld;

// One list for the whole process. It holds a share of each removed player, so the object outlives
// its entry in the session's list.
std::vector<std::shared_ptr<Player>>& Deleted() {
  static std::vector<std::shared_ptr<Player>> deleted;
  return deleted;
}

// Queues nothing when no game data is loaded or the event is not found. The queue is read at the
// end of LocalTurn.
void QueueAdvisorEvent(HexWorld& world, AdvisorTypeEnum advisor, const char* name) {
  if (auto e = GameData::instance ? GameData::instance->GetAdvisorEventType(advisor, name) : nullptr)
    vardo::TurnMessagesOf(world).AdvisorEvents().push_back(std::move(e));
}

}  // namespace

// Finishes at most one research per call. With 90 points, 30 a turn and a cost of 100, the total
// of 120 earns the technology and 20 points stay.
void EndOfTurnResourcesUpdate(HexWorld& world, Player& user) {
  user.gold += user.goldPerTurn;
  // Without a current research the turn's points are not added, so none pile up while nothing is
  // chosen.
  if (user.currentSearch && user.currentSearch->type != TechnologyTypeEnum::None) {
    user.searchPoint += user.searchPointPerTurn;
    if (user.searchPoint >= user.currentSearch->cost) {
      const TechnologyTypeEnum done = user.currentSearch->type;
      if (done == TechnologyTypeEnum::Sailing)
        QueueAdvisorEvent(world, AdvisorTypeEnum::Scientist, "SailingDisovered");
      if (done == TechnologyTypeEnum::Guilds)
        QueueAdvisorEvent(world, AdvisorTypeEnum::Scientist, "CanHireSpy");
      // The points above the cost go to the next research.
      user.searchPoint -= user.currentSearch->cost;
      // The type was copied and the cost taken off while currentSearch still pointed at the
      // finished research; it is cleared only after both.
      user.EarnTechnology(done);
      user.currentSearch = nullptr;
      TurnDisplay().OpenTechnologyUI();
    }
  }
  TurnDisplay().UpdateResources();
}

namespace {

// With no writer registered the turn goes unsaved and nothing is logged.
void Autosave(HexWorld& world) {
  // The saved games register the writer; it logs its own failure, and the turn goes on.
  if (vardo::GameWriters* writers = vardo::Sources().writers; writers && !writers->Autosave(world))
    engine::Log::Warning("Autosave failed; the turn goes on");
}

}  // namespace

bool EndOfTurnRefused(const HexWorld& world) {
  // A party's turn may end from anywhere (its timer ends it too); only a turn ending refuses.
  const vardo::TurnWorldFlow& flow = vardo::TurnFlowOf(world);
  if (IsNetworkGame()) return flow.EndingTurn();
  // LocalTurn sets gameOver when its check finds a victory, so the next local request is refused
  // here.
  if (flow.EndingTurn() || flow.UnitMoving() || TurnWorld().gameOver) return true;
  if (Session().userPlayer && !Session().userPlayer->notifications.empty()) return true;
  return Session().gameState != Global::GameStateEnum::World &&
         Session().gameState != Global::GameStateEnum::UnitSelected;
}

// Returns once the task is handed to the flow: true means the turn has started, not that it is
// over.
bool DoEndOfTurn(HexWorld& world) {
  if (EndOfTurnRefused(world)) return false;
  vardo::TurnWorldFlow& flow = vardo::TurnFlowOf(world);
  if (IsNetworkGame()) {
    // Set here, not by the task: it stays set until the party gives the turn back.
    flow.SetEndingTurn(true);
    if (flow.PartyTime()) flow.PartyTime()->Pause("EndOfTurn");
    flow.Run(EndOfTurn_NetParty(world));
    return true;
  }
  flow.Run(LocalTurn(world));
  return true;
}

std::string AutosaveTitle(const std::string& date, int turn) {
  return FormatText(Global::autoSavePattern, {date, std::to_string(turn)});
}

// The relations go first, in every player's list, and they go even if the player himself is no
// longer listed.
void DeletePlayer(HexWorld& world, Player* player) {
  for (const auto& p : Session().players) {
    auto& d = p->diplomacy;
    auto it = std::find_if(d.begin(), d.end(), [&](const auto& e) { return e && e->player == player; });
    if (it != d.end()) d.erase(it);
  }
  auto it = std::find_if(Session().players.begin(), Session().players.end(),
                         [&](const auto& p) { return p.get() == player; });
  if (it == Session().players.end()) return;
  // The share is taken before the erase, which could otherwise destroy the player while the
  // pointer is still used below.
  Deleted().push_back(*it);
  Session().players.erase(it);
  vardo::TurnFlowOf(world).ForgetPlayer(player);
  // In a game of computers only the first player left watches in the user's place.
  if (Session().userPlayer == player)
    Session().userPlayer = Session().players.empty() ? nullptr : Session().players[0].get();
}

// May destroy the removed players, so no raw pointer to one may be used after it.
void ForgetDeletedPlayers() { Deleted().clear(); }

namespace {

// The start of every end of turn: the statistics, the idle list and the notification window
// emptied, then the user's standing orders, after which his idle units are listed again.
engine::Task UsersStandingOrders(HexWorld& world, Player* user) {
  ITurnDisplay& display = TurnDisplay();
  // Turn 200 sends the statistics, turn 201 does not.
  if (Session().turnNumber % 100 == 0) display.SendPlayerStatistics();
  std::vector<Unit*> autoImproveUnits;
  std::vector<Unit*>& idle = vardo::TurnFlowOf(world).IdleUnits();
  idle.clear();
  display.HideNotificationWindow();
  display.ClearNotificationWindow();
  // A unit that leaves the list is replaced at its index.
  for (size_t i = 0; user && i < user->units.size();) {
    // The shared copy keeps the unit alive across the wait, even if its order takes it out of the
    // list.
    const std::shared_ptr<Unit> unit = user->units[i];
    bool removed = false;
    co_await DoStandingOrder(unit.get(), autoImproveUnits, removed);
    if (!removed && !unit->transportedInUnit && unit->currentAction() == UnitActionEnum::None &&
        std::find(idle.begin(), idle.end(), unit.get()) == idle.end())
      idle.push_back(unit.get());
    // With A, B, C and i at 1, if B leaves, C moves to 1 and is handled next; stepping on would
    // skip it.
    if (i < user->units.size() && user->units[i] == unit) ++i;
  }
}

}  // namespace

engine::Task EndOfTurn_NetParty(HexWorld& world) {
  const vardo::TurnWorldFlow& flow = vardo::TurnFlowOf(world);
  co_await engine::NextFrame();
  // A walk that does not end delays the turn no longer than this bound.
  const double end = engine::Time::timeAsDouble() + kMoveWaitSeconds;
  while (flow.UnitMoving() && engine::Time::timeAsDouble() < end) co_await engine::NextFrame();
  Player* user = Session().userPlayer;
  co_await UsersStandingOrders(world, user);
  TurnDisplay().ShowWaitingMessage("");
  if (!user) co_return;
  // The camera's place must be in the player before his state is sent, and the state goes before
  // the end of his turn.
  if (const auto view = flow.ViewPosition()) user->cameraPosition = *view;
  ITurnWorld& w = TurnWorld();
  w.UpdatePlayerInParty(user);
  w.EndOfTurn(user);
}

engine::Task LocalTurn(HexWorld& world, VictoryOutcome* outcome) {
  ITurnWorld& w = TurnWorld();
  ITurnDisplay& display = TurnDisplay();
  vardo::TurnWorldFlow& flow = vardo::TurnFlowOf(world);
  flow.SetEndingTurn(true);
  w.unitsNotifications.clear();
  w.citiesNotifications.clear();
  Player* user = Session().userPlayer;
  // False also when a computer plays the first player. The standing orders then get no user, and
  // the loop below starts at index 0 instead of 1.
  const bool human = user && user->control == PlayerControlEnum::Human;
  co_await UsersStandingOrders(world, human ? user : nullptr);
  display.ShowWaitingMessage("");
  co_await TurnStep();

  // The other players, one after another; an eliminated one leaves the list at his index.
  for (size_t u = human ? 1 : 0; u < Session().players.size();) {
    // The share keeps the player valid through his whole turn and his removal.
    const std::shared_ptr<Player> player = Session().players[u];
    const double start = engine::Time::timeAsDouble();
    co_await EndOfTurn_AI_New(player.get());
    if (player->units.empty() && player->cities.empty()) {
      AddNotification(Session().userPlayer, NotificationTypeEnum::PlayerEliminated,
                      FormatText(Translate("PlayerEliminated"), {player->name}));
      DeletePlayer(world, player.get());
      // The index stays: with user, A, B, when A at 1 is removed, B takes index 1 and plays next.
      continue;
    }
    while (engine::Time::timeAsDouble() - start < kPlayerTurnSeconds) co_await engine::NextFrame();
    ++u;
  }
  // Read again, since DeletePlayer may have put another player in the user's place.
  user = Session().userPlayer;

  if (human && user && user->control == PlayerControlEnum::Human) {
    if (user->units.empty() && user->cities.empty() && !Session().worldParam->onlyAI) {
      flow.ShowMessageBox("You lose", 5);
      co_await engine::NextFrame();
      while (display.MessageBoxOpen()) co_await engine::NextFrame();
      flow.QuitGame();
      // Leaves before the mark is cleared and before the victory check, so `outcome` is not
      // written on this path.
      co_return;
    }
    for (const auto& unit : user->units) unit->currentMovePoints = static_cast<float>(unit->movePoints);
    co_await TurnStep();
    WorldRules::DoCitiesActions(user);
    co_await TurnStep();
    RaiseTurnNotifications(*user, flow.IdleUnits());
    co_await TurnStep();
  }

  WorldTrade::CheckCommercialExchanges();
  flow.SetEndingTurn(false);
  const bool userPlays = user && user->control == PlayerControlEnum::Human;
  if (userPlays) EndOfTurnResourcesUpdate(world, *user);
  ++Session().turnNumber;
  if (userPlays) flow.GoFirstUnit();
  flow.RestartComputerClock();
  // The flag is returned by reference and set here, so the hint is queued once.
  if (userPlays && !user->freeSpies.empty() && !flow.FirstSpyCreated()) {
    flow.FirstSpyCreated() = true;
    QueueAdvisorEvent(world, AdvisorTypeEnum::Domestic, "FirstSpy");
  }
  // Saved after the income and the turn count, so the file holds the state the user is about to
  // play from.
  Autosave(world);
  display.HideWaitingMessage();
  // Notifications come first; while some wait, the advisor's events stay in their queue.
  if (Session().userPlayer && !Session().userPlayer->notifications.empty())
    flow.Run(ShowPlayerNotifications(world));
  else if (!flow.AdvisorEvents().empty())
    flow.Run(ShowAdvisorEvents(world));

  std::vector<Player*> players;
  for (const auto& p : Session().players) players.push_back(p.get());
  // The check gets the number already raised: when turn 49 has just ended, it sees 50.
  VictoryOutcome result = CheckVictoryConditions(players, Session().userPlayer, Session().worldParam->victories,
                                                 Session().worldParam->victoryTurns, Session().turnNumber);
  if (result.kind != VictoryKind::None) {
    w.gameOver = true;
    display.ShowEndGame(result);
  }
  if (userPlays)
    for (const auto& city : user->cities) RulesHooks().CityInfoChanged(city.get());
  // Moved out last, because ShowEndGame reads the result above.
  if (outcome) *outcome = std::move(result);
}

}  // namespace tarnwick::shared::game
