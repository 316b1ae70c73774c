#include "turn/TurnNotifications.h"

#include <memory>

#include "model/GameData.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "turn/TurnWorld.h"

namespace tarnwick::shared::game {

void AddNotification(Player* player, NotificationTypeEnum type, std::string text) {
  if (!player) return;
  auto note = std::make_shared<NotificationType>();
  note->type = type;
  note->name = std::move(text);
  player->notifications.push_back(std::move(note));
}

void RaiseTurnNotifications(Player& user) {
  for (const auto& city : user.cities)
    if (city->constructType() == ConstructTypeEnum::Nothing) {
      TurnNotification n;
      n.type = NotificationTypeEnum::CityConstructionQueueEmpty;
      n.city = city.get();
      TurnWorld().Notify(n);
    }
  const bool researching = user.currentSearch && user.currentSearch->type != TechnologyTypeEnum::None;
  if (!researching && !user.GetAvailableSearches().empty()) {
    TurnNotification n;
    n.type = NotificationTypeEnum::SearchNothing;
    TurnWorld().Notify(n);
  }
}

}  // namespace tarnwick::shared::game
