/*
 * Brings the world scene up, chooses where its world comes from, ticks it and takes it down again.
 * Start launches Init, which does one step per frame and ends by starting ChooseWorldSource; that
 * hands over to a loader or to the builder. When the loading display reports completion, StartGame
 * opens play, while Fail ends a build that went wrong. The choices made before the scene are read
 * from Session(), and Update does nothing until isInitialized is set.
 */
#include "scene/HexWorld.h"

#include <algorithm>
#include <exception>

#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "model/MainThreadDispatcher.h"
#include "net/GameParty.h"
#include "net/Party.h"
#include "net/client/VardoClient.h"
#include "render/art/MapModels.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "scene/Battle.h"
#include "scene/CameraHelper.h"
#include "scene/TerrainChanges.h"
#include "scene/WorldBuilder.h"
#include "scene/WorldPlay.h"
#include "scene/WorldSides.h"
#include "scene/WorldSources.h"
#include "worldgen/IslandPool.h"

namespace tarnwick::vardo {

using namespace shared::hex;
using engine::GameObject;
using shared::net::PartyOfSession;

// Both get this world while it is still being constructed. builder_ is made before hooks_ and
// selection_ exist, so the WorldBuilder constructor may keep the reference but must not reach
// those members through it.
HexWorld::HexWorld()
    : builder_(std::make_unique<WorldBuilder>(*this)), sides_(std::make_unique<WorldSides>(*this)) {}

HexWorld::~HexWorld() {
  // No lower layer may call into a scene that is gone, nor an island worker read its parameters.
  hooks_.Uninstall();
  StopWatchingForCrashes();
  ForgetTerrainChanges(*this);
  shared::hex::IslandPool::Shared().Clear();
  // Cleared only if it still points here, so that a newer scene's registration survives the end of
  // an old one.
  if (instance == this) instance = nullptr;
}

void HexWorld::Start() {
  WatchForCrashes();
  StartCoroutine(Init());
}

// The destructor repeats most of these steps, so each of them must bear being run twice.
void HexWorld::OnDestroy() {
  hooks_.Uninstall();
  StopWatchingForCrashes();
  ForgetTerrainChanges(*this);
  if (instance == this) instance = nullptr;
  if (shared::hex::HexWorld::instance == this) shared::hex::HexWorld::instance = nullptr;
}

// The order of the steps counts: InitWorldParam makes worldParam, which the mountain step and the
// advisor check read without testing it. Frames pass in between, so Update can run on a
// half-prepared scene and relies on its isInitialized test.
engine::Task HexWorld::Init() {
  // Island graphs of every size, for whichever world comes (generated or loaded).
  shared::hex::IslandPool::Shared().Prepare();
  co_await engine::WaitForEndOfFrame();
  // 1
  engine::Screen::SetSleepTimeout(engine::Screen::kNeverSleep);
  shared::net::VardoClient::menuShowing = false;
  if (shared::utils::MainThreadDispatcher::network.dropChatClient)
    shared::utils::MainThreadDispatcher::network.dropChatClient();
  // Set a minute ahead. Update waits for 2 seconds past this time, so if it is set at 10 and left
  // alone, the first automatic end of turn comes at 72.
  onlyAIStartTime = engine::Time::time() + 60.0f;
  instance = this;
  shared::hex::HexWorld::instance = this;
  InstallHooks();
  InitProgressLoading();
  co_await engine::WaitForEndOfFrame();
  // 2
  InitHexWorld(hexSize);
  co_await engine::WaitForEndOfFrame();
  // 3
  InitWorldParam();
  co_await engine::WaitForEndOfFrame();
  // 4
  InitObjects();
  co_await engine::WaitForEndOfFrame();
  // 5
  InitSelector();
  co_await engine::WaitForEndOfFrame();
  // 6
  InitNumVerticesPerMountain();
  co_await engine::WaitForEndOfFrame();
  // 7
  try {
    // A failure here costs only the translations: it is logged and start-up goes on.
    InitTranslation();
  } catch (const std::exception& e) {
    engine::Log::Warning(std::string("World scene: translations not applied: ") + e.what());
  }
  strUnknown = translationManager.GetTranslation("Unknown").value_or("Unknown");
  co_await engine::WaitForEndOfFrame();
  // 8
  // Advisors speak only in a local tutorial the user has not silenced.
  const bool network = Session().netGameLocation != shared::net::NetGameLocationEnum::Standalone;
  if (auto* data = shared::game::GameData::instance)
    if (network || !(worldParam->bTutorial && !Global::advisorsDisabled)) data->DisableAdvisors();
  StartCoroutine(ChooseWorldSource());
}

engine::Task HexWorld::ChooseWorldSource() {
  // The first source that applies wins: a received network game, a saved game (which may be a
  // network party's), a custom map, else a new world.
  WorldLoaders* loaders = Sources().loaders;
  // Starts the given loader for this world. Without registered loaders the world fails with a
  // message instead of calling through a null pointer.
  auto run = [this, loaders](engine::Task (WorldLoaders::*source)(HexWorld&), const char* what) {
    if (!loaders) {
      Fail(std::string("No loader for ") + what + " is registered");
      return;
    }
    StartCoroutine((loaders->*source)(*this));
  };
  if (Session().netFileGame) {
    run(&WorldLoaders::LoadNetGame, "network saved games");
  } else if (!Session().savedGameToLoad.empty()) {
    bool network = false;
    try {
      // With no loaders this stays false, and the missing loader is then reported by run below.
      network = loaders && loaders->IsNetSavedGame(Session().savedGameToLoad);
    } catch (const std::exception& e) {
      // An unreadable file is the loader's to report.
      engine::Log::Warning(std::string("World scene: cannot tell the saved game's kind: ") + e.what());
    }
    if (network) {
      // The path moves over to netFileGame before the other field is cleared. StartGame tests both
      // fields, so the game still counts as a loaded one.
      Session().netFileGame = Session().savedGameToLoad;
      Session().savedGameToLoad.clear();
      run(&WorldLoaders::LoadNetGame, "network saved games");
    } else {
      run(&WorldLoaders::LoadWorld, "saved games");
    }
  } else if (Session().customMapSelected) {
    run(&WorldLoaders::LoadCustomMap, "custom maps");
  } else {
    // Only a newly generated world reaches this branch, so only its parameters are sent as a usage
    // event.
    builder_->InitWater();
    SendAnalyticsWorldParam();
    StartCoroutine(builder_->GenerateWorld());
  }
  co_return;
}

void HexWorld::Update() {
  // Until start-up is through, worldParam may still be null.
  if (!isInitialized || bGameCrashed) return;
  const float now = engine::Time::time();
  if (worldParam->fogOfWar == HexWorldParam::FogOfWarEnum::AnimatedCloud && now > _fogNextAction) {
    // At most ten steps a second of 0.001 each: the texture needs about 100 seconds to move by its
    // full width.
    _fogNextAction = now + 0.1f;
    _fogOffset.x += 0.001f;
    if (fogMaterial) fogMaterial->SetTextureOffset("_MainTex", _fogOffset);
  }
  // The isEndOfTurn test keeps a second end of turn from starting while one is under way.
  if (worldParam->onlyAI && !isEndOfTurn && now - onlyAIStartTime >= 2.0f) Play().EndTurn(*this);
  if (Session().gameState == Global::GameStateEnum::Battle)
    if (auto* battle = gameObject().GetComponent<Battle>()) battle->Step();
}

// Without a turn layer, every world shares this one static fallback. The play pointer is not owned
// here.
WorldPlay& HexWorld::Play() {
  static WorldPlay own;
  return play ? *play : own;
}

// The network is stopped while the current client is still set, and the globals are cleared before
// the menu scene is loaded. The sleep setting undoes the one made in Init.
void HexWorld::QuitGame() {
  if (_camHelper) _camHelper->ReleaseTouchGestures();
  if (Sources().network) Sources().network->StopNetwork();
  shared::net::VardoClient::current = nullptr;
  engine::Screen::SetSleepTimeout(engine::Screen::kSystemSetting);
  Global::ClearVariables();
  scene().LoadScene(Global::mainMenuScene);
}

bool HexWorld::ClickAt(float x, float z) {
  HexData* hex = PixelToHexData(x, z);
  return hex && Play().HexTapped(*this, *hex);
}

void HexWorld::ShowStackedUnits(float x, float z) {
  if (HexData* hex = PixelToHexData(x, z); hex && events) events->StackedUnitsRequested(*hex);
}

void HexWorld::ShowHexTooltip(float screenX, float screenY, const glm::vec3& hit) {
  if (HexData* hex = PixelToHexData(hit.x, hit.z); hex && events)
    events->HexTooltipRequested(screenX, screenY, *hex);
}

void HexWorld::HideTooltipHelper() {
  if (events) events->TooltipHidden();
}

// Null when there is no main camera or the ray hits nothing.
HexData* HexWorld::HexAtScreenPoint(const glm::vec2& screenPoint) const {
  const engine::Camera* camera = engine::Camera::main();
  if (!camera) return nullptr;
  const auto hit = engine::Physics::Raycast(camera->ScreenPointToRay({screenPoint, 0.0f}));
  return hit ? PixelToHexData(hit->point.x, hit->point.z) : nullptr;
}

void HexWorld::InitProgressLoading() {
  GameObject* object = progressLoading
                           ? scene().Instantiate(*progressLoading, glm::vec3(0), glm::quat(1, 0, 0, 0))
                           : scene().CreateGameObject("ProgressLoading");
  _progress = object->GetComponent<LoadingDisplay>();
  if (!_progress) _progress = object->AddComponent<LoadingDisplay>();
  _progress->SetPercent(0);
  _progress->Show(0.0f, std::string());
  // This is how a finished build gets to StartGame.
  _progress->ProgressCompleted.AddListener([this](LoadingDisplay*) { StartGame(); });
}

void HexWorld::StartGame() {
  if (_camHelper) _camHelper->SetEnabled(true);
  builder_->CreateHexEdges();
  // A custom map counts as a new game too, so its players are placed here; both kinds of saved
  // game bring their own.
  const bool newGame = Session().savedGameToLoad.empty() && !Session().netFileGame;
  // Before the players: the name prompt they end with gives this state back when it closes.
  Session().gameState = Global::GameStateEnum::World;
  if (newGame) Play().PlacePlayers(*this);
}

void HexWorld::InitWorldParam() {
  if (!Session().worldParam) Session().worldParam = std::make_unique<HexWorldParam>();
  // A network game plays with the party's parameters; any raised island counts go into that copy.
  const bool network = Session().netGameLocation != shared::net::NetGameLocationEnum::Standalone;
  // A reference, not a copy: what ChooseIslandCounts changes lands in the session's or the party's
  // record. A network game without party parameters falls back to the session's.
  HexWorldParam& param = network && PartyOfSession().party && PartyOfSession().party->worldParam ? *PartyOfSession().party->worldParam
                                                                               : *Session().worldParam;
  WorldBuilder& layout = *builder_;
  layout.randomBiome = !param.isIsland;
  IslandCounts counts;
  layout.isRandom = ChooseIslandCounts(param, counts);
  layout.nbExtraLarge = counts.nbExtraLarge;
  layout.nbLarge = counts.nbLarge;
  layout.nbMedium = counts.nbMedium;
  layout.nbSmall = counts.nbSmall;
  worldWidth = param.worldWidth;
  worldHeight = param.worldHeight;
  // Copied after ChooseIslandCounts, so that this world's own copy has the final counts.
  worldParam = std::make_unique<HexWorldParam>(param);
  // Comparing addresses tells whether the party's record was the one used.
  if (&param != Session().worldParam.get()) {
    // The party's record carries the world alone: the computers' level, the start era and the
    // victory rules are this device's own set-up's.
    const HexWorldParam& own = *Session().worldParam;
    worldParam->difficultyLevel = own.difficultyLevel;
    worldParam->startAge = own.startAge;
    worldParam->victories = own.victories;
    worldParam->victoryTurns = own.victoryTurns;
  }
  // From the default of 50 this gives 100. It multiplies the current value, so running the step
  // twice would double it again.
  if (!param.isUnitsAnimated) _unitMovingSpeed *= 2.0f;
  // The size in hexes, which the fog mesh needs: while it is 0, CreateFogOfWar makes nothing.
  _worldHexWidth = worldWidth * kCellHexes;
  _worldHexHeight = worldHeight * kCellHexes;
}

void HexWorld::InitObjects() {
  _camObj = scene().Find("WorldCamera");
  _camHelper = _camObj ? _camObj->GetComponent<CameraHelper>() : scene().FindObjectOfType<CameraHelper>(true);
  // The handlers capture this world, so the camera helper must not call them once it is gone.
  if (_camHelper) {
    // The camera's taps land on the scene's handlers.
    _camHelper->clickAt = [this](float x, float z) { return ClickAt(x, z); };
    _camHelper->showStackedUnits = [this](float x, float z) { ShowStackedUnits(x, z); };
    _camHelper->showHexTooltip = [this](float sx, float sy, const glm::vec3& hit) {
      ShowHexTooltip(sx, sy, hit);
    };
    _camHelper->hideTooltip = [this] { HideTooltipHelper(); };
  }
  InitRatios();
  art::RegisterMapModels();
  if (landNavalModel.empty()) landNavalModel = art::kLandNavalPath;
  auto group = [this](engine::GameObject*& field, const char* name) {
    // An object that is already set is kept; only missing ones are made.
    if (!field) field = scene().CreateGameObject(name, &transform());
  };
  group(allUnitsObj, "AllUnits");
  group(allCitiesObj, "AllCities");
  group(allResourcesObj, "AllResources");
  group(allImprovements, "AllImprovements");
  InitUrbans();
  InitHexZone();
}

void HexWorld::InitNumVerticesPerMountain() {
  tessellationLevel = worldParam->tessellationLevel;
  numVerticesPerMountain = NumVerticesPerMountain(tessellationLevel);
}

void HexWorld::HideEverything() {
  if (_camObj) _camObj->transform().SetPosition({-10000.0f, 0.0f, 0.0f});
}

// The first reason stands: later calls, and calls after the world is complete, are ignored.
void HexWorld::Fail(std::string reason) {
  if (generationFailed || isInitialized) return;
  generationFailed = true;
  generationError = std::move(reason);
  engine::Log::Error("World generation failed: " + generationError);
  // Nothing is left waiting behind the loading display.
  if (_progress) {
    _progress->shown = false;
    scene().Destroy(&_progress->gameObject());
    // Nulled because the object is being destroyed and the pointer must not be used again.
    _progress = nullptr;
  }
  // Raised last, so listeners find generationFailed and generationError already set.
  GenerationFailed.Invoke(generationError);
}

}  // namespace tarnwick::vardo
