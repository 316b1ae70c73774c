#pragma once
// The building of a world scene's world: a new world laid out and built island by island, the
// islands of a saved game or custom map taken in, the ocean, neighbours, rivers, outline grid and
// foam that finish every world; and its dressing: the sea, the camera's box, the tree atlases,
// the hexes' edges and the resource icons. The world scene owns one (HexWorld::builder()).
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Mesh.h"
#include "engine/Task.h"
#include "model/HexWorld.h"
#include "render/HexGrid.h"
#include "render/IslandTerrain.h"
#include "render/MeshGen.h"
#include "render/RibbonBuilder.h"
#include "worldgen/HexIsland.h"
#include "worldgen/HexMap.h"
#include "worldgen/IslandLine.h"
#include "worldgen/Random.h"
#include "worldgen/Water.h"
#include "worldgen/WorldLayout.h"

namespace tarnwick::vardo {

class HexWorld;
using shared::hex::HexMapSizeEnum;

// Where a sprite lies in its 1024-pixel atlas.
struct IconAtlas {
  virtual ~IconAtlas() = default;
  virtual shared::hex::generator::Rect Place(const shared::game::Sprite& sprite) const = 0;
};

class WorldBuilder : public shared::hex::IIslandBuilders {
 public:
  explicit WorldBuilder(HexWorld& world);
  ~WorldBuilder() override;
  // Waits for what the builder left running in the background (the dropped graphs' freeing), as
  // its destructor does: for a program that ends without destroying its world.
  void Settle();
  WorldBuilder(const WorldBuilder&) = delete;
  WorldBuilder& operator=(const WorldBuilder&) = delete;

  // The layout of a new world.
  bool randomBiome = false;
  int nbExtraLarge = 0, nbLarge = 0, nbMedium = 0, nbSmall = 0;
  shared::utils::Random _random;
  std::vector<std::vector<HexMapSizeEnum>> _mapSizes;  // [column][row] of cells
  std::vector<std::vector<bool>> _mapDone;
  bool isRandom = false;
  bool isGrid = false;
  int nbRetry = 100;
  // Seeds the world stream instead of the clock, so a world can be made again (headless runs, tests).
  std::optional<uint32_t> worldSeed;

  // Templates the scene gives; plain objects stand in when they are missing.
  const engine::GameObject* islandObject = nullptr;
  const engine::GameObject* islandBumpObject = nullptr;
  const engine::GameObject* coast = nullptr;
  const engine::GameObject* lowQualityOcean = nullptr;

  // Scene objects made here.
  engine::GameObject* _waterObj = nullptr;
  engine::GameObject* coastObject = nullptr;  // the resized coast piece
  std::shared_ptr<engine::Texture2D> foamMask;

  // Tree art and its atlases, and the island builders' view of the scene.
  std::vector<std::shared_ptr<engine::Texture2D>> forests, jungles;
  std::shared_ptr<engine::Texture2D> treeShadowTexture;
  shared::hex::TerrainWorld terrainWorld;

  // The map camera's box.
  shared::hex::CameraBounds cameraBounds;

  // Lets the island workers lay out each generated map's terrain ahead with what the islands will
  // build it with; before the islands are planned.
  void ShareTerrainInputs();

  // The new world.
  engine::Task GenerateWorld();
  engine::GameObject* AddIsland(float x, float z, int xStart, int yStart, HexMapSizeEnum size);
  void ResizeCoast();
  // The world's outline grid, 15 % inside the hexes.
  void BuildHexGrid();
  // The same grid on a worker, from the world's size alone; BuildHexGrid takes it.
  void StartHexGridAhead();

  // Dressing.
  void InitWater();
  void SetMinMaxCamera();
  void UpdateCameraMinMax();
  void PrepareForestAndJungleTextures();
  // The foam drawn on a worker island by island as each is taken, from the first on.
  void StartFoamPainter();
  void StartMapFoam();
  void GenerateMapFoam();
  // The edges between two land hexes, each once, at the height they are drawn.
  std::vector<std::pair<glm::vec3, glm::vec3>> LandHexEdges() const;
  // Draws them in `hexEdgeMaterial` (a scene value; none, no lines) once the world is built.
  void CreateHexEdges();
  std::shared_ptr<engine::Material> hexEdgeMaterial;
  engine::GameObject* hexEdgesObj = nullptr;
  // The resource icons over the map: a backdrop and an icon quad per hex with a resource.
  void LoadAllUIResources();
  engine::GameObject* allUIResources = nullptr;
  bool showUIResources = false;
  void ShowUIResources();
  void HideUIResources();
  shared::game::Sprite resourceUIBackground;
  // The interface's atlas of the icons; none: each icon spans the whole atlas.
  const IconAtlas* iconAtlas = nullptr;

  // Island objects for the lines of a saved or received world, each with its map made from its
  // line; nothing is made when any line is refused (the reason is logged and returned).
  bool AddIslandsFromLines(const std::vector<std::string>& section, std::string& error);
  // One island of lines read and checked already (a saved game's), its map made from the line.
  engine::GameObject* AddIslandFromLine(const shared::hex::IslandLine& line);

  // The passes that finish every world, for the loaders that rebuild islands too.
  // Adds a built island's map to `maps` and its hexes to the grid; false when it has none.
  bool TakeIsland(shared::hex::HexIsland& island);
  // An island of a custom map: its hexes are listed in world coordinates, so its object stands at
  // the origin. Draws nothing from the world's stream.
  engine::GameObject* AddCustomIsland(const std::vector<std::string>& tiles, uint32_t seed,
                                      uint32_t islandSeed);
  // Adds a built custom island's map to `maps` and merges its hexes: a land hex of a later island
  // replaces what is there; a later ocean hex only hands on its resource. False when it has none.
  bool TakeCustomIsland(shared::hex::HexIsland& island);
  // Every empty place of the grid becomes an ocean hex of the ocean map.
  void FillOcean();
  void LinkRow(int y);
  // Every row, on the island workers when there are some.
  void LinkRowsOnWorkers();
  // Lakes beside the ocean drain; a lake drained earlier in the scan counts as ocean.
  void DrainLakesRow(int y);
  // The passes after the ocean and the fog: neighbours and drained lakes one row per frame, the
  // rivers one island per frame, the outline grid and the foam; `advance` moves the display on
  // after each row and after the grid and the foam.
  engine::Task LinkRiversAndFoam(std::function<void()> advance);

  // The islands in creation order, and the ocean map around them.
  const std::vector<shared::hex::HexIsland*>& islands() const { return islands_; }
  const shared::hex::HexMap* oceanMap() const { return oceanMap_.get(); }
  int riverCount() const;

  // Island builders.
  std::shared_ptr<engine::Mesh> BuildTerrain(shared::hex::HexIsland& island) override;
  std::shared_ptr<engine::Mesh> BuildCustomTerrain(shared::hex::HexIsland& island) override;
  void BuildRiverRibbon(engine::GameObject& river, const std::vector<glm::vec3>& points,
                        const std::vector<float>& widths) override;
  void FreezeRiverRibbon(engine::GameObject& river) override;

 private:
  engine::GameObject* NewIslandObject(float x, float z);
  void FillTerrainWorld();
  void Advance();
  // One row linked without telling the path finder (true when a link changed); its lakes listed.
  bool LinkRowQuietly(int y, std::vector<shared::hex::HexData*>* lakes);

  HexWorld& world_;
  float step_ = 0;
  float current_ = 0;
  bool completed_ = false;
  std::vector<shared::hex::HexIsland*> islands_;
  std::unique_ptr<shared::hex::HexMap> oceanMap_;
  // Each row's lakes, in scan order, listed by the last linking of every row until the drain.
  std::vector<std::vector<shared::hex::HexData*>> lakeRows_;
  bool lakesListed_ = false;
  std::shared_ptr<shared::hex::HexGrid> hexGrid_;
  // The outline grid of a new world, built on a worker while the islands are made: it depends on
  // the world's size and hex size alone.
  std::future<std::shared_ptr<shared::hex::HexGrid>> hexGridAhead_;
  // The coast foam, drawn on a worker from the coast loops as they are when the last island is
  // built (nothing after changes them).
  std::future<std::shared_ptr<engine::Texture2D>> foamAhead_;
  std::unique_ptr<shared::hex::FoamPainter> foamPainter_;
  // The islands' generation graphs, freed on a worker once their rivers are made. The polygons
  // stay (the map's grid of them holds them too); only their links into the graph are cleared,
  // there, before the graph goes.
  struct DroppedGraph {
    std::vector<std::shared_ptr<shared::hex::Center>> centers;
    std::shared_ptr<shared::hex::generator::map::GraphStore> store;
    std::vector<shared::hex::generator::map::StoredPtr<shared::hex::Corner>> corners;
    std::vector<shared::hex::generator::map::StoredPtr<shared::hex::Edge>> edges;
  };
  std::vector<DroppedGraph> droppedGraphs_;
  // The river ribbons of one rivers pass, held while the islands lay out their rivers and then
  // built side by side: each build reads its own settings and points alone.
  struct HeldRibbon {
    engine::ObjectRef<engine::GameObject> river;
    engine::ObjectRef<MeshGen> ribbon;
    RibbonSettings settings;
    RibbonPointList points;
    float xRelative = 1.0f;
    RibbonMesh build;
  };
  bool holdRibbons_ = false;
  std::vector<HeldRibbon> heldRibbons_;
  void BuildHeldRibbons();
  std::future<void> freeing_;
  void DropGraphLater(shared::hex::HexMap& map);
  void FreeDroppedGraphs();
};

}  // namespace tarnwick::vardo
