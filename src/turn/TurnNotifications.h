#pragma once
// The messages and notifications a local turn leaves for the user.
#include <string>
#include <vector>

#include "model/GameEnums.h"

namespace tarnwick::shared::game {

class Player;
class Unit;

// Queues a message for the player's message box (shown one after another between turns).
void AddNotification(Player* player, NotificationTypeEnum type, std::string text);

// The user's notifications of his new turn, each through the turn world's Notify: his units
// and cities the computer players went for, units on alert woken by an enemy at war, cities
// that build nothing, spies' results, idle units and research not chosen. Clears the marks of
// units not attacked in this turn and consumes the turn world's attack lists; `unitsNoAction`
// gains the woken units and loses those no longer in the game.
void RaiseTurnNotifications(Player& user, std::vector<Unit*>& unitsNoAction);

// The same at the start of the user's turn in a network party, where the attacks come as their
// own messages: units on alert woken, cities that build nothing, the spy results the party
// reported (sabotage and arrests in his and his allies' cities, arrests at his friends'), idle
// units and research not chosen; the turn world's spy results are consumed.
void GenerateNotifications(Player& user, std::vector<Unit*>& unitsNoAction);

}  // namespace tarnwick::shared::game
