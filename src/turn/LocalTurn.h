#pragma once
// The end of turn of a local game: the request and its refusals, and the turn that plays the
// other players, prepares the user's next turn, autosaves and checks for a victory.
#include <functional>
#include <string>

#include "engine/Task.h"
#include "turn/Victory.h"

namespace tarnwick::vardo {
class HexWorld;
}

namespace tarnwick::shared::game {

class Player;

// True while an end-of-turn request would be refused (a turn runs, a unit walks, messages wait
// to be shown, or the game is in another state than the map; in a network party only while a
// turn is ending).
bool EndOfTurnRefused(const vardo::HexWorld& world);
// The user's request: starts the local turn on the world, or the party's end of turn in a
// network game, unless refused; true when started.
bool DoEndOfTurn(vardo::HexWorld& world);

// The end of the user's turn in a network party: his standing orders and idle units, the
// camera's place kept in his player, then his state and the end of his turn go to the party.
// The rest of his next turn comes when the party gives the turn back, which clears isEndOfTurn.
engine::Task EndOfTurn_NetParty(vardo::HexWorld& world);

// The local turn. Every computer player and the barbarians play in list order (the first
// player too when a computer plays it); `outcome`, when given, gets the victory check's answer.
engine::Task LocalTurn(vardo::HexWorld& world, VictoryOutcome* outcome = nullptr);

// The user's gold and research for the new turn: a finished research keeps the points above its
// cost, queues its advisor's hint (Sailing, Guilds) and opens the technology tree.
void EndOfTurnResourcesUpdate(vardo::HexWorld& world, Player& user);

// Removes a player from the game: his relations and his place in the players' list. The player
// object is kept alive until the next game, so that no stale pointer dangles.
void DeletePlayer(vardo::HexWorld& world, Player* player);
// The players removed since the last call (the start of a new game calls it).
void ForgetDeletedPlayers();

// The autosave's title: "Autosave {0} Turn {1}" with the date and the turn to be played.
std::string AutosaveTitle(const std::string& date, int turn);

// Scene seconds every other player's turn lasts at least, so that the screen follows the game.
inline constexpr double kPlayerTurnSeconds = 0.1;

}  // namespace tarnwick::shared::game
