#pragma once
// The running game as a saved-game document and back: what the writers take from the world,
// the rules and the data tables, and the checks a document passes before a loader uses it.
#include <array>
#include <string>
#include <vector>

#include "saves/SavedGame.h"

namespace tarnwick::vardo {
class HexWorld;
}
namespace tarnwick::shared::hex {
class HexData;
}
namespace tarnwick::shared::game {
class City;
class Unit;
class Player;
}  // namespace tarnwick::shared::game

namespace tarnwick::saves {

using shared::hex::HexData;

// What the saved games keep of the interface: the notification strip and the tutorial flags.
// The interface replaces the defaults, which simply keep the records.
class SaveSceneHooks {
 public:
  virtual ~SaveSceneHooks() = default;
  // The buttons of the notification strip, in the strip's order.
  virtual std::vector<NotificationRecord> Notifications() { return notifications; }
  virtual void ClearNotifications() { notifications.clear(); }
  // A button restored from a saved game, with what its record names (each may be none).
  virtual void AddNotification(const NotificationRecord& record, Unit*, City*, Player*, Player*) {
    notifications.push_back(record);
  }
  // A network game's loader: each improvement it places goes to the server ("C14"), and at the
  // hand-over the scene's network handlers are subscribed and the player reported ready ("C19").
  virtual void SendHex(HexData&) {}
  virtual void NetworkGameReady() {}

  std::vector<NotificationRecord> notifications;
  // firstCaravanUnitSelected, firstCityConstructed, firstFlighingUnitSelected, firstMeleeUnitSelected,
  // firstNavalUnitSelected, firstRangedUnitSelected, firstWorkerSelected, firstTimeChooseTech,
  // firstCargoShipSelected, firstSpyCreated, firstTimePlaceSpy
  std::array<bool, kTutorialFlags> tutorial{};
};

SaveSceneHooks& SaveHooks();
void SetSaveHooks(SaveSceneHooks* hooks);  // null: the defaults

// The local saved game of the running world.
SavedGame CaptureSavedGame(const vardo::HexWorld& world, const std::string& title);
// The network saved game; names the first player as the one in turn when none is.
SavedGame CaptureNetSavedGame(const vardo::HexWorld& world);

// Everything a loader indexes or looks up: positions inside the world, known types, unique
// ids, diplomacy toward existing players, trade routes between cities of the file. Throws
// SaveFormatError (line 0) naming the first fault.
void ValidateSavedGame(const SavedGame& game);

}  // namespace tarnwick::saves
