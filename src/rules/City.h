#pragma once
// One city of a player: size, territory and worked hexes, buildings, construction, stores,
// trade routes, spies and defence. UpdateNumbers is the one place its yields are computed.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/GameRecords.h"
#include "model/HexData.h"
#include "model/HexPoint.h"
#include "model/SceneHandles.h"
#include "rules/Building.h"
#include "rules/CommercialExchange.h"
#include "rules/Spy.h"

namespace tarnwick::shared::game {

using hex::HexData;
using hex::HexDataProductionInfo;
using hex::HexPoint;
using ui::CityManageEnum;
using ui::ConstructTypeEnum;

class Player;
class Unit;
class Tactical;

// The bonuses of a city's buildings: flat amounts, then multipliers in percent.
struct BuildingsProductionInfo {
  int food = 0, production = 0, gold = 0, search = 0, defense = 0, culture = 0, happy = 0, spyDefense = 0,
      goldMaintenance = 0;
  int foodPercent = 100, productionPercent = 100, goldPercent = 100, searchPercent = 100,
      defensePercent = 100, culturePercent = 100, happyPercent = 100;
};

class City {
 public:
  // An empty record for the network reader.
  City();
  // A new city with a fresh id; territory positions without a cell are skipped.
  City(std::string name, Player* owner, int size, HexPoint position, engine::GameObject* cityObject,
       const std::vector<HexPoint>& pts, engine::GameObject* houseObject);
  City(const City&) = delete;
  City& operator=(const City&) = delete;

  void Init(std::string name, Player* owner, int size, HexPoint position, engine::GameObject* cityObject,
            const std::vector<HexData*>& terrains, engine::GameObject* houseObject);

  // Properties: setting refreshes the interface.
  const std::string& name() const { return _name; }
  void name(std::string value);
  int defense() const { return _defense; }
  void defense(int value);
  int hp() const { return _hp; }
  void hp(int value);  // negative values store 0
  int hpMax() const { return _hpMax; }
  void hpMax(int value);
  ConstructTypeEnum constructType() const { return _constructType; }
  void constructType(ConstructTypeEnum value);

  Player* owner = nullptr;
  int size = 0;
  HexPoint position;
  engine::GameObject* cityObject = nullptr;
  engine::GameObject* houseObject = nullptr;
  engine::GameObject* shieldObject = nullptr;
  bool isCapital = false;
  bool hasCoast = false;
  int food = 0;
  int production = 0;
  int gold = 0;
  int search = 0;
  int distanceToOcean = 100;
  int bonusProductionUnitLand = 0;
  int bonusProductionUnitNaval = 0;
  int bonusProductionUnitAir = 0;
  int cityHappinessChange = 7;
  int culture = 0;
  int happy = 0;
  int goldMaintenance = 0;
  HexData* cityHexData = nullptr;
  bool alreadyBought = false;
  std::vector<std::shared_ptr<Building>> buildings;
  std::vector<HexData*> workingTerrains;  // the city's own hex first
  std::vector<HexData*> ownedTerrains;
  std::shared_ptr<UnitType> unitInConstruction;
  std::shared_ptr<BuildingType> buildingInConstruction;
  int totalProduction = 0;
  int totalCulture = 0;
  int nbCityExpansions = 0;
  int totalFood = 0;
  std::vector<Unit*> units;
  bool isAttacked = false;
  int id = 0;
  std::vector<ResourceTypeEnum> resourcesAvailable;
  Tactical* tactical = nullptr;
  CityManageEnum manage = CityManageEnum::Expansion;
  std::vector<CommercialExchange*> commExchanges;
  int foodComm = 0, prodComm = 0, goldComm = 0, searchComm = 0;
  std::vector<ConstructionQueueInfo> constructionQueue;
  std::map<int32_t, std::vector<std::shared_ptr<Spy>>> spies;  // by the owner's user id
  int spyDefense = 0;
  std::vector<std::shared_ptr<Building>> weapons;

  // Economy.
  void UpdateNumbers();
  void GetBaseNumbers();
  BuildingsProductionInfo GetBuildingProductionInfo() const;
  void SetManage(CityManageEnum newManage);
  int GetCityPoints() const { return size + _defense; }
  void AddCommercialExchange(CommercialExchange* comm);
  void RemoveCommercialExchange(CommercialExchange* comm);
  CommercialExchange* GetCommercialExchange(const City* city) const;
  float GetSpyDefenseLevel() const;
  float GetSpyPowerLevel(const Player* player) const;
  int TurnsRequiredForSpies(const Player* player) const;

  // The turn step and construction.
  void DoEndOfTurn();
  int GetCultureRequiredToGrowth() const { return nbCityExpansions * 5 + 15; }
  int TurnsNeeded() const;
  int GetPriceToBuyUnit(const UnitType* u) const;
  int GetPriceToBuyBuilding(const BuildingType* b) const;
  std::vector<std::shared_ptr<UnitType>> GetAvailableUnits();
  void StartUnitConstruction(std::shared_ptr<UnitType> unitType);
  void StartBuildingConstruction(std::shared_ptr<BuildingType> buildingType);
  void UpdateFromNet(City& data);
  void CreateFromNet();
  // A unit's cost here: less the city's bonus for the unit's dimension.
  int UnitCostWithBonus(const UnitType& u) const;

  // Buildings.
  void AddBuilding(std::shared_ptr<Building> building);
  void DeleteBuilding(const std::shared_ptr<Building>& b);
  std::vector<std::shared_ptr<BuildingType>> GetAvailableBuildings();
  void PlaceWeapon(int index, Building* building);
  void AddBuildingsObject();
  bool HasBuilding(BuildingTypeEnum kind) const;
  // A building of that kind, or one that stands for it.
  bool HasBuildingOrReplacement(BuildingTypeEnum kind) const;

 private:
  // A type that fails a requirement is shown to the user as not buildable, and left out
  // for everyone else.
  template <class T>
  static void ListForCity(std::vector<std::shared_ptr<T>>& result, const std::shared_ptr<T>& t, bool ok,
                          bool forUser) {
    if (ok) {
      result.push_back(t);
    } else if (forUser) {
      t->isAvailableForCity = false;
      result.push_back(t);
    }
  }
  void ComputeCoast();
  void GrowBorders();
  void TakeFromQueue();
  void FinishBuilding();
  void FinishUnit();
  void GrowOrStarve();
  bool IsBuilding(BuildingTypeEnum kind) const;
  bool IsBuildingUnitOfCombat(UnitCombatTypeEnum combat) const;

  std::string _name;
  int _defense = 0;
  int _hp = 0;
  int _hpMax = 0;
  ConstructTypeEnum _constructType = ConstructTypeEnum::Nothing;
};

}  // namespace tarnwick::shared::game
