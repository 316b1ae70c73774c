#pragma once
// The strip of turn notifications on the world screen: one small button per event that concerns
// the user. A tap takes the camera to the event, opens the screen where the user can act, or
// shows the event's text; four kinds stay until the game removes them.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/UI.h"
#include "model/GameEnums.h"
#include "model/GameRecords.h"
#include "model/HexPoint.h"
#include "model/SceneHandles.h"

namespace tarnwick::shared::ui {

using game::NotificationTypeEnum;

// The kinds that a tap does not remove, as bits of the kind's number.
inline constexpr uint32_t kStandingNotifications = 0x5300;
inline bool IsStandingNotification(NotificationTypeEnum type) {
  const auto n = static_cast<uint32_t>(type);
  return n < 32 && ((kStandingNotifications >> n) & 1) != 0;
}

class UINotificationButton : public engine::Component {
 public:
  NotificationTypeEnum type = NotificationTypeEnum::None;
  game::Unit* unit = nullptr;
  game::City* city = nullptr;
  game::Player* fromPlayer = nullptr;
  game::Player* toPlayer = nullptr;
  hex::HexPoint position;
  std::string message;
  game::TechnologyTypeEnum techStolen = game::TechnologyTypeEnum::None;

  // The button's click.
  void GoAndDelete();
};

class UINotificationHelper : public engine::Component {
 public:
  engine::GameObject* gridNotification = nullptr;
  // The buttons made with a city, with that city (a destroyed button keeps its entry).
  struct CityEntry {
    engine::ObjectRef<UINotificationButton> button;
    game::City* city = nullptr;
  };
  std::vector<CityEntry> citiesNotif;

  // Builds the strip, top right, under the canvas.
  static UINotificationHelper* Create(engine::GameObject& canvas);
  // The button of a kind: the template of the kind's row when one is registered, else a plate
  // in the kind's colour with its short title.
  static engine::GameObject* MakeButton(engine::Scene& scene, const game::NotificationType& kind);

  UINotificationButton* AddNotification(const game::NotificationType& notification, game::Unit* unit,
                                        game::City* city, game::Player* fromPlayer, game::Player* toPlayer);
  UINotificationButton* InsertNotification(const game::NotificationType& notification, game::Unit* unit,
                                           game::City* city, game::Player* fromPlayer, game::Player* toPlayer,
                                           int position);
  void RemoveNotificationForCity(game::City* city);
  // Every button of a kind goes (a standing kind whose cause is over).
  void RemoveNotifications(NotificationTypeEnum type);
  // The first live button of the city, or null.
  UINotificationButton* GetCityNotification(game::City* city);
  void ClearList();
  // Drops the entry of a tapped city button.
  void ForgetCityButton(const UINotificationButton* button);
  // The buttons of the strip, in display order.
  std::vector<UINotificationButton*> buttons() const;

 private:
  std::mutex lockObj;
};

// The rules objects still in play (they may be gone since a row or button was made).
bool IsLiveUnit(const game::Unit* unit);
bool IsLiveCity(const game::City* city);
bool IsLivePlayer(const game::Player* player);
// Changes whenever a player, unit or city joins or leaves the game, a unit or city changes owner,
// or the user changes; the lists need only be searched again when it has.
uint64_t GameListsStamp();

}  // namespace tarnwick::shared::ui
