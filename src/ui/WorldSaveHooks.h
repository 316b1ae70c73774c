#pragma once
// The saved games' view of the world screen's interface: the notification strip as it stands and
// the two first-time flags the interface keeps, written from it and restored into it.
#include "saves/SaveState.h"

namespace tarnwick::shared::ui {

class SceneWorldUi;

class WorldSaveHooks : public saves::SaveSceneHooks {
 public:
  explicit WorldSaveHooks(SceneWorldUi& ui) : ui_(ui) {}
  std::vector<saves::NotificationRecord> Notifications(const vardo::HexWorld& world) override;
  void ClearNotifications(const vardo::HexWorld& world) override;
  void AddNotification(const vardo::HexWorld& world, const saves::NotificationRecord& record, game::Unit* unit,
                       game::City* city, game::Player* from, game::Player* to) override;
  void ShowNotifications(const vardo::HexWorld& world) override;
  bool InterfaceFlag(const vardo::HexWorld& world, int index) override;
  void SetInterfaceFlag(const vardo::HexWorld& world, int index, bool value) override;
  std::shared_ptr<game::PlayersDiplomacyProposition> PendingOffer(const vardo::HexWorld& world) override;
  void ShowPendingOffer(const vardo::HexWorld& world, game::PlayersDiplomacyProposition& offer) override;

 private:
  // Another world's save (a test's, a second scene) is none of this interface's business.
  bool Mine(const vardo::HexWorld& world) const;
  SceneWorldUi& ui_;
};

}  // namespace tarnwick::shared::ui
