/*
 * Keeps a player's state in public fields that the rules, the saved-game field list and the
 * network records read and write directly. Cities, units, spies and plans are held by shared
 * pointers, while capital and the owner pointers kept by units and spies are raw, so they must be
 * cleared or redirected before their target goes away. The unit rules take ids from unitId,
 * upgrade choices from availableUnits and rights in foreign territory from GetDiplomacy.
 */
#pragma once
// One civilization in play: the user, another human, a computer player or the barbarians.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "model/GameRecords.h"
#include "rules/PlayerDiplomacy.h"
#include "rules/Spy.h"
#include "rules/Tactical.h"
#include "rules/User.h"

namespace tarnwick::shared::game {

class City;
class Unit;
class Building;

class Player {
 public:
  // An empty record for network and party use.
  Player();
  // A new player; with a world it also gets the Palace, its symbols, Agriculture and the first age.
  Player(std::string name, Race race, glm::vec4 color, PlayerControlEnum control);

  std::string name;
  Race race;
  glm::vec4 color{0.0f};
  PlayerControlEnum control = PlayerControlEnum::Human;
  std::vector<std::shared_ptr<City>> cities;
  std::vector<std::shared_ptr<Unit>> units;
  // Null while there is no capital; the field list then carries an empty optional instead of a
  // city id.
  City* capital = nullptr;
  int gold = 0;
  int goldPerTurn = 0;
  int searchPoint = 0;
  int searchPointPerTurn = 0;
  int population = 0;
  std::vector<std::shared_ptr<TechnologyType>> technologies;
  // Null means no research and is carried as TechnologyTypeEnum::None. The way back is a look-up
  // in GameData, so without a GameData instance it ends up null.
  std::shared_ptr<TechnologyType> currentSearch;
  std::vector<std::shared_ptr<Building>> uniqueBuildings;
  std::vector<std::shared_ptr<BuildingType>> availableBuildings;
  // Unit::CanUpgrade offers an upgrade only when the target type is listed here.
  std::vector<std::shared_ptr<UnitType>> availableUnits;
  std::vector<std::shared_ptr<TerrainImprovementType>> terrainImprovements;
  std::vector<std::shared_ptr<PlayerDiplomacy>> diplomacy;
  std::shared_ptr<CivilizationAge> civilizationAge;
  TechnologyCategoryEnum techDirection = TechnologyCategoryEnum::Health;
  bool isAtWar = false;
  std::shared_ptr<PlayerActionType> nextActionType;
  std::vector<std::shared_ptr<Tactical>> tacticals;
  std::vector<CivilizationAbility> abilities;
  std::shared_ptr<Civilization> civilization;
  PlayerStatusEnum status = PlayerStatusEnum::None;
  std::shared_ptr<User> user;
  std::vector<std::shared_ptr<NotificationType>> notifications;
  AIDifficultyLevelEnum difficultyLevel = AIDifficultyLevelEnum::Easy;
  glm::vec3 cameraPosition{0.0f};
  std::vector<std::vector<bool>> hexVisibility;  // [column][row]
  // The last id given out, not the next one: in a network game a new unit takes ++unitId, so with
  // 7 here it gets 8.
  int unitId = 0;
  int cityId = 0;
  std::optional<bool> invitation;
  std::vector<std::shared_ptr<Spy>> spies;
  std::vector<std::shared_ptr<Spy>> freeSpies;
  bool canConstructSpy = false;
  int maxSpyInCity = 8;
  std::map<UnitSymbolEnum, MaterialName> unitSymbols;
  int landUnitOnWater = 0;

  bool IsTheSameNetworkPlayer(const Player& pl) const;
  std::shared_ptr<Civilization> ChooseRandomCivilization(
      const std::vector<std::shared_ptr<Civilization>>& civs);
  void ChooseRandomAbilities();
  void InitUnitSymbols();
  MaterialName GetUnitSymbolMaterial(UnitSymbolEnum symbol) const;
  void AddCity(std::shared_ptr<City> city);
  void AddUnit(std::shared_ptr<Unit> unit);
  void EarnTechnology(TechnologyTypeEnum tech);
  bool KnowsTechnology(TechnologyTypeEnum tech) const;
  std::vector<std::shared_ptr<TechnologyType>> GetAvailableSearches() const;
  int GetPower() const;
  int GetArmyPower() const;
  int GetDiscoveryPoints() const;
  int GetCulturalPoints() const;
  int GetScorePoints() const;
  void DoEndOfTurn();

  // The relation toward another player; None when this player holds no entry for it.
  DiplomacyTypeEnum GetDiplomacy(const Player* player) const;
  PlayerDiplomacy* GetPlayerDiplomacy(const Player* player) const;
  void SetDiplomacy(Player* player, DiplomacyTypeEnum newDipl, bool fromNet);
  void CheckIfAtWar();

  // The first ability of that kind, or none.
  const CivilizationAbility* GetAbility(CivilizationAbilityEnum ability) const;
  bool HasAbility(CivilizationAbilityEnum ability) const { return GetAbility(ability) != nullptr; }
  int AbilityValue(CivilizationAbilityEnum ability) const;
  bool HasUniqueBuilding(BuildingTypeEnum kind) const;
  // Anything but Human counts, so the difficulty scaling of costs reaches the barbarians too.
  bool IsComputer() const { return control != PlayerControlEnum::Human; }
  // 0 stands for no user, and a spy result treats an id of 0 as absent.
  int32_t UserId() const { return user ? user->id : 0; }

 private:
  void RearrangeCitiesForGold();
  void RearrangeCitiesForFood();
  void StartCultureBuildings();
};

}  // namespace tarnwick::shared::game
