#pragma once
// The running game as a saved-game document and back: what the writers take from the world,
// the rules and the data tables, and the checks a document passes before a loader uses it.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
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
class PlayersDiplomacyProposition;
}  // namespace tarnwick::shared::game

namespace tarnwick::saves {

using shared::hex::HexData;

// What the saved games keep of the interface: the notification strip and the two first-time
// flags the interface holds (the world holds the other nine). The interface replaces the
// defaults, which keep the records of the world they were loaded into and give them to no other.
class SaveSceneHooks {
 public:
  virtual ~SaveSceneHooks() = default;
  // The buttons of the notification strip of `world`, in the strip's order.
  virtual std::vector<NotificationRecord> Notifications(const vardo::HexWorld& world) {
    return Mine(world) ? notifications : std::vector<NotificationRecord>{};
  }
  virtual void ClearNotifications(const vardo::HexWorld& world) {
    Adopt(world);
    notifications.clear();
  }
  // A button restored from a saved game, with what its record names (each may be none).
  virtual void AddNotification(const vardo::HexWorld& world, const NotificationRecord& record, Unit*, City*,
                               Player*, Player*) {
    Adopt(world);
    notifications.push_back(record);
  }
  // A restored strip that holds buttons is shown.
  virtual void ShowNotifications(const vardo::HexWorld&) {}
  // kTutorialChooseTech or kTutorialPlaceSpy.
  virtual bool InterfaceFlag(const vardo::HexWorld& world, int index) {
    return Mine(world) && tutorial[static_cast<size_t>(index)];
  }
  virtual void SetInterfaceFlag(const vardo::HexWorld& world, int index, bool value) {
    Adopt(world);
    tutorial[static_cast<size_t>(index)] = value;
  }
  // The offer of another player whose window waits for the user's answer, as the window lists
  // it; none when no such window is open.
  virtual std::shared_ptr<shared::game::PlayersDiplomacyProposition> PendingOffer(const vardo::HexWorld&) {
    return nullptr;
  }
  // Opens the window of an offer restored from a saved game, to be answered as before the save.
  virtual void ShowPendingOffer(const vardo::HexWorld&, shared::game::PlayersDiplomacyProposition&) {}
  // A network game's loader reports the player ready ("C19") once the world stands.
  virtual void NetworkGameReady() {}

  std::vector<NotificationRecord> notifications;
  std::array<bool, kTutorialFlags> tutorial{};

 private:
  // Records set by hand belong to any world; once a world took them, to that world alone.
  bool Mine(const vardo::HexWorld& world) const { return !owned_ || Owner() == &world; }
  void Adopt(const vardo::HexWorld& world);
  // The world that took the records, none once it is gone.
  const vardo::HexWorld* Owner() const { return ownerLife_.expired() ? nullptr : owner_; }
  bool owned_ = false;
  const vardo::HexWorld* owner_ = nullptr;
  std::weak_ptr<void> ownerLife_;
};

// The places of the interface's two flags among the eleven.
inline constexpr int kTutorialChooseTech = 7;
inline constexpr int kTutorialPlaceSpy = 10;

// The world's own first-time flags in file order; null at the places of the interface's two.
std::array<bool*, kTutorialFlags> TutorialFlagsOf(vardo::HexWorld& world);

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
