/*
 * Builds the interface of a running world and keeps it in step with the game. Install hangs a
 * holder on the world's host object; it owns the SceneWorldUi, whose constructor creates panels,
 * connects buttons and registers itself with the world, the turn display and the save code. From
 * then on clicks run the listeners set here, while the world calls methods such as CityPlaced or
 * UnitRemoved to update banners, rows and notifications. The city screen answers through
 * cityWorld_. The destructor withdraws the registrations, so it must run while the world still
 * exists.
 */
#include "ui/SceneWorldUi.h"

#include <memory>
#include <string>

#include "model/GameData.h"
#include "model/Global.h"
#include "model/HexWorld.h"
#include "rules/City.h"
#include "rules/Diplomacy.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "saves/SaveFiles.h"
#include "saves/SaveState.h"
#include "scene/Battle.h"
#include "scene/CameraHelper.h"
#include "scene/CombatEffects.h"
#include "scene/WorldSelection.h"
#include "scene/WorldUiScene.h"
#include "turn/TurnQueues.h"
#include "ui/TutorialSteps.h"
#include "ui/UITechTreeHelper.h"
#include "ui/UiBuild.h"

namespace tarnwick::shared::ui {

using game::City;
using game::Player;
using game::PlayerControlEnum;
using game::Unit;
using vardo::Global;
using vardo::Session;

namespace {

// The camera's glide to a unit the user asked to see.
constexpr float kCameraSpeed = 0.3f;

// Owns the panels for as long as the world's object lives; a world going first takes its
// interface with it, so nothing it calls is left pointing at a destroyed scene.
class WorldInterfaceHolder : public engine::Component {
 public:
  std::unique_ptr<SceneWorldUi> ui;
  // Resetting here runs ~SceneWorldUi during the object's destruction, when the world can still be
  // told to let go of its panels.
  void OnDestroy() override { ui.reset(); }
};

// False for a null player, so a unit or city without an owner is not taken for the user's even
// when there is no user player yet.
bool IsUser(const Player* p) { return p && p == Session().userPlayer; }
bool IsBarbarian(const Player* p) { return p && p->control == PlayerControlEnum::Barbarian; }

}  // namespace

// The order of the steps matters: panels come before the code that stores pointers to them, and
// the world's events are connected near the end, when the panels their handlers use exist.
SceneWorldUi::SceneWorldUi(engine::Scene& scene, vardo::HexWorld& world)
    : WorldInterface(scene), world_(world), worldUi_(vardo::WorldUiOf(world)) {
  worldUi_.SetSceneInterface(this);
  game::SetTurnDisplay(this);
  // Bottom left, clear of the notification strip and the lists' panels.
  constexpr glm::vec2 kSwitch{130, 40};
  // With a button height of 40 and a margin of 12 this gives 720 - 40 - 12 = 668. The six buttons
  // share it; they are 130 wide and start 140 apart, which leaves a gap of 10.
  const float y = 720 - kSwitch.y - 12;
  btnPlayers = build::AddButton(*panelCanvas, "btnPlayers", {12, y}, kSwitch, build::Tr("Players"));
  btnTroops = build::AddButton(*panelCanvas, "btnTroops", {12 + 140, y}, kSwitch, build::Tr("Troops"));
  btnCities = build::AddButton(*panelCanvas, "btnCities", {12 + 280, y}, kSwitch, build::Tr("Cities"));
  btnTradeRoutes =
      build::AddButton(*panelCanvas, "btnTradeRoutes", {12 + 420, y}, kSwitch, build::Tr("Trade Routes"));
  uiDiplomacyHelper = UIDiplomacyHelper::Create(*panelCanvas);
  diplomacyBoard = UIDiplomacyBoardHelper::Create(*panelCanvas);
  uiTrade = UITradeHelper::Create(*panelCanvas);
  uiCommBoardHelper = UICommBoardHelper::Create(*panelCanvas);
  // The trade routes are the fourth of the lists that close each other.
  btnTradeRoutes->onClick.AddListener([this] { hud->SwitchUICommercial(); });
  worldUi_.SetDiplomacyInterface(this);
  // The city screen reports its closing and a confirmed razing to this object, which passes them
  // on to the world and the buttons.
  inCityUIHelper->world = &cityWorld_;
  btnPlayers->onClick.AddListener([this] { SwitchUIPlayers(); });
  btnTroops->onClick.AddListener([this] { SwitchUITroops(); });
  btnCities->onClick.AddListener([this] { SwitchUICities(); });
  btnTechnology =
      build::AddButton(*panelCanvas, "btnTechnology", {12 + 560, y}, kSwitch, build::Tr("Research"));
  btnTechnology->onClick.AddListener([this] { OpenTechnologyUI(); });
  btnMiniMap = build::AddButton(*panelCanvas, "btnMiniMap", {12 + 700, y}, kSwitch, build::Tr("Map"));
  btnMiniMap->onClick.AddListener([this] { miniMapHelper->ShowHide(); });
  miniMapHelper->btnMap = btnMiniMap;
  // The map asks this each time it needs to know, since the world may still be loading while the
  // interface is built.
  miniMapHelper->worldReady = [game = &worldUi_] { return game->Initialized(); };
  // Comes before SetLayers, which gives the tutorial's bubble its layer. The unit panels and the
  // action panel do not exist yet, so the tutorial's callbacks must look them up when called, not
  // copy them now.
  BindTutorial();
  // The trade routes' listener above reads the hud member at click time, so it may be connected
  // before the hud exists.
  hud = WorldHud::Create(*panelCanvas, world, *this);
  // Switch closes this object together with the other lists, which makes the trade routes one of
  // the four.
  hud->commercialObject = &uiCommBoardHelper->gameObject();
  // The qualified name calls the base class's version directly, without going through virtual
  // dispatch.
  hud->technologyInit = [this] { WorldInterface::OpenTechnologyUI(); };
  hud->miniMapObject = &miniMapHelper->gameObject();
  hud->miniMapShowHide = [this] { miniMapHelper->ShowHide(); };
  hexTooltip = HexTooltipHelper::Create(*boxCanvas);
  soundManager = AddSoundManager(scene, MusicSet::World);
  soundManager->gameObject().AddComponent<AdsServicesInitializer>();
  advertisements = std::make_unique<WorldAdvertisements>(hud);
  party = PartyWidgets::Install(*panelCanvas, world);
  // An open city screen lies over the turn timer, as over the map's other buttons: its own
  // buttons under the timer stay within reach.
  if (engine::Transform& timer = party.panelPartyTime->transform(), &city = inCityUIHelper->transform();
      timer.parent() == city.parent())
    timer.SetSiblingIndex(city.GetSiblingIndex());
  // Both callbacks reach the timer through party, which is why they are set after the party
  // widgets have been installed.
  advertisements->pausePartyTimer = [this](const std::string& message) { party.partyTime->Pause(message); };
  advertisements->restartPartyTimer = [this] { party.partyTime->Restart(); };
  vardo::Battle& battle = worldUi_.battle();
  // The battle plays its sounds by name. Only a source whose name starts with "Move" is
  // remembered; another effect, such as a hit during the walk, leaves moveSound_ as it was.
  battle.playEffect = [this](const std::string& name) {
    engine::AudioSource* source = soundManager->PlayEffect(name);
    // The walking or flying sound is the one a battle may stop early.
    if (source && name.starts_with("Move")) moveSound_ = source;
  };
  battle.stopMoveSound = [this] {
    soundManager->StopEffect(moveSound_.get());
    // Forgotten once stopped, so a later stop does not reach for the same source again.
    moveSound_ = nullptr;
  };
  // Must come before SetLayers, which reads several of these panels without testing them for null.
  unitPanels = UnitPanels::Install(*panelCanvas, *boxCanvas, worldUi_);
  inCityUIHelper->showUnitCard = [this](std::shared_ptr<game::UnitType> type) {
    unitPanels.ShowUnitCard(std::move(type));
  };
  // The research panel hands over a reference, but the card wants a shared pointer, so the type is
  // looked up again in the game data. Without game data the card gets null.
  technologyUIHelper->showUnitCard = [this](const game::UnitType& type) {
    const auto* data = game::GameData::instance;
    unitPanels.ShowUnitCard(data ? data->GetUnitType(type.type) : nullptr);
  };
  // The weapons' launch and landing sounds.
  vardo::Weapon::playEffect = [this](const std::string& name) { soundManager->PlayEffect(name); };
  // The hooks are registered as a plain pointer while saveHooks_ owns them; the destructor has to
  // unregister them before that member goes.
  saveHooks_ = std::make_unique<WorldSaveHooks>(*this);
  saves::SetSaveHooks(saveHooks_.get());
  // Runs once the windows it sorts have been created; one added after this call has to be given
  // its layer separately.
  SetLayers();
  // From here on the world may call the request handlers, which use unitPanels, hexTooltip and
  // miniMapHelper without null tests.
  worldUi_.SetEvents(this);
  unitActionPanel = UnitActionPanel::Install(worldUi_);
}

// The bars and the selected unit's panels lie under the lists and maps; the windows that ask
// or tell something hold the input until they close; Escape presses their close button.
void SceneWorldUi::SetLayers() {
  using eui::Layer;
  // Finds a window's close button by name inside that window, since several windows have a button
  // called "btnClose".
  auto closer = [](engine::GameObject& window, const char* name) {
    return eui::Find<eui::Button>(window, name);
  };
  bannerCanvas->GetComponent<eui::Canvas>()->layer = Layer::WorldSpace;
  boxCanvas->GetComponent<eui::Canvas>()->layer = Layer::Modal;
  // These get no close button, so Escape has none to press for them.
  for (engine::GameObject* hudWindow :
       {&hud->gameObject(), &notificationHelper->gameObject(), &waitingHelper->gameObject(),
        &unitPanels.unitInfoHelper->gameObject()})
    eui::SetLayer(*hudWindow, Layer::Hud);
  for (eui::Button* b : {btnPlayers, btnTroops, btnCities, btnTradeRoutes, btnTechnology, btnMiniMap})
    eui::SetLayer(b->gameObject(), Layer::Hud);
  // Each panel is handed its own close button, so Escape goes through the same path as a click on
  // it.
  for (engine::GameObject* panel :
       {&uiPlayersHelper->gameObject(), &uiScoreHelper->gameObject(), &diplomacyBoard->gameObject(),
        &uiTrade->gameObject(), &unitPanels.uiStackedUnits->gameObject(), &inCityUIHelper->gameObject()})
    eui::SetLayer(*panel, Layer::Panel, closer(*panel, "btnClose"));
  // The small map is part of the bars: a screen opened over the map (a city's) lies over it.
  eui::SetLayer(*miniMapHelper->panelMiniMap, Layer::Hud);
  eui::SetLayer(*miniMapHelper->panelBigMap, Layer::Panel, closer(*miniMapHelper->panelBigMap, "btnClose"));
  eui::SetLayer(uiDiplomacyHelper->gameObject(), Layer::Modal, uiDiplomacyHelper->btnCancel);
  // Modal like the windows around it, but without a close button for Escape to press.
  eui::SetLayer(endGameHelper->gameObject(), Layer::Modal);
  eui::SetLayer(technologyUIHelper->gameObject(), Layer::Modal, technologyUIHelper->btnClose);
  // The tech tree is optional; without one there is no layer to set.
  if (UITechTreeHelper* tree = technologyUIHelper->techTreeHelper)
    eui::SetLayer(tree->gameObject(), Layer::Modal, tree->btnClose);
  eui::SetLayer(unitPanels.unitBoardInfo->gameObject(), Layer::Modal,
                closer(unitPanels.unitBoardInfo->gameObject(), "btnClose"));
  for (engine::GameObject* tip : {&hexTooltip->gameObject(), &uiTooltip2D->gameObject()})
    eui::SetLayer(*tip, Layer::Tooltip);
  // The tutorial's bubble speaks of the windows it opens too (the research panel), so it lies
  // over them and its Next stays in reach.
  if (tutorial) eui::SetLayer(tutorial->uiTutorial2DHelper->gameObject(), Layer::Tooltip);
  boxCanvas->AddComponent<eui::EscapeClosesWindows>();
}

SceneWorldUi::~SceneWorldUi() {
  // The save hooks and the turn display are shared by the whole program. Each is cleared only if
  // it still points here, so an interface that has registered since keeps its own.
  if (&saves::SaveHooks() == saveHooks_.get()) saves::SetSaveHooks(nullptr);
  if (&game::TurnDisplay() == this) game::SetTurnDisplay(nullptr);
  // The world holds this object under several roles; all are handed back in one call, along with
  // the party timer and the action panel.
  worldUi_.ReleasePanels(this, this, party.partyTime, this, unitActionPanel);
  // The callback is static and captured this object, so left in place it would call into a
  // destroyed interface at the next shot.
  vardo::Weapon::playEffect = nullptr;
}

void SceneWorldUi::SendPlayerStatistics() { worldUi_.SendPlayerStatistics(); }

// The returned pointer is for use only: the holder owns the interface and destroys it with the
// host object, so callers must not delete it.
SceneWorldUi* SceneWorldUi::Install(vardo::HexWorld& world) {
  engine::Component& host = vardo::WorldUiOf(world).Host();
  auto* holder = host.gameObject().AddComponent<WorldInterfaceHolder>();
  holder->ui = std::make_unique<SceneWorldUi>(host.scene(), world);
  return holder->ui.get();
}

namespace {

// Starts the tutorial once the prepared tutorial game has been loaded and the user plays.
class TutorialStarter : public engine::Component {
 public:
  const vardo::WorldUiGame* game = nullptr;
  CameraTutorialHelper* tutorial = nullptr;
  void Update() override {
    // Tried again on every update until the world is loaded, a user player exists and no turn is
    // ending.
    if (!game->Initialized() || !Session().userPlayer || game->EndingTurn()) return;
    // The game has started once the map camera has been given the camera.
    if (vardo::CameraHelper::instance && !vardo::CameraHelper::instance->enabled()) return;
    // The steps are set before InitTutorial starts on them.
    if (IsTutorialGame()) {
      tutorial->tutorialSteps = TutorialGameSteps();
      tutorial->InitTutorial();
    }
    // Reached once per game, tutorial or not: the component switches itself off, so the tutorial
    // is not started a second time.
    SetEnabled(false);
  }
};

// A shown widget by object name, or by "parent/name" where the name alone is not unique.
// The first shown widget along the path of names: several panels have a "txtGold" or a
// "btnClose", most of them hidden, and the shown one is meant.
const eui::Widget* ShownWidget(engine::Scene& scene, const std::string& path) {
  // Only the first slash divides the path. "panel/txtGold" looks for "txtGold" under "panel";
  // "txtGold" alone leaves second empty, and the first widget of that name is the answer.
  const size_t slash = path.find('/');
  const std::string first = path.substr(0, slash);
  const std::string second = slash == std::string::npos ? std::string() : path.substr(slash + 1);
  auto shownNamed = [](const engine::GameObject& under, const std::string& name) {
    std::vector<const eui::Widget*> out;
    for (const eui::Widget* w : under.GetComponentsInChildren<eui::Widget>())
      if (w->gameObject().name() == name) out.push_back(w);
    return out;
  };
  // Several widgets may share the outer name. Each is tried in turn until one contains the inner
  // name, so a match without it does not end the search.
  for (eui::Canvas* canvas : scene.FindObjectsOfType<eui::Canvas>())
    for (const eui::Widget* widget : shownNamed(canvas->gameObject(), first)) {
      if (second.empty()) return widget;
      if (const auto inner = shownNamed(widget->gameObject(), second); !inner.empty()) return inner.front();
    }
  return nullptr;
}

}  // namespace

void SceneWorldUi::BindTutorial() {
  // On the world camera, which it drives in the map camera's place while it runs.
  engine::Component& host = worldUi_.Host();
  // Without a camera of that name the tutorial is put on the screen canvas instead, so the helper
  // is created either way.
  engine::GameObject* camera = host.scene().Find("WorldCamera");
  tutorial = CameraTutorialHelper::Create(camera ? *camera : *screenCanvas, *screenCanvas, *bannerCanvas);
  // Kept off for now; the starter added below calls InitTutorial when the game is ready.
  tutorial->SetEnabled(false);
  auto* starter = host.gameObject().AddComponent<TutorialStarter>();
  starter->game = &worldUi_;
  starter->tutorial = tutorial;
  TutorialWorld& w = tutorial->world;
  // A pointer is taken so that the callbacks can capture it by value; capturing a local reference
  // by reference would tie them to this function's scope.
  vardo::WorldUiScene* world = &worldUi_;
  w.unitSelected = [world] { return world->selection().unitSelected; };
  w.technologyShown = [this] { return technologyUIHelper->shown(); };
  w.selectedSearch = [this] { return technologyUIHelper->selectedSearch; };
  w.cityScreen = [world] { return world->selection().citySelected; };
  w.buildingListChosen = [this] { return inCityUIHelper->toggleBuildingConstruction->isOn(); };
  w.unitListChosen = [this] { return inCityUIHelper->toggleUnitConstruction->isOn(); };
  // None stands for no choice, so the tutorial can compare types without handling a null
  // selection.
  w.buildingListSelected = [this] {
    const auto& b = inCityUIHelper->buildingConstructSelected;
    return b ? b->type : game::BuildingTypeEnum::None;
  };
  w.unitListSelected = [this] {
    const auto& u = inCityUIHelper->unitConstructSelected;
    return u ? u->type : game::UnitTypeEnum::None;
  };
  // The panel counts as shown only when its parents are active too; before the unit panels are
  // installed the answer is false.
  w.improvementListShown = [this] {
    const UIImprovementHelper* list = unitPanels.uiImprovementHelper;
    return list && list->gameObject().activeInHierarchy();
  };
  // Finds the notification of an idle city by what the city has. With a building given, the city
  // must have it; with None, a unit of the given type must stand on the city's hex. The first
  // match wins, and null means there is none.
  w.queueNotification = [this](game::BuildingTypeEnum building,
                               game::UnitTypeEnum unit) -> const eui::Widget* {
    for (UINotificationButton* b : notificationHelper->buttons()) {
      // The liveness test comes before the city is read below, because a button may outlast the
      // city it speaks of.
      if (b->type != game::NotificationTypeEnum::CityConstructionQueueEmpty || !IsLiveCity(b->city)) continue;
      bool match = false;
      if (building != game::BuildingTypeEnum::None) {
        match = b->city->HasBuilding(building);
      } else if (b->city->cityHexData) {
        for (const Unit* u : b->city->cityHexData->units)
          match = match || (u && u->type && u->type->type == unit);
      }
      if (match) return b->GetComponent<eui::Widget>();
    }
    return nullptr;
  };
  w.moveStart = [world] { return world->selection().bMoveStart; };
  w.embarkStart = [world] { return world->selection().bEmbarkStart; };
  w.endOfTurn = [world] { return world->EndingTurn(); };
  // Takes a pointer the tutorial may have kept from an earlier step and asks whether that unit is
  // still in the game.
  w.unitModelExists = [](const Unit* unit) { return IsLiveUnit(unit); };
  w.worldPosition = [world](shared::hex::HexPoint p) { return world->Map().HexToPixel3(p); };
  w.element = [world](const std::string& path) { return ShownWidget(world->Host().scene(), path); };
  // A hidden button counts as missing, as does every button while there is no action panel.
  w.actionButton = [this](const std::string& name) -> const eui::Widget* {
    if (!unitActionPanel) return nullptr;
    auto* button = eui::Find<eui::Widget>(unitActionPanel->gameObject(), name);
    return button && button->gameObject().activeInHierarchy() ? button : nullptr;
  };
  // The game is saved as a local file and read back from the path SaveGame returned, which need
  // not be the one asked for.
  w.saveCrash = [saved = &world_](const std::string& path, const std::string& title) {
    const std::string written = saves::SaveGame(*saved, path, title, game::FilePlaceEnum::Local);
    return saves::GetSavedGameContent(written);
  };
  w.askSendReport = [this](const std::string& message) {
    // Yes sends Global::errorLog, No keeps it here; both write the crash save of a crashed game.
    inputBoxHelper->Show(
        message, false, UIInputBoxHelper::InputBoxTypeEnum::YesNo, "", Session().gameState, "", nullptr,
        nullptr, [] { Global::CallVardoAPIErrorLog(); }, [] { Global::DontCallVardoAPI(); });
  };
  // Hands the view to the tutorial. The map camera lets go of its gestures before it is disabled,
  // then lends its fog and unit cameras, so the tutorial moves the same picture. Without a map
  // camera nothing changes.
  w.takeCamera = [this] {
    vardo::CameraHelper* map = vardo::CameraHelper::instance;
    if (!map) return;
    map->ReleaseTouchGestures();
    map->SetEnabled(false);
    tutorial->fogOfWarCamera = map->fogOfWarCamera;
    tutorial->unitCamera = map->unitCamera;
  };
  // The reverse of takeCamera: the map camera is enabled first and takes up its touch gestures
  // again after that.
  w.releaseCamera = [] {
    vardo::CameraHelper* map = vardo::CameraHelper::instance;
    if (!map) return;
    map->SetEnabled(true);
    map->InitTouchGestures();
  };
  w.cameraLimits = [world] {
    // The whole world: the tutorial's game is small.
    const shared::hex::HexWorld& map = world->Map();
    // Rows of hexes overlap: the first counts with its full height, each further one with three
    // quarters. A map 10 wide and 5 high gives 10 tile widths by 1 + 0.75 * 4 = 4 tile heights.
    return glm::vec2(map._tile_w * static_cast<float>(map.worldHexWidth()),
                     map._tile_height + 0.75f * map._tile_height * static_cast<float>(map.worldHexHeight() - 1));
  };
  w.clickAt = [world](float x, float z) { return world->ClickAt(x, z); };
  w.showHexTooltip = [world](float sx, float sy, const glm::vec3& hit) {
    world->ShowHexTooltip(sx, sy, hit);
  };
  w.hideTooltip = [world] { world->HideTooltipHelper(); };
  w.rayCastAllUI = [] { return eui::IsPointOverInterface(glm::vec2(engine::Input::mousePosition())); };
}

bool SceneWorldUi::ShowAdvisorEvent(const game::AdvisorEventType& e, const game::Advisor& advisor) {
  // An event about an object in the world gets the 3D bubble, 12 units above the object, and needs
  // none of the text or widget search below.
  if (e.targetObject) {
    uiTooltip3D->Show(advisor.sprite, e.sprite, e.targetObject->transform().position() + glm::vec3(0, 12, 0));
    return true;
  }
  // An untranslated event shows its key, so the bubble is not left blank.
  const std::string text = advisor.GetTranslation(e.keyDico).value_or(e.keyDico);
  const eui::Widget* element = nullptr;
  // The named widget is searched canvas by canvas, and the first match that is active on screen
  // ends the search.
  if (!e.targetUI.empty())
    for (eui::Canvas* canvas : worldUi_.Host().scene().FindObjectsOfType<eui::Canvas>())
      if (auto* w = eui::Find<eui::Widget>(canvas->gameObject(), e.targetUI);
          w && w->gameObject().activeInHierarchy()) {
        element = w;
        break;
      }
  // When the widget is found the bubble gets it as well; otherwise it is placed from the event's
  // screen position and arrow alone.
  if (element)
    uiTooltip2D->Show(advisor.sprite, text, e.screenPos, e.arrow, *element, e.sprite, e.timeToDisplay,
                      e.blockBackground);
  else
    uiTooltip2D->Show(advisor.sprite, text, e.screenPos, e.arrow, e.sprite, e.timeToDisplay,
                      e.blockBackground);
  return true;
}

void SceneWorldUi::SelectCity(City* city) {
  // While the turn ends the world opens no city, and the map stays as it is.
  if (worldUi_.EndingTurn()) return;
  // A list row or notification may still hold a city that is gone, so the pointer is checked
  // before the world uses it.
  if (IsLiveCity(city)) worldUi_.SelectCity(city);
}

// The world has taken the state and the camera; the screen opens over the map, the lists and
// the notification strip out of its way.
void SceneWorldUi::OpenCityScreen(City* city) {
  // Remembered only when the screen is opening, not when it changes from one city to another: by
  // then the strip is already hidden, and a second reading would forget that it had been shown.
  if (!inCityUIHelper->IsOpen())
    notificationWindowsWasOpenened_ = notificationHelper->gameObject().activeSelf();
  notificationHelper->gameObject().SetActive(false);
  HideUICities();
  HideUITroops();
  HideUIPlayers();
  for (eui::Button* b : {btnPlayers, btnTroops, btnCities, btnTradeRoutes}) b->SetActive(false);
  // The map's button stays away when the mini map gave up.
  if (!inCityUIHelper->IsOpen()) miniMapButtonWasShown_ = btnMiniMap->gameObject().activeSelf();
  btnTechnology->SetActive(false);
  // Hidden only after its state has been saved above, or CityScreenClosed would never bring it
  // back.
  btnMiniMap->SetActive(false);
  // However the city was chosen (its banner, a new city, a list), the maps go: the screen's
  // panels would lie over them.
  miniMapHelper->Hide();
  unitPanels.uiStackedUnits->Close();
  // From here the screen may count as open, so both IsOpen tests above have to come first.
  inCityUIHelper->InitFromCity(city);
  inCityUIHelper->gameObject().SetActive(true);
  // Not every city has a banner: CityPlaced gives none to the barbarians' places.
  if (CityUIHelper* banner = cityBanners->byCity.Find(city)) banner->HideCityInfo();
}

// Undoes OpenCityScreen: the selection is cleared and the buttons return. The lists stay closed,
// and the map button and notification strip come back only if they were shown before.
void SceneWorldUi::CityWorld::CityScreenClosed(City*) {
  ui_.worldUi_.selection().citySelected = nullptr;
  for (eui::Button* b : {ui_.btnPlayers, ui_.btnTroops, ui_.btnCities, ui_.btnTradeRoutes, ui_.btnTechnology})
    b->SetActive(true);
  if (ui_.miniMapButtonWasShown_) ui_.btnMiniMap->SetActive(true);
  if (ui_.notificationWindowsWasOpenened_) ui_.notificationHelper->gameObject().SetActive(true);
}

bool SceneWorldUi::CityWorld::TakeFirstCityScreenClose() {
  return ui_.worldUi_.TakeFirstCityConstructed();
}

void SceneWorldUi::CityWorld::RazeCityConfirmed(City* city) {
  ui_.worldUi_.RazeCity(city);
}

void SceneWorldUi::SelectUnitAndSeeIt(Unit* unit) {
  // A dead unit leaves both the selection and the camera alone.
  if (!IsLiveUnit(unit)) return;
  worldUi_.SelectUnit(unit);
  MoveCameraSlowly(unit->position, kCameraSpeed);
}

void SceneWorldUi::QuitGame() { worldUi_.QuitGame(); }

// Shows or hides one list and closes the others. With the troops open, a click on Players closes
// them and opens the players; a second click closes the players too, leaving no list open.
void SceneWorldUi::Switch(engine::GameObject& list) {
  if (worldUi_.EndingTurn()) return;
  // The trade routes' object comes from the hud and may be null, hence the test inside the loop.
  for (engine::GameObject* other : {&uiPlayersHelper->gameObject(), &uiTroopsHelper->gameObject(),
                                    &uiCitiesHelper->gameObject(), hud->commercialObject})
    if (other && other != &list) other->SetActive(false);
  list.SetActive(!list.activeSelf());
}

void SceneWorldUi::SwitchUIPlayers() { Switch(uiPlayersHelper->gameObject()); }
void SceneWorldUi::SwitchUITroops() { Switch(uiTroopsHelper->gameObject()); }
void SceneWorldUi::SwitchUICities() { Switch(uiCitiesHelper->gameObject()); }

void SceneWorldUi::PlayerAdded(Player* player) {
  // A player who already has a row is skipped, so the call can be repeated without doubling the
  // score list.
  if (!player || uiScoreHelper->RowOf(player)) return;
  CivilizationScoreHelper* row = uiScoreHelper->AddHelper(player, "", 0);
  if (IsUser(player)) return;
  // Nobody knows the others before meeting them.
  const std::string& unknown = worldUi_.UnknownName();
  row->ShowUnknown(worldUi_.Map().translationManager.GetTranslation(unknown).value_or(unknown),
                   worldUi_.UnknownColor());
}

void SceneWorldUi::PlayerMet(Player* user, Player* other) {
  // Only the user's own meetings count here: two other players meeting, the user with themselves
  // and the barbarians are ignored.
  if (!IsUser(user) || !other || other == user || IsBarbarian(other)) return;
  if (!uiPlayersHelper->RowOf(other)) uiPlayersHelper->AddPlayerHelper(other);
  // Replaces the unknown name given by PlayerAdded with the real player, while the row keeps the
  // message and value it already shows.
  if (CivilizationScoreHelper* row = uiScoreHelper->RowOf(other)) row->Init(other, row->txtMessage->text, row->value);
}

void SceneWorldUi::UnitPlaced(Unit* unit, bool) {
  // The row lookup keeps a unit that is placed again from appearing twice in the troops list.
  if (unit && IsUser(unit->owner) && !uiTroopsHelper->rowsByUnit.Find(unit))
    uiTroopsHelper->AddUnitHelper(unit);
}

// The panels hold plain pointers to the unit, so each has to drop it here before anything reads it
// again.
void SceneWorldUi::UnitRemoved(Unit* unit) {
  uiTroopsHelper->RemoveUnit(unit);
  unitPanels.Forget(unit);
  // A trade dialog whose caravan or ship is gone has nothing left to trade with.
  if (uiTrade && unit && uiTrade->fromUnit == unit) {
    // Cleared before Close, so that nothing done while closing can reach the removed unit through
    // the dialog.
    uiTrade->fromUnit = nullptr;
    uiTrade->Close();
  }
}

// Works from the unit's present owner and ignores the second argument, so it has to be called
// after the owner has changed.
void SceneWorldUi::UnitOwnerChanged(Unit* unit, Player*) {
  if (!unit) return;
  if (!IsUser(unit->owner))
    uiTroopsHelper->RemoveUnit(unit);
  else if (!uiTroopsHelper->rowsByUnit.Find(unit))
    uiTroopsHelper->AddUnitHelper(unit);
}

// Banner and list row are checked separately: a city may already have its banner and still lack a
// row in the user's list.
void SceneWorldUi::CityPlaced(City* city) {
  if (!city || IsBarbarian(city->owner)) return;
  if (!cityBanners->byCity.Find(city)) AddCityBanner(city);
  if (IsUser(city->owner) && !uiCitiesHelper->rowsByCity.Find(city)) uiCitiesHelper->AddCityHelper(city);
}

void SceneWorldUi::CitySizeChanged(City* city) {
  if (CityUIHelper* banner = cityBanners->byCity.Find(city)) banner->SetCitySize(city->size);
  rows_.CityInfoChanged(city);
}

void SceneWorldUi::CityRemoved(City* city) {
  // At once: the end of turn runs between the frame's updates and its clicks.
  if (city && inCityUIHelper->citySelected == city) inCityUIHelper->GoOut();
  // The list, the notifications and the banner each drop the city themselves; the banner is
  // destroyed at once, not at the end of the frame.
  uiCitiesHelper->RemoveCity(city);
  notificationHelper->RemoveNotificationForCity(city);
  if (CityUIHelper* banner = cityBanners->byCity.Find(city))
    banner->gameObject().scene().DestroyImmediate(&banner->gameObject());
}

void SceneWorldUi::CityOwnerChanged(City* city, Player*) {
  if (!city) return;
  // The screen closes whoever the new owner is, even if the user has just gained the city.
  if (inCityUIHelper->citySelected == city) inCityUIHelper->GoOut();
  // Like UnitOwnerChanged this reads the new owner: a lost city leaves the user's list, a gained
  // one enters it unless it is already there.
  if (!IsUser(city->owner))
    uiCitiesHelper->RemoveCity(city);
  else if (!uiCitiesHelper->rowsByCity.Find(city))
    uiCitiesHelper->AddCityHelper(city);
  // A captured village becomes a city with a banner; a city's banner takes its new colour.
  if (CityUIHelper* banner = cityBanners->byCity.Find(city); !banner)
    CityPlaced(city);
  else if (city->owner)
    banner->SetColor({city->owner->color.r, city->owner->color.g, city->owner->color.b, 1});
}

void SceneWorldUi::Notify(game::NotificationTypeEnum type, Unit* unit, City* city, Player* from, Player* to,
                          const std::string& message, game::TechnologyTypeEnum techStolen) {
  const auto* data = game::GameData::instance;
  const auto kind = data ? data->GetNotification(type) : nullptr;
  // Without game data or an entry for this type there is nothing to build a button from, and the
  // event is dropped.
  if (!kind) return;
  UINotificationButton* button = notificationHelper->AddNotification(*kind, unit, city, from, to);
  if (!button) return;
  // A destroyed unit is reported by the place it stood, never by its record, which goes.
  if (unit && !IsLiveUnit(unit)) button->unit = nullptr;
  // Set on the finished button, since AddNotification takes neither the text nor the stolen
  // technology.
  button->message = message;
  button->techStolen = techStolen;
}

void SceneWorldUi::Withdraw(game::NotificationTypeEnum type) {
  notificationHelper->RemoveNotifications(type);
}

void SceneWorldUi::ShowAdvisorEvent(game::AdvisorTypeEnum advisor, std::string_view key, bool replay) {
  game::ShowAdvisorEvent(world_, advisor, std::string(key), replay);
}

void SceneWorldUi::ShowNotificationWindow() {
  // The strip is shown only if it has buttons; with an empty list this call hides it.
  notificationHelper->gameObject().SetActive(!notificationHelper->buttons().empty());
}

void SceneWorldUi::HideNotificationWindow() { notificationHelper->gameObject().SetActive(false); }
void SceneWorldUi::ClearNotificationWindow() { notificationHelper->ClearList(); }
bool SceneWorldUi::MessageBoxOpen() { return messageBoxHelper->_isVisible; }

void SceneWorldUi::ShowEndGame(const game::VictoryOutcome& outcome) {
  // The rows are added to the window as it stands, so a second call while it is open would list
  // the players twice.
  if (endGameHelper->gameObject().activeSelf()) return;
  // Players who are no longer in the game are left out, as their rows would point at nothing.
  for (const game::VictoryRow& row : outcome.rows)
    if (IsLivePlayer(row.player)) endGameHelper->AddHelper(row.player, std::to_string(row.value), row.value);
  // Comes last because the order can be settled only when every row is in.
  endGameHelper->SortAndShow(build::Tr(outcome.titleKey));
}

// ---- Diplomacy and trade ----

void SceneWorldUi::ShowDiplomacy(Player* user, Player* other) {
  game::WorldDiplomacy::ShowDiplomacy(user, other);
}
void SceneWorldUi::ShowDiplomacyBoard() { diplomacyBoard->Show(); }
bool SceneWorldUi::DiplomacyWindowOpen() const { return uiDiplomacyHelper->IsOpen(); }
void SceneWorldUi::InitDiplomacy(Player* player1, Player* player2) {
  uiDiplomacyHelper->Init(player1, player2);
}
void SceneWorldUi::InitDiplomacy(game::PlayersDiplomacyProposition& prop) { uiDiplomacyHelper->Init(prop); }
void SceneWorldUi::ShowDiplomacyPanel() { uiDiplomacyHelper->Show(); }
void SceneWorldUi::HideDiplomacyPanel() { uiDiplomacyHelper->Hide(); }
void SceneWorldUi::RefuseProposition() { uiDiplomacyHelper->RefuseProposition(); }
void SceneWorldUi::AddCommercial(game::CommercialExchange* comm) { uiCommBoardHelper->AddCommercial(comm); }

bool SceneWorldUi::ShowsCommInfo(const game::CommercialExchange* comm) {
  return uiCommBoardHelper->rowsByRoute.Find(comm) != nullptr;
}

// A route without a row on the board is passed over, so callers need not ask ShowsCommInfo first.
void SceneWorldUi::UpdateCommInfo(game::CommercialExchange* comm) {
  if (UICommInfoHelper* row = uiCommBoardHelper->rowsByRoute.Find(comm)) row->UpdateInfo();
}

// The row goes at once, so it does not stay on the board until the end of the frame pointing at a
// route that is ending.
void SceneWorldUi::DestroyCommInfo(game::CommercialExchange* comm) {
  if (UICommInfoHelper* row = uiCommBoardHelper->rowsByRoute.Find(comm))
    row->gameObject().scene().DestroyImmediate(&row->gameObject());
}

void SceneWorldUi::CityNameChanged(City* city) {
  rows_.CityNameChanged(city);
  // Each of the city's trade routes is refreshed as well; those without a row are skipped by
  // UpdateCommInfo.
  if (city)
    for (game::CommercialExchange* comm : city->commExchanges) UpdateCommInfo(comm);
}

}  // namespace tarnwick::shared::ui
