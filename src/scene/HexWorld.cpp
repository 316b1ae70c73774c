#include "scene/HexWorld.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <mutex>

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
#include "render/MeshGen.h"
#include "render/WaterFlow.h"
#include "render/art/MapModels.h"
#include "rules/Player.h"
#include "rules/Unit.h"
#include "scene/Battle.h"
#include "scene/BuildPacer.h"
#include "scene/CameraHelper.h"
#include "scene/TerrainChanges.h"
#include "scene/WorldPlay.h"
#include "scene/WorldSources.h"
#include "worldgen/IslandLine.h"
#include "worldgen/IslandPool.h"

namespace tarnwick::vardo {

using namespace shared::hex;
using engine::GameObject;
using engine::MeshFilter;
using engine::MeshRenderer;
using shared::net::PartyOfSession;

HexWorld::HexWorld() {
  // The world stream starts from the clock; a fixed worldSeed replaces it before the layout.
  _random.seed = static_cast<uint32_t>(engine::WallClock::Now().time_since_epoch().count());
}

HexWorld::~HexWorld() {
  // No lower layer may call into a scene that is gone, nor an island worker read its parameters.
  hooks_.Uninstall();
  StopWatchingForCrashes();
  ForgetTerrainChanges(*this);
  shared::hex::IslandPool::Shared().Clear();
  if (instance == this) instance = nullptr;
}

void HexWorld::Start() {
  WatchForCrashes();
  StartCoroutine(Init());
}

void HexWorld::OnDestroy() {
  hooks_.Uninstall();
  StopWatchingForCrashes();
  ForgetTerrainChanges(*this);
  if (instance == this) instance = nullptr;
  if (shared::hex::HexWorld::instance == this) shared::hex::HexWorld::instance = nullptr;
}

engine::Task HexWorld::Init() {
  // Island graphs of every size, for whichever world comes (generated or loaded).
  shared::hex::IslandPool::Shared().Prepare();
  co_await engine::WaitForEndOfFrame();
  // 1
  engine::Screen::SetSleepTimeout(engine::Screen::kNeverSleep);
  Global::mainMenu = nullptr;
  if (Global::vardoChatClient && shared::utils::MainThreadDispatcher::network.dropChatClient)
    shared::utils::MainThreadDispatcher::network.dropChatClient();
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
      network = loaders && loaders->IsNetSavedGame(Session().savedGameToLoad);
    } catch (const std::exception& e) {
      // An unreadable file is the loader's to report.
      engine::Log::Warning(std::string("World scene: cannot tell the saved game's kind: ") + e.what());
    }
    if (network) {
      Session().netFileGame = Session().savedGameToLoad;
      Session().savedGameToLoad.clear();
      run(&WorldLoaders::LoadNetGame, "network saved games");
    } else {
      run(&WorldLoaders::LoadWorld, "saved games");
    }
  } else if (Session().customMapSelected) {
    run(&WorldLoaders::LoadCustomMap, "custom maps");
  } else {
    InitWater();
    SendAnalyticsWorldParam();
    StartCoroutine(GenerateWorld());
  }
  co_return;
}

void HexWorld::Update() {
  if (!isInitialized || bGameCrashed) return;
  const float now = engine::Time::time();
  if (worldParam->fogOfWar == HexWorldParam::FogOfWarEnum::AnimatedCloud && now > _fogNextAction) {
    _fogNextAction = now + 0.1f;
    _fogOffset.x += 0.001f;
    if (fogMaterial) fogMaterial->SetTextureOffset("_MainTex", _fogOffset);
  }
  if (worldParam->onlyAI && !isEndOfTurn && now - onlyAIStartTime >= 2.0f) Play().EndTurn(*this);
  if (Session().gameState == Global::GameStateEnum::Battle)
    if (auto* battle = gameObject().GetComponent<Battle>()) battle->Step();
}

WorldPlay& HexWorld::Play() {
  static WorldPlay own;
  return play ? *play : own;
}

void HexWorld::QuitGame() {
  if (_camHelper) _camHelper->ReleaseTouchGestures();
  if ((Global::vardoClient || Global::vardoServer) && Sources().network) Sources().network->StopNetwork();
  Global::vardoClient = nullptr;
  Global::vardoServer = nullptr;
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
  _progress->ProgressCompleted.AddListener([this](LoadingDisplay*) { StartGame(); });
}

void HexWorld::StartGame() {
  if (_camHelper) _camHelper->SetEnabled(true);
  CreateHexEdges();
  const bool newGame = Session().savedGameToLoad.empty() && !Session().netFileGame;
  // Before the players: the name prompt they end with gives this state back when it closes.
  Session().gameState = Global::GameStateEnum::World;
  if (newGame) Play().PlacePlayers(*this);
}

void HexWorld::InitWorldParam() {
  if (!Session().worldParam) Session().worldParam = std::make_unique<HexWorldParam>();
  // A network game plays with the party's parameters; any raised island counts go into that copy.
  const bool network = Session().netGameLocation != shared::net::NetGameLocationEnum::Standalone;
  HexWorldParam& param = network && PartyOfSession().party && PartyOfSession().party->worldParam ? *PartyOfSession().party->worldParam
                                                                               : *Session().worldParam;
  randomBiome = !param.isIsland;
  IslandCounts counts;
  isRandom = ChooseIslandCounts(param, counts);
  nbExtraLarge = counts.nbExtraLarge;
  nbLarge = counts.nbLarge;
  nbMedium = counts.nbMedium;
  nbSmall = counts.nbSmall;
  worldWidth = param.worldWidth;
  worldHeight = param.worldHeight;
  worldParam = std::make_unique<HexWorldParam>(param);
  if (!param.isUnitsAnimated) _unitMovingSpeed *= 2.0f;
  _worldHexWidth = worldWidth * kCellHexes;
  _worldHexHeight = worldHeight * kCellHexes;
}

void HexWorld::InitObjects() {
  _camObj = scene().Find("WorldCamera");
  _camHelper = _camObj ? _camObj->GetComponent<CameraHelper>() : scene().FindObjectOfType<CameraHelper>(true);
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

void HexWorld::Fail(std::string reason) {
  if (generationFailed || isInitialized) return;
  generationFailed = true;
  generationError = std::move(reason);
  engine::Log::Error("World generation failed: " + generationError);
  // Nothing is left waiting behind the loading display.
  if (_progress) {
    _progress->shown = false;
    scene().Destroy(&_progress->gameObject());
    _progress = nullptr;
  }
  GenerationFailed.Invoke(generationError);
}

void HexWorld::Advance() {
  current_ += step_;
  if (!_progress) return;
  // The display raises its completion on every call at 100; the game starts only once.
  if (current_ >= 100.0f) {
    if (completed_) return;
    completed_ = true;
  }
  _progress->SetPercent(current_);
}

int HexWorld::riverCount() const {
  int n = 0;
  for (const HexIsland* island : islands_) n += static_cast<int>(island->riverHexes.size());
  return n;
}

void HexWorld::FillTerrainWorld() {
  terrainWorld.param = worldParam.get();
  terrainWorld.gameData = shared::game::GameData::instance;
  terrainWorld.hooks = sceneHooks();
  terrainWorld.tessellationLevel = tessellationLevel;
  terrainWorld.worldHexWidth = worldHexWidth();
  terrainWorld.worldHexHeight = worldHexHeight();
  terrainWorld.coast = coastObject;
  terrainWorld.isDebug = isDebug;
}

std::shared_ptr<engine::Mesh> HexWorld::BuildTerrain(HexIsland& island) {
  FillTerrainWorld();
  return generateBeach ? GenerateMapWithBeach(*island.hexMap, island.gameObject(), &island, terrainWorld)
                       : GenerateMap(*island.hexMap, island.gameObject(), &island, terrainWorld);
}

void HexWorld::BuildRiverRibbon(GameObject& river, const std::vector<glm::vec3>& points,
                                const std::vector<float>& widths) {
  if (points.empty()) return;
  auto* ribbon = river.GetComponent<MeshGen>();
  if (!ribbon) {
    // A plain river object: the ribbon's mesh needs a holder to outlive the builder.
    if (!river.GetComponent<MeshFilter>()) river.AddComponent<MeshFilter>();
    if (!river.GetComponent<MeshRenderer>()) river.AddComponent<MeshRenderer>();
    ribbon = river.AddComponent<MeshGen>();
  }
  // The control points as plain data: the ribbon is frozen once the island is done, so scene
  // objects for them would only be made to be destroyed. Each starts unturned, as an appended
  // point of the chain would; the first keeps the full width.
  RibbonPointList list;
  const glm::vec3 origin = river.transform().position();
  list.points.reserve(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    RibbonControlPoint point;
    point.position = points[i] - origin;
    if (i > 0) point.scale = {i < widths.size() ? widths[i] : 1.0f, 1.0f, 1.0f};
    list.points.push_back(point);
  }
  ribbon->GenerateMesh(list);
  if (auto* flow = river.GetComponent<WaterFlow>()) flow->SetEnabled(true);
}

void HexWorld::FreezeRiverRibbon(GameObject& river) {
  if (auto* ribbon = river.GetComponent<MeshGen>()) scene().DestroyImmediate(ribbon);
}

bool HexWorld::AddIslandsFromLines(const std::vector<std::string>& section, std::string& error) {
  const auto lines = ReadIslandSection(section, worldHexWidth(), worldHexHeight(), error);
  if (!lines) {
    engine::Log::Error(error);
    return false;
  }
  for (const IslandLine& line : *lines) {
    GameObject* object =
        AddIsland(line.offset.x, line.offset.y, line.hexOffset.x, line.hexOffset.y, line.size);
    auto* island = object->GetComponent<HexIsland>();
    island->hexMap = MakeMap(line, this, island);
    island->seed = island->hexMap->_seed;
    island->islandSeed = island->hexMap->_islandSeed;
  }
  return true;
}

namespace {

// The outline grid depends on the world's measures alone and nothing changes it once built, so
// the last one made serves the next world of the same measures (a load after a game) as well.
struct KeptGrid {
  std::mutex mutex;
  std::shared_ptr<HexGrid> grid;
};
KeptGrid& LastGrid() {
  static KeptGrid kept;
  return kept;
}

std::shared_ptr<HexGrid> GridFor(int width, int height, float tileSize, bool build) {
  KeptGrid& kept = LastGrid();
  {
    std::lock_guard lock(kept.mutex);
    const HexGrid* g = kept.grid.get();
    if (g && g->width() == width && g->height() == height && g->tile_s() == tileSize) return kept.grid;
  }
  if (!build) return nullptr;
  auto grid = std::make_shared<HexGrid>(width, height, 15.0f, true, tileSize);
  std::lock_guard lock(kept.mutex);
  kept.grid = grid;
  return grid;
}

}  // namespace

void HexWorld::StartHexGridAhead() {
  if (hexGridAhead_.valid() || hexGrid_) return;
  if ((hexGrid_ = GridFor(worldHexWidth(), worldHexHeight(), hexSize, false))) return;
  if (shared::hex::IslandPool::Threads() <= 0) return;
  hexGridAhead_ = std::async(std::launch::async, [w = worldHexWidth(), h = worldHexHeight(), s = hexSize] {
    return GridFor(w, h, s, true);
  });
}

void HexWorld::BuildHexGrid() {
  if (hexGridAhead_.valid()) hexGrid_ = hexGridAhead_.get();
  if (!hexGrid_ || hexGrid_->width() != worldHexWidth() || hexGrid_->height() != worldHexHeight() ||
      hexGrid_->tile_s() != hexSize)
    hexGrid_ = GridFor(worldHexWidth(), worldHexHeight(), hexSize, true);
  _hexGrid = hexGrid_.get();
}

GameObject* HexWorld::NewIslandObject(float x, float z) {
  const GameObject* templ = worldParam->bumpMapping && islandBumpObject ? islandBumpObject : islandObject;
  GameObject* object = templ ? scene().Instantiate(*templ, {x, 0.0f, z}, glm::quat(1, 0, 0, 0), &transform())
                             : scene().CreateGameObject("Island", &transform());
  if (!templ) object->transform().SetPosition({x, 0.0f, z});
  auto* island = object->GetComponent<HexIsland>();
  if (!island) island = object->AddComponent<HexIsland>();
  auto* rivers = object->GetComponentInChildren<shared::geom::Rivers>(true);
  if (!rivers)
    rivers = scene().CreateGameObject("Rivers", &object->transform())->AddComponent<shared::geom::Rivers>();
  rivers->builders = this;
  island->rivers = rivers;
  island->builders = this;
  island->hexSize = _tile_s;
  island->hexWorld = this;
  island->randiomBiome = randomBiome;
  return object;
}

GameObject* HexWorld::AddIsland(float x, float z, int xStart, int yStart, HexMapSizeEnum size) {
  GameObject* object = NewIslandObject(x, z);
  auto* island = object->GetComponent<HexIsland>();
  island->offset = {x, z};
  island->hexOffset = HexPoint(xStart, yStart);
  island->seed = _random.NextInt();
  island->islandSeed = _random.NextInt();
  island->islandShape = _random.NextIntRange(1, 2) == 1 ? HexMapShapeEnum::Perlin : HexMapShapeEnum::Radial;
  island->islandFactor = island->islandShape == HexMapShapeEnum::Perlin ? 0.35f : 1.07f;
  island->islandSize = size;
  island->mapTiles.clear();
  return object;
}

void HexWorld::ResizeCoast() {
  if (!coast) return;
  coastObject = scene().Instantiate(*coast, glm::vec3(0), glm::quat(1, 0, 0, 0));
  if (auto* r = coastObject->GetComponent<MeshRenderer>()) {
    const float w = r->bounds().size().x;
    if (w > 0) coastObject->transform().SetLocalScale(1.0f / (w / _tile_s));
  }
}

void HexWorld::FillOcean() {
  oceanMap_ =
      std::make_unique<HexMap>(_tile_s, glm::vec2(0.0f), HexPoint(0, 0), this, 0u, 0u,
                               HexMapShapeEnum::Square, 0.0f, HexMapSizeEnum::Nothing, nullptr, false);
  oceanMap_->ptHexes.assign(static_cast<size_t>(worldHexWidth()),
                            std::vector<std::shared_ptr<HexData>>(static_cast<size_t>(worldHexHeight())));
  for (int y = 0; y < worldHexHeight(); ++y)
    for (int x = 0; x < worldHexWidth(); ++x) {
      auto& cell = _hexes[static_cast<size_t>(x)][static_cast<size_t>(y)];
      if (cell) continue;
      cell = std::make_shared<HexData>(x, y, oceanMap_.get(), HexTypeEnum::SevenVertices, BiomeEnum::Ocean);
      oceanMap_->ptHexes[static_cast<size_t>(x)][static_cast<size_t>(y)] = cell;
    }
}

bool HexWorld::TakeIsland(HexIsland& island) {
  if (!island.built || !island.hexMap) return false;
  HexMap& map = *island.hexMap;
  islands_.push_back(&island);
  maps.push_back(&map);
  if (foamPainter_) foamPainter_->Add(map);
  // A map that stepped down a size after its retries is smaller than its block.
  for (size_t i = 0; i < map.ptHexes.size(); ++i)
    for (size_t j = 0; j < map.ptHexes[i].size(); ++j) {
      const int wx = map.hexOffset.x + static_cast<int>(i), wy = map.hexOffset.y + static_cast<int>(j);
      if (map.ptHexes[i][j] && wx >= 0 && wy >= 0 && wx < worldHexWidth() && wy < worldHexHeight())
        _hexes[static_cast<size_t>(wx)][static_cast<size_t>(wy)] = map.ptHexes[i][j];
    }
  return true;
}

void HexWorld::LinkRow(int y) {
  for (int x = 0; x < worldHexWidth(); ++x)
    if (auto& hex = _hexes[static_cast<size_t>(x)][static_cast<size_t>(y)]) hex->SetNeightbors();
}

void HexWorld::DrainLakesRow(int y) {
  for (int x = 0; x < worldHexWidth(); ++x) {
    HexData* hex = _hexes[static_cast<size_t>(x)][static_cast<size_t>(y)].get();
    if (!hex || hex->biome != BiomeEnum::Lake) continue;
    for (HexData* n : hex->neighbors)
      if (n && n->biome == BiomeEnum::Ocean) {
        hex->biome = BiomeEnum::Ocean;
        break;
      }
  }
}

engine::Task HexWorld::LinkRiversAndFoam(std::function<void()> advance) {
  const BuildPacer pacer;
  // The outline grid and the foam on workers while the rows are linked, unless the new world's
  // generation started them already: both depend on what stands now alone.
  if (shared::hex::IslandPool::Threads() > 0) {
    StartHexGridAhead();
    if (!foamAhead_.valid()) StartMapFoam();
  }
  for (int y = 0; y < worldHexHeight(); ++y) {
    LinkRow(y);
    advance();
    co_await pacer.Step();
  }
  // Lakes that touch the ocean drain, in scan order only.
  for (int y = 0; y < worldHexHeight(); ++y) {
    DrainLakesRow(y);
    advance();
    co_await pacer.Step();
  }
  for (HexIsland* island : islands_) {
    island->CreateRivers();
    island->hexMap->ClearVariables();
    if (island->rivers) island->rivers->Clean();
    co_await pacer.Step();
  }
  BuildHexGrid();
  advance();
  co_await pacer.Step();
  GenerateMapFoam();
  advance();
  co_await pacer.Step();
}

engine::Task HexWorld::GenerateWorld() {
  // 1: the layout.
  if (worldWidth != worldHeight || (worldWidth != 8 && worldWidth != 12 && worldWidth != 16)) {
    Fail("A world is 8, 12 or 16 cells a side, not " + std::to_string(worldWidth) + " x " +
         std::to_string(worldHeight));
    co_return;
  }
  if (worldSeed) {
    _random.seed = *worldSeed;
  } else {
    // The low 32 bits of the local time in 100-nanosecond ticks.
    const auto ticks = std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10000000>>>(
        engine::WallClock::Now().time_since_epoch());
    _random.seed = static_cast<uint32_t>(static_cast<uint64_t>(ticks.count()));
  }
  if (auto* data = shared::game::GameData::instance) data->InitResourceRarity(*worldParam);
  ResizeCoast();
  const float Wc = _tile_w * static_cast<float>(kCellHexes);
  const float Hc = _tile_s * static_cast<float>(3 * kCellHexes + 1) * 0.5f - _tile_s * 0.5f;
  InitGrid(kCellHexes * worldWidth, worldHeight * kCellHexes);
  SetMinMaxCamera();
  HideEverything();
  const int N = worldWidth;
  _mapDone.assign(static_cast<size_t>(N), std::vector<bool>(static_cast<size_t>(N), false));
  PrepareForestAndJungleTextures();
  WorldLayout layout(N, _random);
  layout.nbRetry = nbRetry;
  int h;
  if (isGrid) {
    h = layout.GenerateGrid();
    isDebug = true;
  } else if (isDebug) {
    h = layout.GenerateDebug();
  } else if (isRandom) {
    h = layout.GenerateRandom();
  } else {
    h = layout.GenerateCustom({nbExtraLarge, nbLarge, nbMedium, nbSmall});
  }
  _mapSizes = layout._mapSizes;
  if (h <= 0) {
    Fail("No island fits the world's layout");
    co_return;
  }
  // Island maps are built ahead on worker threads; each island takes its own as it starts.
  shared::hex::IslandPool::Shared().Start(
      this, shared::hex::IslandPool::Plan(_mapSizes, _random, randomBiome, _tile_s),
      generateBeach ? &shared::hex::PrepareBeachHexRecords : nullptr);
  StartHexGridAhead();
  StartFoamPainter();
  const bool fog = worldParam->useFogOfWar;
  step_ = 100.0f / static_cast<float>(h + (fog ? 1 : 0) + 2 * worldHexWidth() + 3);
  current_ = 0;
  co_await engine::NextFrame();

  try {
    // 2: the islands, in batches: each builds itself when its object starts, in the next frame.
    // The cells they take are found first, in scan order.
    struct Cell {
      int x, y;
      HexMapSizeEnum size;
    };
    std::vector<Cell> cells;
    for (int y = 0; y < N; ++y)
      for (int x = 0; x < N; ++x) {
        if (_mapDone[static_cast<size_t>(x)][static_cast<size_t>(y)]) continue;
        const HexMapSizeEnum v = _mapSizes[static_cast<size_t>(x)][static_cast<size_t>(y)];
        if (v == HexMapSizeEnum::Nothing) {
          _mapDone[static_cast<size_t>(x)][static_cast<size_t>(y)] = true;
          continue;
        }
        const int s = BlockCells(v);
        if (s == 0) continue;
        for (int j = 0; j < s; ++j)
          for (int i = 0; i < s; ++i)
            _mapDone[static_cast<size_t>(std::min(x + i, N - 1))]
                    [static_cast<size_t>(std::min(y + j, N - 1))] = true;
        cells.push_back({x, y, v});
      }
    BuildPacer pacer;
    co_await AddInBatches(
        pacer, cells.size(),
        [&](size_t i) {
          const Cell& c = cells[i];
          GameObject* object = AddIsland(Wc * static_cast<float>(c.x), Hc * static_cast<float>(c.y),
                                         c.x * kCellHexes, c.y * kCellHexes, c.size);
          Advance();
          return object;
        },
        [&](size_t i, GameObject* object) {
          auto* island = object && !object->destroyed() ? object->GetComponent<HexIsland>() : nullptr;
          if (!island || !TakeIsland(*island))
            engine::Log::Warning("World generation: the island at cell " + std::to_string(cells[i].x) + ", " +
                                 std::to_string(cells[i].y) + " has no terrain");
        });
    StartMapFoam();
    co_await pacer.Step();

    // 3: river objects left from the islands' own start.
    for (HexIsland* island : islands_) {
      if (island->rivers) island->rivers->Clean();
      co_await pacer.Step();
    }

    // 4: ocean around the islands.
    FillOcean();
    if (fog) {
      CreateFogOfWar();
      Advance();
      co_await pacer.Step();
    } else {
      for (auto& column : _hexes)
        for (auto& hex : column) hex->visibility = HexVisibility::Visible;
    }

    // 5-9: neighbours, drained lakes, rivers, outline grid and foam; 10: the last advance.
    co_await LinkRiversAndFoam([this] { Advance(); });
    Advance();
    co_await pacer.Step();
    // 11
    if (_progress && !completed_ && _progress->percent < 100.0f) {
      completed_ = true;
      _progress->SetPercent(100.0f);
    }
    co_await engine::NextFrame();
  } catch (const std::exception& e) {
    Fail(e.what());
    co_return;
  }
  // 12
  if (_progress) {
    scene().Destroy(&_progress->gameObject());
    _progress = nullptr;
  }
  if (fog && _camObj)
    if (auto* camera = _camObj->GetComponent<CameraHelper>(); camera && camera->fogOfWarCamera)
      camera->fogOfWarCamera->SetActive(true);
  isInitialized = true;
}

}  // namespace tarnwick::vardo
