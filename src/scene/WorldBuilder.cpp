#include "scene/WorldBuilder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <thread>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "model/GameData.h"
#include "model/HexPathFinder.h"
#include "render/MeshGen.h"
#include "render/WaterFlow.h"
#include "scene/BuildPacer.h"
#include "scene/CameraHelper.h"
#include "scene/HexWorld.h"
#include "worldgen/IslandLine.h"
#include "worldgen/IslandPool.h"

namespace tarnwick::vardo {

using namespace shared::hex;
using engine::GameObject;
using engine::MeshFilter;
using engine::MeshRenderer;

WorldBuilder::WorldBuilder(HexWorld& world) : world_(world) {
  // The world stream starts from the clock; a fixed worldSeed replaces it before the layout.
  _random.seed = static_cast<uint32_t>(engine::WallClock::Now().time_since_epoch().count());
}

WorldBuilder::~WorldBuilder() { ShareTerrainAheadInputs(&world_, std::nullopt); }

void WorldBuilder::ShareTerrainInputs() {
  FillTerrainWorld();
  ShareTerrainAheadInputs(&world_, TerrainAheadInputs{terrainWorld.tessellationLevel, terrainWorld.mountainHeight,
                                                      terrainWorld.hillHeight, terrainWorld.gameData,
                                                      terrainWorld.param});
}

// Adds one equal step to the progress. The sum grows even without a display, and since it is a
// float sum it can end just short of 100, which GenerateWorld makes up for at its end.
void WorldBuilder::Advance() {
  current_ += step_;
  if (!world_._progress) return;
  // The display raises its completion on every call at 100; the game starts only once.
  if (current_ >= 100.0f) {
    if (completed_) return;
    completed_ = true;
  }
  world_._progress->SetPercent(current_);
}

// Adds up the river hexes of the islands accepted by TakeIsland, counting afresh on each call.
int WorldBuilder::riverCount() const {
  int n = 0;
  for (const HexIsland* island : islands_) n += static_cast<int>(island->riverHexes.size());
  return n;
}

// Copies the world's present settings into the structure the terrain generators read. It holds a
// plain pointer to the parameters and does not keep them alive.
void WorldBuilder::FillTerrainWorld() {
  terrainWorld.param = world_.worldParam.get();
  terrainWorld.gameData = shared::game::GameData::instance;
  terrainWorld.hooks = world_.sceneHooks();
  terrainWorld.tessellationLevel = world_.tessellationLevel;
  terrainWorld.worldHexWidth = world_.worldHexWidth();
  terrainWorld.worldHexHeight = world_.worldHexHeight();
  terrainWorld.coast = coastObject;
  terrainWorld.isDebug = world_.isDebug;
}

// The settings are refilled before each build, so a change of tessellation or coast object since
// the last island is picked up. The island's hexMap must be set, as it is dereferenced unchecked.
std::shared_ptr<engine::Mesh> WorldBuilder::BuildTerrain(HexIsland& island) {
  FillTerrainWorld();
  return world_.generateBeach
             ? GenerateMapWithBeach(*island.hexMap, island.gameObject(), &island, terrainWorld)
             : GenerateMap(*island.hexMap, island.gameObject(), &island, terrainWorld);
}

void WorldBuilder::BuildRiverRibbon(GameObject& river, const std::vector<glm::vec3>& points,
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
  if (holdRibbons_) {
    heldRibbons_.push_back({&river, ribbon, *ribbon, std::move(list), ribbon->xRelative, {}});
    return;
  }
  ribbon->GenerateMesh(list);
  if (auto* flow = river.GetComponent<WaterFlow>()) flow->SetEnabled(true);
}

namespace {
// `work(t)` for every t below `threads` (at least one), each on its own thread, this one taking 0.
template <typename Work>
void OnThreads(size_t threads, const Work& work) {
  std::vector<std::thread> workers;
  workers.reserve(threads > 1 ? threads - 1 : 0);
  for (size_t t = 1; t < threads; ++t) workers.emplace_back([&work, t] { work(t); });
  work(0);
  for (std::thread& t : workers) t.join();
}
}  // namespace

void WorldBuilder::BuildHeldRibbons() {
  holdRibbons_ = false;
  std::vector<HeldRibbon> held = std::move(heldRibbons_);
  heldRibbons_.clear();
  const auto build = [&held](size_t from, size_t step) {
    for (size_t i = from; i < held.size(); i += step) {
      HeldRibbon& r = held[i];
      if (r.settings.subdivision > 0) r.build = BuildRibbon(r.settings, r.points, &r.xRelative);
    }
  };
  const size_t threads = std::max<size_t>(
      std::min(static_cast<size_t>(std::max(shared::hex::IslandPool::Threads(), 1)), (held.size() + 7) / 8), 1);
  OnThreads(threads, [&build, threads](size_t t) { build(t, threads); });
  // Taken in the order the rivers were laid out.
  for (HeldRibbon& r : held) {
    if (!r.river || r.river->destroyed() || !r.ribbon) continue;
    r.ribbon->TakeBuild(std::move(r.build), r.xRelative);
    if (auto* flow = r.river->GetComponent<WaterFlow>()) flow->SetEnabled(true);
  }
}

// Removes just the generator; the filter and renderer stay on the object. A later BuildRiverRibbon
// on the same river would add a new generator.
void WorldBuilder::FreezeRiverRibbon(GameObject& river) {
  if (auto* ribbon = river.GetComponent<MeshGen>()) world_.scene().DestroyImmediate(ribbon);
}

bool WorldBuilder::AddIslandsFromLines(const std::vector<std::string>& section, std::string& error) {
  const auto lines = ReadIslandSection(section, world_.worldHexWidth(), world_.worldHexHeight(), error);
  if (!lines) {
    engine::Log::Error(error);
    return false;
  }
  for (const IslandLine& line : *lines) AddIslandFromLine(line);
  return true;
}

GameObject* WorldBuilder::AddIslandFromLine(const IslandLine& line) {
  GameObject* object = AddIsland(line.offset.x, line.offset.y, line.hexOffset.x, line.hexOffset.y, line.size);
  auto* island = object->GetComponent<HexIsland>();
  island->hexMap = MakeMap(line, &world_, island);
  island->seed = island->hexMap->_seed;
  island->islandSeed = island->hexMap->_islandSeed;
  return object;
}

namespace {

// The outline grid depends on the world's measures alone and nothing changes it once built, so
// the last one made serves the next world of the same measures (a load after a game) as well.
struct KeptGrid {
  // Guards the pointer, because GridFor can run on a worker and on the calling thread at once.
  std::mutex mutex;
  std::shared_ptr<HexGrid> grid;
};
KeptGrid& LastGrid() {
  static KeptGrid kept;
  return kept;
}

// Returns the kept grid if width, height and tile size are all equal, otherwise builds one. With
// build false it only looks and returns null when nothing matches.
std::shared_ptr<HexGrid> GridFor(int width, int height, float tileSize, bool build) {
  KeptGrid& kept = LastGrid();
  {
    std::lock_guard lock(kept.mutex);
    const HexGrid* g = kept.grid.get();
    if (g && g->width() == width && g->height() == height && g->tile_s() == tileSize) return kept.grid;
  }
  if (!build) return nullptr;
  // Built outside the lock so that a long build does not hold up another lookup. Two threads may
  // then both build; the later one is kept, and each caller still owns its own result.
  auto grid = std::make_shared<HexGrid>(width, height, 15.0f, true, tileSize);
  std::lock_guard lock(kept.mutex);
  kept.grid = grid;
  return grid;
}

}  // namespace

// Can be called repeatedly: it returns if a build is under way or a grid is already held. Without
// worker threads the build is left to BuildHexGrid.
void WorldBuilder::StartHexGridAhead() {
  if (hexGridAhead_.valid() || hexGrid_) return;
  if ((hexGrid_ = GridFor(world_.worldHexWidth(), world_.worldHexHeight(), world_.hexSize, false))) return;
  if (shared::hex::IslandPool::Threads() <= 0) return;
  // The measures are captured by value, so the worker never reads the builder or the world.
  hexGridAhead_ = std::async(std::launch::async, [w = world_.worldHexWidth(), h = world_.worldHexHeight(),
                                                  s = world_.hexSize] { return GridFor(w, h, s, true); });
}

void WorldBuilder::BuildHexGrid() {
  // Waits for the worker if it is still busy, and rethrows an exception it ended with.
  if (hexGridAhead_.valid()) hexGrid_ = hexGridAhead_.get();
  // The measures are compared again, so a grid held from a world of another size is replaced.
  if (!hexGrid_ || hexGrid_->width() != world_.worldHexWidth() ||
      hexGrid_->height() != world_.worldHexHeight() || hexGrid_->tile_s() != world_.hexSize)
    hexGrid_ = GridFor(world_.worldHexWidth(), world_.worldHexHeight(), world_.hexSize, true);
  // The world gets a plain pointer; hexGrid_ is what keeps the grid alive for it.
  world_._hexGrid = hexGrid_.get();
}

// Uses the bump template if bump mapping is on and that template exists, else the plain one. With
// no template it makes a bare object and adds the island and rivers components itself.
GameObject* WorldBuilder::NewIslandObject(float x, float z) {
  const GameObject* templ =
      world_.worldParam->bumpMapping && islandBumpObject ? islandBumpObject : islandObject;
  GameObject* object =
      templ ? world_.scene().Instantiate(*templ, {x, 0.0f, z}, glm::quat(1, 0, 0, 0), &world_.transform())
            : world_.scene().CreateGameObject("Island", &world_.transform());
  if (!templ) object->transform().SetPosition({x, 0.0f, z});
  auto* island = object->GetComponent<HexIsland>();
  if (!island) island = object->AddComponent<HexIsland>();
  auto* rivers = object->GetComponentInChildren<shared::geom::Rivers>(true);
  if (!rivers)
    rivers =
        world_.scene().CreateGameObject("Rivers", &object->transform())->AddComponent<shared::geom::Rivers>();
  // Rivers and island both point back to this builder, so it must outlive their use of it.
  rivers->builders = this;
  island->rivers = rivers;
  island->builders = this;
  island->hexSize = world_._tile_s;
  island->hexWorld = &world_;
  island->randiomBiome = randomBiome;
  return object;
}

GameObject* WorldBuilder::AddIsland(float x, float z, int xStart, int yStart, HexMapSizeEnum size) {
  GameObject* object = NewIslandObject(x, z);
  auto* island = object->GetComponent<HexIsland>();
  island->offset = {x, z};
  island->hexOffset = HexPoint(xStart, yStart);
  // Three draws per island in a fixed order: seed, island seed, shape. Reordering them, or adding
  // one, would give a different world for the same worldSeed.
  island->seed = _random.NextInt();
  island->islandSeed = _random.NextInt();
  island->islandShape = _random.NextIntRange(1, 2) == 1 ? HexMapShapeEnum::Perlin : HexMapShapeEnum::Radial;
  // The factor belongs to the shape, so the two must be changed together.
  island->islandFactor = island->islandShape == HexMapShapeEnum::Perlin ? 0.35f : 1.07f;
  island->islandSize = size;
  island->mapTiles.clear();
  return object;
}

void WorldBuilder::ResizeCoast() {
  if (!coast) return;
  coastObject = world_.scene().Instantiate(*coast, glm::vec3(0), glm::quat(1, 0, 0, 0));
  if (auto* r = coastObject->GetComponent<MeshRenderer>()) {
    const float w = r->bounds().size().x;
    if (w > 0) coastObject->transform().SetLocalScale(1.0f / (w / world_._tile_s));
  }
  // A pattern for the builder to copy, not a piece of any coast.
  coastObject->SetActive(false);
}

// One map spanning the whole world owns the ocean hexes. Each hex keeps a pointer to it, so
// oceanMap_ must live as long as they do.
void WorldBuilder::FillOcean() {
  oceanMap_ =
      std::make_unique<HexMap>(world_._tile_s, glm::vec2(0.0f), HexPoint(0, 0), &world_, 0u, 0u,
                               HexMapShapeEnum::Square, 0.0f, HexMapSizeEnum::Nothing, nullptr, false);
  oceanMap_->ptHexes.assign(
      static_cast<size_t>(world_.worldHexWidth()),
      std::vector<std::shared_ptr<HexData>>(static_cast<size_t>(world_.worldHexHeight())));
  for (int y = 0; y < world_.worldHexHeight(); ++y)
    for (int x = 0; x < world_.worldHexWidth(); ++x) {
      auto& cell = world_._hexes[static_cast<size_t>(x)][static_cast<size_t>(y)];
      // An island's hex stays, and the ocean map's entry at that place remains null.
      if (cell) continue;
      cell = std::make_shared<HexData>(x, y, oceanMap_.get(), HexTypeEnum::SevenVertices, BiomeEnum::Ocean);
      oceanMap_->ptHexes[static_cast<size_t>(x)][static_cast<size_t>(y)] = cell;
    }
}

// Enters a finished island in the lists and the world grid. An island without terrain is refused,
// and its cells stay empty until FillOcean takes them.
bool WorldBuilder::TakeIsland(HexIsland& island) {
  if (!island.built || !island.hexMap) return false;
  HexMap& map = *island.hexMap;
  islands_.push_back(&island);
  world_.maps.push_back(&map);
  if (foamPainter_) foamPainter_->Add(map);
  // A map that stepped down a size after its retries is smaller than its block.
  for (size_t i = 0; i < map.ptHexes.size(); ++i)
    for (size_t j = 0; j < map.ptHexes[i].size(); ++j) {
      // Map indices become world indices by adding the island's offset: entry (3, 5) of a map at
      // (40, 20) lands at (43, 25). Empty entries and places outside the world are skipped.
      const int wx = map.hexOffset.x + static_cast<int>(i), wy = map.hexOffset.y + static_cast<int>(j);
      if (map.ptHexes[i][j] && wx >= 0 && wy >= 0 && wx < world_.worldHexWidth() &&
          wy < world_.worldHexHeight())
        world_._hexes[static_cast<size_t>(wx)][static_cast<size_t>(wy)] = map.ptHexes[i][j];
    }
  return true;
}

bool WorldBuilder::LinkRowQuietly(int y, std::vector<HexData*>* lakes) {
  bool changed = false;
  for (int x = 0; x < world_.worldHexWidth(); ++x)
    if (HexData* hex = world_._hexes[static_cast<size_t>(x)][static_cast<size_t>(y)].get()) {
      changed = hex->LinkNeighborsQuietly() || changed;
      if (lakes && hex->biome == BiomeEnum::Lake) lakes->push_back(hex);
    }
  return changed;
}

void WorldBuilder::LinkRow(int y) {
  if (LinkRowQuietly(y, nullptr)) pathfinding::HexPathFinder::TerrainChanged();
}

void WorldBuilder::LinkRowsOnWorkers() {
  const int height = world_.worldHexHeight();
  // Each row's lakes as the scan meets them, for the drain that follows; a row is one band's.
  lakeRows_.assign(static_cast<size_t>(std::max(height, 0)), {});
  const int bands = std::clamp(shared::hex::IslandPool::Threads(), 1, std::max(height / 16, 1));
  // The path finder is told once: every band bumping one shared counter per hex only fights over it.
  std::atomic<bool> changed = false;
  const auto band = [this, height, &changed](int from, int to) {
    bool any = false;
    for (int y = from; y < to; ++y) any = LinkRowQuietly(y, &lakeRows_[static_cast<size_t>(y)]) || any;
    if (any) changed.store(true, std::memory_order_relaxed);
  };
  OnThreads(static_cast<size_t>(bands), [&band, height, bands](size_t b) {
    const int i = static_cast<int>(b);
    band(height * i / bands, height * (i + 1) / bands);
  });
  if (changed.load()) pathfinding::HexPathFinder::TerrainChanged();
  lakesListed_ = true;
}

void WorldBuilder::DropGraphLater(HexMap& map) {
  // The generation graph is the bulk of what a map lets go; nothing but the map points into it.
  if (shared::hex::IslandPool::Threads() <= 0) return;
  droppedGraphs_.push_back(
      {std::move(map.centers), std::move(map.graphStore), std::move(map.corners), std::move(map.edges)});
  map.centers.clear();
  map.graphStore.reset();
  map.corners.clear();
  map.edges.clear();
}

void WorldBuilder::Settle() {
  if (freeing_.valid()) freeing_.wait();
}

void WorldBuilder::FreeDroppedGraphs() {
  if (droppedGraphs_.empty()) return;
  if (freeing_.valid()) freeing_.wait();
  freeing_ = std::async(std::launch::async, [graphs = std::move(droppedGraphs_)]() mutable {
    // What the map's ClearVariables does to its polygons, on the polygons it no longer lists.
    for (DroppedGraph& graph : graphs)
      for (const auto& c : graph.centers) {
        c->neighbors.clear();
        c->borders.clear();
        c->corners.clear();
      }
    graphs.clear();
  });
  droppedGraphs_.clear();
}

namespace {
void DrainLake(HexData& hex) {
  if (hex.biome != BiomeEnum::Lake) return;
  for (HexData* n : hex.neighbors)
    if (n && n->biome == BiomeEnum::Ocean) {
      hex.SetBiome(BiomeEnum::Ocean);
      return;
    }
}
}  // namespace

void WorldBuilder::DrainLakesRow(int y) {
  // The lakes the linking listed, in the same scan order; else the row's hexes.
  if (lakesListed_ && static_cast<size_t>(y) < lakeRows_.size()) {
    for (HexData* hex : lakeRows_[static_cast<size_t>(y)]) DrainLake(*hex);
    return;
  }
  for (int x = 0; x < world_.worldHexWidth(); ++x)
    if (HexData* hex = world_._hexes[static_cast<size_t>(x)][static_cast<size_t>(y)].get()) DrainLake(*hex);
}

engine::Task WorldBuilder::LinkRiversAndFoam(std::function<void()> advance) {
  const BuildPacer pacer;
  // The outline grid and the foam on workers while the rows are linked, unless the new world's
  // generation started them already: both depend on what stands now alone.
  if (shared::hex::IslandPool::Threads() > 0) {
    StartHexGridAhead();
    if (!foamAhead_.valid()) StartMapFoam();
  }
  // Each hex's neighbours are read from the grid alone: the rows link on workers, in bands, and
  // the display moves on for each row as before.
  LinkRowsOnWorkers();
  for (int y = 0; y < world_.worldHexHeight(); ++y) {
    advance();
    co_await pacer.Step();
  }
  // Lakes that touch the ocean drain, in scan order only.
  for (int y = 0; y < world_.worldHexHeight(); ++y) {
    DrainLakesRow(y);
    advance();
    co_await pacer.Step();
  }
  lakesListed_ = false;
  lakeRows_.clear();
  // Each island lays out its rivers; their ribbons are built together once all are laid out.
  heldRibbons_.clear();
  holdRibbons_ = true;
  for (HexIsland* island : islands_) {
    island->CreateRivers();
    co_await pacer.Step();
  }
  BuildHeldRibbons();
  for (HexIsland* island : islands_) {
    DropGraphLater(*island->hexMap);
    island->hexMap->ClearVariables();
    if (island->rivers) island->rivers->Clean();
  }
  FreeDroppedGraphs();
  BuildHexGrid();
  advance();
  co_await pacer.Step();
  GenerateMapFoam();
  advance();
  co_await pacer.Step();
}

engine::Task WorldBuilder::GenerateWorld() {
  // 1: the layout.
  if (world_.worldWidth != world_.worldHeight ||
      (world_.worldWidth != 8 && world_.worldWidth != 12 && world_.worldWidth != 16)) {
    world_.FailWorld("A world is 8, 12 or 16 cells a side, not " + std::to_string(world_.worldWidth) + " x " +
                     std::to_string(world_.worldHeight));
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
  if (auto* data = shared::game::GameData::instance) data->InitResourceRarity(*world_.worldParam);
  ResizeCoast();
  const float Wc = world_._tile_w * static_cast<float>(kCellHexes);
  const float Hc = world_._tile_s * static_cast<float>(3 * kCellHexes + 1) * 0.5f - world_._tile_s * 0.5f;
  world_.InitGrid(kCellHexes * world_.worldWidth, world_.worldHeight * kCellHexes);
  SetMinMaxCamera();
  world_.HideEverything();
  const int N = world_.worldWidth;
  _mapDone.assign(static_cast<size_t>(N), std::vector<bool>(static_cast<size_t>(N), false));
  PrepareForestAndJungleTextures();
  WorldLayout layout(N, _random);
  layout.nbRetry = nbRetry;
  int h;
  if (isGrid) {
    h = layout.GenerateGrid();
    world_.isDebug = true;
  } else if (world_.isDebug) {
    h = layout.GenerateDebug();
  } else if (isRandom) {
    h = layout.GenerateRandom();
  } else {
    h = layout.GenerateCustom({nbExtraLarge, nbLarge, nbMedium, nbSmall});
  }
  _mapSizes = layout._mapSizes;
  if (h <= 0) {
    world_.FailWorld("No island fits the world's layout");
    co_return;
  }
  // Island maps are built ahead on worker threads; each island takes its own as it starts.
  ShareTerrainInputs();
  shared::hex::IslandPool::Shared().Start(
      &world_, shared::hex::IslandPool::Plan(_mapSizes, _random, randomBiome, world_._tile_s),
      world_.generateBeach ? &shared::hex::PrepareBeachHexRecords : nullptr);
  StartHexGridAhead();
  StartFoamPainter();
  const bool fog = world_.worldParam->useFogOfWar;
  if (fog) world_.StartFogOfWarAhead();
  step_ = 100.0f / static_cast<float>(h + (fog ? 1 : 0) + 2 * world_.worldHexWidth() + 3);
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
      world_.CreateFogOfWar();
      Advance();
      co_await pacer.Step();
    } else {
      for (auto& column : world_._hexes)
        for (auto& hex : column) hex->visibility = HexVisibility::Visible;
    }

    // 5-9: neighbours, drained lakes, rivers, outline grid and foam; 10: the last advance.
    co_await LinkRiversAndFoam([this] { Advance(); });
    Advance();
    co_await pacer.Step();
    // 11
    if (world_._progress && !completed_ && world_._progress->percent < 100.0f) {
      completed_ = true;
      world_._progress->SetPercent(100.0f);
    }
    co_await engine::NextFrame();
  } catch (const std::exception& e) {
    world_.FailWorld(e.what());
    co_return;
  }
  // 12
  if (world_._progress) {
    world_.scene().Destroy(&world_._progress->gameObject());
    world_._progress = nullptr;
  }
  if (fog && world_._camObj)
    if (auto* camera = world_._camObj->GetComponent<CameraHelper>(); camera && camera->fogOfWarCamera)
      camera->fogOfWarCamera->SetActive(true);
  world_.isInitialized = true;
}

}  // namespace tarnwick::vardo
