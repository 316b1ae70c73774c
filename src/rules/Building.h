#pragma once
// A building of a city and the effects it has when built or removed.
#include <memory>

#include "model/GameRecords.h"
#include "model/SceneHandles.h"

namespace tarnwick::shared::game {

class City;

// One building of a city; its numbers are those of its type row.
class Building {
 public:
  Building(City* city_, std::shared_ptr<BuildingType> type_) : city(city_), type(std::move(type_)) {}

  City* city = nullptr;
  std::shared_ptr<BuildingType> type;
  engine::GameObject* buildingObj = nullptr;
};

}  // namespace tarnwick::shared::game
