/*
 * Builds a playable world from a map file, spread over several frames. LoadCustomMap reads and
 * checks the file, sizes the grid, and then for each island creates an object, waits a frame for
 * it to be built and takes its hexes into the world grid. Ocean, fog, rivers and foam follow once
 * all islands are in. An exception on the way is logged and fails the world, and isInitialized is
 * set as the last step of a load that succeeded.
 */
#include "scene/CustomMapWorld.h"

#include "engine/Log.h"
#include "engine/PlatformRandom.h"
#include "engine/Scene.h"
#include "model/GameData.h"
#include "model/Global.h"
#include "model/TranslationManager.h"
#include "render/IslandTerrain.h"
#include "scene/CameraHelper.h"
#include "scene/CustomMapFile.h"
#include "scene/HexWorld.h"
#include "scene/WorldBuilder.h"

namespace tarnwick::vardo {

using engine::GameObject;
using shared::hex::BiomeEnum;
using shared::hex::HexIsland;
using shared::hex::HexMap;
using shared::hex::HexPoint;

// Stores what the later build needs and builds nothing itself. The caller still has to give the
// island its hexMap and let a frame pass before TakeCustomIsland.
GameObject* WorldBuilder::AddCustomIsland(const std::vector<std::string>& tiles, uint32_t seed,
                                          uint32_t islandSeed) {
  GameObject* object = NewIslandObject(0.0f, 0.0f);
  auto* island = object->GetComponent<HexIsland>();
  island->offset = glm::vec2(0.0f);
  island->hexOffset = HexPoint(0, 0);
  island->seed = seed;
  island->islandSeed = islandSeed;
  island->mapTiles = tiles;
  return object;
}

std::shared_ptr<engine::Mesh> WorldBuilder::BuildCustomTerrain(HexIsland& island) {
  // Has to come first, since the generator is handed terrainWorld on the next line.
  FillTerrainWorld();
  return shared::hex::GenerateCustomMap(island, world_._tile_s, terrainWorld);
}

bool WorldBuilder::TakeCustomIsland(HexIsland& island) {
  // Refused before the world's lists are touched, so an unbuilt island leaves no trace in them.
  if (!island.built || !island.hexMap) return false;
  HexMap& map = *island.hexMap;
  islands_.push_back(&island);
  world_.maps.push_back(&map);
  if (foamPainter_) foamPainter_->Add(map);
  if (island.rivers) island.rivers->Clean();
  for (const auto& hex : map.lstHexes) {
    hex->map = &map;
    const HexPoint p = hex->worldPosition;
    if (p.x < 0 || p.y < 0 || p.x >= world_.worldHexWidth() || p.y >= world_.worldHexHeight()) continue;
    auto& place = world_._hexes[static_cast<size_t>(p.x)][static_cast<size_t>(p.y)];
    // Where islands overlap, land replaces what is there, while an ocean hex fills only an empty
    // place. Ocean arriving on an occupied place hands over its resource, if it has one, and is
    // otherwise dropped.
    if (!place || hex->biome != BiomeEnum::Ocean)
      place = hex;
    else if (hex->resourceType != shared::game::ResourceTypeEnum::None)
      place->resourceType = hex->resourceType;
  }
  return true;
}

std::string CustomMapFailedMessage(const std::string& detail) {
  std::string text = shared::ui::TranslationManager()
                         .GetTranslation("CustomMapDamaged")
                         .value_or("This map is damaged or incomplete and cannot be played ({0}).");
  if (const auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, detail);
  return text;
}

engine::Task LoadCustomMap(HexWorld& world) {
  if (world._camHelper) world._camHelper->transform().SetPosition({-10000.0f, 0.0f, 0.0f});
  if (auto* data = shared::game::GameData::instance) data->InitResourceRarity(*world.worldParam);
  const std::string path = Session().customMapSelected.value_or("");
  shared::hex::CustomMap map;
  try {
    map = shared::hex::ReadCustomMapFile(path);
  } catch (const std::exception& e) {
    Global::WriteLog("LoadCustomMap : " + path + " : " + e.what());
    world.FailWorld(CustomMapFailedMessage(e.what()));
    co_return;
  }
  const int cells = shared::net::CellsOfWorldSize(map.size);
  world.worldWidth = world.worldHeight = cells;
  // Must match HexesPerSide, the side the tiles were checked against: 16 cells make 128 hexes. On
  // a smaller grid TakeCustomIsland would skip the hexes outside it.
  world.InitGrid(8 * cells, 8 * cells);
  world.builder().InitWater();
  world.builder().SetMinMaxCamera();
  world.HideEverything();
  world.builder().PrepareForestAndJungleTextures();
  const int n = static_cast<int>(map.islands.size());
  const bool fog = world.worldParam->useFogOfWar;
  // Three islands on a world 128 hexes high give 100 / (3 + 256 + 5), about 0.38 percent a step.
  const float step = 100.0f / static_cast<float>(n + 2 * world.worldHexHeight() + 5);
  float current = 0;
  const auto advance = [&] {
    current += step;
    if (world._progress && current < 100.0f) world._progress->SetPercent(current);
  };
  try {
    for (int i = 0; i < n; ++i) {
      // The seeds drive resources and relief only; a saved game keeps them.
      const auto seed = static_cast<uint32_t>(engine::PlatformRandom::Range(0, 2147483647));
      const auto islandSeed = static_cast<uint32_t>(engine::PlatformRandom::Range(0, 2147483647));
      GameObject* object =
          world.builder().AddCustomIsland(map.islands[static_cast<size_t>(i)].tiles, seed, islandSeed);
      auto* island = object->GetComponent<HexIsland>();
      // Set before the frame is yielded: the island is built during that wait, and
      // TakeCustomIsland refuses one without a map.
      island->hexMap = std::make_unique<HexMap>();
      island->hexMap->id = i;
      island->hexMap->_mapSize = shared::hex::HexMapSizeEnum::Small;
      island->hexMap->_seed = seed;
      island->hexMap->_islandSeed = islandSeed;
      advance();
      co_await engine::NextFrame();
      if (!world.builder().TakeCustomIsland(*island))
        throw shared::hex::CustomMapError("island " + std::to_string(i + 1) + " could not be built");
    }
    world.builder().StartMapFoam();
    world.builder().FillOcean();
    if (fog) {
      world.CreateFogOfWar();
      advance();
      co_await engine::NextFrame();
    } else {
      // Dereferences every place unchecked, so it has to come after FillOcean; places no island
      // took are empty until then.
      for (auto& column : world._hexes)
        for (auto& hex : column) hex->visibility = shared::hex::HexVisibility::Visible;
    }
    co_await world.builder().LinkRiversAndFoam(advance);
    advance();
    co_await engine::NextFrame();
  } catch (const std::exception& e) {
    Global::WriteLog("LoadCustomMap : " + path + " : " + e.what());
    world.FailWorld(CustomMapFailedMessage(e.what()));
    co_return;
  }
  // The advances stop short of 100; the game starts here, once.
  if (world._progress && world._progress->percent < 100.0f) world._progress->SetPercent(100.0f);
  // Lets a frame pass at 100 percent before the progress object is destroyed.
  co_await engine::NextFrame();
  if (world._progress) {
    world.scene().Destroy(&world._progress->gameObject());
    world._progress = nullptr;
  }
  if (fog && world._camObj)
    if (auto* camera = world._camObj->GetComponent<CameraHelper>(); camera && camera->fogOfWarCamera)
      camera->fogOfWarCamera->SetActive(true);
  // Both failure paths return before this line, so a failed load never counts as initialized.
  world.isInitialized = true;
}

}  // namespace tarnwick::vardo
