#pragma once
// The game's data tables (units, buildings, technologies, ...) loaded and validated from data/.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/GameRecords.h"

namespace tarnwick::shared::hex {
class HexWorldParam;
}
namespace tarnwick::engine {
class Scene;
}

namespace tarnwick::shared::game {

// A data table that is missing a row, names an unknown member or is inconsistent.
class GameDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The one holder of the data tables.
class GameData {
 public:
  template <class T>
  using Table = std::vector<std::shared_ptr<T>>;

  Table<BuildingType> buildingTypes;
  Table<UnitType> unitTypes;
  Table<TechnologyType> technologyTypes;
  Table<TerrainImprovementType> terrainImprovements;
  Table<UrbanImprovementType> urbanImprovements;
  Table<Resource> resources;
  Table<TerrainResources> terrainResources;
  Table<CivilizationAge> ages;
  Table<DiplomacyType> diplomacyTypes;
  Table<UnitAction> unitActions;
  Table<PlayerActionType> playerActionTypes;
  Table<NotificationType> notifications;
  Table<ExplosionType> explosions;
  Table<WeaponType> weapons;
  Table<Advisor> advisors;
  Table<AdvisorEventType> advisorEvents;
  Table<UnitSymbol> unitSymbols;
  Table<UnitGrade> unitGrades;
  Table<CombatResultType> combatResults;
  Table<CivilizationRecord> civilizations;
  bool useResourceRarity = false;

  // Set while a game's data is loaded; cleared by Global::ClearVariables.
  static inline GameData* instance = nullptr;

  // Reads and validates every table of a data folder; throws GameDataError naming the file and row.
  static std::unique_ptr<GameData> LoadFromFolder(const std::filesystem::path& folder);
  // Loads the "Tables" folder of the resources and makes it the instance.
  static GameData* CreateInstance();
  // Clears the instance and frees the tables it owned.
  static void DestroyInstance();

  std::shared_ptr<UnitType> GetUnitType(UnitTypeEnum unitType) const;
  std::shared_ptr<BuildingType> GetBuildingType(BuildingTypeEnum buildingType) const;
  std::shared_ptr<TechnologyType> GetTechnologyType(TechnologyTypeEnum technologyType) const;
  std::shared_ptr<TerrainImprovementType> GetTerrainImprovement(TerrainImprovementTypeEnum type) const;
  std::shared_ptr<UrbanImprovementType> GetUrbanImprovement(UrbanImprovementTypeEnum type) const;
  std::shared_ptr<Resource> GetResourceFromResourceType(ResourceTypeEnum resourceType) const;
  // Empty when the resource has no row.
  SceneTemplate GetResourceMapObject(ResourceTypeEnum resourceType) const;
  Sprite GetResourceIcon(ResourceTypeEnum resourceType) const;
  std::shared_ptr<CivilizationAge> GetCivilizationAge(CivilizationAgeEnum age) const;
  std::shared_ptr<UnitAction> GetUnitAction(UnitActionEnum unitAction) const;
  std::shared_ptr<NotificationType> GetNotification(NotificationTypeEnum type) const;
  std::shared_ptr<WeaponType> GetWeapon(WeaponTypeEnum type) const;
  std::shared_ptr<ExplosionType> GetExplosion(ExplosionTypeEnum explosionType) const;
  std::shared_ptr<Advisor> GetAdvisor(AdvisorTypeEnum advisorType) const;
  std::shared_ptr<AdvisorEventType> GetAdvisorEventType(AdvisorTypeEnum advisor, std::string_view name) const;

  int GetDefenseBonusFromBiome(BiomeEnum biome) const;
  // Draws once from the island's seeded stream whenever the biome's row lists a resource
  // (any type with NextUIntRange(double min, double max), both bounds included).
  template <class SeededRandom>
  ResourceTypeEnum GetResourceFromBiome(BiomeEnum biome, SeededRandom& random) const {
    auto max = DrawMaxForBiome(biome);
    if (!max) return ResourceTypeEnum::None;
    return PickResourceFromBiome(biome, static_cast<int64_t>(random.NextUIntRange(0.0, *max)));
  }
  // The inclusive upper bound of the biome's draw; nothing when the biome gets no draw.
  // With every weight 0 it is -1: the draw still happens and gives None.
  std::optional<double> DrawMaxForBiome(BiomeEnum biome) const;
  // The resource that a draw gives.
  ResourceTypeEnum PickResourceFromBiome(BiomeEnum biome, int64_t draw) const;
  const CitySize* GetCityFromAge(CivilizationAgeEnum age, int citySize) const;

  // Weights from the world parameters (50 for a type without an entry).
  void InitResourceRarity(const hex::HexWorldParam& worldParam);
  void InitResourceRarity();  // from Session().worldParam

  // Loads the four advisors' text tables from the resources, once: every world scene asks again.
  void LoadTranslations();
  // Advisor tables, then the data names in place when the language is not English, then
  // each interface text that is an id (main table first, then the advisors' in table order).
  void InitTranslation(const std::vector<std::string*>& interfaceTexts = {});
  // The text for an interface text that is an id; nothing when it is none.
  std::optional<std::string> TranslateInterfaceText(std::string_view text) const;
  // The same for every label of a scene, inactive ones included.
  void InitTranslation(engine::Scene& scene);

  std::vector<std::shared_ptr<AdvisorEventType>> GetAdvisorEvents() const;
  // Appends the chain that follows e; stops at a missing name or at an event already in the chain.
  void GetSubEvents(const AdvisorEventType& e,
                    std::vector<std::shared_ptr<AdvisorEventType>>& allEvents) const;
  void DisableAdvisors();

 private:
  const TerrainResources* FindTerrainResources(BiomeEnum biome) const;
  bool advisorTablesRead_ = false;
};

}  // namespace tarnwick::shared::game
