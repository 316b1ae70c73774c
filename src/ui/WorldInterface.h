#pragma once
// The world screen's interface panels, built together on their canvases, and the world calls
// they make that need nothing more than the scene: the camera's glide and the lists' hiding.
// The world screen derives from it for the screens it opens (city, diplomacy, technology).
#include <memory>

#include "engine/Scene.h"
#include "ui/InCityUIHelper.h"
#include "ui/TechnologyUIHelper.h"
#include "ui/UIInputBoxHelper.h"
#include "ui/UIMessageBoxHelper.h"
#include "ui/UIMiniMapHelper.h"
#include "ui/UINotificationHelper.h"
#include "ui/UIPlayersHelper.h"
#include "ui/UISpyHelper.h"
#include "ui/UITooltip.h"
#include "ui/UITroopsHelper.h"
#include "ui/WaitingHelper.h"
#include "ui/WorldUi.h"

namespace tarnwick::shared::ui {

class WorldInterface : public IWorldUi {
 public:
  // Builds every panel into the scene (hidden) and installs itself as the world calls.
  explicit WorldInterface(engine::Scene& scene);
  ~WorldInterface() override;
  WorldInterface(const WorldInterface&) = delete;
  WorldInterface& operator=(const WorldInterface&) = delete;

  // Canvases: banners under the panels, whole screens over them, the two boxes over everything.
  engine::GameObject* bannerCanvas = nullptr;
  engine::GameObject* panelCanvas = nullptr;
  engine::GameObject* screenCanvas = nullptr;
  engine::GameObject* boxCanvas = nullptr;

  WaitingHelper* waitingHelper = nullptr;
  UINotificationHelper* notificationHelper = nullptr;
  UIEndGameHelper* endGameHelper = nullptr;
  InCityUIHelper* inCityUIHelper = nullptr;
  TechnologyUIHelper* technologyUIHelper = nullptr;
  UIMiniMapHelper* miniMapHelper = nullptr;
  UITooltip2D* uiTooltip2D = nullptr;
  UITooltip3D* uiTooltip3D = nullptr;

  CityUIHelper* AddCityBanner(game::City* city);

  // The research panel for the user, except while a turn is ending.
  void OpenTechnologyUI() override;
  void MoveCameraSlowly(hex::HexPoint place, float speed) override;
  void HideUIPlayers() override;
  void HideUITroops() override;
  void HideUICities() override;
};

}  // namespace tarnwick::shared::ui
