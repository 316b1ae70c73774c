#pragma once
// The world grid of hexes with its metrics and geometry queries, and the hooks of the world scene.
#include <cmath>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "model/GameEnums.h"
#include "model/GameRecords.h"
#include "model/HexData.h"
#include "model/HexPoint.h"
#include "model/HexWorldParam.h"
#include "model/SceneHandles.h"
#include "model/TranslationManager.h"

namespace tarnwick::shared::hex {

// What the world scene does when the model changes the world: models, fog, panels and sends.
// Every call defaults to nothing, so the model and the rules run without a scene.
struct IWorldSceneHooks {
  virtual ~IWorldSceneHooks() = default;
  virtual void PlaceResource(HexData&) {}
  virtual void PlaceTerrainImprovement(HexData&) {}
  virtual void ClearForestToPlain(HexData& hex) {
    if (hex.biome == BiomeEnum::Forest || hex.biome == BiomeEnum::Jungle) hex.SetBiome(BiomeEnum::Plain);
  }
  virtual void SetMapVisibility(int /*x*/, int /*y*/, HexVisibility /*visibility*/, int /*radius*/) {}
  virtual void SetMapVisibilityForParty(int, int, bool, int, game::Player*) {}
  virtual void UpdateCityBorders(game::City*) {}
  virtual void UpdateCitySize(game::City*) {}
  virtual void UpdateCityObject(game::City*, int /*oldSize*/, int /*newSize*/, bool /*force*/) {}
  virtual void UpdateAllCitiesObject(game::Player*) {}
  virtual void UpdateResources() {}
  virtual void PlayUnitAnimation(game::Unit*, game::UnitActionEnum, game::Unit*, game::City*) {}
  virtual void HideUnitActionPanel(bool, bool, bool, bool, bool) {}
  virtual void HideUnitInfo() {}
  virtual void GoToNextUnitWithoutAction() {}
  virtual void ShowUIResources() {}
  virtual void HideUIResources() {}
};

// The world model: the grid of hexes, its metrics and the geometry queries over it.
// The world scene extends it with everything it shows.
class HexWorld {
 public:
  HexWorld();
  virtual ~HexWorld();
  HexWorld(const HexWorld&) = delete;
  HexWorld& operator=(const HexWorld&) = delete;

  // The world of the running game; cleared by Global::ClearVariables.
  static inline HexWorld* instance = nullptr;

  // Grid [column][row]; hexes are shared with the island maps that made them.
  std::vector<std::vector<std::shared_ptr<HexData>>> _hexes;
  int _worldHexWidth = 0;
  int _worldHexHeight = 0;
  float hexSize = 20.0f;
  float _tile_s = 0, _tile_s_med = 0, _tile_h = 0, _tile_r = 0, _tile_m = 0, _tile_w = 0, _tile_w_med = 0,
        _tile_h_75 = 0, _tile_height = 0;
  HexGrid* _hexGrid = nullptr;
  std::vector<HexMap*> maps;
  std::vector<game::CommercialExchange*> allCommExchanges;
  std::unique_ptr<HexWorldParam> worldParam;
  float roadRatio = 1.0f;
  float railRoadRatio = 1.0f;
  bool generateBeach = true;
  bool bGameCrashed = false;
  std::vector<game::UnitGrade> unitGrades;
  std::vector<game::UnitAbility> unitAbilities;
  std::vector<game::CombatResultType> combatResults;
  ui::TranslationManager translationManager;

  IWorldSceneHooks* sceneHooks();
  void SetSceneHooks(IWorldSceneHooks* hooks) { _sceneHooks = hooks; }

  // Sets the metrics from the hex size, in single precision and in this order.
  void InitHexWorld(float size);
  // Makes an empty grid of the given size (hexes are filled by world generation).
  void InitGrid(int width, int height);
  // Road and railroad ratios from the urban improvement table.
  void InitRatios();

  // Translates the data names and texts once, when the world scene starts.
  void InitTranslation();

  const std::vector<std::vector<std::shared_ptr<HexData>>>& hexes() const { return _hexes; }
  int worldHexWidth() const { return _worldHexWidth; }
  int worldHexHeight() const { return _worldHexHeight; }
  HexGrid* hexGrid() const { return _hexGrid; }

  HexData* GetHexData(int x, int y) const;
  HexData* GetHexData(const HexPoint& pt) const { return GetHexData(pt.x, pt.y); }
  // Puts a hex into the grid at its world position; false outside the grid.
  bool SetHexData(std::shared_ptr<HexData> hex);

  glm::vec2 HexToPixel(int x, int y) const;
  glm::vec3 HexToPixel3(int x, int y) const { return HexToPixel3(x, y, 0.0f); }
  glm::vec3 HexToPixel3(int x, int y, float height) const;
  glm::vec3 HexToPixel3(const HexPoint& pt) const { return HexToPixel3(pt.x, pt.y, 0.0f); }
  glm::vec3 HexToPixel3(const HexPoint& pt, float height) const { return HexToPixel3(pt.x, pt.y, height); }
  HexPoint PixelToHex(float x, float z) const;
  HexData* PixelToHexData(float x, float z) const { return GetHexData(PixelToHex(x, z)); }

  std::vector<HexData*> GetHexDataInRadius(const HexPoint& center, int radius) const;
  std::vector<HexData*> GetHexDataInRadius(const HexPoint& center, int radiusMin, int radiusMax) const;
  std::vector<HexPoint> GetHexPointInRadius(const HexPoint& center, int radius, bool centerInclusive) const;
  static std::unique_ptr<std::vector<HexPoint>> GetHexPointsFromHexData(const std::vector<HexData*>* hexes);

  static float GetAngleBetweenHex(const HexData* start, const HexData* end);
  static float GetAngleBetweenPoint(glm::vec3 s, glm::vec3 e);

  // defined in rules/HexDataRules.cpp: walk Session().players and their cities.
  std::vector<game::City*> GetAllCitiesFromMap(const HexMap* map) const;
  std::vector<game::City*> GetAllCoastalCities() const;

  static void UpdateWaterPathToNearestCoast(std::vector<HexData*>& path);
  static void UpdateLandPathToNearestCoast(std::vector<HexData*>& path);

  static int GetLandCostFromBiome(BiomeEnum biome);
  static int GetLandCostFromBiomeForPathfinding(BiomeEnum biome);
  static int GetMaritimeCostFromBiome(BiomeEnum) { return 1; }
  static int GetAirCostFromBiome(BiomeEnum) { return 1; }

  // Look-ups over the data tables.
  static std::shared_ptr<game::Civilization> GetCivilization(game::CivilizationEnum civ);
  int GetDefenseBonusFromBiome(const HexPoint& point) const;
  static std::shared_ptr<game::TerrainImprovementType> GetTerrainImprovementTypeWithResource(
      game::TerrainImprovementTypeEnum type, game::ResourceTypeEnum resType);
  static int FoodRequiredForCitySize(int size) { return 7 * size + 8; }
  // defined in rules/HexDataRules.cpp: reads the player's research points.
  static int GetNumTurnsToSearchTechnology(game::Player* player, const game::TechnologyType* tech);
  // The arithmetic of the call above, for the player's stored and per-turn research.
  static int NumTurnsToSearch(const game::TechnologyType* tech, int searchPoint, int searchPointPerTurn);

 private:
  IWorldSceneHooks* _sceneHooks = nullptr;
};

}  // namespace tarnwick::shared::hex
