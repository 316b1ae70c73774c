/*
 * Connects saving and loading to the live interface of one world. Each method first asks Mine
 * whether the world is the one this interface shows. For another world most calls go to the base
 * class, while the two that put something on the screen do nothing. Saving reads the notification
 * buttons, flags and open offer; loading puts them back through the matching setters.
 */
#include "ui/WorldSaveHooks.h"

#include "model/GameData.h"
#include "rules/Diplomacy.h"
#include "rules/DiplomacyProposition.h"
#include "rules/City.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "ui/SceneWorldUi.h"

namespace tarnwick::shared::ui {

// Compares addresses, so an equal copy of the world would not count.
bool WorldSaveHooks::Mine(const vardo::HexWorld& world) const { return &ui_.world() == &world; }

std::vector<saves::NotificationRecord> WorldSaveHooks::Notifications(const vardo::HexWorld& world) {
  if (!Mine(world)) return SaveSceneHooks::Notifications(world);
  std::vector<saves::NotificationRecord> records;
  for (const UINotificationButton* b : ui_.notificationHelper->buttons()) {
    saves::NotificationRecord r;
    r.type = b->type;
    // What is gone since the event is written as none, as the loader would find it.
    if (IsLiveUnit(b->unit)) r.unitId = b->unit->id;
    // The pointer is checked for life before it is read, because a button can outlast the city it
    // tells of; the id then stays unset.
    if (IsLiveCity(b->city)) r.cityId = b->city->id;
    if (IsLivePlayer(b->fromPlayer)) r.fromPlayer = b->fromPlayer->name;
    if (IsLivePlayer(b->toPlayer)) r.toPlayer = b->toPlayer->name;
    r.position = b->position;
    records.push_back(std::move(r));
  }
  return records;
}

void WorldSaveHooks::ClearNotifications(const vardo::HexWorld& world) {
  if (!Mine(world)) return SaveSceneHooks::ClearNotifications(world);
  ui_.notificationHelper->ClearList();
}

void WorldSaveHooks::AddNotification(const vardo::HexWorld& world, const saves::NotificationRecord& record,
                                     game::Unit* unit, game::City* city, game::Player* from, game::Player* to) {
  if (!Mine(world)) return SaveSceneHooks::AddNotification(world, record, unit, city, from, to);
  const auto* data = game::GameData::instance;
  const auto kind = data ? data->GetNotification(record.type) : nullptr;
  // A type the game data does not know, or no game data at all, drops the record silently.
  if (!kind) return;
  // For a record with a unitId whose unit is gone, unit may be null; the saved position then still
  // gives the button its place.
  UINotificationButton* button = ui_.notificationHelper->AddNotification(*kind, unit, city, from, to);
  // A unit's or a city's button goes where it was, even when its unit or city is gone.
  if (button && record.position && (record.unitId || record.cityId)) button->position = *record.position;
}

void WorldSaveHooks::ShowNotifications(const vardo::HexWorld& world) {
  if (Mine(world)) ui_.ShowNotificationWindow();
}

bool WorldSaveHooks::InterfaceFlag(const vardo::HexWorld& world, int index) {
  if (!Mine(world)) return SaveSceneHooks::InterfaceFlag(world, index);
  if (index == saves::kTutorialChooseTech) return ui_.hud->firstTimeChooseTech;
  if (index == saves::kTutorialPlaceSpy) return ui_.firstTimePlaceSpy;
  // An index this interface does not keep reads as false, and SetInterfaceFlag ignores it.
  return false;
}

void WorldSaveHooks::SetInterfaceFlag(const vardo::HexWorld& world, int index, bool value) {
  if (!Mine(world)) return SaveSceneHooks::SetInterfaceFlag(world, index, value);
  if (index == saves::kTutorialChooseTech) ui_.hud->firstTimeChooseTech = value;
  if (index == saves::kTutorialPlaceSpy) ui_.firstTimePlaceSpy = value;
}

std::shared_ptr<game::PlayersDiplomacyProposition> WorldSaveHooks::PendingOffer(const vardo::HexWorld& world) {
  if (!Mine(world)) return SaveSceneHooks::PendingOffer(world);
  // The window may be missing or may not be waiting for the user; both give null, meaning no offer
  // to save.
  const UIDiplomacyHelper* window = ui_.uiDiplomacyHelper;
  // What the window lists is what an answer would take.
  return window && window->AwaitsUsersAnswer() ? window->GenerateDiplomacyProposition() : nullptr;
}

void WorldSaveHooks::ShowPendingOffer(const vardo::HexWorld& world, game::PlayersDiplomacyProposition& offer) {
  if (Mine(world)) game::WorldDiplomacy::ShowDiplomacy(offer);
}

}  // namespace tarnwick::shared::ui
