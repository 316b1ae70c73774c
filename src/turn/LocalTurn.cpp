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
#include "rules/Unit.h"
#include "rules/WorldRules.h"
#include "scene/HexWorld.h"
#include "turn/ComputerPlayer.h"
#include "turn/ComputerTurn.h"
#include "turn/TurnNotifications.h"
#include "turn/TurnText.h"

namespace tarnwick::shared::game {
namespace {

using vardo::Global;
using vardo::HexWorld;

std::vector<std::shared_ptr<Player>>& Deleted() {
  static std::vector<std::shared_ptr<Player>> deleted;
  return deleted;
}

// The user's gold and research for the new turn.
void EndOfTurnResourcesUpdate(Player& user) {
  user.gold += user.goldPerTurn;
  if (!user.currentSearch || user.currentSearch->type == TechnologyTypeEnum::None) return;
  user.searchPoint += user.searchPointPerTurn;
  if (user.searchPoint < user.currentSearch->cost) return;
  user.searchPoint -= user.currentSearch->cost;
  const TechnologyTypeEnum done = user.currentSearch->type;
  user.EarnTechnology(done);
  user.currentSearch = nullptr;
}

void Autosave(HexWorld& world) {
  // The saved games register the writer; it logs its own failure, and the turn goes on.
  if (HexWorld::autosave && !HexWorld::autosave(world))
    engine::Log::Warning("Autosave failed; the turn goes on");
}

}  // namespace

bool EndOfTurnRefused(const HexWorld& world) {
  if (world.isEndOfTurn || world.unitIsMoving) return true;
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
  world.isEndOfTurn = true;
  Player* user = Global::userPlayer;
  co_await engine::NextFrame();

  // The other players, one after another; an eliminated one leaves the list at his index.
  for (size_t u = user && user->control == PlayerControlEnum::Human ? 1 : 0; u < Global::players.size();) {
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

  if (user && user->control == PlayerControlEnum::Human) {
    if (user->units.empty() && user->cities.empty() && !Global::worldParam->onlyAI) {
      world.ShowMessageBox("You lose", 5);
      co_await engine::NextFrame();
      world.QuitGame();
      co_return;
    }
    for (const auto& unit : user->units) unit->currentMovePoints = static_cast<float>(unit->movePoints);
    co_await engine::NextFrame();
    WorldRules::DoCitiesActions(user);
    co_await engine::NextFrame();
    RaiseTurnNotifications(*user);
    CheckSpiesAction(*user);
    co_await engine::NextFrame();
  }

  WorldTrade::CheckCommercialExchanges();
  world.isEndOfTurn = false;
  if (user && user->control == PlayerControlEnum::Human) EndOfTurnResourcesUpdate(*user);
  ++Global::turnNumber;
  world.onlyAIStartTime = engine::Time::time();
  Autosave(world);

  std::vector<Player*> players;
  for (const auto& p : Global::players) players.push_back(p.get());
  VictoryOutcome result = CheckVictoryConditions(players, Global::userPlayer, Global::worldParam->victories,
                                                 Global::worldParam->victoryTurns, Global::turnNumber);
  if (outcome) *outcome = std::move(result);
}

}  // namespace tarnwick::shared::game
