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
#include "rules/Unit.h"
#include "rules/WorldRules.h"
#include "scene/HexWorld.h"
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
using vardo::HexWorld;

std::vector<std::shared_ptr<Player>>& Deleted() {
  static std::vector<std::shared_ptr<Player>> deleted;
  return deleted;
}

void QueueAdvisorEvent(HexWorld& world, AdvisorTypeEnum advisor, const char* name) {
  if (auto e = GameData::instance ? GameData::instance->GetAdvisorEventType(advisor, name) : nullptr)
    world.advisorEvents.push_back(std::move(e));
}

}  // namespace

void EndOfTurnResourcesUpdate(HexWorld& world, Player& user) {
  user.gold += user.goldPerTurn;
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
      user.EarnTechnology(done);
      user.currentSearch = nullptr;
      TurnDisplay().OpenTechnologyUI();
    }
  }
  TurnDisplay().UpdateResources();
}

namespace {

void Autosave(HexWorld& world) {
  // The saved games register the writer; it logs its own failure, and the turn goes on.
  if (HexWorld::autosave && !HexWorld::autosave(world))
    engine::Log::Warning("Autosave failed; the turn goes on");
}

}  // namespace

bool EndOfTurnRefused(const HexWorld& world) {
  if (world.isEndOfTurn || world.unitIsMoving || TurnWorld().gameOver) return true;
  if (Global::userPlayer && !Global::userPlayer->notifications.empty()) return true;
  return Global::gameState != Global::GameStateEnum::World &&
         Global::gameState != Global::GameStateEnum::UnitSelected;
}

bool DoEndOfTurn(HexWorld& world) {
  if (EndOfTurnRefused(world)) return false;
  world.StartCoroutine(LocalTurn(world));
  return true;
}

std::string AutosaveTitle(const std::string& date, int turn) {
  return FormatText(Global::autoSavePattern, {date, std::to_string(turn)});
}

void DeletePlayer(HexWorld& world, Player* player) {
  for (const auto& p : Global::players) {
    auto& d = p->diplomacy;
    auto it = std::find_if(d.begin(), d.end(), [&](const auto& e) { return e && e->player == player; });
    if (it != d.end()) d.erase(it);
  }
  auto it = std::find_if(Global::players.begin(), Global::players.end(),
                         [&](const auto& p) { return p.get() == player; });
  if (it == Global::players.end()) return;
  Deleted().push_back(*it);
  Global::players.erase(it);
  if (world.barbarianPlayer == player) world.barbarianPlayer = nullptr;
  // In a game of computers only the first player left watches in the user's place.
  if (Global::userPlayer == player)
    Global::userPlayer = Global::players.empty() ? nullptr : Global::players[0].get();
}

void ForgetDeletedPlayers() { Deleted().clear(); }

engine::Task LocalTurn(HexWorld& world, VictoryOutcome* outcome) {
  ITurnWorld& w = TurnWorld();
  ITurnDisplay& display = TurnDisplay();
  world.isEndOfTurn = true;
  if (Global::turnNumber % 100 == 0) display.SendPlayerStatistics();
  w.unitsNotifications.clear();
  w.citiesNotifications.clear();
  std::vector<Unit*> autoImproveUnits;
  world.lstUnitsNoAction.clear();
  display.HideNotificationWindow();
  display.ClearNotificationWindow();
  Player* user = Global::userPlayer;
  const bool human = user && user->control == PlayerControlEnum::Human;

  // The user's standing orders; a unit that leaves the list is replaced at its index.
  for (size_t i = 0; human && i < user->units.size();) {
    const std::shared_ptr<Unit> unit = user->units[i];
    bool removed = false;
    co_await DoStandingOrder(unit.get(), autoImproveUnits, removed);
    if (!removed && !unit->transportedInUnit && unit->currentAction() == UnitActionEnum::None &&
        std::find(world.lstUnitsNoAction.begin(), world.lstUnitsNoAction.end(), unit.get()) ==
            world.lstUnitsNoAction.end())
      world.lstUnitsNoAction.push_back(unit.get());
    if (i < user->units.size() && user->units[i] == unit) ++i;
  }
  display.ShowWaitingMessage("");
  co_await engine::NextFrame();

  // The other players, one after another; an eliminated one leaves the list at his index.
  for (size_t u = human ? 1 : 0; u < Global::players.size();) {
    const std::shared_ptr<Player> player = Global::players[u];
    const double start = engine::Time::timeAsDouble();
    co_await EndOfTurn_AI_New(player.get());
    if (player->units.empty() && player->cities.empty()) {
      AddNotification(Global::userPlayer, NotificationTypeEnum::PlayerEliminated,
                      FormatText(Translate("PlayerEliminated"), {player->name}));
      DeletePlayer(world, player.get());
      continue;
    }
    while (engine::Time::timeAsDouble() - start < kPlayerTurnSeconds) co_await engine::NextFrame();
    ++u;
  }
  user = Global::userPlayer;

  if (human && user && user->control == PlayerControlEnum::Human) {
    if (user->units.empty() && user->cities.empty() && !Global::worldParam->onlyAI) {
      world.ShowMessageBox("You lose", 5);
      co_await engine::NextFrame();
      while (display.MessageBoxOpen()) co_await engine::NextFrame();
      world.QuitGame();
      co_return;
    }
    for (const auto& unit : user->units) unit->currentMovePoints = static_cast<float>(unit->movePoints);
    co_await engine::NextFrame();
    WorldRules::DoCitiesActions(user);
    co_await engine::NextFrame();
    RaiseTurnNotifications(*user, world.lstUnitsNoAction);
    co_await engine::NextFrame();
  }

  WorldTrade::CheckCommercialExchanges();
  world.isEndOfTurn = false;
  const bool userPlays = user && user->control == PlayerControlEnum::Human;
  if (userPlays) EndOfTurnResourcesUpdate(world, *user);
  ++Global::turnNumber;
  if (userPlays) world.GoFirstUnit();
  world.onlyAIStartTime = engine::Time::time();
  if (userPlays && !user->freeSpies.empty() && !world.firstSpyCreated) {
    world.firstSpyCreated = true;
    QueueAdvisorEvent(world, AdvisorTypeEnum::Domestic, "FirstSpy");
  }
  Autosave(world);
  display.HideWaitingMessage();
  if (Global::userPlayer && !Global::userPlayer->notifications.empty())
    world.StartCoroutine(ShowPlayerNotifications(world));
  else if (!world.advisorEvents.empty())
    world.StartCoroutine(ShowAdvisorEvents(world));

  std::vector<Player*> players;
  for (const auto& p : Global::players) players.push_back(p.get());
  VictoryOutcome result = CheckVictoryConditions(players, Global::userPlayer, Global::worldParam->victories,
                                                 Global::worldParam->victoryTurns, Global::turnNumber);
  if (result.kind != VictoryKind::None) {
    w.gameOver = true;
    display.ShowEndGame(result);
  }
  if (userPlays)
    for (const auto& city : user->cities) RulesHooks().CityInfoChanged(city.get());
  if (outcome) *outcome = std::move(result);
}

}  // namespace tarnwick::shared::game
