#pragma once
// The outcome of a spy mission that the other devices of a party apply in turn: a sabotage
// or an arrest. Its XML element travels inside commands C44 and S44.
#include <stdexcept>
#include <string>

#include <pugixml.hpp>

#include "model/GameEnums.h"
#include "rules/Spy.h"

namespace tarnwick::shared::game {

class Player;
class City;

// A spy-result element whose text names no member or no number.
class SpyResultFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SpyResult {
 public:
  SpyResult() = default;

  Player* fromPlayer = nullptr;
  Player* toPlayer = nullptr;
  City* city = nullptr;
  int nbSpies = 0;
  SpyResultEnum result = SpyResultEnum::Nothing;
  ui::ConstructTypeEnum constructType = ui::ConstructTypeEnum::Nothing;
  BuildingTypeEnum buildingType = BuildingTypeEnum::None;
  UnitTypeEnum unitType = UnitTypeEnum::None;
  int totalProduction = 0;

  // One line, children in a fixed order.
  std::string ToXML() const;
  // Players and city are set only when all three resolve in Session().players; throws
  // SpyResultFormatError on a bad number or member name.
  static SpyResult FromXMLNode(const pugi::xml_node& xml);
  // Parses the text of one element (no DTD, no entities) and reads it.
  static SpyResult FromXML(const std::string& text);

  // False for a result that names an unknown player or city: it must not be applied.
  bool IsResolved() const { return fromPlayer && toPlayer && city; }
};

}  // namespace tarnwick::shared::game
