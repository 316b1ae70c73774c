#pragma once
// The messages and notifications a local turn leaves for the user.
#include <string>

#include "model/GameEnums.h"

namespace tarnwick::shared::game {

class Player;

// Queues a message for the player's message box (shown one after another between turns).
void AddNotification(Player* player, NotificationTypeEnum type, std::string text);

// The user's notifications of a new turn that need no attack record: cities that build nothing
// and research that has nothing under way. Each goes to the turn world's Notify.
void RaiseTurnNotifications(Player& user);

}  // namespace tarnwick::shared::game
