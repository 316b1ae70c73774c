/*
 * Builds the world screen's panels on four stacked canvases and installs the result as the object
 * that WorldUi() returns. The constructor's order matters: canvases come first, then the
 * notification strip, then the panels that are given a pointer to it, and the installation last,
 * when the panels exist. The other methods act on those panels or on the camera, world and running
 * game, which may be absent.
 */
#include "ui/WorldInterface.h"

#include "model/Global.h"
#include "model/HexWorld.h"
#include "scene/CameraHelper.h"
#include "scene/WorldUiGame.h"
#include "ui/CityIcons.h"
#include "ui/UiBuild.h"

namespace tarnwick::shared::ui {

WorldInterface::WorldInterface(engine::Scene& scene) {
  // The numbers 0, 10, 15 and 20 give the stacking order, with gaps that leave room for a canvas
  // in between.
  bannerCanvas = &build::AddCanvas(scene, "BannerCanvas", 0)->gameObject();
  cityBanners = &CityBanners::On(*bannerCanvas);
  panelCanvas = &build::AddCanvas(scene, "PanelCanvas", 10)->gameObject();
  screenCanvas = &build::AddCanvas(scene, "ScreenCanvas", 15)->gameObject();
  boxCanvas = &build::AddCanvas(scene, "BoxCanvas", 20)->gameObject();
  notificationHelper = UINotificationHelper::Create(*panelCanvas);
  waitingHelper = WaitingHelper::Create(*panelCanvas);
  uiTroopsHelper = UITroopsHelper::Create(*panelCanvas);
  uiCitiesHelper = UICitiesHelper::Create(*panelCanvas);
  uiPlayersHelper = UIPlayersHelper::Create(*panelCanvas);
  uiScoreHelper = UIScoreHelper::Create(*panelCanvas);
  spyHelper = UISpyHelper::Create(*panelCanvas);
  endGameHelper = UIEndGameHelper::Create(*panelCanvas);
  inCityUIHelper = InCityUIHelper::Create(*panelCanvas, *bannerCanvas);
  // The city and technology panels share this one strip, so it has to be created before them.
  inCityUIHelper->notificationHelper = notificationHelper;
  technologyUIHelper = TechnologyUIHelper::Create(*screenCanvas);
  technologyUIHelper->notificationHelper = notificationHelper;
  miniMapHelper = UIMiniMapHelper::Create(*panelCanvas);
  uiTooltip2D = UITooltip2D::Create(*boxCanvas);
  uiTooltip3D = UITooltip3D::Create(*bannerCanvas);
  messageBoxHelper = UIMessageBoxHelper::Create(*boxCanvas);
  inputBoxHelper = UIInputBoxHelper::Create(*boxCanvas);
  // Icons are registered only if the game data is already loaded; data loaded later is not picked
  // up here.
  if (game::GameData::instance) RegisterCityIcons(*game::GameData::instance);
  SetWorldUi(this);
}

WorldInterface::~WorldInterface() {
  // Uninstalls only itself: if another interface has been installed since, that one stays in
  // place.
  if (&WorldUi() == this) SetWorldUi(nullptr);
}

CityUIHelper* WorldInterface::AddCityBanner(game::City* city) {
  return CityUIHelper::Create(*bannerCanvas, city);
}

void WorldInterface::OpenTechnologyUI() {
  if (const vardo::WorldUiGame* game = vardo::WorldUiGame::Running(); game && game->EndingTurn()) return;
  // A panel already on the screen is not initialised again. With no running game the check above
  // does not block the opening.
  if (technologyUIHelper->shown()) return;
  technologyUIHelper->Init(vardo::Session().userPlayer);
}

void WorldInterface::MoveCameraSlowly(hex::HexPoint place, float speed) {
  if (vardo::CameraHelper::instance && hex::HexWorld::instance)
    vardo::CameraHelper::instance->MoveToPositionSlowly(hex::HexWorld::instance->HexToPixel3(place), speed);
}

void WorldInterface::HideUIPlayers() { uiPlayersHelper->gameObject().SetActive(false); }
void WorldInterface::HideUITroops() { uiTroopsHelper->gameObject().SetActive(false); }
void WorldInterface::HideUICities() { uiCitiesHelper->gameObject().SetActive(false); }

}  // namespace tarnwick::shared::ui
