#pragma once
// The controller of the world scene: it brings the scene up step by step, builds a new world
// island by island, dresses it (ocean, foam, camera bounds) and starts the game.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Mesh.h"
#include "engine/Task.h"
#include "model/HexWorld.h"
#include "render/HexGrid.h"
#include "render/IslandTerrain.h"
#include "scene/LoadingDisplay.h"
#include "worldgen/HexIsland.h"
#include "worldgen/HexMap.h"
#include "worldgen/Random.h"
#include "worldgen/Water.h"
#include "worldgen/WorldLayout.h"

namespace tarnwick::vardo {

using shared::hex::HexMapSizeEnum;

class HexWorld : public engine::Component, public shared::hex::HexWorld, public shared::hex::IIslandBuilders {
 public:
  HexWorld();
  ~HexWorld() override;

  // The running world scene.
  static inline HexWorld* instance = nullptr;

  // World and layout.
  bool randomBiome = false;
  int nbExtraLarge = 0, nbLarge = 0, nbMedium = 0, nbSmall = 0;
  int worldWidth = 0, worldHeight = 0;  // in cells
  shared::utils::Random _random;
  std::vector<std::vector<HexMapSizeEnum>> _mapSizes;  // [column][row] of cells
  std::vector<std::vector<bool>> _mapDone;
  bool isRandom = false;
  bool isGrid = false;
  bool isDebug = false;
  int nbRetry = 100;
  int tessellationLevel = 0;
  int numVerticesPerMountain = 0;
  float _unitMovingSpeed = 50;
  float _flyingUnitMovingSpeed = 80;
  float onlyAIStartTime = 0;
  bool isInitialized = false;
  // Seeds the world stream instead of the clock, so a world can be made again (headless runs, tests).
  std::optional<uint32_t> worldSeed;

  // Templates the scene gives; plain objects stand in when they are missing.
  const engine::GameObject* islandObject = nullptr;
  const engine::GameObject* islandBumpObject = nullptr;
  const engine::GameObject* coast = nullptr;
  const engine::GameObject* lowQualityOcean = nullptr;
  const engine::GameObject* selectorTemplate = nullptr;
  const engine::GameObject* progressLoading = nullptr;

  // Scene objects made here.
  engine::GameObject* _waterObj = nullptr;
  engine::GameObject* selectorObject = nullptr;
  engine::GameObject* _camObj = nullptr;
  engine::GameObject* coastObject = nullptr;  // the resized coast piece
  LoadingDisplay* _progress = nullptr;
  std::shared_ptr<engine::Texture2D> foamMask;

  // Tree art and its atlases, and the island builders' view of the scene.
  std::vector<std::shared_ptr<engine::Texture2D>> forests, jungles;
  std::shared_ptr<engine::Texture2D> treeShadowTexture;
  shared::hex::TerrainWorld terrainWorld;

  // The map camera's box, and the columns and rows the user has explored.
  shared::hex::CameraBounds cameraBounds;
  shared::hex::ExploredArea explored;

  // The outcome of building the world: set once, when it is complete or has failed.
  bool generationFailed = false;
  std::string generationError;
  engine::Event<const std::string&> GenerationFailed;
  // Places the players of a new game when the game starts; the game set-up provides it.
  std::function<void(HexWorld&)> initPlayers;
  // Builds the world of a saved game, a network saved game or a custom map; the loaders above
  // the scene register it. The task must bring the loading display to 100 once and then set
  // isInitialized, or call FailWorld.
  static inline std::function<engine::Task(HexWorld&)> worldLoader;
  void FailWorld(std::string reason) { Fail(std::move(reason)); }

  void Start() override;
  void OnDestroy() override;

  // Start-up, one step per frame, then the world source.
  engine::Task Init();
  void InitProgressLoading();
  void InitWorldParam();
  void InitObjects();
  void InitSelector();
  void InitNumVerticesPerMountain();
  void StartGame();

  // The new world.
  engine::Task GenerateWorld();
  engine::GameObject* AddIsland(float x, float z, int xStart, int yStart, HexMapSizeEnum size);
  void ResizeCoast();
  void HideEverything();
  // Display steps that other parts of the scene provide; nothing here.
  virtual void CreateFogOfWar() {}
  // The world's outline grid, 15 % inside the hexes.
  void BuildHexGrid();

  // Dressing.
  void InitWater();
  void SetMinMaxCamera();
  void UpdateCameraMinMax();
  void PrepareForestAndJungleTextures();
  void GenerateMapFoam();
  // The resource icons over the map: a backdrop and an icon quad per hex with a resource.
  void LoadAllUIResources();
  engine::GameObject* allUIResources = nullptr;
  bool showUIResources = false;
  void ShowUIResources();
  void HideUIResources();
  shared::game::Sprite resourceUIBackground;
  // Where a sprite lies in its 1024-pixel atlas; the interface's atlas provides it.
  std::function<shared::hex::generator::Rect(const shared::game::Sprite&)> spriteRect;

  // Island objects for the lines of a saved or received world, each with its map made from its
  // line; nothing is made when any line is refused (the reason is logged and returned).
  bool AddIslandsFromLines(const std::vector<std::string>& section, std::string& error);

  // The passes that finish every world, for the loaders that rebuild islands too.
  // Adds a built island's map to `maps` and its hexes to the grid; false when it has none.
  bool TakeIsland(shared::hex::HexIsland& island);
  // Every empty place of the grid becomes an ocean hex of the ocean map.
  void FillOcean();
  void LinkRow(int y);
  // Lakes beside the ocean drain; a lake drained earlier in the scan counts as ocean.
  void DrainLakesRow(int y);

  // The islands in creation order, and the ocean map around them.
  const std::vector<shared::hex::HexIsland*>& islands() const { return islands_; }
  const shared::hex::HexMap* oceanMap() const { return oceanMap_.get(); }
  int riverCount() const;

  // Island builders.
  std::shared_ptr<engine::Mesh> BuildTerrain(shared::hex::HexIsland& island) override;
  void BuildRiverRibbon(engine::GameObject& river, const std::vector<glm::vec3>& points,
                        const std::vector<float>& widths) override;
  void FreezeRiverRibbon(engine::GameObject& river) override;

 private:
  void Fail(std::string reason);
  void Advance();

  float step_ = 0;
  float current_ = 0;
  bool completed_ = false;
  std::vector<shared::hex::HexIsland*> islands_;
  std::unique_ptr<shared::hex::HexMap> oceanMap_;
  std::unique_ptr<shared::hex::HexGrid> hexGrid_;
};

}  // namespace tarnwick::vardo
