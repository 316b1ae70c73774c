/*
 * Holds plain records: rows that describe units, buildings, technologies, terrain and
 * civilizations, and small values such as construction queue entries and notifications. Rows
 * mostly refer to one another by enum value, so one can be filled in before the row it names
 * exists; Civilization and ConstructionQueueInfo hold shared pointers to whole rows instead.
 * Assets are kept as name strings for other code to resolve. Fields carry defaults, but several
 * enum defaults are real values and not None, so a field left unset can look like a deliberate
 * choice.
 */
#pragma once
// Rows of the data tables and the small records the rules share.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "model/GameEnums.h"
#include "model/SceneHandles.h"
#include "model/Translation.h"

namespace tarnwick::shared::game {

using hex::BiomeEnum;

// Pictures, materials, clips and templates are named assets of the scene.
using Sprite = std::string;
using MaterialName = std::string;
using AnimationClip = std::string;
using SceneTemplate = std::string;

struct UnitAbility {
  std::string name;
  UnitAbilityTypeEnum abilityType = UnitAbilityTypeEnum::BaseBonus;
  int attackBonus = 0;
  int defenseBonus = 0;
  int hpBonus = 0;
  int mpBonus = 0;
  // The three targets start at Ranged, Land and Settler, so these fields alone cannot show whether
  // a target was chosen or left unset.
  UnitCombatTypeEnum againstCombatType = UnitCombatTypeEnum::Ranged;
  UnitDimensionEnum againstDimension = UnitDimensionEnum::Land;
  UnitTypeEnum againstUnitType = UnitTypeEnum::Settler;
  // Each flag belongs to the bonus of the same stem, so one ability can mix kinds: an attackBonus
  // of 10 is ten percent with the flag set and ten points without it.
  bool attackBonusIsPercent = false;
  bool defenseBonusIsPercent = false;
  bool hpBonusIsPercent = false;
  bool mpBonusIsPerent = false;
  int value = 0;
  bool valueIsPercent = false;
};

// Describes a kind of unit, with no owner, position or current health, so one row can be shared by
// pointer among all its users.
struct UnitType {
  std::string name;
  // A row whose type was never filled in reads as a Settler, although the enum also has None.
  UnitTypeEnum type = UnitTypeEnum::Settler;
  Sprite icon;
  std::string unitObjectPath;
  int attack = 0;
  int defense = 0;
  int hp = 0;
  int mp = 0;
  int cost = 0;
  int distanceVisibility = 0;
  int rangedAttack = 0;
  int rangedAttackDistance = 0;
  std::vector<UnitActionEnum> actions;
  std::vector<UnitAbility> abilities;
  UnitDimensionEnum dimension = UnitDimensionEnum::Land;
  UnitCombatTypeEnum combatType = UnitCombatTypeEnum::Ranged;
  float scale = 1.0f;
  AnimationClip idleAnimation, moveAnimation, attackAnimation, defendAnimation, workAnimation,
      chargeBeforeAttackAnimation, deathAnimation, hitAnimation;
  bool useAnimationController = false;
  BuildingTypeEnum buildingRequired = BuildingTypeEnum::None;
  ResourceTypeEnum resourceRequired = ResourceTypeEnum::None;
  glm::vec3 baseRotation{0.0f};
  // Capacity and the two lists below belong together. The defaults, zero and two empty lists,
  // describe a unit that carries nothing.
  int transportCapacity = 0;
  std::vector<UnitTypeEnum> transportUnitTypes;
  std::vector<UnitDimensionEnum> transportUnitDimensions;
  ExplosionTypeEnum explosionType = ExplosionTypeEnum::None;
  WeaponTypeEnum weaponType = WeaponTypeEnum::None;
  int nbWeaponLaunched = 0;
  std::string moveSound;
  Sprite realIcon;
  bool isAvailableForCity = false;
  // None marks the end of an upgrade line. Naming the next unit by enum lets the rows be filled in
  // any order.
  UnitTypeEnum upgradeUnit = UnitTypeEnum::None;
  UnitSymbolEnum symbol = UnitSymbolEnum::Aircraft;

  // The template is looked up by path on every call; the scene side resolves it.
  const std::string& unitObject() const { return unitObjectPath; }
};

struct UnitGrade {
  std::string name;
  Sprite icon;
  std::vector<UnitAbility> abilities;
};

struct UnitSymbol {
  std::string name;
  UnitSymbolEnum symbol = UnitSymbolEnum::Aircraft;
  MaterialName material;
};

struct UnitAction {
  std::string name;
  Sprite icon;
  std::string displayName;
  UnitActionEnum action = UnitActionEnum::City;
  SceneTemplate actionObject;
  // Only text: nothing in this record checks that a function of this name exists.
  std::string functionName;
  int moveCost = 0;
};

struct TechnologyType {
  std::string name;
  TechnologyTypeEnum type = TechnologyTypeEnum::None;
  int cost = 0;
  // The tree's links are stored in both directions, here and in requiredTechs, and the record
  // derives neither from the other, so a changed link has to be edited on both sides.
  std::vector<TechnologyTypeEnum> leadsTo;
  std::vector<UnitTypeEnum> units;
  std::vector<BuildingTypeEnum> buildings;
  std::vector<TerrainImprovementTypeEnum> improvements;
  std::vector<TechnologyTypeEnum> requiredTechs;
  CivilizationAgeEnum civilizationAge = CivilizationAgeEnum::Ancient;
  Sprite icon;
  ResourceTypeEnum resourceRevealed = ResourceTypeEnum::None;
  TechnologyCategoryEnum category = TechnologyCategoryEnum::Health;
  glm::vec2 techTreePos{0.0f};
};

struct TerrainImprovementType {
  std::string name;
  TerrainImprovementTypeEnum type = TerrainImprovementTypeEnum::None;
  Sprite icon;
  int food = 0;
  int production = 0;
  int gold = 0;
  int search = 0;
  SceneTemplate sceneObject;
  bool randomRotation = true;
  float scale = 1.0f;
};

struct ResourceImprovement {
  std::string name;
  TerrainImprovementTypeEnum improvement = TerrainImprovementTypeEnum::None;
  // Production comes before food here, but food before production in TerrainImprovementType.
  // Convert field by field; an initializer that relies on position would swap the two yields.
  int production = 0;
  int food = 0;
  int gold = 0;
  int search = 0;

  // A fresh record with the resource-specific yields.
  std::shared_ptr<TerrainImprovementType> ToTerrainImprovementType() const;
};

struct Resource {
  std::string name;
  ResourceTypeEnum resourceType = ResourceTypeEnum::None;
  Sprite icon;
  SceneTemplate mapObject;
  bool randomRotation = false;
  std::vector<ResourceImprovement> improvements;
  int rarity = 0;
};

struct UrbanImprovementType {
  std::string name;
  UrbanImprovementTypeEnum type = UrbanImprovementTypeEnum::None;
  Sprite icon;
  int food = 0;
  int production = 0;
  int gold = 0;
  int search = 0;
  int goldMaintenance = 0;
  int ratio = 1;
};

struct TerrainResources {
  std::string name;
  BiomeEnum biome = BiomeEnum::Ocean;
  std::vector<ResourceTypeEnum> resources;
  std::vector<TerrainImprovementTypeEnum> improvements;
  int BonusDefensePercent = 0;
  // Weights of 5, 3 and 2 are stored as 5, 8 and 10, so the last entry is the total. Adding a
  // resource in the middle means raising each later entry by its weight, and both lists must keep
  // the same length.
  std::vector<int> resourceRarity;  // cumulative weights, parallel to resources
};

struct CitySize {
  int size = 0;
  SceneTemplate cityObject;
  glm::vec3 position{0.0f};
  glm::vec3 rotation{0.0f};
  float scale = 1.0f;
  Sprite icon;
};

struct CivilizationAge {
  std::string name;
  // The order lets a search stop at the first entry larger than the city, so a new size has to be
  // inserted in its place and not simply appended.
  std::vector<CitySize> cities;  // ascending by size
  CivilizationAgeEnum age = CivilizationAgeEnum::Ancient;
};

struct CivilizationAbility {
  CivilizationAbilityEnum ability = CivilizationAbilityEnum::Merchant;
  int value = 0;
};

// Declared early because Civilization points to buildings whose definition comes further down; a
// shared_ptr member accepts an incomplete type.
struct BuildingType;

// Global::LoadCitiesName fills in only the race, name, cities and leader. The abilities and unique
// lists are still empty at that point.
struct Civilization {
  std::string name;
  std::optional<std::string> leaderName;  // none when no leader is listed for the race
  CivilizationEnum race = CivilizationEnum::None;
  std::vector<std::string> cities;
  std::vector<CivilizationAbility> abilities;
  std::vector<std::shared_ptr<UnitType>> uniqueUnits;
  std::vector<std::shared_ptr<BuildingType>> uniqueBuildings;
  Sprite image;
};

// A civilization's own traits, from the civilizations table; matched by race with the name, leader
// and cities of the text resources.
struct CivilizationRecord {
  CivilizationEnum race = CivilizationEnum::None;
  std::vector<CivilizationAbility> abilities;
  // Enum values here, where Civilization holds pointers to whole rows, so this record does not
  // depend on the building and unit tables being loaded.
  std::vector<BuildingTypeEnum> uniqueBuildings;  // each replaces a building of the table
  std::vector<UnitTypeEnum> uniqueUnits;
};

struct Leader {
  // A real civilization is the default. Since LoadCitiesName takes the first leader whose race
  // matches, a row without a race would count as an American leader.
  CivilizationEnum race = CivilizationEnum::American;
  std::string name;
};

struct Race {
  std::string name;
  RaceTypeEnum raceType = RaceTypeEnum::Human;
};

struct DiplomacyType {
  std::string name;
  DiplomacyTypeEnum type = DiplomacyTypeEnum::None;
};

struct PlayerActionType {
  std::string name;
  PlayerActionTypeEnum type = PlayerActionTypeEnum::None;
};

// Both pointers start null, so test each before use. Copying the pair shares the two propositions
// and does not duplicate them.
struct PlayersDiplomacyProposition {
  std::shared_ptr<DiplomacyProposition> player1;
  std::shared_ptr<DiplomacyProposition> player2;
};

// A notification template, and also one pending notification of a player.
struct NotificationType {
  std::string name;
  NotificationTypeEnum type = NotificationTypeEnum::None;
  SceneTemplate button;
};

struct CombatResultType {
  std::string name;
  CombatResultTypeEnum type = CombatResultTypeEnum::None;
};

struct ExplosionType {
  std::string name;
  ExplosionTypeEnum explosionType = ExplosionTypeEnum::None;
  SceneTemplate explosionObject;
  int repeatTime = 1;
  bool randomPosition = false;
  float scale = 1.0f;
  std::string sound;
};

struct WeaponType {
  std::string name;
  WeaponTypeEnum type = WeaponTypeEnum::None;
  SceneTemplate sceneObject;
  std::string sound;
};

struct BuildingType {
  std::string name;
  BuildingTypeEnum type = BuildingTypeEnum::None;
  std::string sceneObjectPath;
  int constructionCost = 0;
  int gold = 0;
  int search = 0;
  int production = 0;
  int food = 0;
  int happy = 0;
  int defense = 0;
  int culture = 0;
  int maintenanceCost = 0;
  int hp = 0;
  int spyDefense = 0;
  int expPoint = 0;
  // Unlike the targets in UnitAbility, these three start at None, so an unset restriction can be
  // told from a chosen one.
  UnitCombatTypeEnum expUnitCombat = UnitCombatTypeEnum::None;
  UnitDimensionEnum expUnitDimension = UnitDimensionEnum::None;
  UnitTypeEnum expUnitType = UnitTypeEnum::None;
  std::vector<ResourceTypeEnum> resourcesRequired;
  // Each flag applies to the amount of the same stem. Amounts such as maintenanceCost, spyDefense
  // and attack have no flag.
  bool goldIsPercent = false, searchIsPercent = false, productionIsPercent = false, foodIsPercent = false,
       happyIsPercent = false, defenseIsPercent = false, cultureIsPercent = false, hpIsPercent = false;
  bool isUniqueInCivilization = false;
  bool isUniqueInWorld = false;
  BuildingTypeEnum buildingRequired = BuildingTypeEnum::None;
  TerrainImprovementTypeEnum terrainImprovementRequired = TerrainImprovementTypeEnum::None;
  std::string special;
  Sprite icon;
  int bonusProductionUnitLand = 0;
  int bonusProductionUnitNaval = 0;
  int bonusProductionUnitAir = 0;
  bool isAvailableForCity = false;
  // The flag and the civilization below are separate fields that nothing here keeps in step, so a
  // restricted building needs both filled in.
  bool isOnlyForCivilization = false;
  CivilizationEnum forCivilization = CivilizationEnum::None;
  BuildingTypeEnum replaceBuilding = BuildingTypeEnum::None;
  BuildingCategoryEnum category = BuildingCategoryEnum::Health;
  ExplosionTypeEnum explosionType = ExplosionTypeEnum::None;
  WeaponTypeEnum weaponType = WeaponTypeEnum::None;
  int nbWeaponLaunched = 0;
  int attack = 0;
  bool isWeapon = false;

  // Empty when the building has no model.
  const std::string& sceneObject() const { return sceneObjectPath; }
  // Copies every field, including type, so the new record keeps the same enum value until the
  // caller changes it. Strings and lists are duplicated too, which leaves the source row untouched
  // by later edits to the copy.
  static std::shared_ptr<BuildingType> CopyFromBuildingType(const BuildingType& bt) {
    return std::make_shared<BuildingType>(bt);
  }
};

// The type says what is being built and which pointer to follow. A default entry is Nothing with
// both pointers null, so check before dereferencing.
struct ConstructionQueueInfo {
  ui::ConstructTypeEnum type = ui::ConstructTypeEnum::Nothing;
  std::shared_ptr<BuildingType> buildingType;
  std::shared_ptr<UnitType> unitType;
};

struct Advisor {
  std::string name;
  AdvisorTypeEnum type = AdvisorTypeEnum::None;
  Sprite sprite;
  bool activated = false;
  std::vector<ui::Key> translations;

  // In the current language, else English; nothing for an unknown id.
  std::optional<std::string> GetTranslation(std::string_view key) const;
  // Language comes first, then id. Both are string views, so swapped arguments still compile and
  // look up the wrong pair.
  std::optional<std::string> GetTranslation(std::string_view lang, std::string_view id) const;
};

struct AdvisorEventType {
  std::string name;
  AdvisorTypeEnum advisor = AdvisorTypeEnum::None;
  AdvisorEventTypeEnum eventType = AdvisorEventTypeEnum::None;
  std::string keyDico;
  TechnologyTypeEnum techType = TechnologyTypeEnum::None;
  UnitTypeEnum unitType = UnitTypeEnum::None;
  UnitDimensionEnum unitDimension = UnitDimensionEnum::None;
  AdvisorScreenPosEnum screenPos = AdvisorScreenPosEnum::Center;
  ui::TooltipArrow arrow = ui::TooltipArrow::None;
  // The record does not own this object and does not free it, so the pointer is good only while
  // the object exists.
  engine::GameObject* targetObject = nullptr;
  std::string targetUI;  // name of the interface element, empty for the screen
  Sprite sprite;
  float timeToDisplay = 0.0f;
  bool blockBackground = false;
  // Zero by default, so code that takes a turn number modulo this value must rule out zero first.
  int checkEveryTurnNumber = 0;
  // From here to lastTurn the fields hold running state and not the event's description, so
  // copying a row copies its memory of past showings as well. The raw pointers do not keep their
  // city, unit or player alive.
  bool alreadyDisplayed = false;
  City* lastCity = nullptr;
  Unit* lastUnit = nullptr;
  Player* lastPlayer = nullptr;
  int lastTurn = 0;
  // Links to another event by text and not by pointer; nothing here checks that the event exists.
  std::string nextEvent;
};

}  // namespace tarnwick::shared::game
